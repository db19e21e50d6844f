// Progress bar on a terminal's stderr; silent for pipes and files.
#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>

#include "cli/command.h"

namespace csk::cli {

ProgressBar::ProgressBar() : enabled_(!quietRun && isatty(STDERR_FILENO) != 0) {}

void ProgressBar::Begin(const std::string& label) {
  // Cut by bytes to 37 plus "...", which is the 40 that Update pads shorter labels to.
  label_ = label.size() > 40 ? label.substr(0, 37) + "..." : label;
  // No percentage equals -1, so the new member's first Update draws even at 0%.
  lastPercent_ = -1;
}

void ProgressBar::Update(uint32_t done, uint32_t total) {
  if (!enabled_) return;
  // Multiplied in 64 bits, as done above 42,949,672 would overflow 32; a zero total counts as
  // complete.
  int percent = total == 0 ? 100 : static_cast<int>(static_cast<uint64_t>(done) * 100 / total);
  if (percent > 100) percent = 100;
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  constexpr int kWidth = 30;
  char bar[kWidth + 1];
  // Rounds down: 99% fills 29 of 30 cells, so only 100% fills the bar.
  int filled = percent * kWidth / 100;
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = 0;
  std::fprintf(stderr, "\r[%s] %3d%% %-40s", bar, percent, label_.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void ProgressBar::End() {
  if (!enabled_ || !shown_) return;
  std::fprintf(stderr, "\r%*s\r", 30 + 2 + 5 + 40, "");
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace csk::cli
