// The fixture of the DOS file service tests: C:, D: and a small A: (with a capacity) mapped onto fresh
// temporary folders, so that no test touches real user files, and whole files written and read through
// the services.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/dos_files.h"
#include "support/drive_map.h"
#include "support/host_files.h"

namespace csk::test {

class DriveTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kFloppyBytes = 1000;

  // Until the test ends, any other CSK_DRIVES text, or none (nullopt: the default map).
  void MapDrives(const std::optional<std::string>& map) { drives_.Map(map); }

  std::filesystem::path C() const { return drives_.Host('C'); }
  std::filesystem::path D() const { return drives_.Host('D'); }
  std::filesystem::path A() const { return drives_.Host('A'); }
  // The temporary folder that holds the drives' folders.
  const std::filesystem::path& Root() const { return drives_.root(); }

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

  TempDrives drives_{{{'C'}, {'D'}, {'A', kFloppyBytes}}};
};

}  // namespace csk::test
