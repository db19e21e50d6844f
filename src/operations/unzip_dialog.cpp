// The unzip dialog.
#include "operations/unzip_dialog.h"

#include <algorithm>

#include "app/program_values.h"
#include "operations/unzip_tools.h"
#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "resources/ids/mainwin.h"
#include "resources/unzip_resources.h"

namespace csk {
namespace {

// Asks where and how an archive is to be unpacked, and hands the answers on through the dialog's
// result code, Destination() and state that outlives the dialog: the flags held here and the
// settings' destDir. SetupWindow fills the controls from that state, and OnGo writes them back
// before it ends the dialog, since UnzipRun reads the destination and the flags after Execute
// returns. The flags take the overwrite setting at the first call, so a later change of the
// setting shows only after ResetUnzipFlags.
UnzipFlags& Stored() {
  static UnzipFlags flags{false, Program().settings.overWritePrompt, false};
  return flags;
}

std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace

UnzipFlags& Flags() { return Stored(); }

void ResetUnzipFlags() { Stored() = UnzipFlags{false, Program().settings.overWritePrompt, false}; }

UnzipDialog::UnzipDialog(Window* owner, const std::string& archive, const std::string& dest,
                         const std::string& markDir)
    : KitDialog(owner, InstallUnzipViewTemplates("UNZIPDLG")),
      archive_(archive.substr(0, kMaxDosPath)),
      dest_(dest.empty() ? markDir : dest.substr(0, kUnzipDestLength)),
      markDir_(markDir) {}

void UnzipDialog::SetupWindow() {
  SetTitle("UnZIP " + archive_);
  MakePanel(*this, kUnzipPathFrame, PanelKind::kSunken);
  MakePanel(*this, kUnzipButtonFrame, PanelKind::kRaised);
  for (int id : {kBtnGo, kBtnTest, kBtnDest, kBtnCancel}) {
    MakeBitmapButton(*this, id);
    PlaceBitmapButton(*this, id, false);
  }
  Item(kUnzipArchive).SetText(Backslashed(archive_));
  Item(kUnzipDest).SetTextLimit(kUnzipDestLength);
  Item(kUnzipDest).SetText(dest_);
  Item(kUnzipNewerOnly).SetCheck(Flags().newerOnly ? kChecked : kUnchecked);
  Item(kUnzipOverwrite).SetCheck(Flags().overwrite ? kChecked : kUnchecked);
  Item(kUnzipDest).Focus();
}

bool UnzipDialog::OnCommand(int id, int notifyCode, intptr_t) {
  if (notifyCode != kBnClicked) return false;
  switch (id) {
    case kBtnGo:
      OnGo();
      return true;
    // Test leaves the flags, destDir and dest_ as they were; text typed into the destination field
    // is not taken.
    case kBtnTest:
      EndDialog(kBtnTest);
      return true;
    case kBtnDest:
      OnDest();
      return true;
    // The tools take the field's text as it stands now, not dest_, and the dialog stays open after
    // them.
    case kUnzipCallFix:
      CallOutsideTool(this, OutsideTool::kFix, archive_, Item(kUnzipDest).GetText(), markDir_);
      return true;
    case kUnzipCallExe:
      CallOutsideTool(this, OutsideTool::kExe, archive_, Item(kUnzipDest).GetText(), markDir_);
      return true;
    default:
      return false;
  }
}

void UnzipDialog::OnGo() {
  Flags().newerOnly = Item(kUnzipNewerOnly).GetCheck() == kChecked;
  Flags().overwrite = Item(kUnzipOverwrite).GetCheck() == kChecked;
  dest_ = Item(kUnzipDest).GetText().substr(0, kUnzipDestLength);
  Program().settings.destDir = dest_;
  // A directory that cannot be made (it exists, say) is no reason to stop: entering it decides.
  if (Item(kUnzipCreateDir).GetCheck() == kChecked) DosMakeDir(dest_);
  EndDialog(kBtnOk);
}

void UnzipDialog::OnDest() {
  // The field is filled from destDir right after, so the command has to have finished, with its
  // choice in the settings, when SendCommand returns.
  if (Window* main = Application::Ensure().MainWindow()) main->SendCommand(kCmdDestination);
  Item(kUnzipDest).SetText(Program().settings.destDir);
  SetFocus();
}

}  // namespace csk
