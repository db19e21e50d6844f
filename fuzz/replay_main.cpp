// Replays a fuzz harness over every file of the given directories (or files), as a plain test. Each input
// is named on stderr before it runs, so that a replay that stops on a failed check or a sanitizer report
// names the input that made it stop.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void RunOne(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
  std::fflush(stderr);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path arg(argv[i]);
    std::error_code ec;
    if (std::filesystem::is_directory(arg, ec)) {
      // In name order, so that every run replays the inputs alike.
      std::vector<std::filesystem::path> files;
      for (const auto& e : std::filesystem::recursive_directory_iterator(arg)) {
        if (e.is_regular_file()) files.push_back(e.path());
      }
      std::sort(files.begin(), files.end());
      for (const auto& file : files) RunOne(file);
      count += static_cast<int>(files.size());
    } else if (std::filesystem::is_regular_file(arg, ec)) {
      RunOne(arg);
      ++count;
    }
  }
  // Also the empty input, so that a harness with an empty corpus still runs once.
  std::fprintf(stderr, "replaying the empty input\n");
  std::fflush(stderr);
  LLVMFuzzerTestOneInput(nullptr, 0);
  std::printf("replayed %d inputs and the empty input\n", count);
  return 0;
}
