// The standard file dialogs: the lists are filled from DOS directory searches, every directory or drive
// the user opens is made current through DosChangeDir, the file-name field takes a file name, a mask
// (which is applied to the file list and leaves the dialog open) or a directory (which is opened).
#include "platform/window/file_dialog.h"

#include <QAbstractItemView>
#include <algorithm>

#include "platform/files/dos_files.h"
#include "platform/window/message_box.h"
#include "platform/window/resources.h"
#include "platform/window/window_qt.h"

namespace csk {
namespace {

constexpr uint32_t kTab = kWsTabStop;

// Both dialogs share this table, and its order is the Tab order. The file list is sorted, but the
// directory list must not be: its rows have to keep the order of dirPaths_. The label with number
// -1 is not addressed by the code.
constexpr ControlTemplate kStandardControls[] = {
    {ControlKind::kStatic, kIdFileNameLabel, "File &Name:", 6, 6, 90, 10, 0},
    {ControlKind::kEdit, kIdFileNameEdit, "", 6, 16, 90, 12, kTab | kEsAutoHScroll},
    {ControlKind::kListBox, kIdFileList, "", 6, 32, 90, 68, kTab | kLbsSort | kWsVScroll},
    {ControlKind::kStatic, -1, "&Directories:", 110, 6, 92, 10, 0},
    {ControlKind::kStatic, kIdDirLine, "", 110, 18, 92, 10, kSsNoPrefix},
    {ControlKind::kListBox, kIdDirList, "", 110, 32, 92, 68, kTab | kWsVScroll},
    {ControlKind::kStatic, kIdFileTypesLabel, "List Files of &Type:", 6, 104, 90, 10, 0},
    {ControlKind::kComboBox, kIdFileTypes, "", 6, 114, 90, 60, kTab | kCbsDropDownList},
    {ControlKind::kStatic, kIdDrivesLabel, "Dri&ves:", 110, 104, 92, 10, 0},
    {ControlKind::kComboBox, kIdDrives, "", 110, 114, 92, 60, kTab | kCbsDropDownList},
    {ControlKind::kPushButton, kIdOk, "OK", 210, 6, 50, 14, kTab | kBsDefPushButton},
    {ControlKind::kPushButton, kIdCancel, "Cancel", 210, 24, 50, 14, kTab},
    {ControlKind::kCheckBox, kIdReadOnly, "&Read Only", 210, 68, 54, 12, kTab},
};

// The templates name no font size, so a base of 8 by 16 applies and the 268 by 134 units become
// 536 by 268 pixels.
constexpr DialogTemplate kStandardDialogs[] = {
    {"CSKOPENDLG", "Open", 20, 20, 268, 134, 0, 0, kStandardControls},
    {"CSKSAVEDLG", "Save As", 20, 20, 268, 134, 0, 0, kStandardControls},
};

constexpr ResourceSet kStandardSet = {kStandardDialogs, {}, {}, {}, {}};

// Returns nullptr for a caller's own template name, so the constructor may build a string from the
// result only when the name is empty. The resource set is added the first time the lookup fails;
// later calls find it.
const char* TemplateFor(FileDialogKind kind, const std::string& name) {
  if (!name.empty()) return nullptr;
  if (FindDialogTemplate(kind == FileDialogKind::kOpen ? "CSKOPENDLG" : "CSKSAVEDLG") == nullptr) {
    AddResources(kStandardSet);
  }
  return kind == FileDialogKind::kOpen ? "CSKOPENDLG" : "CSKSAVEDLG";
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Strips blanks only, not tabs; a string of blanks becomes empty.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  const size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// A drive alone gets no backslash: "C:" and "A.TXT" give "C:A.TXT", which stays relative to that
// drive's current directory. "C:\WORK" and "A.TXT" give "C:\WORK\A.TXT".
std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '\\' || dir.back() == ':') return dir + name;
  return dir + "\\" + name;
}

// "*.TXT; *.DOC" gives two masks without the blank. Empty pieces are dropped, and when nothing is
// left "*.*" stands in, so the result holds at least one mask. The loop may reach start == size
// after a trailing semicolon, where substr still returns an empty string.
std::vector<std::string> SplitMasks(const std::string& pattern) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= pattern.size()) {
    const size_t semi = pattern.find(';', start);
    const std::string one = Trim(pattern.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (!one.empty()) out.push_back(one);
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  if (out.empty()) out.push_back("*.*");
  return out;
}

// The directory part of a name whose last separator is at sep: "C:\\" and "C:" stay, "C:\\X\\" loses its
// backslash.
std::string DirectoryOf(const std::string& name, size_t sep) {
  std::string dir = name.substr(0, sep + 1);
  // Three characters is the length of "C:\", whose backslash belongs to the root. In "C:\X\*.TXT"
  // the separator is at 4, the cut gives the five characters "C:\X\", and the last one is dropped.
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return dir;
}

// Empty on failure; Join then returns the bare name, and FillDirectories leaves its list empty.
std::string CurrentDirectory() {
  std::string dir;
  if (DosGetCurrentDir(0, dir) != kDosOk) return std::string();
  return dir;
}

}  // namespace

FileDialog::FileDialog(Window* parent, FileDialogKind kind, const std::string& templateName)
    : Dialog(parent, templateName.empty() ? std::string(TemplateFor(kind, templateName)) : templateName), kind_(kind) {
  // Set before the window is made, so the template's caption does not replace it, not even that of
  // a caller's own template.
  Attr().title = kind == FileDialogKind::kOpen ? "Open" : "Save As";
}

void FileDialog::SetupWindow() {
  // Taken before the initial name can change the directory, because End returns to it under
  // kOfnNoChangeDir.
  startDir_ = CurrentDirectory();
  fileName_.clear();
  // The initial name: a mask selects the listed files; a name (perhaps with a directory) is proposed.
  std::string name = Trim(initialName_);
  const size_t sep = name.find_last_of("\\:");
  // The directory change comes last in the condition, so the name is shortened only once the
  // change has worked. "C:\DATA\*.TXT" makes C:\DATA current and leaves "*.TXT"; a plain file name
  // keeps its directory.
  if (sep != std::string::npos && HasWildcard(name) && DosChangeDir(DirectoryOf(name, sep)) == kDosOk) {
    name = name.substr(sep + 1);
  }
  Control types = Item(kIdFileTypes);
  for (const FileFilter& f : filters_) types.AddString(f.description);
  if (!filters_.empty()) {
    // filterIndex_ counts from 1 while the list counts from 0. A value of 0 becomes 1, and one
    // past the end becomes the last filter.
    filterIndex_ = std::clamp(filterIndex_, 1, static_cast<int>(filters_.size()));
    types.SetCurSel(filterIndex_ - 1);
    mask_ = filters_[static_cast<size_t>(filterIndex_ - 1)].pattern;
  }
  // A mask in the initial name outranks the pattern of the chosen filter.
  if (HasWildcard(name)) mask_ = name;
  Control edit = Item(kIdFileNameEdit);
  edit.SetTextLimit(std::max<size_t>(maxFileName_, 1));
  edit.SetText(name.empty() ? mask_ : name);
  if (options_ & kOfnAllowMultiSelect) {
    // Several files: the file list takes an extended selection, whatever its template said.
    Control list = Item(kIdFileList);
    if (auto* l = qobject_cast<QAbstractItemView*>(WidgetOf(list))) {
      l->setSelectionMode(QAbstractItemView::ExtendedSelection);
      // The recorded style changes along with the widget's mode, so that the two agree.
      list.Impl()->style = (list.Impl()->style & ~kLbsMultipleSel) | kLbsExtendedSel;
    }
  }
  Item(kIdReadOnly).SetCheck((options_ & kOfnReadOnly) ? kChecked : kUnchecked);
  if (options_ & kOfnHideReadOnly) Item(kIdReadOnly).Show(false);
  // Comes after mask_ is settled, because FillFiles searches with it.
  Refresh();
  edit.Focus();
}

bool FileDialog::OnCommand(int id, int notifyCode, intptr_t) { return StandardCommand(id, notifyCode); }

// directory_ is read anew first, since the lists are built from it. The name field is left alone;
// callers that want the mask shown set it afterwards.
void FileDialog::Refresh() {
  directory_ = CurrentDirectory();
  Item(kIdDirLine).SetText(directory_);
  FillDrives();
  FillDirectories();
  FillFiles();
}

void FileDialog::FillDrives() {
  Control drives = Item(kIdDrives);
  if (!drives.IsValid()) return;
  drives.ResetContent();
  const int current = DosCurrentDrive();
  int sel = -1;
  for (int d = 1; d <= 26; ++d) {
    if (!DosDriveExists(d)) continue;
    // The returned row is kept because missing drives make rows and drive numbers differ: with
    // only drives 1 and 3 present, drive 3 is "c:" in row 1.
    const int at = drives.AddString(std::string(1, static_cast<char>('a' + d - 1)) + ":");
    if (d == current) sel = at;
  }
  drives.SetCurSel(sel);
}

// Row i of the list stands for dirPaths_[i], and OpenDirectoryLine depends on that, so each row
// added needs its path added in the same order. For C:\WORK\TEXT the rows are "C:\", "WORK"
// indented by 2 and "TEXT" by 4, then the subdirectories by 6.
void FileDialog::FillDirectories() {
  Control list = Item(kIdDirList);
  dirPaths_.clear();
  if (!list.IsValid()) return;
  list.ResetContent();
  // The open path from the root, one line per level, then the directories below the current one.
  std::vector<std::string> parts;
  std::string path = directory_;
  size_t pos = path.find('\\');
  if (pos == std::string::npos) return;
  std::string acc = path.substr(0, pos + 1);
  parts.push_back(acc);
  dirPaths_.push_back(acc);
  size_t start = pos + 1;
  // For a root such as "C:\" start already equals the length, so the root stays the only level.
  while (start < path.size()) {
    const size_t next = path.find('\\', start);
    const std::string part = path.substr(start, next == std::string::npos ? std::string::npos : next - start);
    acc = Join(acc, part);
    parts.push_back(part);
    dirPaths_.push_back(acc);
    if (next == std::string::npos) break;
    start = next + 1;
  }
  for (size_t i = 0; i < parts.size(); ++i) list.AddString(std::string(2 * i, ' ') + parts[i]);
  std::vector<std::string> subdirs;
  DosFindData found;
  for (uint16_t r = DosFindFirst(Join(directory_, "*.*"), kAttrDirectory | kAttrHidden, found); r == kDosOk;
       r = DosFindNext(found)) {
    // A DOS search with the directory attribute returns ordinary files as well, so each entry is
    // tested again.
    if ((found.attributes & kAttrDirectory) && found.name != "." && found.name != "..") subdirs.push_back(found.name);
  }
  std::sort(subdirs.begin(), subdirs.end());
  const std::string indent(2 * parts.size(), ' ');
  for (const std::string& s : subdirs) {
    list.AddString(indent + s);
    dirPaths_.push_back(Join(directory_, s));
  }
  // Selects the last level of the open path, which is the current directory.
  list.SetCurSel(static_cast<int>(parts.size()) - 1);
}

void FileDialog::FillFiles() {
  Control list = Item(kIdFileList);
  if (!list.IsValid()) return;
  list.ResetContent();
  std::vector<std::string> names;
  for (const std::string& m : SplitMasks(mask_)) {
    DosFindData found;
    for (uint16_t r = DosFindFirst(Join(directory_, m), kAttrReadOnly | kAttrArchive, found); r == kDosOk;
         r = DosFindNext(found)) {
      if (found.attributes & kAttrDirectory) continue;
      // Masks can overlap: "*.TXT;A*.*" finds A.TXT twice, but it is listed once.
      if (std::find(names.begin(), names.end(), found.name) == names.end()) names.push_back(found.name);
    }
  }
  for (const std::string& n : names) list.AddString(n);
}

// Gives full paths, built from the directory last read by Refresh. The result is empty when
// nothing is selected or the template has no file list.
std::vector<std::string> FileDialog::SelectedFiles() const {
  std::vector<std::string> out;
  Control list = const_cast<FileDialog*>(this)->Item(kIdFileList);
  if (!list.IsValid()) return out;
  if (options_ & kOfnAllowMultiSelect) {
    for (int i : list.GetSelItems()) out.push_back(Join(directory_, list.GetItemText(i)));
  } else if (list.GetCurSel() >= 0) {
    out.push_back(Join(directory_, list.GetItemText(list.GetCurSel())));
  }
  return out;
}

void FileDialog::OpenDirectoryLine(int index) {
  // The index comes straight from GetCurSel, which is negative when no row is selected.
  if (index < 0 || index >= static_cast<int>(dirPaths_.size())) return;
  if (DosChangeDir(dirPaths_[static_cast<size_t>(index)]) != kDosOk) {
    Beep();
    return;
  }
  Refresh();
  // Refresh does not touch the name field, so the mask is put back here and a name meant for the
  // previous directory does not linger.
  Item(kIdFileNameEdit).SetText(mask_);
}

// Returns true when the command has been dealt with, which includes an OK that leaves the dialog
// open; false hands it back to the caller.
bool FileDialog::StandardCommand(int id, int notifyCode) {
  switch (id) {
    case kIdFileList:
      if (notifyCode == kLbnSelChange) {
        Control list = Item(kIdFileList);
        std::string names;
        if (options_ & kOfnAllowMultiSelect) {
          // The names are joined with blanks, as in "A.TXT B.TXT", and it is this blank that tells
          // Accept there are several.
          for (int i : list.GetSelItems()) names += (names.empty() ? "" : " ") + list.GetItemText(i);
        } else if (list.GetCurSel() >= 0) {
          names = list.GetItemText(list.GetCurSel());
        }
        if (!names.empty()) Item(kIdFileNameEdit).SetText(names);
        return true;
      }
      if (notifyCode == kLbnDblClk) {
        // Accept reads the name field and not the list, so it relies on the selection change
        // having copied the name there.
        if (Accept()) End(kIdOk);
        return true;
      }
      return false;
    case kIdDirList:
      if (notifyCode == kLbnDblClk) {
        OpenDirectoryLine(Item(kIdDirList).GetCurSel());
        return true;
      }
      return false;
    case kIdFileTypes:
      if (notifyCode == kCbnSelChange) {
        const int sel = Item(kIdFileTypes).GetCurSel();
        if (sel >= 0 && sel < static_cast<int>(filters_.size())) {
          filterIndex_ = sel + 1;
          mask_ = filters_[static_cast<size_t>(sel)].pattern;
          Item(kIdFileNameEdit).SetText(mask_);
          FillFiles();
        }
        return true;
      }
      return false;
    case kIdDrives:
      if (notifyCode == kCbnSelChange) {
        const std::string text = Item(kIdDrives).GetText();
        if (text.size() >= 2 && DosChangeDir(text.substr(0, 2)) != kDosOk) {
          MessageBox(this, "Cannot read drive " + text.substr(0, 2), Title(), kMbOk | kMbIconExclamation);
        }
        // Runs after a failure too, which sets the drive box back to the drive that is really
        // current.
        Refresh();
        return true;
      }
      return false;
    case kIdReadOnly:
      if (notifyCode == kBnClicked) {
        options_ = Item(kIdReadOnly).GetCheck() == kChecked ? (options_ | kOfnReadOnly) : (options_ & ~kOfnReadOnly);
        return true;
      }
      return false;
    case kIdOk:
      if (notifyCode != kBnClicked) return false;
      // While the directory list has the focus, OK opens the selected directory instead of
      // accepting the name.
      if (Item(kIdDirList).HasFocus()) {
        OpenDirectoryLine(Item(kIdDirList).GetCurSel());
        return true;
      }
      if (Accept()) End(kIdOk);
      return true;
    case kIdCancel:
      if (notifyCode != kBnClicked) return false;
      End(kIdCancel);
      return true;
    default: return false;
  }
}

// The name field decides: a mask is applied, a directory or drive is opened, a file ends the dialog.
bool FileDialog::Accept() {
  const std::string text = Trim(Item(kIdFileNameEdit).GetText());
  if (text.empty()) return false;
  if ((options_ & kOfnAllowMultiSelect) && text.find(' ') != std::string::npos) {
    // The names are taken from the list's selection, not from the typed text. For A.TXT and B.TXT
    // in C:\WORK the result is "C:\WORK A.TXT B.TXT".
    const std::vector<std::string> files = SelectedFiles();
    if (files.empty()) return false;
    std::string joined = directory_;
    for (const std::string& f : files) joined += " " + f.substr(f.find_last_of("\\:") + 1);
    fileName_ = joined;
    return true;
  }
  if (HasWildcard(text)) {
    const size_t sep = text.find_last_of("\\:");
    // A mask without a directory applies to the current one. If the directory cannot be opened,
    // mask_ and the lists stay as they were.
    if (sep != std::string::npos && DosChangeDir(DirectoryOf(text, sep)) != kDosOk) {
      MessageBox(this, text + "\nPath not found.", Title(), kMbOk | kMbIconExclamation);
      return false;
    }
    mask_ = text.substr(sep == std::string::npos ? 0 : sep + 1);
    Refresh();
    Item(kIdFileNameEdit).SetText(mask_);
    // False although the input was good: the mask has done its work and the dialog stays open.
    return false;
  }
  std::string full;
  if (DosFullPath(text, full) != kDosOk) {
    MessageBox(this, text + "\nPath not found.", Title(), kMbOk | kMbIconExclamation);
    return false;
  }
  uint8_t attributes = 0;
  const uint16_t found = DosGetAttributes(full, attributes);
  // A root such as "C:\" counts as a directory whatever the attribute query answered.
  const bool isRoot = full.size() == 3 && full[1] == ':';
  if (isRoot || (found == kDosOk && (attributes & kAttrDirectory))) {
    if (DosChangeDir(full) != kDosOk) {
      Beep();
      return false;
    }
    Refresh();
    Item(kIdFileNameEdit).SetText(mask_);
    return false;
  }
  // Without kOfnFileMustExist a name that is not found passes, which lets a new file be named.
  if (found != kDosOk && (options_ & kOfnFileMustExist)) {
    MessageBox(this, text + "\nFile not found.\nPlease verify that the correct file name was given.", Title(),
               kMbOk | kMbIconExclamation);
    return false;
  }
  if (found == kDosOk && kind_ == FileDialogKind::kSave && (options_ & kOfnOverwritePrompt)) {
    if (MessageBox(this, full + " already exists.\nDo you want to replace it?", Title(), kMbYesNo | kMbIconExclamation) !=
        kIdYes) {
      return false;
    }
  }
  // The field's limit covers only the typed text, while the full path can be longer: "A.TXT" has 5
  // characters, "C:\WORK\A.TXT" has 13.
  if (full.size() > maxFileName_) {
    MessageBox(this, text + "\nThe name is too long.", Title(), kMbOk | kMbIconExclamation);
    return false;
  }
  fileName_ = full;
  return true;
}

// A cancelled dialog leaves no file name behind. Going back to startDir_ does not spoil an
// accepted name, since Accept stores it with its directory.
void FileDialog::End(int result) {
  if (result != kIdOk) fileName_.clear();
  if (options_ & kOfnNoChangeDir) DosChangeDir(startDir_);
  EndDialog(result);
}

// --- Answers of test drivers -------------------------------------------------------------------------------

namespace {

// Holds an empty function until SetFileDialogAnswerer stores one; Execute then goes straight to
// the real dialog.
FileDialogAnswerer& Answerer() {
  static FileDialogAnswerer answerer;
  return answerer;
}

}  // namespace

void SetFileDialogAnswerer(FileDialogAnswerer answerer) { Answerer() = std::move(answerer); }

int FileDialog::Execute() {
  if (Answerer()) {
    const FileDialogAnswerer answerer = Answerer();  // a copy: it may replace itself
    // An answerer that returns no value declines, and the dialog runs as usual.
    if (const std::optional<FileDialogAnswer> answer = answerer(*this)) return TakeAnswer(*answer);
  }
  return Dialog::Execute();
}

// What the dialog ends with after the user opened the directory and chose the names: the full path, or
// for several names the directory, a blank and the names (as Accept makes it).
int FileDialog::TakeAnswer(const FileDialogAnswer& answer) {
  fileName_.clear();
  startDir_ = CurrentDirectory();
  if (!answer.accept || answer.names.empty()) return kIdCancel;
  if (!answer.directory.empty() && DosChangeDir(answer.directory) != kDosOk) return kIdCancel;
  directory_ = CurrentDirectory();
  std::vector<std::string> full;
  for (const std::string& name : answer.names) {
    // A name with a colon or a leading backslash is resolved as it stands; others are taken from
    // the directory just opened, so "A.TXT" in C:\WORK becomes "C:\WORK\A.TXT".
    const bool absolute = name.find(':') != std::string::npos || name.rfind('\\', 0) == 0;
    std::string path;
    if (DosFullPath(absolute ? name : Join(directory_, name), path) != kDosOk) return kIdCancel;
    full.push_back(path);
  }
  // Without kOfnAllowMultiSelect only the first of several names counts.
  if (full.size() == 1 || !(options_ & kOfnAllowMultiSelect)) {
    fileName_ = full.front();
  } else {
    fileName_ = directory_;
    for (const std::string& f : full) fileName_ += " " + f.substr(f.find_last_of("\\:") + 1);
  }
  if (options_ & kOfnNoChangeDir) DosChangeDir(startDir_);
  return kIdOk;
}

}  // namespace csk
