// The outside tools and the shell-out.
#include "operations/unzip_tools.h"

#include <cstdlib>

#include "app/program_values.h"
#include "operations/unzip_rules.h"
#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/message_box.h"
#include "platform/window/program.h"
#include "ui/message_dialogs.h"
#include "util/dos_path.h"
#include "util/file_helpers.h"

namespace csk {
namespace {

// Starts programs from outside and waits for them. CallOutsideTool is the whole path for the unzip
// dialog: it enters the destination, looks the tool up with FindOnSearchPath, runs it through
// ShellOut and goes back to markDir before it judges the outcome. The current directory is shared
// by the whole process, so each way out after it was changed must enter markDir again.
bool IsProgramFile(const std::string& path) {
  uint8_t attributes = 0;
  return DosGetAttributes(path, attributes) == kDosOk && (attributes & kAttrDirectory) == 0;
}

std::string ToolName(OutsideTool tool) {
  switch (tool) {
    case OutsideTool::kFix:
      return kFixTool;
    case OutsideTool::kExe:
      return kExeTool;
  }
  return kFixTool;
}

// What the expected result file is before and after a tool's run.
struct ResultFile {
  bool exists = false;
  uint32_t size = 0;
  DosDateTime stamp = 0;
};

ResultFile LookAtResult(const std::string& path) {
  ResultFile file;
  DosFindData found;
  if (DosFindFirst(path, 0, found) == kDosOk) {
    file.exists = true;
    file.size = found.size;
    file.stamp = found.stamp;
  }
  return file;
}

}  // namespace

std::string FindOnSearchPath(const std::string& program) {
  std::string full;
  if (IsProgramFile(program) && DosFullPath(program, full) == kDosOk) return full;
  // The directory the program itself was started from comes before the search path: the tools are
  // installed beside it.
  const std::string& programDir = Program().programDir;
  if (!programDir.empty()) {
    const std::string candidate = AddBackslash(programDir) + program;
    if (IsProgramFile(candidate) && DosFullPath(candidate, full) == kDosOk) return full;
  }
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::string();
  const std::string dirs = path;
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string hostDir = dirs.substr(start, end - start);
    start = end + 1;
    std::string dosDir;
    if (hostDir.empty() || HostToDosPath(hostDir, dosDir) != kDosOk) continue;
    const std::string candidate = AddBackslash(dosDir) + program;
    if (IsProgramFile(candidate) && DosFullPath(candidate, full) == kDosOk) return full;
  }
  return std::string();
}

bool ShellOut(Window* owner, const std::vector<std::string>& argv, int* exitCode) {
  StartedProgram program;
  if (!program.Start(argv, ShowState::kNormal)) {
    MessageBox(owner, kShellOutErrorText, "", kMbOkCancel);
    return false;
  }
  const WaitCursor hourglass;
  Application::Ensure().RunUntil([&program]() { return !program.IsRunning(); });
  if (exitCode != nullptr) *exitCode = program.ExitCode();
  return true;
}

std::string ToolResultPath(OutsideTool tool, const std::string& dest, const std::string& archive) {
  switch (tool) {
    case OutsideTool::kFix:
      return AddBackslash(dest) + kFixResultName;
    case OutsideTool::kExe:
      // For the destination D:\OUT and the archive C:\A\GAMES.ZIP this gives D:\OUT\GAMES.EXE.
      return AddBackslash(dest) + ChangeExtension(FileNamePart(archive), "EXE");
  }
  return std::string();
}

void CallOutsideTool(Window* owner, OutsideTool tool, const std::string& archive, const std::string& dest,
                     const std::string& markDir) {
  if (dest.empty() || DosChangeDir(dest) != kDosOk) {
    ShowMessage(owner, kInvalidDestText);
    return;
  }
  // A tool missing from the search path is started by its bare name and fails to start, as DOS would.
  std::string program = FindOnSearchPath(ToolName(tool));
  if (program.empty()) program = ToolName(tool);
  const std::string result = ToolResultPath(tool, dest, archive);
  const ResultFile before = LookAtResult(result);
  int exitCode = 0;
  if (!ShellOut(owner, {program, archive}, &exitCode)) {
    ShowMessage(owner, kToolNotFoundText);
    DosChangeDir(markDir);
    return;
  }
  DosChangeDir(markDir);
  // A result file left by an earlier call is this call's result only when the tool reports success or has
  // written it anew; a tool that failed beside an old one has not produced it.
  const ResultFile after = LookAtResult(result);
  if (after.exists &&
      (exitCode == 0 || !before.exists || before.size != after.size || before.stamp != after.stamp)) {
    ShowMessage(owner, kResultPrefix + result);
    return;
  }
  ShowMessage(owner,
              std::string(kErrorCallingPrefix) + (tool == OutsideTool::kFix ? "PKZIPFIX!" : "ZIP2EXE!"));
}

}  // namespace csk
