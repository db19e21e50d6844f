// Progress on a terminal's stderr; silent for pipes and files and with -q. OverallProgress is the one line
// of a whole run ("12/4867 files  3.1/87.0 MB  0:04 left"), rewritten in place.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace csk::cli {

// The text of the overall line: files done of total, bytes done of total (MB below 10 GB, GB above, one
// decimal), and the time left at the rate so far (m:ss, h:mm:ss past an hour; "-:--" while nothing is done
// or nothing has taken time yet).
std::string ProgressText(uint64_t filesDone, uint64_t filesTotal, uint64_t bytesDone, uint64_t bytesTotal,
                         double elapsedSeconds);

class OverallProgress {
 public:
  OverallProgress();
  ~OverallProgress() { Finish(); }
  OverallProgress(const OverallProgress&) = delete;
  OverallProgress& operator=(const OverallProgress&) = delete;

  // The run grows by files and bytes (a directory read in parts adds each part).
  void AddToTotal(uint64_t files, uint64_t bytes);
  // The member in hand has produced done bytes.
  void Member(uint64_t done);
  // The member in hand is finished (whatever its result); size is its stored size.
  void MemberDone(uint64_t size);
  // Erases the line before other output goes to the terminal; the next step draws it again.
  void Erase();
  // Draws the last state and ends the line, so that it stays readable.
  void Finish();

 private:
  void Draw(bool now);
  bool enabled_;
  bool shown_ = false;
  bool finished_ = false;
  uint64_t filesDone_ = 0, filesTotal_ = 0, bytesBefore_ = 0, bytesDone_ = 0, bytesTotal_ = 0;
  size_t width_ = 0;  // characters of the line on the terminal
  std::chrono::steady_clock::time_point start_, drawn_;
};

}  // namespace csk::cli
