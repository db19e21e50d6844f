// CRC-32: the fast UpdateCrc (folding, slicing-by-8) against the byte-at-a-time reference, for every length
// around the paths' thresholds, every offset from a cache line and arbitrary starting registers.
#include "engine/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/sample_data.h"

namespace csk {
namespace {

using test::RandomBytes;

TEST(Crc32, CheckValueOfTheStandardTestString) {
  const std::string s = "123456789";
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  EXPECT_EQ(~UpdateCrcBytewise(kCrcPreset, p, s.size()), 0xCBF43926u);
  EXPECT_EQ(~UpdateCrc(kCrcPreset, p, s.size()), 0xCBF43926u);
  EXPECT_EQ(UpdateCrc(kCrcPreset, p, 0), kCrcPreset);
}

TEST(Crc32, MatchesTheReferenceForEveryLengthAndAlignment) {
  // Offsets 0..63 from a 64-byte boundary: the fast paths first take bytes up to a 16- or 64-byte boundary.
  const std::vector<uint8_t> buffer = RandomBytes(1200 + 128, 1);
  const uint8_t* data = buffer.data() + ((64 - reinterpret_cast<uintptr_t>(buffer.data()) % 64) % 64);
  std::mt19937 rng(2);
  for (size_t align = 0; align < 64; ++align) {
    for (size_t n = 0; n <= 1200; ++n) {
      const uint32_t start = rng();
      ASSERT_EQ(UpdateCrc(start, data + align, n), UpdateCrcBytewise(start, data + align, n))
          << "length " << n << ", alignment " << align;
    }
  }
}

TEST(Crc32, LargeBuffersAndChainedCallsMatchTheReference) {
  const std::vector<uint8_t> data = RandomBytes((1u << 20) + 77, 3);
  const uint32_t whole = UpdateCrcBytewise(kCrcPreset, data.data(), data.size());
  EXPECT_EQ(UpdateCrc(kCrcPreset, data.data(), data.size()), whole);
  // The register carries across calls of any sizes, as the output flushes use it.
  std::mt19937 rng(4);
  for (int trial = 0; trial < 20; ++trial) {
    uint32_t crc = kCrcPreset;
    for (size_t at = 0; at < data.size();) {
      size_t n = std::min<size_t>(data.size() - at, rng() % (trial < 10 ? 300 : 70000));
      crc = UpdateCrc(crc, data.data() + at, n);
      at += n;
    }
    ASSERT_EQ(crc, whole) << "trial " << trial;
  }
  // Runs of zero and all-one bytes.
  for (uint8_t fill : {uint8_t{0}, uint8_t{0xFF}}) {
    std::vector<uint8_t> same(100000, fill);
    EXPECT_EQ(UpdateCrc(0, same.data(), same.size()), UpdateCrcBytewise(0, same.data(), same.size()));
  }
}

TEST(Crc32, CombinedRegistersOfTwoPiecesAreTheRegisterOfBoth) {
  const std::vector<uint8_t> data = RandomBytes(300000, 5);
  const uint32_t whole = UpdateCrc(kCrcPreset, data.data(), data.size());
  // Cut points at the ends, around powers of two (the squaring steps) and far inside.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{4095}, size_t{65536}, size_t{299999},
                     data.size()}) {
    SCOPED_TRACE(cut);
    uint32_t a = UpdateCrc(kCrcPreset, data.data(), cut);
    uint32_t b = UpdateCrc(kCrcPreset, data.data() + cut, data.size() - cut);
    EXPECT_EQ(CombineCrc(a, b, data.size() - cut), whole);
  }
}

}  // namespace
}  // namespace csk
