// The unzip dialog UNZIPDLG ("UnZIP " + the archive's path): the destination directory, the boxes
// "&Newer Only", "&Overwrite" and "&Create Dir", the picture buttons Go (ends with 1), Test (411), Dest and
// Cancel (2), and the two outside tools. The newer-only and overwrite flags live for the whole program run
// (UnzipFlags); Go stores the boxes into them and the destination into the settings' DestDir.
#pragma once

#include <string>

#include "resources/ids/buttons.h"
#include "resources/ids/unzipdlg.h"
#include "ui/kit_dialog.h"

namespace csk {

constexpr size_t kUnzipDestLength = 79;

// The flags that survive a run: newer-only starts off; overwrite starts as the setting "OverWritePrompt"
// of "UnZipDefaults"; destIsMarkedDir tells the mark dialog that the last run extracted into the
// directory its file lists show.
struct UnzipFlags {
  bool newerOnly = false;
  bool overwrite = false;
  bool destIsMarkedDir = false;
};
UnzipFlags& Flags();
// Back to the start values (the settings' overwrite default); for tests.
void ResetUnzipFlags();

class UnzipDialog : public KitDialog {
 public:
  // dest: the destination to start with; when empty, markDir (the directory the file lists show).
  UnzipDialog(Window* owner, const std::string& archive, const std::string& dest, const std::string& markDir);

  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;

  // The destination: as given, or as Go took it from the field.
  const std::string& Destination() const { return dest_; }

 private:
  void OnGo();
  void OnDest();

  std::string archive_;
  std::string dest_;
  std::string markDir_;
};

}  // namespace csk
