// CRC-32 speed on a 64 MiB buffer: UpdateCrc (folding / slicing-by-8) and the byte-at-a-time reference,
// side by side with zlib's crc32 and libdeflate_crc32. Throughput is reported as bytes per second.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/crc32.h"

namespace {

// The bytes are made on the first call and kept in a function-local static, so all rows hash the
// same memory. The generator has a fixed seed, which makes the content repeat from run to run.
const std::vector<uint8_t>& Buffer() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> v(64u << 20);
    std::mt19937_64 rng(1);
    // Steps of 8 need a size that is a multiple of 8, as 64 MiB is; otherwise the inner loop would
    // write past the end.
    for (size_t i = 0; i < v.size(); i += 8) {
      uint64_t r = rng();
      for (int k = 0; k < 8; ++k) v[i + k] = static_cast<uint8_t>(r >> (8 * k));
    }
    return v;
  }();
  return data;
}

template <class F>
void Run(benchmark::State& state, F crc) {
  const auto& data = Buffer();
  // UpdateCrc returns the running register, and the final inversion is left to the caller. The
  // value is computed before the timed loop, so it costs the measurement nothing.
  uint32_t expected = ~csk::UpdateCrc(csk::kCrcPreset, data.data(), data.size());
  for (auto _ : state) {
    uint32_t c = crc(data.data(), data.size());
    benchmark::DoNotOptimize(c);
    if (c != expected) state.SkipWithError("CRC differs from UpdateCrc");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

void BM_Crc_Csk(benchmark::State& state) {
  Run(state, [](const uint8_t* p, size_t n) { return ~csk::UpdateCrc(csk::kCrcPreset, p, n); });
}
void BM_Crc_CskBytewise(benchmark::State& state) {
  Run(state, [](const uint8_t* p, size_t n) { return ~csk::UpdateCrcBytewise(csk::kCrcPreset, p, n); });
}
void BM_Crc_Libdeflate(benchmark::State& state) {
  Run(state, [](const uint8_t* p, size_t n) { return libdeflate_crc32(0, p, n); });
}
void BM_Crc_Zlib(benchmark::State& state) {
  Run(state, [](const uint8_t* p, size_t n) {
    uLong c = crc32(0L, Z_NULL, 0);
    while (n > 0) {  // zlib takes uInt lengths
      uInt step = n > (1u << 30) ? (1u << 30) : static_cast<uInt>(n);
      c = crc32(c, p, step);
      p += step;
      n -= step;
    }
    return static_cast<uint32_t>(c);
  });
}

// The size the extraction flushes hand over: 8193 bytes at a time.
void BM_Crc_Csk8193(benchmark::State& state) {
  Run(state, [](const uint8_t* p, size_t n) {
    uint32_t c = csk::kCrcPreset;
    // The register passes uninverted from piece to piece and is inverted once at the end. 64 MiB
    // is 8191 * 8193 + 1, so the last call gets a single byte.
    for (size_t at = 0; at < n; at += 8193) c = csk::UpdateCrc(c, p + at, std::min<size_t>(8193, n - at));
    return ~c;
  });
}

}  // namespace

BENCHMARK(BM_Crc_Csk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc_Csk8193)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc_Libdeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc_CskBytewise)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
