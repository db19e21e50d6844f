// The fast decoders produce exactly what the step-by-step ones do (same bytes, same CRC-32, same end) for
// random streams and for damaged copies of real members, whatever the input's block size. This is what
// lets the decode tables, the wide bit window and the block copies stand in for the defining walk.
#include <gtest/gtest.h>

#include <random>

#include "engine/explode.h"
#include "engine/unreduce.h"
#include "engine/unshrink.h"
#include "legacy_support.h"
#include "reference_decoders.h"
#include "support/host_files.h"
#include "support/memory_codec.h"
#include "support/test_paths.h"

namespace csk::test {
namespace {

struct Variant {
  int method;
  uint16_t flags;
};

constexpr Variant kVariants[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {6, 2}, {6, 4}, {6, 6}};

DecodeRun Fast(const Variant& v, const Bytes& data, uint32_t size, const DecodeOptions& options) {
  return DecodeMember(v.method, v.flags, data, size, options);
}

DecodeRun Reference(const Variant& v, const Bytes& data, uint32_t size, const DecodeOptions& options) {
  return RunDecoder(
      [&](DecodeInput& in, DecodeOutput& out, EngineMemory&) -> uint16_t {
        if (v.method == 1) {
          ReferenceUnshrink(in, out);
        } else if (v.method == 6) {
          ReferenceExplode(in, out, v.flags, size);
        } else {
          ReferenceUnreduce(in, out, v.method - 1, size);
        }
        return in.error != 0 ? in.error : out.error;
      },
      data, options);
}

void ExpectSame(const Variant& v, const Bytes& data, uint32_t size, const DecodeOptions& options) {
  DecodeRun fast = Fast(v, data, size, options);
  DecodeRun reference = Reference(v, data, size, options);
  ASSERT_EQ(fast.error, reference.error);
  ASSERT_EQ(fast.bytes.size(), reference.bytes.size());
  ASSERT_TRUE(fast.bytes == reference.bytes);
  ASSERT_EQ(fast.crc, reference.crc);
  ASSERT_EQ(fast.endOfInput, reference.endOfInput);
}

constexpr uint32_t kBlockSizes[] = {1, 3, 8, 61, 4096};

TEST(LegacyEquivalence, RandomStreamsDecodeAlikeInEveryMethod) {
  std::mt19937 rng(20240611);
  for (const Variant& v : kVariants) {
    for (int round = 0; round < 150; ++round) {
      Bytes data(rng() % 1500);
      for (auto& b : data) b = static_cast<uint8_t>(rng());
      // Bias some streams towards small values, so that short trees, few followers and low codes occur.
      if (round % 3 == 1) {
        for (auto& b : data) b &= static_cast<uint8_t>(rng() % 2 ? 0x0F : 0xF1);
      }
      uint32_t size = rng() % 30000;
      DecodeOptions options;
      options.blockSize = kBlockSizes[round % std::size(kBlockSizes)];
      if (round % 10 == 9) options.failReadPast = static_cast<int64_t>(rng() % (data.size() + 1));
      SCOPED_TRACE("method " + std::to_string(v.method) + " flags " + std::to_string(v.flags) + " round " +
                   std::to_string(round));
      ExpectSame(v, data, size, options);
    }
  }
}

TEST(LegacyEquivalence, DamagedRealMembersDecodeAlike) {
  CSK_REQUIRE_LEGACY();
  // One member of each kind, small enough to damage many times.
  const struct {
    const char* archive;
    const char* member;
  } kMembers[] = {
      {"zr-shrink.zip", "FIRST.TXT"},         {"d2-hw-shrink.zip", "TESTDAT3.TXT"},
      {"sc-reduce1.zip", "TEST.JPG"},         {"sc-reduce2.zip", "TEST.JPG"},
      {"sc-reduce3.zip", "TEST.JPG"},         {"zr-reduce4.zip", "first.txt"},
      {"cc-implode-4k2t.zip", "HEADER.TXT"},  {"zr-implode.zip", "first.txt"},
      {"cc-tika-moby.zip", "moby.120"},
  };
  std::mt19937 rng(7);
  for (const auto& pick : kMembers) {
    std::vector<Member> members = ReadMembers(ReadFile(LegacyDir() / pick.archive));
    auto m = std::find_if(members.begin(), members.end(), [&](const Member& x) { return x.name == pick.member; });
    ASSERT_NE(m, members.end()) << pick.archive << " " << pick.member;
    const Variant v{m->method, m->flags};
    for (int round = 0; round < 40; ++round) {
      Bytes data = m->data;
      DecodeOptions options;
      options.blockSize = kBlockSizes[round % std::size(kBlockSizes)];
      switch (round % 4) {
        case 0:  // one bit flipped
          data[rng() % data.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
          break;
        case 1:  // cut short
          data.resize(rng() % data.size());
          break;
        case 2:  // a run of bytes overwritten
          for (size_t k = rng() % data.size(), n = 1 + rng() % 16; n > 0 && k < data.size(); --n, ++k) {
            data[k] = static_cast<uint8_t>(rng());
          }
          break;
        default:  // several bits flipped
          for (int k = 0; k < 8; ++k) data[rng() % data.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
          break;
      }
      SCOPED_TRACE(std::string(pick.archive) + " round " + std::to_string(round));
      ExpectSame(v, data, m->uncompressedSize, options);
    }
  }
}

}  // namespace
}  // namespace csk::test
