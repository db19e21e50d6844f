// Fixture locations and temporary directories for tests.
#include "support/test_paths.h"

#include <cstdlib>
#include <random>

namespace csk::test {

std::filesystem::path LegacyDir() {
  std::filesystem::path dir = std::filesystem::path(CSK_SHARED_DIR) / "testdata" / "legacy";
  // With an error code the check answers false for a missing folder instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return {};
  return std::filesystem::canonical(dir, ec);
}

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("csk-test-" + std::to_string(rd()));
    std::error_code ec;
    // The answer is true only when this call made the folder, so a name already taken leads to
    // another draw.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
}

TempDir::~TempDir() {
  // The error is ignored, since a destructor must not throw.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace csk::test
