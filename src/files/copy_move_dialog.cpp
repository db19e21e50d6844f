// The copy, move and delete dialog: setting up its list and totals, the three operations around the
// file work of file_operations (status dialog, messages, summary, log line, clearing the master list),
// and the destination button.
#include "files/copy_move_dialog.h"

#include <algorithm>

#include "app/program_values.h"
#include "app/transaction_log.h"
#include "marking/master_list.h"
#include "marking/refresh_flags.h"
#include "platform/window/application.h"
#include "resources/ids/mainwin.h"
#include "resources/tool_resources.h"
#include "ui/dialog_kit.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"
#include "ui/status_dialog.h"
#include "util/delay.h"
#include "util/dos_path.h"
#include "util/format.h"
#include "util/text.h"

namespace csk {
namespace {

constexpr size_t kListNameWidth = 13;
constexpr size_t kListSizeWidth = 12;
constexpr int kListButtons[] = {kCopyCopy, kCopyMove, kCopyDelete, kCopyDest, kCopyCancel};

// Called from the constructor's initializer list, so the tool resources are installed before
// KitDialog receives the template name.
std::string CopyMoveTemplate() {
  InstallToolResources();
  return "COPYMOVEDLG";
}

}  // namespace

// A line is 13 + 2 + 8 + 12 = 35 characters when name and size fit their columns: a 10-character
// name gets three blanks after it, and 1234567 becomes "1,234,567" with three blanks before it.
// The columns line up only in a fixed-pitch font.
std::string CopyListLine(const MarkedFile& file) {
  std::string line = FileNamePart(file.name);
  PadRight(line, ' ', kListNameWidth);
  std::string size = FormatCount(file.size);
  PadLeft(size, ' ', kListSizeWidth);
  return line + "  " + FormatFileDate(file.time) + size;
}

CopyMoveDialog::CopyMoveDialog(Window* owner, std::vector<MarkedFile> files, CopyMoveHooks hooks)
    : KitDialog(owner, CopyMoveTemplate()), files_(std::move(files)), hooks_(std::move(hooks)) {}

void CopyMoveDialog::SetupWindow() {
  Control list = Item(kCopyList);
  list.SetFont(Program().listFont);
  for (int id : kListButtons) {
    MakeBitmapButton(*this, id);
    PlaceBitmapButton(*this, id, false);
  }
  MakePanel(*this, kCopyListFrame, PanelKind::kSunken);
  MakePanel(*this, kCopyTotalsFrame, PanelKind::kRaised);
  MakePanel(*this, kCopyDestFrame, PanelKind::kSunken);
  int64_t total = 0;
  shown_.clear();
  for (size_t i = 0; i < files_.size(); ++i) {
    total += files_[i].size;
    list.AddString(CopyListLine(files_[i]));
    // Line i shows file i at the start. This mapping relies on AddString appending; a sorting list
    // box would break RemoveLine.
    shown_.push_back(i);
  }
  Settings& settings = Program().settings;
  // The comparison is of the exact text, so another spelling of the current directory stays. A
  // cleared destination leaves the field empty, and CopyOrMove refuses an empty one.
  if (settings.destDir == Program().currentDir) settings.destDir.clear();
  Control dest = Item(kCopyDestDir);
  dest.SetTextLimit(kMaxDestDirText);
  dest.SetText(settings.destDir);
  Item(kCopyOverwritePrompt).SetCheck(settings.copyOverWritePrompt ? kChecked : kUnchecked);
  Item(kCopyTotals).SetText(FormatCount(static_cast<int32_t>(total)) + " bytes in " +
                            std::to_string(files_.size()) + " files");
}

bool CopyMoveDialog::OnCommand(int id, int notifyCode, intptr_t lParam) {
  if (notifyCode != kBnClicked) return KitDialog::OnCommand(id, notifyCode, lParam);
  switch (id) {
    case kCopyCopy: CopyOrMove(true); return true;
    case kCopyMove: CopyOrMove(false); return true;
    case kCopyDelete: Delete(); return true;
    case kCopyDest: ChooseDestination(); return true;
    // kCopyCancel has no case of its own and is left to KitDialog, like every other id.
    default: return KitDialog::OnCommand(id, notifyCode, lParam);
  }
}

void CopyMoveDialog::RemoveLine(size_t fileIndex) {
  const auto at = std::find(shown_.begin(), shown_.end(), fileIndex);
  if (at == shown_.end()) return;
  Item(kCopyList).DeleteString(static_cast<int>(at - shown_.begin()));
  shown_.erase(at);
}

void CopyMoveDialog::ClearFiles() {
  files_.clear();
  if (hooks_.clearList) hooks_.clearList();
}

// The hooks hold the status dialog by reference and must not outlive it. The index given to
// fileDone is a position in files_, so files_ has to stay unchanged while an operation runs.
FileOperationHooks CopyMoveDialog::StatusHooks(StatusDialog& status) {
  FileOperationHooks h;
  h.addLine = [&status](const std::string& text) { status.AddLine(text); };
  h.showProgress = [&status](int percent) { status.ShowProgress(percent); };
  h.fileDone = [this](size_t index) { RemoveLine(index); };
  h.message = [this](const std::string& text) { ShowMessage(this, text); };
  h.askYesNo = [this](const std::string& question) { return AskYesNo(this, question); };
  return h;
}

// Blocks in a nested message loop until the status dialog stops waiting, so the caller's status
// object stays alive throughout.
void CopyMoveDialog::Finish(StatusDialog& status, const std::string& summary) {
  status.SetFocus();
  status.SetSummary(summary);
  Application::Ensure().RunUntil([&status]() {
    status.PumpMessages();
    return !status.IsWaiting();
  });
  status.HideStatus();
}

void CopyMoveDialog::CopyOrMove(bool copy) {
  if (files_.empty()) {
    ShowMessage(this, "No files on master list!");
    return;
  }
  if (!copy && hooks_.filesChanged) hooks_.filesChanged();
  Settings& settings = Program().settings;
  // Both choices go into the settings before the destination is checked, so they are kept even
  // when it is refused.
  settings.copyOverWritePrompt = Item(kCopyOverwritePrompt).GetCheck() == kChecked;
  settings.destDir = Item(kCopyDestDir).GetText();
  const std::string destDir = settings.destDir;
  if (Item(kCopyCreateDir).GetCheck() == kChecked) DosMakeDir(destDir);
  // Changing into the directory is the validity test. The result of DosMakeDir is not looked at,
  // so a directory that already exists passes here.
  if (destDir.empty() || DosChangeDir(destDir) != kDosOk) {
    ShowMessage(this, "Invalid destination directory!");
    return;
  }
  CopyMoveOutcome outcome;
  {
    StatusDialog status(this, copy ? "COPYING FILES" : "MOVING FILES");
    status.ShowStatus();
    Delay(kStatusPauseMs);
    outcome = CopyOrMoveFiles(files_, destDir, copy, settings.copyOverWritePrompt, StatusHooks(status));
    if (!copy && outcome.moved == 0) ShowMessage(this, "No files moved!");
    // The copied count covers moves too: CopyOrMoveFiles raises it for a renamed file as well as
    // for one copied and then removed.
    Finish(status, std::string("\n") + (copy ? "Copied " : "Moved ") + std::to_string(outcome.copied) + " files.");
  }
  // Cleared only after CopyOrMoveFiles has returned, because it walks files_ by reference. When
  // nothing was moved, both lists stay for another try.
  if (!copy && outcome.moved > 0) ClearFiles();
  if (hooks_.log) {
    hooks_.log(std::string(copy ? "Copied " : "Moved ") + std::to_string(outcome.copied) + " files to " + destDir);
  }
}

void CopyMoveDialog::Delete() {
  if (files_.empty()) {
    ShowMessage(this, "No files on master list!");
    return;
  }
  if (hooks_.filesChanged) hooks_.filesChanged();
  int deleted = 0;
  {
    StatusDialog status(this, "DELETING FILES");
    status.ShowStatus();
    Delay(kStatusPauseMs);
    deleted = DeleteFiles(files_, StatusHooks(status));
    // Set before the message box below so that the count already stands in the status dialog while
    // the message is open; Finish sets the same text again.
    status.SetSummary("\nDeleted " + std::to_string(deleted) + " files.");
    // Must be compared before ClearFiles empties files_. With 4 of 5 files deleted, the message
    // appears and the master list is left alone; the four lines have already gone through
    // fileDone.
    if (static_cast<size_t>(deleted) != files_.size()) {
      ShowMessage(this, "Some files NOT deleted!");
    } else {
      ClearFiles();
      Item(kCopyList).ResetContent();
      shown_.clear();
    }
    Finish(status, "\nDeleted " + std::to_string(deleted) + " files.");
  }
  if (hooks_.log) hooks_.log("Deleted " + std::to_string(deleted) + " files in " + Program().currentDir);
}

// The choice comes back through the current directory, not through the hook, so askDestination has
// to return only after the user has chosen. Drive 0 means the default drive. If the query fails,
// the previous destination is shown again.
void CopyMoveDialog::ChooseDestination() {
  if (hooks_.askDestination) hooks_.askDestination();
  std::string dir;
  if (DosGetCurrentDir(0, dir) == kDosOk) Program().settings.destDir = dir;
  Item(kCopyDestDir).SetText(Program().settings.destDir);
  SetFocus();
}

void RunCopyMoveDialog(Window* owner, std::vector<MarkedFile> files, CopyMoveHooks hooks) {
  // HelpMode is shared by the program; it is put back only after Execute returns, when the modal
  // dialog has closed.
  const int savedHelpMode = HelpMode;
  HelpMode = kCopyMoveHelpMode;
  CopyMoveDialog dialog(owner, std::move(files), std::move(hooks));
  dialog.Execute();
  HelpMode = savedHelpMode;
}

// Copies the master entries into a list of the dialog's own, so clearing the master list does not
// disturb it. The hooks refer to list and log directly, which works because the call returns only
// after the dialog has closed.
void RunCopyMoveDialog(Window* owner, MasterList& list, TransactionLog& log) {
  std::vector<MarkedFile> files;
  list.ForEach([&files](const MasterEntry& e) { files.push_back({e.Name, e.Size, e.Time, e.Host}); });
  CopyMoveHooks hooks;
  hooks.clearList = [&list]() { list.Clear(); };
  hooks.filesChanged = []() { RefreshFlags().toolsChangedFiles = true; };
  hooks.askDestination = [owner]() {
    // Without an owner no command is sent, and ChooseDestination simply takes the current
    // directory.
    if (owner != nullptr) owner->SendCommand(kCmdDestination);
  };
  hooks.log = [&log](const std::string& line) { log.AddLogLine(line); };
  RunCopyMoveDialog(owner, std::move(files), std::move(hooks));
}

}  // namespace csk
