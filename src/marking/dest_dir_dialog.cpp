// The destination directory dialog.
#include "marking/dest_dir_dialog.h"

#include "platform/files/dos_files.h"
#include "resources/ids/buttons.h"
#include "resources/marking_resources.h"
#include "ui/dialog_kit.h"
#include "util/text.h"

namespace csk {

// Uses the save-file dialog only for its side effect on the process's current directory. OnCommand
// keeps the closing buttons away from the base class, and ChooseDestinationDir ignores what
// Execute returns and reads the directory afterwards.
DestDirDialog::DestDirDialog(Window* owner)
    : FileDialog(owner, FileDialogKind::kSave, InstallMarkingTemplates("DESTDIRDLG")) {
  DialogKit::Of(*this);
  Attr().title = "Destination Directory";
  SetFileName(std::string());
  SetMaxFileName(0);
  SetOptions(kOfnHideReadOnly);
}

void DestDirDialog::SetupWindow() {
  FileDialog::SetupWindow();
  MakePanel(*this, kDestDirFrame, PanelKind::kSunken);
  for (int id : {kBtnOk, kBtnFileCancel}) {
    MakeBitmapButton(*this, id);
    PlaceBitmapButton(*this, id, false);
  }
  // The base setup has to run first, since the directory list must exist before it can take the
  // focus.
  Item(kIdDirList).Focus();
}

bool DestDirDialog::OnCommand(int id, int notifyCode, intptr_t lParam) {
  if (notifyCode != kBnClicked || (id != kBtnOk && id != kBtnFileCancel)) {
    return FileDialog::OnCommand(id, notifyCode, lParam);
  }
  // Enter in the directory list opens the directory there, as the standard dialog does.
  if (id == kBtnOk && Item(kIdDirList).HasFocus()) return FileDialog::OnCommand(id, notifyCode, lParam);
  // Posting the close lets this handler return first; the base class gets no Ok click to check
  // against the empty file name.
  PostMessage(kWmClose);
  return true;
}

std::string ChooseDestinationDir(Window* owner) {
  DestDirDialog dialog(owner);
  dialog.Execute();
  std::string dir;
  DosGetCurrentDir(0, dir);
  return AnsiUpperCase(dir);
}

}  // namespace csk
