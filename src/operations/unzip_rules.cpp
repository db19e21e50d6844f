// The rules of an unzip or test run.
#include "operations/unzip_rules.h"

#include <algorithm>

#include "engine/engine_errors.h"
#include "util/format.h"

namespace csk {
namespace {

// Turns the numbers of a run (method, error code, stamps, counters) into the decisions it follows
// and the words it shows. The functions keep no state of their own: UnzipRun's call-backs pass in
// the counters and stamps and act on the answers. Status lines go through Cut, which drops the
// tail beyond the limit without a mark.
std::string Cut(const std::string& text, size_t max) {
  return text.size() > max ? text.substr(0, max) : text;
}

// What went wrong with a member, as the user reads it.
const char* FailureWords(uint16_t error) {
  switch (error) {
    case kErrUnsupported:
      return "unknown method";
    case kErrEncrypted:
      return "encrypted";
    case kErrNoMemory:
      return "out of memory";
    case kErrBadData:
      return "damaged";
    case kErrUserStop:
      return "stopped";
    case kDosWriteError:
      return "disk full";
    case kErrCannotCreate:
    case kDosPathNotFound:
    case kDosInvalidDrive:
    case kDosDriveNotReady:
      return "cannot be created";
    default:
      return "read error";
  }
}

}  // namespace

std::optional<std::string> ReportLine(uint8_t method, const std::string& name) {
  const char* verb = nullptr;
  switch (method) {
    case 0:
      verb = "Extracting ";
      break;
    case 1:
      verb = "UnShrinking ";
      break;
    case 2:
    case 3:
    case 4:
    case 5:
      verb = "Expanding:";
      break;
    case 6:
      verb = "Exploding ";
      break;
    case 8:
      verb = "Inflating ";
      break;
    default:
      return std::nullopt;
  }
  // The verb counts toward the 50 characters: "Inflating " takes 10 and leaves 40 for the name,
  // "UnShrinking " takes 12 and leaves 38.
  return Cut(verb + name, kUnzipLineLength);
}

bool MemberIsNewer(DosDateTime member, DosDateTime existing) {
  // The date is in the high 16 bits, the time in the low 16. Member 0x5A210000 is newer than
  // 0x599FBF7D because 0x5A21 is above 0x599F, whatever the times. Equal stamps give false, so
  // "&Newer Only" keeps the existing file.
  const uint16_t memberDate = static_cast<uint16_t>(member >> 16);
  const uint16_t existingDate = static_cast<uint16_t>(existing >> 16);
  if (memberDate != existingDate) return memberDate > existingDate;
  return static_cast<uint16_t>(member & 0xFFFF) > static_cast<uint16_t>(existing & 0xFFFF);
}

ExistingFile SettleExisting(bool newerOnly, bool overwrite, DosDateTime member, DosDateTime existing) {
  if (newerOnly) return MemberIsNewer(member, existing) ? ExistingFile::kReplace : ExistingFile::kKeep;
  return overwrite ? ExistingFile::kReplace : ExistingFile::kAsk;
}

int RunPercent(bool testing, uint32_t tested, uint32_t members, uint32_t done, uint32_t total) {
  // 64 bits because the product outgrows 32: 50,000,000 * 100 is 5,000,000,000. The division
  // rounds down, so 3 of 8 gives 37.
  uint64_t percent = 0;
  if (testing) {
    percent = members == 0 ? 0 : uint64_t{tested} * 100 / members;
  } else {
    percent = total == 0 ? 0 : uint64_t{done} * 100 / total;
  }
  return static_cast<int>(std::min<uint64_t>(percent, 100));
}

std::string FailedMemberLine(const std::string& name, uint16_t error) {
  return Cut(name + " FAILED: " + FailureWords(error), kUnzipLineLength);
}

std::string TestSummary(uint32_t tested, uint32_t bad) {
  return "\nTested " + std::to_string(tested) + " files.  Found " + std::to_string(bad) + " bad files.";
}

std::string ExtractSummary(uint32_t bytes, uint32_t files) {
  return "\nExtracted " + FormatCount(bytes) + " bytes from " + std::to_string(files) + " files.";
}

}  // namespace csk
