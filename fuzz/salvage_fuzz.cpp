// Fuzz harness for the repair's recovery: the input is written as a damaged archive on a drive mapped onto a
// private temporary directory and recovered into a new archive. Whatever the input, the new archive, when
// one is written, must open and test clean with exactly the members the report calls recovered; when none
// is written, no file of that name (nor the work file) may be left.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "fuzz_check.h"
#include "platform/files/dos_files.h"

namespace {

std::string* workDir = nullptr;

void RemoveWorkDir() {
  std::error_code ec;
  if (workDir && *workDir != "/tmp") std::filesystem::remove_all(*workDir, ec);
}

const std::string& WorkDir() {
  if (!workDir) {
    char pattern[] = "/tmp/csk-fuzz-salvage-XXXXXX";
    const char* made = mkdtemp(pattern);
    workDir = new std::string(made ? made : "/tmp");
    if (made) std::atexit(RemoveWorkDir);
    std::string map = "C=/;F=" + *workDir;
    setenv("CSK_DRIVES", map.c_str(), 1);
    csk::DosResetDrives();
  }
  return *workDir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = WorkDir();
  const std::string host = dir + "/IN.ZIP";
  if (FILE* f = std::fopen(host.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  std::error_code ec;
  std::filesystem::remove(dir + "/OUT.ZIP", ec);

  csk::Engine engine;
  csk::SalvageReport report;
  engine.SalvageArchive("F:\\IN.ZIP", "F:\\OUT.ZIP", false, report);
  const uint16_t result = engine.LastEngineError();
  const bool exists = std::filesystem::exists(dir + "/OUT.ZIP", ec);
  const bool workFileLeft = std::filesystem::exists(dir + "/OUT.$$$", ec);
  CSK_FUZZ_CHECK(!workFileLeft, "the work file was left (result %u)", result);
  CSK_FUZZ_CHECK(exists == (result == 0), "result %u, output %s", result, exists ? "written" : "absent");
  if (result != 0) return 0;
  CSK_FUZZ_CHECK(report.outputWritten, "result 0 and an output, but the report says none was written");
  csk::Engine reader;
  reader.OpenArchive("F:\\OUT.ZIP");
  CSK_FUZZ_CHECK(reader.LastEngineError() == 0, "the output does not open: %u", reader.LastEngineError());
  csk::ScopedEntryList list(reader);
  reader.ReadDirectory(list, csk::SpecList{});
  CSK_FUZZ_CHECK(reader.LastEngineError() == 0 && list.count == report.Recovered(),
                 "directory result %u, %u members for %u recovered", reader.LastEngineError(), list.count,
                 report.Recovered());
  reader.SetTestOnly(true);
  reader.ExtractSelected(list);
  CSK_FUZZ_CHECK(reader.LastEngineError() == 0, "a recovered member fails its test: %u", reader.LastEngineError());
  reader.CloseArchive();
  return 0;
}
