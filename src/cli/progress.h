// A one-line progress bar on stderr, drawn only when stderr is a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace csk::cli {

class ProgressBar {
 public:
  ProgressBar();
  // Starts a new member.
  void Begin(const std::string& label);
  void Update(uint32_t done, uint32_t total);
  // Erases the bar so that normal output can follow.
  void End();

 private:
  bool enabled_;
  bool shown_ = false;
  int lastPercent_ = -1;
  std::string label_;
};

}  // namespace csk::cli
