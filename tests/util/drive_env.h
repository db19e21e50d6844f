// A temporary drive map for the util tests: C: and a small D: below a fresh temporary directory, and an
// environment variable set for the test's life. Both are put back afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/files/dos_files.h"
#include "support/test_paths.h"

namespace csk::test {

// Sets an environment variable until destroyed (or removes it when value is empty-optional).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// C: is <tmp>/c, D: is <tmp>/d with dCapacity bytes.
class DriveMap {
 public:
  explicit DriveMap(uint64_t dCapacity = 1 << 20)
      : drives_("CSK_DRIVES", "C=" + (Make("c")).string() + ";D=" + Make("d").string() + ":" +
                                  std::to_string(dCapacity)) {
    DosResetDrives();
    DosClearFaults();
  }
  ~DriveMap() {
    DosClearFaults();
    DosResetDrives();
  }
  std::filesystem::path c() const { return temp_.path() / "c"; }
  std::filesystem::path d() const { return temp_.path() / "d"; }

  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path Make(const char* name) {
    std::filesystem::create_directories(temp_.path() / name);
    return temp_.path() / name;
  }
  TempDir temp_;  // declared first: made before the map names it
  ScopedEnv drives_;
};

}  // namespace csk::test
