// In-memory inflate speed on the benchmark corpus: Inflate (through DecodeInput/DecodeOutput as extraction
// uses them, CRC-32 included) side by side with zlib's inflate and libdeflate_deflate_decompress (neither
// computes a CRC here). Each corpus part's blob is deflated once with zlib at level 6 (raw deflate) and
// decoded per iteration; throughput is uncompressed bytes per second.
// The corpus directory comes from CSK_BENCH_CORPUS or CORPUS (built by make-corpus.sh); without it the
// benchmarks skip.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/codec_io.h"
#include "engine/inflate.h"

namespace {

struct Part {
  bool loaded = false;
  std::vector<uint8_t> raw;
  std::vector<uint8_t> deflated;
};

std::string CorpusDir() {
  for (const char* var : {"CSK_BENCH_CORPUS", "CORPUS"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return {};
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&z, raw.size()));
  z.next_in = const_cast<Bytef*>(raw.data());
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Loads and deflates a part once; nullptr (and the benchmark skips) when the corpus is absent.
const Part* GetPart(const std::string& name) {
  static std::map<std::string, Part>* parts = new std::map<std::string, Part>();
  Part& p = (*parts)[name];
  if (!p.loaded) {
    p.loaded = true;
    std::string dir = CorpusDir();
    if (dir.empty()) return nullptr;
    std::ifstream f(dir + "/blobs/" + name + ".bin", std::ios::binary);
    if (!f) return nullptr;
    p.raw.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    p.deflated = Deflate(p.raw, 6);
  }
  return p.raw.empty() ? nullptr : &p;
}

void Report(benchmark::State& state, const Part& part) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(part.raw.size()));
  state.counters["ratio"] = static_cast<double>(part.deflated.size()) / static_cast<double>(part.raw.size());
}

// Inflate as extraction runs it: input read in blocks of blockSize, output flushed every 8193 bytes into a
// sink that copies it to the destination (and checks the size at the end).
void BM_Inflate_Csk(benchmark::State& state, const char* name, uint32_t blockSize) {
  const Part* part = GetPart(name);
  if (!part) return state.SkipWithError("corpus not found: set CSK_BENCH_CORPUS or CORPUS");
  std::vector<uint8_t> dest(part->raw.size());
  std::vector<uint8_t> inBuffer(blockSize);
  std::vector<uint8_t> outBuffer(csk::kOutFlushSize);
  for (auto _ : state) {
    size_t offset = 0;
    csk::DecodeInput in(
        [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
          got = static_cast<uint32_t>(std::min<size_t>(want, part->deflated.size() - offset));
          std::memcpy(dst, part->deflated.data() + offset, got);
          offset += got;
          return 0;
        },
        static_cast<uint32_t>(part->deflated.size()), inBuffer.data(), blockSize);
    size_t written = 0;
    csk::DecodeOutput out(
        [&](const uint8_t* data, uint32_t n, uint32_t) -> uint16_t {
          if (written + n > dest.size()) return 101;
          std::memcpy(dest.data() + written, data, n);
          written += n;
          return 0;
        },
        outBuffer.data(), &in);
    csk::EngineMemory memory;
    uint16_t result = csk::Inflate(in, out, memory);
    if (result == 0 && out.count > 0) out.Flush();
    if (result != 0 || out.error != 0 || written != dest.size()) return state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.crc);
  }
  if (std::memcmp(dest.data(), part->raw.data(), dest.size()) != 0) state.SkipWithError("output differs");
  Report(state, *part);
}

void BM_Inflate_Zlib(benchmark::State& state, const char* name) {
  const Part* part = GetPart(name);
  if (!part) return state.SkipWithError("corpus not found: set CSK_BENCH_CORPUS or CORPUS");
  std::vector<uint8_t> dest(part->raw.size());
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(part->deflated.data());
    z.avail_in = static_cast<uInt>(part->deflated.size());
    z.next_out = dest.data();
    z.avail_out = static_cast<uInt>(dest.size());
    int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return state.SkipWithError("zlib inflate failed");
  }
  Report(state, *part);
}

void BM_Inflate_Libdeflate(benchmark::State& state, const char* name) {
  const Part* part = GetPart(name);
  if (!part) return state.SkipWithError("corpus not found: set CSK_BENCH_CORPUS or CORPUS");
  std::vector<uint8_t> dest(part->raw.size());
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    size_t actual = 0;
    if (libdeflate_deflate_decompress(d, part->deflated.data(), part->deflated.size(), dest.data(), dest.size(),
                                      &actual) != LIBDEFLATE_SUCCESS) {
      state.SkipWithError("libdeflate failed");
      break;
    }
  }
  libdeflate_free_decompressor(d);
  Report(state, *part);
}

}  // namespace

#define CSK_INFLATE_PART(part)                                                                          \
  BENCHMARK_CAPTURE(BM_Inflate_Csk, part##_blocks4096, #part, csk::kInBlockSize)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_Inflate_Csk, part##_blocks1M, #part, 1u << 20)->Unit(benchmark::kMillisecond);  \
  BENCHMARK_CAPTURE(BM_Inflate_Zlib, part, #part)->Unit(benchmark::kMillisecond);                        \
  BENCHMARK_CAPTURE(BM_Inflate_Libdeflate, part, #part)->Unit(benchmark::kMillisecond)

CSK_INFLATE_PART(text);
CSK_INFLATE_PART(bin);
CSK_INFLATE_PART(mixed);
CSK_INFLATE_PART(comp);

BENCHMARK_MAIN();
