// Starting other programs with an argument vector (never through a shell), in the DOS current directory,
// and watching whether a started program still runs while the caller waits with the pump.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/window/win_types.h"

namespace csk {

struct ProgramData;

class StartedProgram {
 public:
  StartedProgram();
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // argv[0] is the program: a DOS path (through the drive map) or a program name found on the search
  // path; the other elements are passed to it as they are, each as one argument. False when it cannot
  // be started.
  bool Start(const std::vector<std::string>& argv, ShowState show = ShowState::kNormal);
  // Still running. The answer follows the program's end once the pump has run.
  bool IsRunning() const;
  int ExitCode() const;  // after it has ended

 private:
  std::unique_ptr<ProgramData> data_;
};

}  // namespace csk
