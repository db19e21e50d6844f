// A temporary drive map for the shell's tests: C: over a fresh folder (with a program folder C:\PROG in
// it) and a small drive D: with a capacity, so that full disks can be simulated. The map, the injected
// faults and the current directory are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/files/dos_files.h"
#include "support/test_paths.h"

namespace csk::test {

class ShellTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kSmallDiskBytes = 4096;

  void SetUp() override {
    std::filesystem::create_directories(C() / "PROG");
    std::filesystem::create_directories(D());
    if (const char* old = std::getenv("CSK_DRIVES")) oldDrives_ = old;
    setenv("CSK_DRIVES",
           ("C=" + C().string() + ";D=" + D().string() + ":" + std::to_string(kSmallDiskBytes)).c_str(), 1);
    DosResetDrives();
    DosClearFaults();
  }
  void TearDown() override {
    DosClearFaults();
    if (oldDrives_) {
      setenv("CSK_DRIVES", oldDrives_->c_str(), 1);
    } else {
      unsetenv("CSK_DRIVES");
    }
    DosResetDrives();
  }

  std::filesystem::path C() const { return temp_.path() / "c"; }
  std::filesystem::path D() const { return temp_.path() / "d"; }

  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string CurrentDir() {
    std::string dir;
    DosGetCurrentDir(0, dir);
    return dir;
  }

 private:
  TempDir temp_;
  std::optional<std::string> oldDrives_;
};

}  // namespace csk::test
