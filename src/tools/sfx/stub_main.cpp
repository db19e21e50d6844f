// The self-extractor stub: the program at the front of NAME.EXE. It opens itself as an archive (the maker
// appended one with its offsets moved past this program) and runs csk's own reading commands over it, so that
// extraction keeps every rule of csk x: stored folders made safe below the destination, no writing through
// links, the overwrite question, exit status 0, 1 or 2.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/session.h"
#include "cli/stop_signals.h"
#include "engine/engine.h"
#include "engine/engine_errors.h"

namespace {

using csk::cli::Command;

void PrintHelp(const std::string& self) {
  std::printf(
      "Usage: %s [-d DIR] [-o] [-n] [-j] [PATTERN...] [-x PATTERN...]\n"
      "       %s -l [PATTERN...]    list the members\n"
      "       %s -t [PATTERN...]    test the members without writing anything\n"
      "\n"
      "A self-extracting archive: run without options it extracts its members into the current directory,\n"
      "recreating their stored folders below it (a drive, a leading '/' and '..' are left out of every name;\n"
      "nothing is written through a symbolic link). It asks before replacing an existing file; without a\n"
      "terminal to ask, it keeps the file and says so.\n"
      "\n"
      "  -d DIR   extract into DIR (created when missing)\n"
      "  -o       replace existing files without asking\n"
      "  -n       replace an existing file only by a newer member\n"
      "  -j       extract every member under its bare name, without its folders\n"
      "  -x       leave out the members that match any PATTERN after it\n"
      "  -q       show only errors and the last line\n"
      "  --help   show this text\n"
      "\n"
      "Exit status: 0 success; 1 a member failed, was skipped or nothing was selected; 2 bad arguments or an\n"
      "archive that cannot be used.\n",
      self.c_str(), self.c_str(), self.c_str());
}

const Command* FindCommand(const char* name) {
  for (const Command& c : csk::cli::ReadCommands()) {
    if (!std::strcmp(c.name, name)) return &c;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  csk::cli::CatchStopSignals();
  const std::string shown = std::filesystem::path(argc > 0 ? argv[0] : "stub").filename().string();
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) {
    std::fprintf(stderr, "%s: cannot find its own file: %s.\n", shown.c_str(), ec.message().c_str());
    return csk::cli::kExitFatal;
  }

  // -l and -t choose the listing or the test; anything else is csk x's.
  const char* commandName = "x";
  std::vector<std::string> rest;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") optionsEnded = true;
    if (!optionsEnded && (a == "--help" || a == "-h")) {
      PrintHelp(shown);
      return csk::cli::kExitOk;
    }
    if (!optionsEnded && (a == "-l" || a == "--list" || a == "-t" || a == "--test")) {
      const char* chosen = a[1] == 'l' || a == "--list" ? "l" : "t";
      if (std::strcmp(commandName, "x") != 0 && std::strcmp(commandName, chosen) != 0) {
        std::fprintf(stderr, "%s: -l and -t cannot go together. See %s --help.\n", shown.c_str(), shown.c_str());
        return csk::cli::kExitFatal;
      }
      commandName = chosen;
      continue;
    }
    if (!optionsEnded && (a == "-q" || a == "--quiet")) {
      csk::cli::quietRun = true;
      continue;
    }
    rest.push_back(a);
  }
  const Command* command = FindCommand(commandName);
  if (!command) return csk::cli::kExitFatal;
  csk::cli::ParsedArgs args = csk::cli::ParseArgs(rest, command->options);
  if (!args.error.empty()) {
    std::fprintf(stderr, "%s: %s See %s --help.\n", shown.c_str(), args.error.c_str(), shown.c_str());
    return csk::cli::kExitFatal;
  }

  // The stub alone, or a file whose archive was cut off, has no end record: say what it is.
  {
    std::string dosPath, error;
    csk::Engine engine;
    if (csk::cli::ArchiveDosPath(self, dosPath, error)) {
      engine.OpenArchive(dosPath);
      if (engine.LastEngineError() == csk::kErrNoEndRecord) {
        std::fprintf(stderr, "%s: no archive is appended to this program (make one with csk sfx ARCHIVE).\n",
                     shown.c_str());
        return csk::cli::kExitFatal;
      }
      engine.CloseArchive();
    }
  }
  args.positional.insert(args.positional.begin(), self);
  const int status = command->run(args);
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  return written || status != csk::cli::kExitOk ? status : csk::cli::kExitFatal;
}
