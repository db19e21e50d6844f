// The zip dialog's texts and small rules, apart from its window so that tests reach them without one: the
// list line of a marked file and the totals, the radios' meanings, the status lines of a run, the floppy
// question, the progress percentage, and the clock that spaces out the message pumping of the progress
// call-back.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "actions/zip_run.h"
#include "engine/engine.h"
#include "platform/files/dos_files.h"

namespace csk {

// Messages of the zip dialog.
constexpr const char* kInvalidDestinationText = "Invalid destination!";
constexpr const char* kNoZipNameText = "No ZIP name entered!";
constexpr const char* kZipListEmptyText = "Master list is empty!";
constexpr const char* kAbortedText = "Aborted by user!";
constexpr const char* kCopyingToFloppyText = "Please wait while copying to floppy disk...";
constexpr size_t kZipNameLength = 8;
constexpr size_t kZipDestLength = 79;
constexpr size_t kZipListLineLength = 35;

// One list line: the file name (13 columns), two blanks, the date "mm-dd-yy", the size with commas right-
// aligned in 12 columns.
std::string ZipListLine(const std::string& path, int32_t size, DosDateTime time);
// "1,234 bytes in 3 files".
std::string ZipTotalsText(int64_t bytes, size_t files);

// The action of a radio position 1 to 4 (add, freshen, update, move) and back.
actions::ZipAction ZipActionOfRadio(int position);
// The method of a radio position 1 to 4 (deflate, implode, shrink, store); another position is deflate.
MethodPreference ZipMethodOfRadio(int position);
// "Deflation requested....\nDeflation level = 9" (the level line for deflate only).
std::string MethodRequestedText(int position, int level);
// The status line of a member about to be written: "Storing NAME" for code 0, "Shrinking " 1, "Imploding "
// 6, "Deflating " 8, "compressing " otherwise.
std::string MemberStatusLine(uint8_t code, const std::string& name);
// done * 100 / total, at most 100; 0 when total is 0.
int ProgressPercent(uint32_t done, uint32_t total);
// The three lines of the question asked when the floppy's free space is below the estimate.
std::string FloppyQuestion(uint64_t freeBytes, uint64_t estimate);
// "NAME.ZIP does not fit on floppy drive A!", and where the finished archive is kept.
std::string FloppyFullText(const std::string& archiveName, char drive, const std::string& keptAt);

// Spaces out the pumping of the progress call-back: Due is true on its first call and then again once the
// interval has passed since it last was, so that a Cancel is seen within a tenth of a second while a run
// of many small blocks does not spend its time in the message queue and in repainting the status dialog
// (a pump costs about a millisecond: every 50 milliseconds that is 2 per cent of a run, while a Cancel is
// still seen well within a tenth of a second). The clock can be set for tests.
class PumpThrottle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kInterval{50};

  PumpThrottle();
  explicit PumpThrottle(Clock clock) : clock_(std::move(clock)) {}
  bool Due();

 private:
  Clock clock_;
  bool started_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace csk
