// Progress on a terminal's stderr: the overall line of a run and the bar of one member; silent for pipes
// and files.
#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>

#include "cli/command.h"

namespace csk::cli {

namespace {

// The line is drawn again at most this often, however fast the members come.
constexpr auto kRedraw = std::chrono::milliseconds(100);

// The total alone picks the unit, so both figures share it: 3,100,000 of 87,000,000 bytes gives
// "3.1/87.0 MB".
std::string Amount(uint64_t done, uint64_t total) {
  const bool giga = total >= 10ull * 1000 * 1000 * 1000;
  const double unit = giga ? 1e9 : 1e6;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f/%.1f %s", static_cast<double>(done) / unit,
                static_cast<double>(total) / unit, giga ? "GB" : "MB");
  return text;
}

// Scales the elapsed time by the work left over the work done: 20 of 100 after 2 seconds gives 2 *
// 80 / 20, "0:08". The first test also keeps the unsigned total - done from wrapping, and the
// second avoids dividing by zero.
std::string TimeLeft(uint64_t done, uint64_t total, double elapsed) {
  if (done >= total) return "0:00";
  if (done == 0 || elapsed <= 0) return "-:--";
  double left = elapsed * static_cast<double>(total - done) / static_cast<double>(done);
  auto seconds = static_cast<uint64_t>(left + 0.5);
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
  }
  return text;
}

}  // namespace

std::string ProgressText(uint64_t filesDone, uint64_t filesTotal, uint64_t bytesDone, uint64_t bytesTotal,
                         double elapsedSeconds) {
  // The time left goes by bytes; a run of empty files goes by files.
  std::string left = bytesTotal != 0 ? TimeLeft(bytesDone, bytesTotal, elapsedSeconds)
                                     : TimeLeft(filesDone, filesTotal, elapsedSeconds);
  return std::to_string(filesDone) + "/" + std::to_string(filesTotal) + " files  " + Amount(bytesDone, bytesTotal) +
         "  " + left + " left";
}

// Whether to draw is decided once, here, so quietRun must be set before construction. The clock
// behind the time left starts here too.
OverallProgress::OverallProgress()
    : enabled_(!quietRun && isatty(STDERR_FILENO) != 0), start_(std::chrono::steady_clock::now()) {}

void OverallProgress::AddToTotal(uint64_t files, uint64_t bytes) {
  filesTotal_ += files;
  bytesTotal_ += bytes;
}

void OverallProgress::Member(uint64_t done) {
  // done is the member's running count, not an increment, so it is added to the bytes of the
  // finished members.
  bytesDone_ = bytesBefore_ + done;
  Draw(false);
}

void OverallProgress::MemberDone(uint64_t size) {
  ++filesDone_;
  // The full size counts even if Member reported less, so a skipped or failed member still moves
  // the line toward its total.
  bytesBefore_ += size;
  bytesDone_ = bytesBefore_;
  Draw(false);
}

void OverallProgress::Draw(bool now) {
  if (!enabled_ || finished_) return;
  auto at = std::chrono::steady_clock::now();
  // After Erase shown_ is false, so the next step redraws without waiting out the interval.
  if (!now && shown_ && at - drawn_ < kRedraw) return;
  drawn_ = at;
  double elapsed = std::chrono::duration<double>(at - start_).count();
  std::string text = ProgressText(filesDone_, filesTotal_, bytesDone_, bytesTotal_, elapsed);
  // Blanks over what a longer line before left.
  size_t width = text.size();
  // A 37-character text over a 40-character line gets 3 blanks; width_ then keeps 37, the length
  // without them.
  if (text.size() < width_) text.append(width_ - text.size(), ' ');
  width_ = width;
  std::fflush(stdout);
  std::fprintf(stderr, "\r%s", text.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void OverallProgress::Erase() {
  if (!enabled_ || !shown_) return;
  // Blanks cover the line, and the second return leaves the cursor at its start for other output.
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
  std::fflush(stderr);
  shown_ = false;
  width_ = 0;
}

void OverallProgress::Finish() {
  if (!enabled_ || finished_) return;
  if (shown_ || filesTotal_ != 0) {
    // This must come before finished_ is set, since Draw does nothing afterwards; the flag also
    // makes the destructor's call harmless after an explicit Finish.
    Draw(true);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
  }
  finished_ = true;
}

}  // namespace csk::cli
