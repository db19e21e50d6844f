// Deflate compressor speed, output size and memory, side by side with zlib's raw deflate at the same level,
// over the benchmark corpus blobs ($CORPUS/blobs/{text,bin,mixed}.bin, default /tmp/corpus), in memory, one
// thread. zlib runs with windowBits -14 (our 16 KiB distance range) and, for size only, -15 (the 32 KiB
// window other ZIP writers use). Both sides include the CRC-32 of the source, as a member needs it. The
// files rows compress every file of a corpus tree ($CORPUS/{text,bin,mixed}) as a member of its own, which
// adds the per-member costs (set-up, a tree build for each small file) that an archive of many files pays.
// The thorough rows are csk's levels 4 to 9 (DeflateOptimalMember), for its speed and sizes beside them.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/crc32.h"
#include "engine/deflate.h"
#include "engine/deflate_optimal.h"
#include "engine/engine_memory.h"

namespace {

// Reads a blob on first request and keeps it for the whole process. A missing or empty file is
// cached as an empty vector and gives nullptr on this and each later call, so the disk is not
// tried again. The pointer stays valid while other parts are added, because std::map does not move
// its elements.
const std::vector<uint8_t>* Blob(const std::string& part) {
  static std::map<std::string, std::vector<uint8_t>> blobs;
  auto it = blobs.find(part);
  if (it != blobs.end()) return it->second.empty() ? nullptr : &it->second;
  const char* dir = std::getenv("CORPUS");
  // CORPUS set to an empty string counts as unset and gives the default directory.
  std::string path = std::string(dir && *dir ? dir : "/tmp/corpus") + "/blobs/" + part + ".bin";
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto& slot = blobs[part] = std::move(data);
  return slot.empty() ? nullptr : &slot;
}

// Every regular file of the corpus tree of part, read once.
const std::vector<std::vector<uint8_t>>& Files(const std::string& part) {
  static std::map<std::string, std::vector<std::vector<uint8_t>>> trees;
  auto it = trees.find(part);
  if (it != trees.end()) return it->second;
  // The entry is created before the walk, so a missing tree leaves an empty list behind, which the
  // callers take as the signal to skip.
  auto& files = trees[part];
  const char* dir = std::getenv("CORPUS");
  std::filesystem::path root = std::string(dir && *dir ? dir : "/tmp/corpus") + "/" + part;
  std::error_code ec;
  // The error_code overloads keep the walk from throwing on a missing root or a failed step:
  // either one ends the loop, and the files read up to then stay in the list.
  for (auto e = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && e != std::filesystem::recursive_directory_iterator(); e.increment(ec)) {
    // is_regular_file follows links, so the second test is what keeps out a link that points at a
    // file.
    if (!e->is_regular_file() || e->is_symlink()) continue;
    std::ifstream in(e->path(), std::ios::binary);
    // An empty file stays in the list as an empty vector and is compressed as a member of zero
    // source bytes.
    files.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return files;
}

// Bytes currently handed out by malloc's arenas, for the whole process. Only the difference
// between two readings says something about the compressor.
size_t HeapInUse() { return mallinfo2().uordblks; }

// Compresses one blob per iteration through the callbacks of EncodeIo. range(0) is the level, and
// thorough picks DeflateOptimalMember over DeflateMember, so both compressors are measured by the
// same code.
void BM_Ours(benchmark::State& state, std::string part, bool thorough) {
  const std::vector<uint8_t>* input = Blob(part);
  if (!input) {
    state.SkipWithError("corpus blob missing: run make-corpus.sh with CORPUS set");
    return;
  }
  int level = static_cast<int>(state.range(0));
  std::vector<uint8_t> out;
  // Reserved outside the timed loop, so appending does not reallocate while the output stays
  // within this size. A source of 800000 bytes reserves 800000 + 100000 + 65536 = 965536.
  out.reserve(input->size() + input->size() / 8 + 65536);
  size_t outSize = 0;
  size_t peak = 0;
  for (auto _ : state) {
    // clear keeps the capacity, so later iterations reuse the same buffer.
    out.clear();
    csk::EngineMemory memory;
    size_t pos = 0;
    // Read inside the loop because each iteration has a new EngineMemory. What is already in use
    // here, the input and the reserved output included, drops out of the difference.
    size_t base = HeapInUse();
    csk::EncodeIo io;
    io.memory = &memory;
    io.sourceSize = static_cast<uint32_t>(input->size());
    // Hands out the next bytes of the blob, at most want. With 100000 bytes and requests of 65536,
    // got is 65536, then 34464, then 0; the return value stays 0, meaning no error.
    io.readSource = [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
      size_t n = input->size() - pos;
      if (n > want) n = want;
      std::memcpy(dst, input->data() + pos, n);
      pos += n;
      got = static_cast<uint32_t>(n);
      return 0;
    };
    bool sampled = false;
    io.writeOut = [&](const uint8_t* bytes, uint32_t n) -> uint16_t {
      if (!sampled) {  // every table is allocated before the first write
        size_t used = HeapInUse() - base;
        if (used > peak) peak = used;
        sampled = true;
      }
      out.insert(out.end(), bytes, bytes + n);
      return 0;
    };
    csk::EncodeResult r = thorough ? csk::DeflateOptimalMember(io, level) : csk::DeflateMember(io, level);
    if (r.error != 0) state.SkipWithError("deflate failed");
    outSize = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  // Counts source bytes, not output, so the rates of different levels and compressors can be
  // compared directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->size()));
  state.counters["out_bytes"] = static_cast<double>(outSize);
  // Output as a percentage of the source, so smaller is better: 250 bytes from 1000 give 25. The
  // divisor is not zero, as Blob gives nullptr for an empty blob.
  state.counters["ratio_pct"] = 100.0 * static_cast<double>(outSize) / static_cast<double>(input->size());
  state.counters["heap_KiB"] = static_cast<double>(peak) / 1024.0;
}

// Compresses input in a single call and returns the compressed length. out keeps the larger bound
// as its size, so callers must use the returned length, not out.size(). A negative windowBits asks
// zlib for raw deflate without header or trailer.
size_t ZlibCompress(const std::vector<uint8_t>& input, int level, int windowBits, std::vector<uint8_t>& out) {
  z_stream zs;
  // Zeroed allocator fields make zlib use its default allocation functions.
  std::memset(&zs, 0, sizeof zs);
  deflateInit2(&zs, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  // The bound depends on the stream's settings, so it is taken after deflateInit2. With this much
  // room, one Z_FINISH call can complete the stream.
  out.resize(deflateBound(&zs, input.size()));
  zs.next_in = const_cast<Bytef*>(input.data());
  zs.avail_in = static_cast<uInt>(input.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  size_t n = zs.total_out;
  deflateEnd(&zs);
  return n;
}

// range(0) is the level and range(1) the window bits as a positive number, negated at the call to
// select raw deflate.
void BM_Zlib(benchmark::State& state, std::string part) {
  const std::vector<uint8_t>* input = Blob(part);
  if (!input) {
    state.SkipWithError("corpus blob missing: run make-corpus.sh with CORPUS set");
    return;
  }
  int level = static_cast<int>(state.range(0));
  int windowBits = static_cast<int>(state.range(1));
  std::vector<uint8_t> out;
  size_t outSize = 0;
  for (auto _ : state) {
    uLong crc = crc32(0, input->data(), static_cast<uInt>(input->size()));
    // The checksum is not used otherwise; this keeps the compiler from dropping its computation
    // from the timed work.
    benchmark::DoNotOptimize(crc);
    outSize = ZlibCompress(*input, level, -windowBits, out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->size()));
  state.counters["out_bytes"] = static_cast<double>(outSize);
  state.counters["ratio_pct"] = 100.0 * static_cast<double>(outSize) / static_cast<double>(input->size());
}

void BM_OursFiles(benchmark::State& state, std::string part, bool thorough) {
  const auto& files = Files(part);
  if (files.empty()) {
    state.SkipWithError("corpus tree missing: run make-corpus.sh with CORPUS set");
    return;
  }
  int level = static_cast<int>(state.range(0));
  size_t inSize = 0;
  size_t outSize = 0;
  for (auto _ : state) {
    // Reset per pass, so after the loop both totals describe one pass over the tree. The byte
    // count below multiplies inSize by the iterations.
    inSize = outSize = 0;
    for (const auto& input : files) {
      // A new EngineMemory and EncodeIo for each file put the set-up cost of a member inside the
      // timed work.
      csk::EngineMemory memory;
      size_t pos = 0;
      csk::EncodeIo io;
      io.memory = &memory;
      io.sourceSize = static_cast<uint32_t>(input.size());
      io.readSource = [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
        size_t n = input.size() - pos;
        if (n > want) n = want;
        std::memcpy(dst, input.data() + pos, n);
        pos += n;
        got = static_cast<uint32_t>(n);
        return 0;
      };
      // Only adds up the lengths, so unlike BM_Ours this row has no cost for copying the output.
      io.writeOut = [&](const uint8_t*, uint32_t n) -> uint16_t {
        outSize += n;
        return 0;
      };
      csk::EncodeResult r = thorough ? csk::DeflateOptimalMember(io, level) : csk::DeflateMember(io, level);
      if (r.error != 0) state.SkipWithError("deflate failed");
      inSize += input.size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inSize));
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["out_bytes"] = static_cast<double>(outSize);
}

void BM_ZlibFiles(benchmark::State& state, std::string part) {
  const auto& files = Files(part);
  if (files.empty()) {
    state.SkipWithError("corpus tree missing: run make-corpus.sh with CORPUS set");
    return;
  }
  int level = static_cast<int>(state.range(0));
  int windowBits = static_cast<int>(state.range(1));
  // Shared by all files: resize reallocates only when a file's bound exceeds the capacity reached
  // so far.
  std::vector<uint8_t> out;
  size_t inSize = 0;
  size_t outSize = 0;
  for (auto _ : state) {
    inSize = outSize = 0;
    for (const auto& input : files) {
      uLong crc = crc32(0, input.data(), static_cast<uInt>(input.size()));
      benchmark::DoNotOptimize(crc);
      outSize += ZlibCompress(input, level, -windowBits, out);
      inSize += input.size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inSize));
  state.counters["out_bytes"] = static_cast<double>(outSize);
}

// The engine's CRC-32 alone over the same input: the part of DeflateMember's time that is not compression.
void BM_EngineCrc(benchmark::State& state, std::string part) {
  const std::vector<uint8_t>* input = Blob(part);
  if (!input) {
    state.SkipWithError("corpus blob missing: run make-corpus.sh with CORPUS set");
    return;
  }
  for (auto _ : state) {
    uint32_t crc = csk::UpdateCrc(csk::kCrcPreset, input->data(), input->size());
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->size()));
}

}  // namespace

int main(int argc, char** argv) {
  // Builds names such as deflate/ours/text, to which the library appends the arguments, so rows
  // can be picked with --benchmark_filter.
  auto name = [](const char* kind, const std::string& part) {
    std::string n = "deflate/";
    n.append(kind).append("/").append(part);
    return n;
  };
  for (const std::string part : {"text", "bin", "mixed"}) {
    for (int level : {1, 6, 9}) {
      // The values after the function are stored with the benchmark and passed to it on each run;
      // false selects DeflateMember.
      benchmark::RegisterBenchmark(name("ours", part).c_str(), BM_Ours, part, false)
          ->Arg(level)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(2);
      benchmark::RegisterBenchmark(name("zlib", part).c_str(), BM_Zlib, part)
          ->Args({level, 14})
          ->Unit(benchmark::kMillisecond)
          ->Iterations(2);
    }
    for (int level : {1, 6}) {
      benchmark::RegisterBenchmark(name("ours_files", part).c_str(), BM_OursFiles, part, false)
          ->Arg(level)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(2);
      benchmark::RegisterBenchmark(name("zlib_files", part).c_str(), BM_ZlibFiles, part)
          ->Args({level, 14})
          ->Unit(benchmark::kMillisecond)
          ->Iterations(2);
    }
    // csk's levels 4 to 9: the thorough compressor, on the blob and file by file.
    for (int level : {4, 6, 9}) {
      // Same functions as the ours rows, with true for DeflateOptimalMember. Levels 6 and 9 thus
      // appear under both names, with different compressors behind them.
      benchmark::RegisterBenchmark(name("thorough", part).c_str(), BM_Ours, part, true)
          ->Arg(level)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
      benchmark::RegisterBenchmark(name("thorough_files", part).c_str(), BM_OursFiles, part, true)
          ->Arg(level)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
    benchmark::RegisterBenchmark(name("engine_crc", part).c_str(), BM_EngineCrc, part)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    for (int level : {1, 6, 9}) {
      benchmark::RegisterBenchmark(name("zlib32k", part).c_str(), BM_Zlib, part)
          ->Args({level, 15})
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
  }
  // Initialize reads the library's flags, the filter among them, and RunSpecifiedBenchmarks then
  // runs the matching rows, so all registration has to come before it.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
