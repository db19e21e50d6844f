// The select-file dialog GETFILEDLG ("Select a File to Import"): the standard open-file dialog with the
// kit's picture buttons, 15 file types and "*.*" at first, used to pick the text file that the archive
// comment dialog loads. Its "Ok" takes the directory line joined with the name field (cut to 12
// characters) and ends as cancelled when no file of that path exists (a mask in the field, say).
#pragma once

#include <cstddef>
#include <string>

#include "platform/window/file_dialog.h"
#include "resources/ids/getfiledlg.h"

namespace csk {

constexpr size_t kImportPathLength = 79;
constexpr size_t kImportNameLength = 12;

class SelectFileDialog : public FileDialog {
 public:
  explicit SelectFileDialog(Window* owner);
  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;
  // The chosen file's full path after "Ok" on an existing file; empty otherwise.
  const std::string& Chosen() const { return chosen_; }

 private:
  void TakeNamedFile();
  std::string chosen_;
};

// Runs the dialog; afterwards returnDir (the directory the file lists work in) is made current again.
// True when a file was chosen; path then holds its full path (at most 79 characters).
bool SelectImportFile(Window* owner, std::string& path, const std::string& returnDir);

}  // namespace csk
