// Shared set-up of the engine core tests: a temporary folder mapped as drive T:, archives written into it
// from the byte builder, and an Engine of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/engine_internals.h"
#include "platform/files/dos_files.h"
#include "support/drive_map.h"
#include "support/host_files.h"
#include "support/zip_builder.h"

namespace csk::test {

class EngineTest : public ::testing::Test {
 protected:
  void TearDown() override { engine_.CloseArchive(); }

  // Writes bytes as T:\name and returns the DOS path.
  std::string Put(const std::string& name, const Bytes& bytes) {
    WriteFile(Host(name), bytes);
    return "T:\\" + name;
  }
  std::string PutZip(const std::string& name, const ZipArchive& archive) { return Put(name, BuildZip(archive)); }
  std::filesystem::path Host(const std::string& name) const { return drives_.Host('T', name); }

  // Opens the archive and reads its whole directory into an empty list.
  void OpenAndRead(const std::string& path, ScopedEntryList& list) {
    engine_.OpenArchive(path);
    ASSERT_EQ(engine_.LastEngineError(), 0) << path;
    SpecList none;
    engine_.ReadDirectory(list, none);
  }

  TempDrives drives_{{{'T'}}, true};
  Engine engine_;
};

}  // namespace csk::test
