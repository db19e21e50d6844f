// Fuzz harness for the directory reader and the extraction driver: the input is written as an archive file on
// a drive mapped onto a private temporary directory, opened, its directory read with comments and extra
// fields kept, and every member tested (or, for odd-sized inputs, extracted and the output removed).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "platform/files/dos_files.h"

namespace {

std::string* workDir = nullptr;

// The private directory goes when the process ends normally (a replay, or a fuzzer run that is stopped).
void RemoveWorkDir() {
  std::error_code ec;
  if (workDir && *workDir != "/tmp") std::filesystem::remove_all(*workDir, ec);
}

const std::string& WorkDir() {
  if (!workDir) {
    char pattern[] = "/tmp/csk-fuzz-dir-XXXXXX";
    const char* made = mkdtemp(pattern);
    workDir = new std::string(made ? made : "/tmp");
    if (made) std::atexit(RemoveWorkDir);
    std::filesystem::create_directory(*workDir + "/OUT");
    std::string map = "C=/;F=" + *workDir;
    setenv("CSK_DRIVES", map.c_str(), 1);
    csk::DosResetDrives();
  }
  return *workDir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = WorkDir();
  std::string host = dir + "/IN.ZIP";
  if (FILE* f = std::fopen(host.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }

  csk::Engine engine;
  engine.OpenArchive("F:\\IN.ZIP");
  if (engine.LastEngineError() == 0) {
    engine.SetOptions(csk::kOptKeepComments | csk::kOptKeepExtras);
    csk::ScopedEntryList list(engine);
    csk::ScopedSpecList specs(engine);
    if (size % 3 == 0) engine.AddSpec(specs, "*.TXT");
    engine.ReadDirectory(list, specs);
    bool extract = (size & 1) != 0;
    engine.SetTestOnly(!extract);
    engine.SetDestination("F:\\OUT");
    engine.SetAfterExtract([](const csk::CentralFields&, const std::string&, uint16_t) { return true; });
    engine.ExtractSelected(list);
    engine.CloseArchive();
    if (extract) {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(dir + "/OUT", ec))
        std::filesystem::remove(e.path(), ec);
    }
  }
  return 0;
}
