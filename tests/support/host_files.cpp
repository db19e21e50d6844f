// Whole host files for tests (see the header).
#include "support/host_files.h"

#include <fstream>
#include <iterator>

namespace csk::test {

namespace {

// Both writers share Write, which makes the missing parent folders and replaces old contents; the
// readers take in a whole file through stream iterators. Binary mode keeps CR LF pairs and all
// other bytes as they are, so tests can compare files exactly.
void Write(const std::filesystem::path& path, const char* data, size_t size) {
  std::error_code ec;
  // A bare file name has no parent folder to make.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

}  // namespace

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  Write(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that did not open yields no characters.
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  Write(path, text.data(), text.size());
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace csk::test
