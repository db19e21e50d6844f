// The mark dialog.
#include "marking/mark_dialog.h"

#include <algorithm>

#include "app/program_values.h"
#include "marking/mark_counters.h"
#include "marking/mark_texts.h"
#include "marking/refresh_flags.h"
#include "operations/unzip_run.h"
#include "operations/view_dialog.h"
#include "platform/files/dos_files.h"
#include "platform/window/program.h"
#include "resources/ids/buttons.h"
#include "resources/ids/mainwin.h"
#include "resources/marking_resources.h"
#include "ui/archive_comment_dialog.h"
#include "ui/dialog_kit.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"
#include "util/dos_path.h"
#include "util/format.h"
#include "viewer/text_viewer.h"

namespace csk {
namespace {

// Extends the standard open-file dialog so that it marks files for later work and acts on single
// ones. List notifications keep the focused line, CurrentDir and the counters in step. View, unzip
// and comment then work on the focused line, while zip, tools and add first move the selected
// lines into the master list. Paths are built by joining CurrentDir with a line's text, so
// CurrentDir has to match the listed directory before a handler uses it.
const FileFilter kMarkTypes[] = {
    {"All Files", "*.*"},   {"BAT Files", "*.BAT"}, {"BAK Files", "*.BAK"}, {"BMP Files", "*.BMP"},
    {"CAL Files", "*.CAL"}, {"CRD Files", "*.CRD"}, {"COM Files", "*.COM"}, {"EXE Files", "*.EXE"},
    {"HLP Files", "*.HLP"}, {"ICO Files", "*.ICO"}, {"INI Files", "*.INI"}, {"PIF Files", "*.PIF"},
    {"QWK Files", "*.QWK"}, {"REP Files", "*.REP"}, {"TXT Files", "*.TXT"}, {"WAV Files", "*.WAV"},
    {"ZIP Files", "*.ZIP"},
};

constexpr int kPictureButtons[] = {kBtnView,  kBtnZip,     kBtnUnzip,     kBtnTools,
                                   kBtnAddTo, kBtnComment, kBtnFileCancel};
// Equals the master list's name length, beyond which MasterEntry cuts a path.
constexpr size_t kPathLength = 79;
// Includes system files, which the mark search leaves out: such a file can show details here while
// SelectionBytes adds 0 for it.
constexpr uint8_t kAnyAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive | kAttrDirectory;

std::string ProcessCurrentDir() {
  std::string dir;
  DosGetCurrentDir(0, dir);
  return dir;
}

// Returns a reference to the program-wide string, so assigning through it changes the directory
// for the rest of the program too.
std::string& CurrentDir() { return Program().currentDir; }

// Strips blanks only, not tabs. Text of nothing but blanks returns early, so the second search is
// sure to find a character.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

// The list and the engine are held by reference and must outlive the dialog. The mask is cut to
// the 80 characters that the name field is then limited to.
MarkDialog::MarkDialog(Window* owner, MasterList& list, Engine& engine, LogLineFn log,
                       const std::string& mask)
    : FileDialog(owner, FileDialogKind::kOpen, InstallMarkingTemplates("MARKDLG")),
      list_(list),
      engine_(engine),
      log_(std::move(log)) {
  DialogKit::Of(*this);
  Attr().title = "Mark Files";
  Filters().assign(std::begin(kMarkTypes), std::end(kMarkTypes));
  SetFilterIndex(1);
  SetFileName(mask.substr(0, kMarkMaskLength));
  SetMaxFileName(kMarkMaskLength);
  SetOptions(kOfnAllowMultiSelect | kOfnHideReadOnly);
}

void MarkDialog::SetupWindow() {
  FileDialog::SetupWindow();
  MakePanel(*this, kMarkFilesFrame, PanelKind::kSunken);
  MakePanel(*this, kMarkDirsFrame, PanelKind::kSunken);
  MakePanel(*this, kMarkCountersFrame, PanelKind::kRaised);
  for (int id : kPictureButtons) {
    MakeBitmapButton(*this, id);
    PlaceBitmapButton(*this, id, false);
  }
  // Both lists keep the system's window colour.
  Item(kIdFileList).SetColors(Rgb(0, 0, 0), Rgb(255, 255, 255));
  // Must come before CountSelection below, which builds the path of each selected line from it.
  CurrentDir() = ProcessCurrentDir();
  Control files = Item(kIdFileList);
  files.Focus();
  if (files.GetCount() > 0) {
    files.SetSel(0, true);
    files.SetCaretIndex(0);
  }
  // Stays 0 even when the list is empty; the range check in FocusedPath then yields an empty path.
  focusedLine_ = 0;
  // The first line is selected, so the counters count it.
  CountSelection();
  ShowDetails();
  ShowListCounters();
  // Posted rather than called, so that setup finishes before the archive viewer opens on top of
  // the dialog.
  if (!Program().commandLineFile.empty()) PostCommand(kCmdMarkOpenCommandLine);
}

bool MarkDialog::OnCommand(int id, int notifyCode, intptr_t lParam) {
  switch (id) {
    case kIdFileList:
      if (notifyCode == kLbnSelChange) {
        // The base class handles the change first, then the counters and details follow from the
        // list's new state.
        FileDialog::OnCommand(id, notifyCode, lParam);
        OnSelectionChange();
        return true;
      }
      if (notifyCode == kLbnDblClk) {
        OnView();
        return true;
      }
      return FileDialog::OnCommand(id, notifyCode, lParam);
    case kIdDirList:
    case kIdDrives: {
      // Before the standard dialog acts, and again after it: a directory or drive it opened is the one
      // the buttons work in at once (Mark All, Add to), before any line is selected.
      CurrentDir() = ProcessCurrentDir();
      const bool acted = FileDialog::OnCommand(id, notifyCode, lParam);
      CurrentDir() = ProcessCurrentDir();
      return acted;
    }
    case kCmdMarkOpenCommandLine:
      OnOpenCommandLine();
      return true;
    default:
      break;
  }
  // The ids below are buttons, so their other notifications go to the base class and do not run a
  // handler.
  if (notifyCode != kBnClicked) return FileDialog::OnCommand(id, notifyCode, lParam);
  switch (id) {
    case kMarkFakeDefault:
      // Enter: in the lists it views the focused file; elsewhere the standard dialog applies the field.
      if (Item(kIdFileList).HasFocus() || Item(kIdDirList).HasFocus()) {
        OnView();
      } else if (Item(kIdFileNameEdit).HasFocus()) {
        OnEnterInNameField();
      } else {
        FileDialog::OnCommand(id, notifyCode, lParam);
      }
      return true;
    case kBtnView:
      OnView();
      return true;
    case kBtnUnzip:
      OnUnzip();
      return true;
    case kBtnComment:
      OnComment();
      return true;
    case kBtnZip:
    case kBtnTools:
      OnZipOrTools(id);
      return true;
    case kBtnAddTo:
      OnAddTo();
      return true;
    case kMarkAll:
      OnMarkAll();
      return true;
    case kMarkUnmarkLocal:
      OnUnmarkLocal();
      return true;
    case kMarkUnmarkAll:
      OnUnmarkAll();
      return true;
    case kBtnFileCancel:
      EndDialog(kIdCancel);
      return true;
    default:
      return FileDialog::OnCommand(id, notifyCode, lParam);
  }
}

// The order matters: focusedLine_ is needed by ShowDetails, and CurrentDir by CountSelection.
// MarkedCount is set here because CountSelection updates only the bytes and the two texts.
void MarkDialog::OnSelectionChange() {
  Control files = Item(kIdFileList);
  focusedLine_ = files.GetCaretIndex();
  MarkedCount = files.GetSelCount();
  CurrentDir() = Item(kIdDirLine).GetText().substr(0, kPathLength);
  CountSelection();
  ShowDetails();
}

// Recounts the whole selection from disk each time, so repeated calls do not add up.
void MarkDialog::CountSelection() {
  Control files = Item(kIdFileList);
  std::vector<std::string> names;
  for (int i : files.GetSelItems()) names.push_back(files.GetItemText(i));
  const int64_t bytes = SelectionBytes(CurrentDir(), names);
  // The label gets the full 64-bit total while the shared counter stops at INT32_MAX: three files
  // of 1073741824 bytes show as 3221225472, but MarkedBytes holds 2147483647.
  MarkedBytes = static_cast<int32_t>(std::min<int64_t>(bytes, INT32_MAX));
  Item(kMarkMarkedFiles).SetText(MarkedFilesText(static_cast<int>(names.size())));
  Item(kMarkMarkedBytes).SetText(MarkedBytesText(bytes));
}

// Takes CurrentDir from the process again before building the path. When no line is focused or the
// search fails, the previous texts stay on display.
void MarkDialog::ShowDetails() {
  CurrentDir() = ProcessCurrentDir();
  const std::string path = FocusedPath();
  if (path.empty()) return;
  DosFindData found;
  if (DosFindFirst(path, kAnyAttributes, found) != kDosOk) return;
  Item(kMarkDetailName).SetText(FileNamePart(path));
  Item(kMarkDetailInfo).SetText(DetailsText(found.size, found.stamp));
}

// These are the totals of the master list, not of the selection, so each handler that changes the
// list calls this afterwards.
void MarkDialog::ShowListCounters() {
  Item(kMarkListFiles).SetText(FormatNumber(static_cast<int64_t>(list_.Count())));
  Item(kMarkListBytes).SetText(FormatCount(list_.ListBytes()));
}

// Works from the remembered caret line, which need not be a selected one. The range check covers a
// negative index and a list that has become shorter since.
std::string MarkDialog::FocusedPath() {
  Control files = Item(kIdFileList);
  if (focusedLine_ < 0 || focusedLine_ >= files.GetCount()) return std::string();
  return AddBackslash(CurrentDir()) + files.GetItemText(focusedLine_);
}

void MarkDialog::FocusFileList() { Item(kIdFileList).Focus(); }

void MarkDialog::CommitSelection() {
  Control files = Item(kIdFileList);
  const std::vector<int> selected = files.GetSelItems();
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (AddMarkedFile(list_, CurrentDir(), files.GetItemText(*it)) == InsertResult::kFull) {
      ShowMessage(this, kMarkListFullText);
      break;
    }
  }
  ShowListCounters();
}

// Opening the file with the engine is the test for an archive: no error leads to ViewArchive,
// anything else is shown as an ordinary file.
void MarkDialog::OnView() {
  const std::string path = FocusedPath();
  if (path.empty()) return;
  engine_.OpenArchive(path);
  if (engine_.LastEngineError() == 0) {
    // The test is closed again because ViewArchive sets its options first and then opens the
    // archive itself.
    engine_.CloseArchive();
    ViewArchive(path);
    return;
  }
  engine_.CloseArchive();
  log_("Viewed " + path);
  const std::string& browser = Program().settings.fileBrowser;
  // A configured browser replaces the built-in viewer, so the attribute check below applies to the
  // latter alone.
  if (!browser.empty()) {
    StartedProgram program;
    program.Start({browser, path}, ShowState::kNormal);
    return;
  }
  uint8_t attributes = 0;
  if (DosGetAttributes(path, attributes) != kDosOk) {
    ShowMessage(this, kFileNotFoundText);
    return;
  }
  ViewTextFile(this, path);
}

// The open here only checks that the archive can be read and has members. It is closed before the
// viewer runs, since the viewer is given the path. The last CloseArchive serves both branches.
void MarkDialog::ViewArchive(const std::string& path) {
  log_("Viewed " + path);
  engine_.SetOptions(kOptKeepComments);
  engine_.OpenArchive(path);
  if (engine_.LastEngineError() != 0 || engine_.MemberCount() == 0) {
    ShowMessage(this, kEmptyOrCorruptText);
  } else {
    engine_.CloseArchive();
    HelpMode = 104;
    RunArchiveViewer(this, engine_, log_, path);
    HelpMode = 101;
  }
  engine_.CloseArchive();
}

void MarkDialog::OnUnzip() {
  const std::string path = FocusedPath();
  if (path.empty()) return;
  HelpMode = 103;
  const bool intoCurrentDir = RunUnzipForArchive(this, engine_, log_, path, Program().settings.destDir);
  HelpMode = 101;
  // Relisting shows the new files but also empties the master list, so earlier marks are gone
  // afterwards.
  if (intoCurrentDir) Relist();
  FocusFileList();
}

// The archive stays open while the user edits, because SetArchiveComment then writes to that same
// open archive. Any closing number but kBtnOk leaves the archive's comment alone.
void MarkDialog::OnComment() {
  const std::string path = FocusedPath();
  if (path.empty()) return;
  commentText_.clear();
  ScopedEntryList entries(engine_);
  engine_.OpenArchive(path);
  if (engine_.LastEngineError() == 0) engine_.ReadDirectory(entries, SpecList());
  // An archive without members reads as "nothing selected"; its comment is still there to edit.
  const uint16_t error = engine_.LastEngineError();
  if (error != 0 && !(error == kErrNothingSelected && engine_.MemberCount() == 0)) {
    engine_.CloseArchive();
    ShowMessage(this, kNotAZipFileText);
    return;
  }
  commentText_ = engine_.ArchiveCommentText();
  if (RunArchiveComment(this, path, commentText_, Program().oemFont, CurrentDir()) == kBtnOk) {
    // The ZIP format stores the comment length in 16 bits, hence the narrowing; lengths up to
    // 65535 pass unchanged.
    engine_.SetArchiveComment(reinterpret_cast<const uint8_t*>(commentText_.data()),
                              static_cast<uint16_t>(commentText_.size()));
    if (engine_.LastEngineError() == 0) {
      log_("Modified comment for " + path);
    } else {
      ShowMessage(this, kCommentNotWrittenText);
    }
  }
  entries.Free();
  engine_.CloseArchive();
  FocusFileList();
  // Brings the process's directory back in line with CurrentDir, since ShowDetails copies it the
  // other way at the next selection change.
  DosChangeDir(CurrentDir());
}

// Selected lines are committed before the empty check, so a selection alone is enough to start the
// command.
void MarkDialog::OnZipOrTools(int command) {
  CommitSelection();
  if (list_.Count() == 0) {
    ShowMessage(this, kMasterListEmptyText);
    return;
  }
  // Only the flags of the command about to run are cleared; a value left from an earlier run would
  // otherwise cause a needless relist.
  ListRefreshFlags& flags = RefreshFlags();
  if (command == kBtnZip) {
    flags.zipMovedFiles = false;
    flags.zipWroteIntoCurrentDir = false;
  } else {
    flags.toolsChangedFiles = false;
  }
  // Sent, not posted: the flags are read as soon as this returns, so the command must have run by
  // then.
  if (Parent() != nullptr) Parent()->SendCommand(command);
  const bool changed =
      command == kBtnZip ? flags.zipMovedFiles || flags.zipWroteIntoCurrentDir : flags.toolsChangedFiles;
  if (changed) Relist();
  HelpMode = 101;
  ShowListCounters();
  FocusFileList();
}

// The lines stay selected after joining the list; pressing the button again adds nothing, since
// equal names are refused.
void MarkDialog::OnAddTo() {
  CommitSelection();
  OnSelectionChange();
  FocusFileList();
}

void MarkDialog::OnMarkAll() {
  Control files = Item(kIdFileList);
  // Index -1 addresses every line. Selecting from code sends no selection-change notification, so
  // the counting is done here explicitly.
  files.SetSel(-1, true);
  CountSelection();
  MarkedCount = files.GetCount();
  FocusFileList();
}

// Affects the selection and its counters but not the master list. The focused line is kept, so
// View and Unzip still have a file.
void MarkDialog::OnUnmarkLocal() {
  Item(kIdFileList).SetSel(-1, false);
  MarkedCount = 0;
  MarkedBytes = 0;
  Item(kMarkMarkedFiles).SetText("0");
  Item(kMarkMarkedBytes).SetText("0");
  FocusFileList();
}

void MarkDialog::OnUnmarkAll() {
  OnUnmarkLocal();
  list_.Clear();
  ShowListCounters();
}

// The stored name is cleared after viewing, so that SetupWindow does not post this command again
// when the dialog is next opened.
void MarkDialog::OnOpenCommandLine() {
  std::string& file = Program().commandLineFile;
  const std::string path = file.substr(0, kPathLength);
  engine_.OpenArchive(path);
  if (engine_.LastEngineError() != 0) return;
  engine_.CloseArchive();
  ViewArchive(path);
  file.clear();
}

// A typed mask or directory goes to the standard dialog; a typed file name (or several, as a selection
// leaves them in the field) is marked, and the dialog stays open.
void MarkDialog::OnEnterInNameField() {
  const std::string text = Trim(Item(kIdFileNameEdit).GetText());
  if (text.empty()) return;
  // Only text without blanks is tried as one path; with blanks it is taken as several names.
  const bool single = text.find(' ') == std::string::npos;
  std::string full;
  uint8_t attributes = 0;
  // Three cases go to the standard dialog: a wildcard, a root, known by its length alone as in
  // "C:\", and an existing directory.
  if (text.find_first_of("*?") != std::string::npos ||
      (single && DosFullPath(text, full) == kDosOk &&
       (full.size() == 3 ||
        (DosGetAttributes(full, attributes) == kDosOk && (attributes & kAttrDirectory))))) {
    FileDialog::OnCommand(kIdOk, kBnClicked, 0);
    CurrentDir() = ProcessCurrentDir();
    ShowDetails();
    return;
  }
  size_t start = 0;
  bool marked = false;
  // For "A.TXT  B.TXT" the first name ends at 5, the second blank gives an empty name that is
  // skipped, and the last ends at the text's size, 12. The start then becomes 13 and the loop
  // ends.
  while (start < text.size()) {
    const size_t end = std::min(text.find(' ', start), text.size());
    const std::string name = text.substr(start, end - start);
    start = end + 1;
    if (name.empty() || DosFullPath(name, full) != kDosOk) continue;
    int32_t size = 0;
    DosDateTime stamp = 0;
    // A path over 79 characters is skipped, because MasterEntry would cut it and the entry would
    // no longer name this file.
    if (!LookUpMarkedFile(full, size, stamp) || full.size() > kPathLength) continue;
    // Set before the insert, so a duplicate or a full list does not also report the file as not
    // found. One found name among several is enough.
    marked = true;
    if (list_.Insert(full, size, stamp) == InsertResult::kFull) {
      ShowMessage(this, kMarkListFullText);
      break;
    }
  }
  if (!marked) {
    ShowMessage(this, kFileNotFoundText);
    return;
  }
  ShowListCounters();
  // The mask returns only after success; when nothing was found, the typed text stays for the user
  // to correct.
  Item(kIdFileNameEdit).SetText(Mask());
}

// Clears the selection, the counters and the master list before the refresh, then takes CurrentDir
// from the directory line as refreshed.
void MarkDialog::Relist() {
  OnUnmarkAll();
  Refresh();
  CurrentDir() = Item(kIdDirLine).GetText().substr(0, kPathLength);
}

int RunMarkFiles(Window* owner, MasterList& list, Engine& engine, LogLineFn log, const std::string& mask,
                 Window** handle) {
  MarkDialog dialog(owner, list, engine, std::move(log), mask);
  // Set before Execute, which returns only when the dialog closes, and reset after it because the
  // dialog is local to this function.
  if (handle != nullptr) *handle = &dialog;
  const int result = dialog.Execute();
  if (handle != nullptr) *handle = nullptr;
  return result;
}

}  // namespace csk
