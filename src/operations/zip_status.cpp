// The zip dialog's texts and small rules.
#include "operations/zip_status.h"

#include "util/dos_path.h"
#include "util/format.h"

namespace csk {

std::string ZipListLine(const std::string& path, int32_t size, DosDateTime time) {
  std::string name = FileNamePart(path).substr(0, 13);
  // Short names are filled with blanks so that the date and size columns line up; longer ones were
  // cut to 13 above.
  name.resize(13, ' ');
  std::string count = FormatCount(size);
  // The test also keeps the unsigned subtraction from wrapping; a count of 12 characters or more
  // goes in unpadded.
  if (count.size() < 12) count.insert(0, 12 - count.size(), ' ');
  return name + "  " + FormatFileDate(time) + count;
}

std::string ZipTotalsText(int64_t bytes, size_t files) {
  return FormatCount(bytes) + " bytes in " + std::to_string(files) + " files";
}

// Add takes position 1 and also any value outside 1 to 4.
actions::ZipAction ZipActionOfRadio(int position) {
  switch (position) {
    case 2: return actions::ZipAction::kFreshen;
    case 3: return actions::ZipAction::kUpdate;
    case 4: return actions::ZipAction::kMove;
    default: return actions::ZipAction::kAdd;
  }
}

MethodPreference ZipMethodOfRadio(int position) {
  switch (position) {
    case 2: return MethodPreference::kImplode;
    case 3: return MethodPreference::kShrink;
    case 4: return MethodPreference::kStore;
    default: return MethodPreference::kDeflate;
  }
}

std::string MethodRequestedText(int position, int level) {
  static const char* const kNames[] = {"Deflation", "Implosion", "Shrinking", "Storage"};
  // An unknown position falls back to deflate as in ZipMethodOfRadio, so the text names the method
  // the run requests.
  const int index = position >= 1 && position <= 4 ? position - 1 : 0;
  std::string text = std::string(kNames[index]) + " requested....";
  if (index == 0) text += "\nDeflation level = " + std::to_string(level);
  return text;
}

std::string MemberStatusLine(uint8_t code, const std::string& name) {
  const char* verb = "compressing ";
  if (code == 0) verb = "Storing ";
  if (code == 1) verb = "Shrinking ";
  if (code == 6) verb = "Imploding ";
  if (code == 8) verb = "Deflating ";
  return verb + name;
}

int ProgressPercent(uint32_t done, uint32_t total) {
  if (total == 0) return 0;
  // The product needs 64 bits: in 32 it would wrap once done passes 42,949,672. The division
  // rounds down, so 299 of 300 gives 99.
  const uint64_t percent = static_cast<uint64_t>(done) * 100 / total;
  return percent > 100 ? 100 : static_cast<int>(percent);
}

std::string FloppyQuestion(uint64_t freeBytes, uint64_t estimate) {
  return FormatCount(static_cast<int64_t>(freeBytes)) + " bytes are free on the target floppy.\n" +
         "Zip file size approximates " + FormatCount(static_cast<int64_t>(estimate)) + " bytes.\n" +
         "Do you wish to try anyway?";
}

std::string FloppyFullText(const std::string& archiveName, char drive, const std::string& keptAt) {
  return archiveName + " does not fit on floppy drive " + std::string(1, drive) + "!\nIt is kept as " + keptAt +
         ".";
}

// A steady clock keeps changes of the system time from stretching or cutting the interval.
PumpThrottle::PumpThrottle() : clock_([] { return std::chrono::steady_clock::now(); }) {}

bool PumpThrottle::Due() {
  const auto now = clock_();
  // A refused call leaves last_ alone, so frequent calls cannot put off the next pump: after a
  // pump at 0 ms, a call at 30 is refused and one at 60 passes.
  if (started_ && now - last_ < kInterval) return false;
  started_ = true;
  last_ = now;
  return true;
}

}  // namespace csk
