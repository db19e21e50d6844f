// The select-file dialog.
#include "ui/select_import_file.h"

#include "platform/files/dos_files.h"
#include "resources/ids/buttons.h"
#include "ui/dialog_kit.h"
#include "util/dos_path.h"

namespace csk {
namespace {

// Lets the user pick one existing file through the standard open dialog, with its own handling of
// the two picture buttons. SelectImportFile runs the dialog; a click on Ok goes from OnCommand to
// TakeNamedFile, which joins directory and name, tests the path and fills chosen_ before closing.
// The caller gets a path only when the dialog ended with kIdOk and chosen_ is not empty.
const FileFilter kImportTypes[] = {
    {"All Files", "*.*"},   {"BAT Files", "*.BAT"}, {"BAK Files", "*.BAK"}, {"BMP Files", "*.BMP"},
    {"CAL Files", "*.CAL"}, {"CRD Files", "*.CRD"}, {"COM Files", "*.COM"}, {"EXE Files", "*.EXE"},
    {"HLP Files", "*.HLP"}, {"ICO Files", "*.ICO"}, {"INI Files", "*.INI"}, {"PIF Files", "*.PIF"},
    {"TXT Files", "*.TXT"}, {"WAV Files", "*.WAV"}, {"ZIP Files", "*.ZIP"},
};

// A regular file (not a directory, not a mask) of that path exists.
bool FileExists(const std::string& path) {
  // The DOS search accepts masks, so "*.TXT" would otherwise count as existing as soon as one text
  // file matched.
  if (path.find_first_of("*?") != std::string::npos) return false;
  DosFindData found;
  return DosFindFirst(path, kAttrReadOnly | kAttrHidden | kAttrArchive, found) == kDosOk &&
         (found.attributes & kAttrDirectory) == 0;
}

}  // namespace

SelectFileDialog::SelectFileDialog(Window* owner) : FileDialog(owner, FileDialogKind::kOpen, "GETFILEDLG") {
  DialogKit::Of(*this);
  Attr().title = "Select a File to Import";
  Filters().assign(std::begin(kImportTypes), std::end(kImportTypes));
  SetFilterIndex(1);
  SetFileName("*.*");
  SetMaxFileName(kImportPathLength);
  SetOptions(kOfnHideReadOnly);
}

void SelectFileDialog::SetupWindow() {
  FileDialog::SetupWindow();
  MakePanel(*this, kGetFileFilesFrame, PanelKind::kSunken);
  MakePanel(*this, kGetFileDirsFrame, PanelKind::kSunken);
  for (int id : {kBtnOk, kBtnFileCancel}) {
    MakeBitmapButton(*this, id);
    PlaceBitmapButton(*this, id, false);
  }
}

bool SelectFileDialog::OnCommand(int id, int notifyCode, intptr_t lParam) {
  // The picture button has its own number, so it is translated to the one the standard dialog
  // knows as cancel.
  if (notifyCode == kBnClicked && id == kBtnFileCancel) return StandardCommand(kIdCancel, kBnClicked);
  // Enter in the directory list opens the directory there, as the standard dialog does.
  if (notifyCode == kBnClicked && id == kBtnOk && !Item(kIdDirList).HasFocus()) {
    TakeNamedFile();
    return true;
  }
  return FileDialog::OnCommand(id, notifyCode, lParam);
}

void SelectFileDialog::TakeNamedFile() {
  const std::string dir = Item(kIdDirLine).GetText().substr(0, kImportPathLength);
  // The cut comes before the existence test: LONGFILENAME.TXT is looked up as LONGFILENAME, its
  // first 12 characters.
  const std::string name = Item(kIdFileNameEdit).GetText().substr(0, kImportNameLength);
  const std::string path = AddBackslash(dir) + name;
  if (name.empty() || !FileExists(path)) {
    chosen_.clear();
    EndDialog(kIdCancel);
    return;
  }
  chosen_ = path.substr(0, kImportPathLength);
  EndDialog(kIdOk);
}

bool SelectImportFile(Window* owner, std::string& path, const std::string& returnDir) {
  SelectFileDialog dialog(owner);
  const bool chosen = dialog.Execute() == kIdOk && !dialog.Chosen().empty();
  // Done on cancel too, since browsing can change the current directory; an empty returnDir leaves
  // it alone.
  if (!returnDir.empty()) DosChangeDir(returnDir);
  if (chosen) path = dialog.Chosen();
  return chosen;
}

}  // namespace csk
