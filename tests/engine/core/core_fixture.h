// Shared set-up of the engine core tests: a temporary directory mapped as drive T:, archives written into it
// from the byte builder, and an Engine of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "engine/engine_internals.h"
#include "platform/files/dos_files.h"
#include "support/test_paths.h"
#include "support/zip_builder.h"

namespace csk::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("CSK_DRIVES");
    oldDrives_ = old ? old : "";
    hadDrives_ = old != nullptr;
    std::string map = "C=/;T=" + temp_.str();
    setenv("CSK_DRIVES", map.c_str(), 1);
    DosResetDrives();
    DosClearFaults();
  }
  void TearDown() override {
    engine_.CloseArchive();
    DosClearFaults();
    if (hadDrives_) {
      setenv("CSK_DRIVES", oldDrives_.c_str(), 1);
    } else {
      unsetenv("CSK_DRIVES");
    }
    DosResetDrives();
  }

  // Writes bytes as T:\name and returns the DOS path.
  std::string Put(const std::string& name, const Bytes& bytes) {
    WriteFile(temp_.path() / name, bytes);
    return "T:\\" + name;
  }
  std::string PutZip(const std::string& name, const ZipArchive& archive) { return Put(name, BuildZip(archive)); }
  std::filesystem::path Host(const std::string& name) const { return temp_.path() / name; }

  // Opens the archive and reads its whole directory into an empty list.
  void OpenAndRead(const std::string& path, ScopedEntryList& list) {
    engine_.OpenArchive(path);
    ASSERT_EQ(engine_.LastEngineError(), 0) << path;
    SpecList none;
    engine_.ReadDirectory(list, none);
  }

  TempDir temp_;
  Engine engine_;

 private:
  std::string oldDrives_;
  bool hadDrives_ = false;
};

inline ZipMember Stored(const std::string& name, const std::string& data) {
  ZipMember m;
  m.name = name;
  m.data = ToBytes(data);
  return m;
}

}  // namespace csk::test
