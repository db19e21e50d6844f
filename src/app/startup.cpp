// The start-up steps in their fixed order: title, command-line file, the running-copy check and hand-over,
// the current directory, the version check, the program's directory and files, the work directory, the
// settings file's check and reading. The modules have set themselves up before (the program's entry sees
// to that), and the application exists, so that the system message boxes can be shown.
#include "app/startup.h"

#include <filesystem>

#include "app/program_values.h"
#include "app/settings.h"
#include "platform/files/dos_files.h"
#include "platform/window/message_box.h"
#include "util/dos_path.h"
#include "util/environment.h"
#include "util/file_helpers.h"

namespace csk {
namespace {

constexpr char kTitle[] = "Caskell";
constexpr size_t kProgramPathLimit = 80;  // the program's path is taken with at most this many characters
constexpr char kIniName[] = "CSK.INI";
constexpr char kFontName[] = "TARN_VEL.FON";
constexpr char kHelpName[] = "CSK.HLP";
constexpr char kWorkName[] = "ZWORK";

std::string Join(const std::string& dir, const std::string& name) { return AddBackslash(dir) + name; }

}  // namespace

StartupInput StartupInputOf(int argc, char** argv) {
  StartupInput input;
  for (int i = 1; i < argc; ++i) input.args.emplace_back(argv[i]);
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    input.programFile = self.string();
  } else if (argc > 0) {
    input.programFile = std::filesystem::absolute(argv[0], ec).string();
  }
  return input;
}

std::string CommandLineFileOf(const std::vector<std::string>& args) {
  if (args.empty()) return std::string();
  return args.front().substr(0, kMaxDosPath);
}

bool VersionAccepted(PlatformVersion version) { return !(version.major == 3 && version.minor < 10); }

std::string ProgramDirOf(const std::string& programFile) {
  std::string path;
  // The file services give no DOS path longer than 79 characters, so the 80-character cut never bites.
  if (HostToDosPath(programFile, path) != kDosOk) return std::string();
  std::string dir = DirectoryPart(path.substr(0, kProgramPathLimit));
  // A program in a drive's root: "C:" alone would name the drive's current directory, which making the work
  // directory the current one changes, so the program's files would be looked for in ZWORK. The root is
  // "C:\".
  if (dir.size() == 2 && dir[1] == ':') dir += '\\';
  return dir;
}

std::string WorkDirOf(const std::string& tmp, const std::string& programDir) {
  const std::string zwork = Join(programDir, kWorkName);
  if (tmp.empty()) return zwork;
  if (tmp.front() != '/') return tmp.size() <= kMaxDosPath ? tmp : zwork;
  std::string dos;
  switch (HostToDosPath(tmp, dos)) {
    case kDosOk: return dos;
    case kDosInvalidDrive: return std::string();  // on no drive: neither entered nor created
    default: return zwork;                        // its DOS form would pass 79 characters
  }
}

std::string MakeWorkDirUsable(const std::string& workDir, const std::string& programDir) {
  if (!workDir.empty() && DosChangeDir(workDir) == kDosOk) return workDir;
  if (!workDir.empty() && DosMakeDir(workDir) == kDosOk) return workDir;
  return programDir;
}

StartupResult StartUp(const StartupInput& input, InstanceChannel& channel) {
  ProgramValues& p = Program();

  p.windowTitle = kTitle;
  p.commandLineFile = CommandLineFileOf(input.args);

  // A copy runs already: its window comes forward (the channel's far side restores or raises it) and
  // gets the file. Without a window to take it the hand-over goes nowhere; this copy ends either way.
  if (channel.PreviousInstanceRunning()) {
    channel.HandOver(p.windowTitle, kCmdHandOver, p.commandLineFile);
    return StartupResult::kHandedOver;
  }

  p.currentDir.clear();
  DosGetCurrentDir(0, p.currentDir);

  if (!VersionAccepted(GetPlatformVersion())) {
    MessageBox(nullptr, kVersionText, kVersionCaption, kMbOkCancel);
    return StartupResult::kRefused;
  }

  p.programDir = ProgramDirOf(input.programFile);
  p.iniPath = Join(p.programDir, kIniName);
  p.fontPath = Join(p.programDir, kFontName);

  p.workDir = WorkDirOf(GetEnvValue(GetMasterEnvironment(), "TMP="), p.programDir);

  p.helpPath = Join(p.programDir, kHelpName);
  p.helpFileExists = FileExists(p.helpPath);

  p.workDir = MakeWorkDirUsable(p.workDir, p.programDir);

  // A directory of that name does not count: FileExists wants a file.
  if (!FileExists(p.iniPath)) {
    MessageBox(nullptr, kMissingIniText, kTitle, kMbOk | kMbIconStop);
    return StartupResult::kRefused;
  }

  p.settings = ReadSettings(p.iniPath, p.programDir);
  p.currentDir = p.settings.currentDir;
  return StartupResult::kRun;
}

}  // namespace csk
