// Speed of the three oldest decoders (explode, unshrink, unreduce) on the largest members of the legacy
// archives, decoded from memory with the CRC-32 as a test run computes it. Reports output bytes per second.
// The archives are found at ../shared/testdata/legacy beside the checkout, or at $CSK_LEGACY_DIR.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/explode.h"
#include "engine/unreduce.h"
#include "engine/unshrink.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One archive member as the central directory describes it: size is the uncompressed length, crc
// the checksum of the uncompressed bytes, and data the still compressed bytes.
struct Member {
  uint16_t method = 0, flags = 0;
  uint32_t crc = 0, size = 0;
  Bytes data;
};

// Little-endian read without a bounds check: the caller must know that at + 1 is inside b. The
// bytes 50 4B give 0x4B50.
uint32_t Get16(const Bytes& b, size_t at) { return b[at] | static_cast<uint32_t>(b[at + 1]) << 8; }
uint32_t Get32(const Bytes& b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

// The default drops the file name, the bench directory and the checkout directory from this
// source's path: /w/repo/bench/legacy_bench.cpp leads to /w/shared/testdata/legacy. It therefore
// relies on the path the compiler was given.
std::filesystem::path LegacyDir() {
  if (const char* dir = std::getenv("CSK_LEGACY_DIR")) return dir;
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "shared" / "testdata" / "legacy";
}

// The member called name in the archive (central directory walk, data through the local header).
bool Load(const std::string& archive, const std::string& name, Member& m) {
  std::ifstream in(LegacyDir() / archive, std::ios::binary);
  Bytes a((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 22 bytes is the length of an end record without a comment. An archive that could not be opened
  // reads as empty and also leaves here.
  if (a.size() < 22) return false;
  // The search starts at the last place where the record fits and moves backwards, so an archive
  // comment after the record does not hide it.
  size_t end = a.size() - 22;
  while (end > 0 && Get32(a, end) != 0x06054B50) --end;
  // Each entry is 46 fixed bytes plus name, extra field and comment. With an 8-byte name and
  // nothing else the next entry is 54 bytes on. The step also runs on continue, which is how other
  // names are passed over.
  for (size_t at = Get32(a, end + 16); at + 46 <= a.size() && Get32(a, at) == 0x02014B50;
       at += 46 + Get16(a, at + 28) + Get16(a, at + 30) + Get16(a, at + 32)) {
    if (std::string(a.begin() + static_cast<ptrdiff_t>(at + 46),
                    a.begin() + static_cast<ptrdiff_t>(at + 46 + Get16(a, at + 28))) != name) {
      continue;
    }
    m.flags = static_cast<uint16_t>(Get16(a, at + 8));
    m.method = static_cast<uint16_t>(Get16(a, at + 10));
    m.crc = Get32(a, at + 16);
    m.size = Get32(a, at + 24);
    size_t local = Get32(a, at + 42);
    // The local header has its own name and extra lengths, and its extra field may differ from the
    // directory's, so the data start must be worked out from these. The compressed length comes
    // from the directory, because a local header may leave it zero.
    size_t data = local + 30 + Get16(a, local + 26) + Get16(a, local + 28);
    m.data.assign(a.begin() + static_cast<ptrdiff_t>(data),
                  a.begin() + static_cast<ptrdiff_t>(data + Get32(a, at + 20)));
    return true;
  }
  return false;
}

void BM_Decode(benchmark::State& state, const std::string& archive, const std::string& name) {
  Member m;
  if (!Load(archive, name, m)) {
    state.SkipWithError("legacy archive or member not found");
    return;
  }
  Bytes inBuffer(csk::kInBlockSize), outBuffer(csk::kOutFlushSize);
  // Lives outside the loop, so all iterations share one EngineMemory, while offset, input and
  // output start afresh each time.
  csk::EngineMemory memory;
  for (auto _ : state) {
    size_t offset = 0;
    csk::DecodeInput in(
        [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
          got = static_cast<uint32_t>(std::min<size_t>(want, m.data.size() - offset));
          std::memcpy(dst, m.data.data() + offset, got);
          offset += got;
          return 0;
        },
        static_cast<uint32_t>(m.data.size()), inBuffer.data(), csk::kInBlockSize);
    // No sink is given, so the decoded bytes are not stored; the CRC gathered in out is what the
    // check below relies on.
    csk::DecodeOutput out(nullptr, outBuffer.data(), &in);
    uint16_t error = 0;
    if (m.method == 1) {
      error = csk::Unshrink(in, out, memory, m.size);
    } else if (m.method == 6) {
      // The flags go along because for this method ZIP keeps the dictionary size and the number of
      // trees in general purpose bits 1 and 2.
      error = csk::Explode(in, out, memory, m.flags, m.size);
    } else {
      // Methods 2 to 5 are the reduce factors 1 to 4, hence the subtraction: method 5 decodes with
      // factor 4.
      error = csk::Unreduce(in, out, memory, m.method - 1, m.size);
    }
    // Bytes short of a full buffer are still waiting after decoding. They must be flushed before
    // out.crc is compared, or the tail would be left out.
    if (out.count > 0) out.Flush();
    if (error != 0 || ~out.crc != m.crc) {
      state.SkipWithError("member did not decode");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * m.size);
}

// A row passes on just the archive and member name. The decoder is chosen from the method found in
// the directory, so the row's label has no influence on it.
BENCHMARK_CAPTURE(BM_Decode, unshrink_sc_exe, std::string("sc-shrink.zip"), std::string("TEST.EXE"));
BENCHMARK_CAPTURE(BM_Decode, unshrink_hw_txt, std::string("d2-hw-shrink.zip"), std::string("TESTDAT3.TXT"));
BENCHMARK_CAPTURE(BM_Decode, unshrink_pkz_bmp, std::string("d2-pkz110-shrink.zip"), std::string("TEST.BMP"));
BENCHMARK_CAPTURE(BM_Decode, unreduce1_sc_exe, std::string("sc-reduce1.zip"), std::string("TEST.EXE"));
BENCHMARK_CAPTURE(BM_Decode, unreduce4_sc_exe, std::string("sc-reduce4.zip"), std::string("TEST.EXE"));
BENCHMARK_CAPTURE(BM_Decode, unreduce4_pkz_bmp, std::string("d2-pkz80-reduce4.zip"), std::string("TEST.BMP"));
BENCHMARK_CAPTURE(BM_Decode, explode_4k2t_exe, std::string("sc-implode.zip"), std::string("EXE/TEST.EXE"));
BENCHMARK_CAPTURE(BM_Decode, explode_4k2t_bmp, std::string("d2-pkz110-implode.zip"), std::string("TEST.BMP"));
BENCHMARK_CAPTURE(BM_Decode, explode_8k3t_txt, std::string("cc-lorem-implode.zip"), std::string("LOREM.TXT"));
BENCHMARK_CAPTURE(BM_Decode, explode_8k3t_moby, std::string("cc-tika-moby.zip"), std::string("moby.134"));

}  // namespace

BENCHMARK_MAIN();
