// Explode over crafted streams: the four flag settings, every length and distance symbol, the window
// reaching 4096 or 8192 bytes back (also into the zeros before the first byte), the longest match, short
// tree descriptions and codes that match nothing.
#include <gtest/gtest.h>

#include <random>

#include "legacy_support.h"
#include "support/memory_codec.h"

namespace csk::test {
namespace {

// Appends a match to the model output: distance back, zeros before the first byte.
void ModelMatch(Bytes& model, uint32_t distance, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    int64_t from = static_cast<int64_t>(model.size()) - distance;
    model.push_back(from < 0 ? 0 : model[static_cast<size_t>(from)]);
  }
}

TEST(Explode, FlatTreesDecodeEverySymbolAtEachFlagSetting) {
  for (uint16_t flags : {0, 2, 4, 6}) {
    SCOPED_TRACE("flags " + std::to_string(flags));
    ImplodeWriter w(flags);
    w.FlatTrees();
    Bytes model;
    std::mt19937 rng(flags);
    // More literals than the window holds, so that later matches read a buffer that has wrapped.
    for (int i = 0; i < 9000; ++i) {
      auto b = static_cast<uint8_t>(rng());
      w.Literal(b);
      model.push_back(b);
    }
    const uint32_t window = (flags & 2) ? 8192 : 4096;
    const uint32_t lowBits = (flags & 2) ? 7 : 6;
    const uint32_t minimum = w.MinimumMatch();
    // Every distance symbol (high part) with varied low parts, including the whole window.
    for (uint32_t high = 0; high < 64; ++high) {
      uint32_t distance = (high << lowBits) + (high * 37 % (1u << lowBits)) + 1;
      w.Match(distance, minimum + high % 5);
      ModelMatch(model, distance, minimum + high % 5);
    }
    // Every length symbol, 63 with the largest extra byte: 63 + 255 + the minimum.
    for (uint32_t symbol = 0; symbol <= 63; ++symbol) {
      uint32_t length = minimum + symbol + (symbol == 63 ? 255 : 0);
      uint32_t distance = symbol % 3 == 0 ? window : symbol + 1;  // far, and overlapping near copies
      w.Match(distance, length);
      ModelMatch(model, distance, length);
    }
    w.Match(window, minimum + 63 + 255);
    ModelMatch(model, window, minimum + 63 + 255);

    DecodeRun d = DecodeMember(6, flags, w.bits.Finish(), static_cast<uint32_t>(model.size()));
    EXPECT_EQ(d.error, 0);
    EXPECT_EQ(d.bytes.size(), model.size());
    EXPECT_TRUE(d.bytes == model);
  }
}

TEST(Explode, MatchesBeforeTheFirstByteReadZeros) {
  for (uint16_t flags : {0, 6}) {
    SCOPED_TRACE("flags " + std::to_string(flags));
    const uint32_t window = (flags & 2) ? 8192 : 4096;
    ImplodeWriter w(flags);
    w.FlatTrees();
    w.Match(window, 8);      // the first token: all before the start
    w.Literal('A');
    w.Match(12, 6);          // three bytes before the start, then the first three
    w.Match(1, w.MinimumMatch());
    Bytes expected(8, 0);
    expected.push_back('A');
    expected.insert(expected.end(), {0, 0, 0, 0, 0, 0});
    expected.insert(expected.end(), w.MinimumMatch(), 0);
    DecodeRun d = DecodeMember(6, flags, w.bits.Finish(), static_cast<uint32_t>(expected.size()));
    EXPECT_EQ(d.error, 0);
    EXPECT_TRUE(d.bytes == expected);
  }
}

TEST(Explode, ShortTreeDescriptionsLeaveTheOtherSymbolsAbsent) {
  BitWriter b;
  b.Bits(0, 8).Bits(0x31, 8);  // length tree: one code byte, 4 symbols of 2 bits; symbols 4 to 63 absent
  b.Bits(4, 8);                // distance tree: five code bytes
  for (int i = 0; i < 4; ++i) b.Bits(0xF5, 8);  // 64 symbols of 6 bits
  b.Bits(0xFF, 8);                              // 16 more of 16 bits: past the last symbol, ignored
  // With only symbols 0 to 3 present, symbol s has the 2-bit code 3 - s.
  b.Bits(1, 1).Bits('a', 8);
  b.Bits(1, 1).Bits('b', 8);
  b.Bits(0, 1).Bits(1, 6).Code(63, 6).Code(0, 2);  // distance 2, length symbol 3: 3 + 2 bytes
  b.Bits(0, 1).Bits(0, 6).Code(63, 6).Code(2, 2);  // distance 1, length symbol 1: 1 + 2 bytes
  DecodeRun d = DecodeMember(6, 0, b.Finish(), 10);
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(std::string(d.bytes.begin(), d.bytes.end()), "abababaaaa");
}

TEST(Explode, CodeMatchingNothingIsSymbolZeroAfterTheLongestCodesBits) {
  BitWriter b;
  b.Bits(0, 8).Bits(0x02, 8);  // length tree: only symbol 0, 3 bits, code 000
  b.Bits(3, 8);
  for (int i = 0; i < 4; ++i) b.Bits(0xF5, 8);  // distance tree: flat
  b.Bits(1, 1).Bits('x', 8);
  b.Bits(0, 1).Bits(0, 6).Code(63, 6).Code(5, 3);  // length bits 101 match no code: symbol 0
  b.Bits(1, 1).Bits('y', 8);                       // read right after those 3 bits
  DecodeRun d = DecodeMember(6, 0, b.Finish(), 4);
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(std::string(d.bytes.begin(), d.bytes.end()), "xxxy");
}

TEST(Explode, EndsAtTheSizeWithTheLastTokenWholeOrWhereTheDataEnds) {
  ImplodeWriter w(0);
  w.FlatTrees();
  w.Literal('q').Match(1, 10).Literal('r');
  const Bytes stream = w.bits.Finish();
  // The size is reached inside the match: the match is still written whole, nothing after it.
  DecodeRun over = DecodeMember(6, 0, stream, 3);
  EXPECT_EQ(over.error, 0);
  EXPECT_EQ(std::string(over.bytes.begin(), over.bytes.end()), "qqqqqqqqqqq");
  // A size beyond the data: decoding ends with the data, short of the size.
  DecodeRun under = DecodeMember(6, 0, stream, 1000);
  EXPECT_EQ(under.error, 0);
  EXPECT_TRUE(under.endOfInput);
  EXPECT_LT(under.bytes.size(), 1000u);
  EXPECT_EQ(std::string(under.bytes.begin(), under.bytes.begin() + 12), "qqqqqqqqqqqr");
}

}  // namespace
}  // namespace csk::test
