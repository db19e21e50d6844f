// The archive comment dialog ZIPCOMMENTDLG: the archive's comment of up to 8128 characters in a
// multi-line overwrite field shown in the OEM font, captioned with the caller's text (the archive's path).
// It works on the caller's archive comment text: "Ok" stores the field there, "Load Text File" fills it
// directly from a text file (so a later "Cancel" keeps what was loaded); writing the comment into the
// archive is the caller's, after "Ok".
#pragma once

#include <cstddef>
#include <string>

#include "platform/window/canvas.h"
#include "resources/ids/zipcommentdlg.h"
#include "ui/kit_dialog.h"

namespace csk {

constexpr size_t kArchiveCommentLength = 8128;
constexpr size_t kArchiveCaptionLength = 79;

// The first 8128 bytes of the file as a comment text (cut at a zero byte, as a text buffer would be);
// empty when the file cannot be read.
std::string ReadCommentFile(const std::string& path);

class ArchiveCommentDialog : public KitDialog {
 public:
  // commentText: the archive comment text the dialog shows and fills; returnDir: the directory the file
  // lists work in, made current again after a file was picked.
  ArchiveCommentDialog(Window* owner, const std::string& caption, std::string& commentText, Font oemFont,
                       std::string returnDir);
  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;

 private:
  void LoadTextFile();

  std::string caption_;
  std::string& commentText_;
  Font oemFont_;
  std::string returnDir_;
};

// Runs the dialog: 1 when "Ok" stored the field into commentText, 2 otherwise.
int RunArchiveComment(Window* owner, const std::string& caption, std::string& commentText,
                      const Font& oemFont, const std::string& returnDir);

}  // namespace csk
