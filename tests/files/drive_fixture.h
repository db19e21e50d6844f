// A temporary drive map for the DOS file service tests: C:, D: and a small A: (with a capacity) over
// fresh temporary directories, so that no test touches real user files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files/dos_files.h"
#include "support/test_paths.h"

namespace csk::test {

class DriveTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kFloppyBytes = 1000;

  void SetUp() override {
    std::filesystem::create_directory(C());
    std::filesystem::create_directory(D());
    std::filesystem::create_directory(A());
    MapDrives("C=" + C().string() + ";D=" + D().string() + ";A=" + A().string() + ":" +
              std::to_string(kFloppyBytes));
  }
  void TearDown() override {
    DosClearFaults();
    unsetenv("CSK_DRIVES");
    DosResetDrives();
  }

  void MapDrives(const std::string& map) {
    setenv("CSK_DRIVES", map.c_str(), 1);
    DosResetDrives();
  }

  std::filesystem::path C() const { return temp_.path() / "c"; }
  std::filesystem::path D() const { return temp_.path() / "d"; }
  std::filesystem::path A() const { return temp_.path() / "a"; }

  static void WriteHost(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadHost(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Writes a whole file through the DOS services; the result of the first failing step.
  static uint16_t WriteDos(const std::string& path, const std::string& bytes) {
    DosFile f;
    if (uint16_t rc = DosCreate(path, f)) return rc;
    uint32_t written = 0;
    uint16_t rc = DosWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size()), written);
    uint16_t closeRc = DosClose(f);
    return rc ? rc : closeRc;
  }
  static std::string ReadDos(const std::string& path) {
    DosFile f;
    if (DosOpen(path, DosAccess::kReadOnly, f) != kDosOk) return "<open failed>";
    std::string out(4096, '\0');
    uint32_t got = 0;
    DosRead(f, out.data(), static_cast<uint32_t>(out.size()), got);
    out.resize(got);
    DosClose(f);
    return out;
  }

  TempDir temp_;
};

}  // namespace csk::test
