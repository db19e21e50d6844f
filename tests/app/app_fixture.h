// A temporary drive map for the shell's tests: C: over a fresh folder (with a program folder C:\PROG in
// it) and a small drive D: with a capacity, so that full disks can be simulated. The map, the injected
// faults and the current directory are put back afterwards (by TempDrives).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/dos_files.h"
#include "support/drive_map.h"
#include "support/host_files.h"

namespace csk::test {

class ShellTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kSmallDiskBytes = 4096;

  void SetUp() override { std::filesystem::create_directories(C() / "PROG"); }

  std::filesystem::path C() const { return drives_.Host('C'); }
  std::filesystem::path D() const { return drives_.Host('D'); }

  static std::string CurrentDir() {
    std::string dir;
    DosGetCurrentDir(0, dir);
    return dir;
  }

 private:
  TempDrives drives_{{{'C'}, {'D', kSmallDiskBytes}}};
};

}  // namespace csk::test
