// The program's start-up: the steps that run once per process before the application runs. They keep a
// second copy from running beside the first (it hands its command-line file to the running copy and
// ends), refuse Windows 3.0, find the program's own files beside the program file, choose and make the
// work directory, insist on CSK.INI and read the settings, filling the process-wide values of Program().
#pragma once

#include <string>
#include <vector>

#include "platform/window/application.h"
#include "platform/window/instance.h"

namespace csk {

// The command a second copy sends the running copy's main window; its long parameter points to the
// second copy's command-line file (possibly empty), valid while the send lasts.
constexpr int kCmdHandOver = 111;

// The two refusals, shown in system message boxes because they come before the application runs.
constexpr char kVersionCaption[] = "Lantern Moth";
constexpr char kVersionText[] = "Requires Windows 3.1\ror later.  Halting.";
constexpr char kMissingIniText[] = "Unable to locate CSK.INI.  Aborting...";

// What the process does once start-up is through.
enum class StartupResult {
  kRun,         // run the application
  kHandedOver,  // a copy was running and got the command-line file: end
  kRefused,     // Windows 3.0 or no CSK.INI, the user has been told: end
};

struct StartupInput {
  std::vector<std::string> args;  // the command line's arguments, without the program's name
  std::string programFile;        // the program file's host path
};

// The arguments after the program's name, and the program file as the system names it.
StartupInput StartupInputOf(int argc, char** argv);

// The first argument cut to 79 characters; empty without arguments.
std::string CommandLineFileOf(const std::vector<std::string>& args);
// Every version but Windows 3.0 (major 3 with a minor below 10) passes.
bool VersionAccepted(PlatformVersion version);
// The program file's DOS path (through the drive map, taken with at most 80 characters) reduced to its
// directory; empty when no drive holds the program's folder.
std::string ProgramDirOf(const std::string& programFile);
// The work directory named by TMP's value, before it is made usable: empty gives programDir + "ZWORK".
// A DOS text is taken verbatim. A host path (one that begins with '/', as TMP usually is here) is turned
// into its DOS form through the drive map; a host path on no drive gives an empty text, which cannot be
// entered or created, so the work directory becomes programDir.
//
// TMP longer than 79 characters: a DOS text of that length names nothing the file services can reach,
// so ZWORK is used instead. A host path is used whenever its DOS form fits 79 characters (existing
// components with long names are seen under their short aliases, so a long host path often fits);
// when the DOS form is longer, ZWORK is used too.
std::string WorkDirOf(const std::string& tmp, const std::string& programDir);
// Makes the work directory usable: it becomes the current directory when it can; otherwise it is
// created; when that fails too, programDir is the work directory. Returns the work directory.
std::string MakeWorkDirUsable(const std::string& workDir, const std::string& programDir);

// The start-up steps, in their order; Program() holds their values afterwards. channel is the single-copy
// channel of this program: a copy listening there gets the hand-over.
StartupResult StartUp(const StartupInput& input, InstanceChannel& channel);

}  // namespace csk
