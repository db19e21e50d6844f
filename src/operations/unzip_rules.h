// The rules of an unzip or test run that need no window: the status line announcing a member, the
// decision whether an existing file is replaced, the gauge's percentage, the line of a member that failed,
// and the summary texts. The run (unzip_run.h) shows what these give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/dos_files.h"

namespace csk {

constexpr size_t kUnzipLineLength = 50;  // status lines are cut to this

// Texts of the run.
constexpr const char* kNotAZipSuffix = " not a ZIP, is empty, or is corrupted!";
constexpr const char* kInvalidDestText = "Invalid destination directory!";
constexpr const char* kAbortedText = "Aborted by the user...";
constexpr const char* kTestingText = "Testing compressed files...";
constexpr const char* kFailedTestSuffix = " FAILED test!";
constexpr const char* kTestedOkSuffix = " tested ok";
constexpr const char* kOverwriteSuffix = " exists. Overwrite?";

// "Extracting NAME" and its kin for the method (0, 1, 2 to 5, 6, 8), cut to 50 characters; nothing for any
// other method.
std::optional<std::string> ReportLine(uint8_t method, const std::string& name);

// Whether a member of this stamp may replace an existing file of that stamp under "&Newer Only": its date
// is later, or the dates are equal and its time is later.
bool MemberIsNewer(DosDateTime member, DosDateTime existing);

// How the run settles an existing target file. With "&Newer Only" the dates decide alone and nothing is
// asked: the user has said which files to replace. Otherwise "&Overwrite" replaces without asking, and
// without it the user is asked.
enum class ExistingFile : uint8_t { kReplace, kKeep, kAsk };
ExistingFile SettleExisting(bool newerOnly, bool overwrite, DosDateTime member, DosDateTime existing);

// The gauge: for a test, members tested of all members; otherwise done of total (0 when total is 0); at
// most 100.
int RunPercent(bool testing, uint32_t tested, uint32_t members, uint32_t done, uint32_t total);

// The status line of a member whose error (not a failed CRC check) ends the run: its name and what went
// wrong in words, cut to 50 characters.
std::string FailedMemberLine(const std::string& name, uint16_t error);

// The summary's second line (the first is empty): for a test "Tested N files.  Found M bad files.", for an
// extraction "Extracted BYTES bytes from N files.".
std::string TestSummary(uint32_t tested, uint32_t bad);
std::string ExtractSummary(uint32_t bytes, uint32_t files);

}  // namespace csk
