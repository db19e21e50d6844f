// The outside tools of the unzip dialog, PKZIPFIX.EXE (repair) and ZIP2EXE.EXE (self-extractor), and the
// shell-out that starts a program and waits for it: the program is found on the search path through the
// file services, started with an argument vector (never through a shell), and waited for with the
// hourglass while messages run. The archive viewer's file browser uses the same shell-out.
#pragma once

#include <string>
#include <vector>

namespace csk {

class Window;

constexpr const char* kFixTool = "PKZIPFIX.EXE";
constexpr const char* kExeTool = "ZIP2EXE.EXE";
constexpr const char* kFixResultName = "PKFIXED.ZIP";
constexpr const char* kShellOutErrorText = "Error during shell-out!";
constexpr const char* kToolNotFoundText = "File not found or other error!";
constexpr const char* kResultPrefix = "Result = ";
constexpr const char* kErrorCallingPrefix = "Error calling ";

enum class OutsideTool : uint8_t { kFix, kExe };

// The DOS path of a program as Windows finds it: in the current directory, else in the directory of the
// running program (Program().programDir), else in the directories of the search path (PATH, host
// directories seen through the drive map) in their order; empty when none has it.
std::string FindOnSearchPath(const std::string& program);

// Starts the program (argv[0], a DOS path or a name of the search path) with its arguments, shown
// normally, and waits with the hourglass, letting messages run, until it has ended. False when it cannot
// be started; the system box "Error during shell-out!" has then been shown. exitCode, when given, receives
// the program's exit status.
bool ShellOut(Window* owner, const std::vector<std::string>& argv, int* exitCode = nullptr);

// The file a tool leaves in the destination for this archive: DEST\PKFIXED.ZIP, or DEST\ the archive's
// name with the extension EXE.
std::string ToolResultPath(OutsideTool tool, const std::string& dest, const std::string& archive);

// The tool's whole call from the unzip dialog: the destination checked and entered, the tool run on the
// archive, the directory the file lists show (markDir) entered again, and the result reported. A result file
// that was there before the call counts only when the tool ends with status 0 or has written it anew.
void CallOutsideTool(Window* owner, OutsideTool tool, const std::string& archive, const std::string& dest,
                     const std::string& markDir);

}  // namespace csk
