// csk: the command-line tool over the ZIP engine, for scripts and for checking the engine from outside.
// The first argument names the command; each command group contributes its table (command.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/read_commands.h"
#include "cli/stop_signals.h"

namespace {

using csk::cli::Command;

std::vector<const Command*> AllCommands() {
  std::vector<const Command*> all;
  for (const Command& c : csk::cli::ReadCommands()) all.push_back(&c);
  for (const Command& c : csk::cli::WriteCommands()) all.push_back(&c);
  return all;
}

void PrintHelp() {
  std::printf(
      "Usage: csk COMMAND ARCHIVE [OPTIONS] [PATTERN...]\n"
      "\n"
      "A ZIP archive tool. ARCHIVE and DIR are host paths. A PATTERN selects members by their whole stored\n"
      "name: '*' matches any run of characters (also across '/'), '?' one character, [abc] or [a-z] one of a\n"
      "set ([!a-z] one outside it); letter case is ignored; quote patterns so that the shell leaves them.\n"
      "No PATTERN selects every member, and -x PATTERN... leaves members out. Options may stand anywhere\n"
      "among the arguments; \"--\" ends them.\n"
      "\n"
      "Commands:\n");
  for (const Command* c : AllCommands()) {
    std::printf("  csk %s\n      %s\n", c->synopsis, c->summary);
    for (const auto& o : c->options) {
      if (!*o.help) continue;  // a sibling option's line describes it
      std::printf("      -%c, --%s%s  %s\n", o.shortName, o.longName, o.takesValue ? " VALUE" : "", o.help);
    }
  }
  std::printf(
      "\n"
      "Exit status: 0 success; 1 a member failed (or nothing was selected, or the run was stopped); 2 bad\n"
      "arguments, an archive that cannot be used, or output that could not be written. A progress bar is shown\n"
      "on stderr when it is a terminal. Ctrl-C (and SIGTERM, SIGHUP, SIGQUIT, or output to a closed pipe) stops\n"
      "after the current block: a rewrite is rolled back, a partial output file removed.\n"
      "An archive being rewritten is held by that program alone, and one being read cannot be changed: csk\n"
      "then says so and changes nothing. If NAME.!!! lies beside an archive NAME.ZIP and no rewrite is at\n"
      "work, an earlier rewrite was interrupted: rename it back to NAME.ZIP to recover the old archive.\n");
}

// The command's exit status, and 2 when its output could not all be written (a closed pipe, a full disk).
int Finish(int status) {
  bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  return written || status != csk::cli::kExitOk ? status : csk::cli::kExitFatal;
}

}  // namespace

int main(int argc, char** argv) {
  csk::cli::CatchStopSignals();
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
    PrintHelp();
    return argc < 2 ? csk::cli::kExitFatal : csk::cli::kExitOk;
  }
  std::string name = argv[1];
  for (const Command* c : AllCommands()) {
    if (name != c->name) continue;
    std::vector<std::string> rest(argv + 2, argv + argc);
    for (const std::string& a : rest) {
      if (a == "--") break;
      if (a == "--help" || a == "-h") {
        PrintHelp();
        return csk::cli::kExitOk;
      }
    }
    csk::cli::ParsedArgs args = csk::cli::ParseArgs(rest, c->options);
    if (!args.error.empty()) {
      std::fprintf(stderr, "csk %s: %s See csk --help.\n", c->name, args.error.c_str());
      return csk::cli::kExitFatal;
    }
    return Finish(c->run(args));
  }
  std::fprintf(stderr, "csk: unknown command \"%s\". See csk --help.\n", name.c_str());
  return csk::cli::kExitFatal;
}
