// The destination directory dialog DESTDIRDLG ("Destination Directory"): the standard save-file dialog
// reduced to a directory chooser, showing only the directory line, the directory list and the drive list.
// Every directory or drive the user opens becomes the process's current directory at once; "Ok" and
// "Cancel" both only close it, and the caller then takes the current directory as DestDir.
#pragma once

#include <string>

#include "platform/window/file_dialog.h"
#include "resources/ids/destdirdlg.h"

namespace csk {

class DestDirDialog : public FileDialog {
 public:
  explicit DestDirDialog(Window* owner);
  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;
};

// Runs the dialog and returns the directory current afterwards, in upper case: the new DestDir.
std::string ChooseDestinationDir(Window* owner);

}  // namespace csk
