// Implode and shrink against zlib's deflate at level 9 on the same inputs: throughput of the compressors
// and the compressed size (counter "ratio", compressed / original). Inputs: a text file and a binary file
// (CSK_BENCH_TEXT and CSK_BENCH_BINARY, by default the system's licence texts joined and this program).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/implode.h"
#include "engine/shrink.h"

namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

const std::vector<uint8_t>& TextInput() {
  static const std::vector<uint8_t> data = [] {
    if (const char* p = std::getenv("CSK_BENCH_TEXT")) return ReadFile(p);
    std::vector<uint8_t> v;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/share/common-licenses", ec)) {
      if (!e.is_regular_file()) continue;
      auto part = ReadFile(e.path());
      v.insert(v.end(), part.begin(), part.end());
    }
    return v;
  }();
  return data;
}

const std::vector<uint8_t>& BinaryInput() {
  static const std::vector<uint8_t> data = [] {
    if (const char* p = std::getenv("CSK_BENCH_BINARY")) return ReadFile(p);
    return ReadFile("/proc/self/exe");
  }();
  return data;
}

const std::vector<uint8_t>& Input(int which) { return which == 0 ? TextInput() : BinaryInput(); }

// Runs an encoder over data in memory; returns the compressed size.
template <class Encode>
size_t RunEncoder(const std::vector<uint8_t>& data, Encode encode) {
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
  io.writeOut = [&](const uint8_t*, uint32_t n) -> uint16_t {
    written += n;
    return 0;
  };
  csk::EncodeResult r = encode(io);
  return r.error == 0 ? written : 0;
}

void Report(benchmark::State& state, const std::vector<uint8_t>& data, size_t compressed) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["ratio"] =
      data.empty() ? 0.0 : static_cast<double>(compressed) / static_cast<double>(data.size());
}

void BM_Implode(benchmark::State& state) {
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

void BM_ZlibLevel9(benchmark::State& state) {
  const auto& data = Input(static_cast<int>(state.range(0)));
  std::vector<uint8_t> out(compressBound(static_cast<uLong>(data.size())));
  size_t compressed = 0;
  for (auto _ : state) {
    uLongf n = static_cast<uLongf>(out.size());
    compress2(out.data(), &n, data.data(), static_cast<uLong>(data.size()), 9);
    compressed = n;
  }
  Report(state, data, compressed);
}

// Argument 0: text, 1: binary.
BENCHMARK(BM_Implode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shrink)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibLevel9)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
