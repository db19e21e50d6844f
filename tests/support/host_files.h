// Whole host files for tests, as bytes or as text: fixtures written where a test needs them (missing
// folders made on the way) and results read back. A file that cannot be read reads as empty.
#pragma once

#include <filesystem>
#include <string>

#include "support/sample_data.h"

namespace csk::test {

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadFile(const std::filesystem::path& path);

void WriteText(const std::filesystem::path& path, const std::string& text);
std::string ReadText(const std::filesystem::path& path);

}  // namespace csk::test
