// How csk's commands are described: each command group (reading: l, t, x; the writer's later) supplies a
// table of commands, and main dispatches on the first argument and prints --help from the same tables.
#pragma once

#include <string>
#include <vector>

#include "cli/args.h"

namespace csk::cli {

struct Command {
  const char* name;      // "x"
  const char* synopsis;  // "x ARCHIVE [-d DIR] [-o] [-n] [SPEC...]"
  const char* summary;   // one sentence
  std::vector<OptionSpec> options;
  int (*run)(const ParsedArgs& args);
};

// The tool's version, for -v and --version.
constexpr char kCskVersion[] = "1.0";

// -q: only errors and each command's last line are shown (set by main before a command runs).
inline bool quietRun = false;

// -j N: the threads that test and extract members at once (set by main before a command runs); 0 until
// then, which stands for the cores this process may use (DefaultWorkers).
inline unsigned workerCount = 0;
// The cores this process may run on.
unsigned DefaultWorkers();
// workerCount, or DefaultWorkers when it was not given.
inline unsigned Workers() { return workerCount != 0 ? workerCount : DefaultWorkers(); }

// Exit codes shared by every command.
constexpr int kExitOk = 0;
constexpr int kExitMemberFailed = 1;  // at least one member failed, or nothing to do
constexpr int kExitFatal = 2;         // bad arguments, or the archive cannot be used at all

// -x PATTERN...: the members to leave out, for every command that takes member patterns.
inline OptionSpec ExcludeOption() {
  return {'x', "exclude", false, "leave out the members that match any PATTERN after it", true};
}

// The reading commands: l, t, x, p.
const std::vector<Command>& ReadCommands();
// The writing commands: a, f, u, m, d, z, c.
const std::vector<Command>& WriteCommands();
// The self-extractor maker: sfx.
const std::vector<Command>& SfxCommands();
// The repair of a damaged archive into a new one: fix.
const std::vector<Command>& RepairCommands();

}  // namespace csk::cli
