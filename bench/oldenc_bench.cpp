// Implode and shrink side by side with our deflate and zlib's at level 9, on the same inputs in one run:
// throughput and compressed size (counter "ratio", compressed / original). Inputs are the benchmark corpus
// blobs ($CORPUS/blobs/{text,bin,mixed}.bin, default /tmp/corpus); without them, the system's licence texts
// joined stand for text and this program for binary data. Implode spills to the current directory.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/deflate.h"
#include "engine/implode.h"
#include "engine/shrink.h"

namespace {

// A file that cannot be opened gives an empty vector rather than an error; Input takes that as the
// sign to use its fallback.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Gives the licence texts for 0, this executable for 1 and both joined for 2. If the licence
// directory is missing, the error_code overload yields no entries, so 0 is empty and 2 is the
// executable alone. Directory order is unspecified, so the joined text may differ between systems.
std::vector<uint8_t> Fallback(int which) {
  if (which == 1) return ReadFile("/proc/self/exe");
  std::vector<uint8_t> v;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/usr/share/common-licenses", ec)) {
    // This test follows links, so a licence reachable under two names goes in twice.
    if (!e.is_regular_file()) continue;
    auto part = ReadFile(e.path());
    v.insert(v.end(), part.begin(), part.end());
  }
  if (which == 2) {
    auto bin = ReadFile("/proc/self/exe");
    v.insert(v.end(), bin.begin(), bin.end());
  }
  return v;
}

// 0: text, 1: binary, 2: mixed.
const std::vector<uint8_t>& Input(int which) {
  static std::vector<uint8_t> inputs[3];
  // Kept apart from the data so that an input which stays empty is not looked up again. which
  // indexes these arrays directly and must be 0 to 2.
  static bool loaded[3] = {};
  if (!loaded[which]) {
    static const char* const kNames[3] = {"text", "bin", "mixed"};
    const char* dir = std::getenv("CORPUS");
    std::filesystem::path blob = std::filesystem::path(dir && *dir ? dir : "/tmp/corpus") / "blobs" /
                                 (std::string(kNames[which]) + ".bin");
    inputs[which] = ReadFile(blob);
    if (inputs[which].empty()) inputs[which] = Fallback(which);
    loaded[which] = true;
  }
  return inputs[which];
}

// Runs an encoder over data in memory; returns the compressed size.
template <class Encode>
size_t RunEncoder(const std::vector<uint8_t>& data, Encode encode) {
  // Built and released within the call, so an encoder's allocations are part of the measured time
  // in each iteration.
  csk::EngineMemory memory;
  size_t pos = 0;
  size_t written = 0;
  csk::EncodeIo io;
  io.sourceSize = static_cast<uint32_t>(data.size());
  io.memory = &memory;
  io.readSource = [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
    got = static_cast<uint32_t>(std::min<size_t>(want, data.size() - pos));
    std::memcpy(dst, data.data() + pos, got);
    pos += got;
    return 0;
  };
  // The compressed bytes are counted and dropped, as the callers need the size alone.
  io.writeOut = [&](const uint8_t*, uint32_t n) -> uint16_t {
    written += n;
    return 0;
  };
  csk::EncodeResult r = encode(io);
  // A failed encoder returns 0, which appears as a ratio of 0 in the report instead of stopping
  // the run.
  return r.error == 0 ? written : 0;
}

// compressed is the size from the last iteration, while throughput covers the source bytes of all
// iterations. The guard avoids dividing by zero on an empty input.
void Report(benchmark::State& state, const std::vector<uint8_t>& data, size_t compressed) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["ratio"] =
      data.empty() ? 0.0 : static_cast<double>(compressed) / static_cast<double>(data.size());
}

void BM_Implode(benchmark::State& state) {
  // Fetched before the loop, so reading the files is not timed.
  const auto& data = Input(static_cast<int>(state.range(0)));
  size_t compressed = 0;
  for (auto _ : state)
    compressed = RunEncoder(data, [](csk::EncodeIo& io) { return csk::ImplodeMember(io, 4, 4); });
  Report(state, data, compressed);
}

void BM_Shrink(benchmark::State& state) {
  const auto& data = Input(static_cast<int>(state.range(0)));
  size_t compressed = 0;
  for (auto _ : state) compressed = RunEncoder(data, [](csk::EncodeIo& io) { return csk::ShrinkMember(io); });
  Report(state, data, compressed);
}

void BM_DeflateLevel9(benchmark::State& state) {
  const auto& data = Input(static_cast<int>(state.range(0)));
  size_t compressed = 0;
  for (auto _ : state)
    compressed = RunEncoder(data, [](csk::EncodeIo& io) { return csk::DeflateMember(io, 9); });
  Report(state, data, compressed);
}

void BM_ZlibLevel9(benchmark::State& state) {
  const auto& data = Input(static_cast<int>(state.range(0)));
  // compressBound covers the worst case, so one buffer allocated up front serves all iterations.
  std::vector<uint8_t> out(compressBound(static_cast<uLong>(data.size())));
  size_t compressed = 0;
  for (auto _ : state) {
    // n goes in as the buffer's capacity and comes back as the compressed length, so it has to be
    // set again before each call. compress2 writes a zlib stream, whose 2-byte header and 4-byte
    // checksum are included in the size.
    uLongf n = static_cast<uLongf>(out.size());
    compress2(out.data(), &n, data.data(), static_cast<uLong>(data.size()), 9);
    compressed = n;
  }
  Report(state, data, compressed);
}

// Argument 0: text, 1: binary, 2: mixed.
BENCHMARK(BM_Implode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// DenseRange includes both ends, so this gives three rows with arguments 0, 1 and 2, which Input
// takes as its index.
BENCHMARK(BM_Shrink)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateLevel9)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibLevel9)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
