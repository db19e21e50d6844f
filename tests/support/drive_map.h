// Drive maps for tests: an environment variable set for a scope, and drives mapped through CSK_DRIVES onto
// folders of a fresh temporary directory, so that no test touches real user files. Both put back what they
// changed: the variable's old value, and the file services reset to it with their faults cleared.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_paths.h"

namespace csk::test {

// Sets (or, with nullopt, removes) an environment variable until destroyed; then its old value comes back.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  void Set(const std::optional<std::string>& value);
  // Puts the old value back now (the destructor then leaves it).
  void Restore();

 private:
  std::string name_;
  std::optional<std::string> old_;
  bool restored_ = false;
};

// One drive of a TempDrives map: its letter and, when not 0, its capacity in bytes (its free space is the
// capacity less what is stored below it, and a write past it fails as a full disk).
struct MappedDrive {
  char letter;
  uint64_t capacity = 0;
};

// Drives over a fresh temporary directory for the life of the object: drive X maps onto the folder
// <temp>/x, made here. With hostRootOnC, C: stays the host's root "/" as in the default map, so that host
// paths still have DOS names. The file services are reset to the map (their faults cleared) on entry, on
// every remap and on exit, when CSK_DRIVES gets its old value back and the folders are removed.
class TempDrives {
 public:
  explicit TempDrives(std::vector<MappedDrive> drives, bool hostRootOnC = false);
  ~TempDrives();
  TempDrives(const TempDrives&) = delete;
  TempDrives& operator=(const TempDrives&) = delete;

  // The host folder behind a drive of the map, or a path below it ('/' separates folders).
  std::filesystem::path Host(char letter, const std::string& relative = "") const;
  // The temporary directory that holds the drive folders (for host folders outside every drive).
  const std::filesystem::path& root() const { return temp_.path(); }
  // The CSK_DRIVES text of the map (for a program the test starts).
  std::string MapText() const;

  // Maps the drives again, with a new capacity (0: none) for one of them.
  void SetCapacity(char letter, uint64_t capacity);
  // Until the next remap, any CSK_DRIVES text instead, or none at all (nullopt: the default map).
  void Map(const std::optional<std::string>& map);

 private:
  TempDir temp_;  // first: made before the map names it, removed after the map is put back
  std::vector<MappedDrive> drives_;
  bool hostRootOnC_;
  ScopedEnv env_;
};

}  // namespace csk::test
