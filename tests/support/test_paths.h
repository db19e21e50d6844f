// Where tests find the shared fixtures, the source tree and the built tools.
#pragma once

#include <filesystem>
#include <string>

namespace csk::test {

// ../shared/testdata/legacy beside the checkout; empty when ../shared is absent (tests then skip).
std::filesystem::path LegacyDir();

// A fresh, empty temporary directory, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace csk::test

// Skips the current test when the legacy fixtures are not there.
#define CSK_REQUIRE_LEGACY()                                                                   \
  do {                                                                                         \
    if (::csk::test::LegacyDir().empty()) GTEST_SKIP() << "../shared/testdata/legacy is absent"; \
  } while (0)
