// The zip dialog.
#include "operations/zip_dialog.h"

#include "app/program_values.h"
#include "marking/refresh_flags.h"
#include "platform/files/dos_files.h"
#include "resources/ids/mainwin.h"
#include "resources/zip_resources.h"
#include "ui/dialog_kit.h"
#include "ui/message_dialogs.h"

namespace csk {
namespace {

constexpr int kPictureButtons[] = {kBtnGo, kBtnDest, kBtnRemoveTags, kBtnCancel};

// Changes only a to z, independent of the locale; bytes outside ASCII pass through as they are.
std::string AsciiUpper(std::string s) {
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return s;
}

// The position is 1-based because SetupWindow turns it into a control id by adding it to kZipAdd
// and taking 1 off. A value outside the enumeration counts as add.
int ActionPosition(ZipAction action) {
  switch (action) {
    case ZipAction::kAdd: return 1;
    case ZipAction::kFreshen: return 2;
    case ZipAction::kUpdate: return 3;
    case ZipAction::kMove: return 4;
  }
  return 1;
}

}  // namespace

// The list and the engine are held by reference, so both must outlive the dialog.
// InstallZipTemplates runs while the base class's arguments are evaluated, before KitDialog is
// constructed with its result.
ZipDialog::ZipDialog(Window* owner, MasterList& list, Engine& engine, ZipLogFn log)
    : KitDialog(owner, InstallZipTemplates("ZIPDLG")), list_(list), engine_(engine), log_(std::move(log)) {}

void ZipDialog::SetupWindow() {
  floppyDrive_ = 0;
  for (int id : kPictureButtons) {
    MakeBitmapButton(*this, id);
    PlaceBitmapButton(*this, id, false);
  }
  MakePanel(*this, kZipListFrame, PanelKind::kSunken);
  MakePanel(*this, kZipTotalsFrame, PanelKind::kSunken);
  for (int id : {kZipFieldsFrame, kZipActionFrame, kZipOptionFrame, kZipMethodFrame, kZipButtonFrame}) {
    MakePanel(*this, id, PanelKind::kRaised);
  }
  Control lines = Item(kZipList);
  if (!Program().listFont.IsNull()) lines.SetFont(Program().listFont);
  lines.SetColors(Rgb(0, 0, 0), Rgb(255, 255, 255));
  FillList();
  ShowTotals();

  const Settings& settings = Program().settings;
  Item(kZipName).SetTextLimit(kZipNameLength);
  Item(kZipDestDir).SetTextLimit(kZipDestLength);
  // The name is cut here as well as limited in the field, so a longer default from the settings
  // enters with its first 8 characters.
  Item(kZipName).SetText(settings.defaultName.substr(0, kZipNameLength));
  // A reference into the settings, not a copy: an empty destination is filled with the current
  // directory in the settings themselves, and stays so even when the dialog is cancelled.
  std::string& dest = Program().settings.destDir;
  if (dest.empty()) dest = Program().currentDir;
  Item(kZipDestDir).SetText(dest.substr(0, kZipDestLength));

  // The four action radios need consecutive ids in the order add, freshen, update, move: update is
  // position 3 and checks kZipAdd + 2. CheckedRadio reads them back by the same rule, and the
  // method radios from kZipDeflate follow it too.
  Item(kZipAdd + ActionPosition(settings.zipAction) - 1).SetCheck(kChecked);
  Item(kZipFileComment).SetCheck(settings.fileComment ? kChecked : kUnchecked);
  Item(kZipIndivComments).SetCheck(settings.indivComments ? kChecked : kUnchecked);
  Item(kZipStorePaths).SetCheck(settings.storePaths ? kChecked : kUnchecked);
  Item(kZipDriveLetter).SetCheck(settings.driveLetter ? kChecked : kUnchecked);
  // A method outside 1 to 4 becomes 1; otherwise the sum below would address a control that is not
  // a method radio, 0 giving kZipDeflate - 1.
  const int method = settings.compMethod >= 1 && settings.compMethod <= 4 ? settings.compMethod : 1;
  Item(kZipDeflate + method - 1).SetCheck(kChecked);
  Item(kZipName).Focus();
}

// Only button clicks are handled; any other notification or id, Cancel's among them, is answered
// with false as not handled here.
bool ZipDialog::OnCommand(int id, int notifyCode, intptr_t) {
  if (notifyCode != kBnClicked) return false;
  switch (id) {
    case kBtnGo:
      OnGo();
      return true;
    case kBtnDest:
      OnDest();
      return true;
    case kBtnRemoveTags:
      OnRemoveTags();
      return true;
    default:
      return false;
  }
}

// Rebuilds every line in master list order. OnRemoveTags uses a line's number as the index into
// the list, so the lines must not be sorted or filtered here.
void ZipDialog::FillList() {
  Control lines = Item(kZipList);
  lines.ResetContent();
  list_.ForEach([&](const MasterEntry& e) { lines.AddString(ZipListLine(e.Name, e.Size, e.Time)); });
}

void ZipDialog::ShowTotals() { Item(kZipTotals).SetText(ZipTotalsText(list_.ListBytes(), list_.Count())); }

int ZipDialog::CheckedRadio(int first) {
  for (int i = 0; i < 4; ++i) {
    if (IsChecked(first + i)) return i + 1;
  }
  return 1;
}

bool ZipDialog::IsChecked(int id) { return Item(id).GetCheck() == kChecked; }

// The field is refilled from the settings after the command has been sent, so a destination typed
// but not yet stored by Go is replaced. Without a parent only the refill happens.
void ZipDialog::OnDest() {
  if (Parent() != nullptr) Parent()->SendCommand(kCmdDestination);
  Item(kZipDestDir).SetText(Program().settings.destDir.substr(0, kZipDestLength));
  SetFocus();
}

void ZipDialog::OnRemoveTags() {
  Control lines = Item(kZipList);
  const int selected = lines.GetCurSel();
  // The negative "nothing selected" value must be ruled out before the cast to size_t, which would
  // turn it into a huge index.
  if (list_.Count() > 0 && selected >= 0 && static_cast<size_t>(selected) < list_.Count()) {
    list_.Remove(&list_.At(static_cast<size_t>(selected)));
    // Each later entry has moved up one index, so the lines are rebuilt to match before another
    // can be removed.
    FillList();
    ShowTotals();
  }
  lines.Focus();
}

// Every check returns before a session exists, leaving the dialog open for a correction. The
// settings are updated along the way: the destination before it is checked, the options only once
// destination and name have passed.
void ZipDialog::OnGo() {
  if (list_.Count() == 0) {
    ShowMessage(this, kZipListEmptyText);
    return;
  }
  Settings& settings = Program().settings;
  settings.destDir = Item(kZipDestDir).GetText().substr(0, kZipDestLength);
  const std::string& dest = settings.destDir;
  // The result of making the directory is not looked at, since it may exist already; changing to
  // it, just below, decides whether the destination is valid.
  if (IsChecked(kZipCreateDir) && !dest.empty()) DosMakeDir(dest);
  // The empty test comes first and also serves the code further down, which takes the first and
  // the last character of dest.
  if (dest.empty() || DosChangeDir(dest) != 0) {
    ShowMessage(this, kInvalidDestinationText);
    return;
  }
  const char drive = static_cast<char>(AsciiUpper(dest.substr(0, 1))[0]);
  floppyDrive_ = drive == 'A' ? 1 : drive == 'B' ? 2 : 0;
  // DOS names are upper case, whatever the user typed.
  const std::string name = AsciiUpper(Item(kZipName).GetText().substr(0, kZipNameLength));
  if (name.empty()) {
    ShowMessage(this, kNoZipNameText);
    return;
  }
  settings.fileComment = IsChecked(kZipFileComment);
  settings.indivComments = IsChecked(kZipIndivComments);
  settings.storePaths = IsChecked(kZipStorePaths);
  settings.driveLetter = IsChecked(kZipDriveLetter);

  ZipChoices choices;
  choices.archivePath = dest + (dest.back() == '\\' ? "" : "\\") + name + ".ZIP";
  // The action and the method go into this run's choices only; unlike the options above, they are
  // not written back to the settings.
  choices.action = CheckedRadio(kZipAdd);
  choices.method = CheckedRadio(kZipDeflate);
  choices.level = settings.deflateLevel;
  choices.threads = settings.threads;
  choices.archiveComment = settings.fileComment;
  choices.memberComments = settings.indivComments;
  choices.storePaths = settings.storePaths;
  choices.keepDrive = settings.driveLetter;
  choices.hostNames = settings.hostNames;
  choices.floppyDrive = floppyDrive_;
  choices.workDir = Program().workDir;
  if (AsciiUpper(dest) == AsciiUpper(Program().currentDir)) RefreshFlags().zipWroteIntoCurrentDir = true;

  const size_t listed = list_.Count();
  // The session is a member so that Status() can reach the status dialog while Run is pumping
  // messages; after the reset Status() gives nullptr again.
  session_ = std::make_unique<ZipSession>(*this, list_, engine_, log_);
  lastRun_ = session_->Run(choices);
  session_.reset();
  if (!lastRun_.result.moved.empty()) RefreshFlags().zipMovedFiles = true;
  // The freshen rule and a move take files off the master list; nothing else changes it.
  if (list_.Count() != listed) {
    FillList();
    ShowTotals();
  }
}

int ExecuteZipDialog(Window* owner, MasterList& list, Engine& engine, ZipLogFn log) {
  // The dialog lives on this stack frame, so list and engine need only last until Execute returns.
  ZipDialog dialog(owner, list, engine, std::move(log));
  return dialog.Execute();
}

}  // namespace csk
