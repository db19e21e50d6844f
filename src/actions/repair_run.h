// The repair run that PKZIPFIX.EXE and `csk fix` share: the engine's recovery of a damaged archive into a
// new one, its report printed member by member, and the exit status (0 everything recovered, 1 some members
// lost, 2 nothing recovered or the repair could not run).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/engine.h"

namespace csk::repair {

constexpr int kExitAllRecovered = 0;
constexpr int kExitSomeLost = 1;
constexpr int kExitNothing = 2;

struct RepairRequest {
  std::string input;          // DOS path of the damaged archive
  std::string output;         // DOS path of the new archive
  std::string shownInput;     // the paths as the user named them, for the report
  std::string shownOutput;
  bool replaceOutput = false;  // an existing output file may be replaced (never the input)
  bool quiet = false;          // only the summary line and errors
  const char* program = "";    // the prefix of error lines ("csk fix", "PKZIPFIX")
};

// The exit status of a finished recovery: what the engine's result and the report say.
int RepairExitStatus(uint16_t result, const SalvageReport& report);

// A member's name for the terminal: UTF-8 from the name's own character set.
std::string ShownMemberName(const SalvagedMember& member);

// Runs the recovery, prints the report to out (errors to err) and returns the exit status.
int RunRepair(Engine& engine, const RepairRequest& request, std::FILE* out, std::FILE* err);

}  // namespace csk::repair
