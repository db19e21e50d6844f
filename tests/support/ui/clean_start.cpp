// The clean-start fixture: temporary drives and settings files, the process-wide state put back, and the
// checks of a test's end.
#include "support/ui/clean_start.h"

#include <cstdlib>
#include <fstream>

#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/message_box.h"
#include "platform/window/printing.h"
#include "platform/window/window_qt.h"
#include "support/ui/test_app.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"
#include "util/format.h"

namespace csk::test {
namespace {

constexpr const char* kWinIni = "[intl]\r\nsTime=:\r\ns1159=AM\r\ns2359=PM\r\n";
constexpr const char* kIntlIni =
    "[date names]\r\nm1=January\r\nm2=February\r\nm3=March\r\nm4=April\r\nm5=May\r\nm6=June\r\nm7=July\r\n"
    "m8=August\r\nm9=September\r\nm10=October\r\nm11=November\r\nm12=December\r\n";

void WriteHost(const std::filesystem::path& path, const std::string& bytes) {
  // Missing folders are made first, because ofstream does not make them. Binary mode keeps CR LF
  // as written.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The kit's process-wide values as the program starts with them.
void ResetKitState() {
  HelpMode = 100;
  CancelRequested = false;
  TabTarget = Control();
  DefaultTextFlag = true;
  LastHint = 0;
}

void ClearServicePresets() {
  ClearDialogPresets();
  ClearMessageBoxPresets();
  ClearPrintDialogPreset();
}

std::vector<Window*> OpenTopWindows() {
  // The windows are collected first and destroyed by the callers afterwards, so the walk over
  // LiveWindows has ended before windows start to go away.
  std::vector<Window*> out;
  for (Window* w : LiveWindows()) {
    if (!w->IsChildWindow() && w->Exists()) out.push_back(w);
  }
  return out;
}

}  // namespace

const char* const CleanStart::kMinimalIni =
    "[ZipDefaults]\r\nDefaultName=\r\nZipCmd=Add\r\nFileComment=No\r\nIndivComments=No\r\nStorePaths=No\r\n"
    "DriveLetter=No\r\nCompMethod=1\r\nDeflateLevel=9\r\n\r\n"
    "[GeneralDefaults]\r\nStartUpDir=C:\\\r\nOutPutDir=\r\nWinX=10\r\nWinY=10\r\nWinW=470\r\nWinH=300\r\n"
    "FileBrowser=\r\nCopyOverWritePrompt=No\r\n\r\n"
    "[UnZipDefaults]\r\nOverWritePrompt=No\r\n";

CleanStart::CleanStart() { App(); }

// The drives, variables and settings files are made here and not in the constructor, so a fixture
// that overrides SetUp has to call this one before it uses them.
void CleanStart::SetUp() {
  // What an earlier test left behind is not this test's to report.
  for (Window* w : OpenTopWindows()) w->Destroy();
  // This comes after the windows are destroyed, so that whatever their destruction posts is
  // dropped as well.
  App().DropPending();
  App().SetMainWindow(nullptr);
  std::filesystem::create_directories(C());
  std::filesystem::create_directories(D());
  SetVariable("CSK_DRIVES", "C=" + C().string() + ";D=" + D().string());
  SetVariable("CSK_WINDIR", Host(kWindowsDir).string());
  SetVariable("CSK_PRINT_TO", PrintFile().string());
  DosClearFaults();
  // The drives are reset only after CSK_DRIVES is set and its folders exist, so that the new map
  // is the one taken up.
  DosResetDrives();
  WriteIni(kMinimalIni);
  // WIN.INI is written without a reload, because WriteIntlIni on the next line loads the
  // international settings from both files.
  WriteFile(std::string(kWindowsDir) + "\\WIN.INI", kWinIni);
  WriteIntlIni(kIntlIni);
  SetClockSource(nullptr);
  SetPlatformVersion(PlatformVersion{});
  ResetKitState();
  ClearServicePresets();
}

CleanStart::~CleanStart() {
  // The checks come first, while the drives and variables of the test still stand. The temporary
  // folder outlasts this whole body, since members are destroyed after it.
  modals_.ExpectAllUsed();
  CloseLeftWindows();
  DropLeftTasks();
  App().SetMainWindow(nullptr);
  ResetKitState();
  ClearServicePresets();
  SetClockSource(nullptr);
  SetPlatformVersion(PlatformVersion{});
  // Going backwards matters when a variable was set twice. If it was unset, then set to 1 and to
  // 2, the saved values are none and 1; the last step here unsets it again.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->value) {
      setenv(it->name, it->value->c_str(), 1);
    } else {
      unsetenv(it->name);
    }
  }
  DosClearFaults();
  // The drives are read again only now, with CSK_DRIVES back at its earlier value.
  DosResetDrives();
  SetIntlSettings(IntlSettings{});
}

void CleanStart::SetVariable(const char* name, const std::string& value) {
  // The old value is copied into a string before setenv, which may invalidate the pointer from
  // getenv. The name is kept as a pointer only, so it must outlive the fixture, as a literal does.
  const char* old = std::getenv(name);
  saved_.push_back(SavedVariable{name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
  setenv(name, value.c_str(), 1);
}

std::filesystem::path CleanStart::Host(const std::string& dosPath) const {
  // ADD_FAILURE does not stop the test, so the path returned stays inside the temporary folder and
  // a later write does no harm elsewhere.
  if (dosPath.size() < 2 || dosPath[1] != ':') {
    ADD_FAILURE() << "not a full DOS path on C: or D:: " << dosPath;
    return temp_.path() / "invalid";
  }
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
  if (drive != 'C' && drive != 'D') {
    ADD_FAILURE() << "the clean start maps only C: and D:, not " << dosPath;
    return temp_.path() / "invalid";
  }
  std::filesystem::path host = drive == 'C' ? C() : D();
  std::string rest = dosPath.substr(2);
  size_t start = 0;
  // Empty parts are skipped, so "c:\DATA\\a.txt" gives DATA/a.txt under C(), and "C:" or "C:\"
  // gives C() itself. The case of each part is kept.
  while (start < rest.size()) {
    const size_t sep = rest.find('\\', start);
    const std::string part = rest.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    if (!part.empty()) host /= part;
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  return host;
}

void CleanStart::MapDrives(const std::string& map) {
  // This sets the variable directly: SetUp has already saved the value that the destructor puts
  // back.
  setenv("CSK_DRIVES", map.c_str(), 1);
  DosResetDrives();
}

void CleanStart::WriteFile(const std::string& dosPath, const std::string& bytes) {
  WriteHost(Host(dosPath), bytes);
}

void CleanStart::CopyIn(const std::filesystem::path& source, const std::string& dosDir) {
  const std::filesystem::path to = Host(dosDir);
  std::filesystem::create_directories(to);
  // The source keeps its own name: a folder "set1" copied to "C:\X" becomes C:\X\set1. A file
  // already there makes the copy throw.
  std::filesystem::copy(source, to / source.filename(), std::filesystem::copy_options::recursive);
}

void CleanStart::WriteIni(const std::string& text) { WriteFile(kIniPath, text); }

void CleanStart::WriteWinIni(const std::string& text) {
  WriteFile(std::string(kWindowsDir) + "\\WIN.INI", text);
  LoadIntlSettings();
}

void CleanStart::WriteIntlIni(const std::string& text) {
  WriteFile(std::string(kWindowsDir) + "\\WSINTL.INI", text);
  LoadIntlSettings();
}

void CleanStart::CloseLeftWindows() {
  std::string names;
  for (Window* w : OpenTopWindows()) {
    const auto* d = dynamic_cast<const Dialog*>(w);
    // The name and title are read before Destroy. A dialog with a template name shows it before
    // the quoted title; other windows show the title alone.
    names += "\n  " + (d != nullptr && !d->TemplateName().empty() ? d->TemplateName() + " " : std::string()) +
             "\"" + w->Title() + "\"";
    w->Destroy();
  }
  if (!names.empty()) ADD_FAILURE() << "windows left open at the end of the test (now closed):" << names;
}

void CleanStart::DropLeftTasks() {
  // The queue is emptied before HasFailure is asked, so a failed test leaves no tasks to the next
  // one either.
  const size_t dropped = App().DropPending();
  // After a failure the loops ended early: what never ran is part of that failure.
  if (dropped > 0 && !HasFailure()) {
    ADD_FAILURE() << dropped << " posted messages or tasks never ran (a loop or pump was still owed them)";
  }
}

}  // namespace csk::test
