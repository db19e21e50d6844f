// Inflate: hand-built streams for the format's corners and its damage, failures carried from input, output
// and memory, the flush cadence seen by the sink, and round trips of streams made by an outside compressor.
#include "engine/inflate.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "deflate_writer.h"
#include "support/memory_codec.h"
#include "support/outside_tools.h"
#include "support/zip_builder.h"

namespace csk::test {
namespace {

DecodeRun RunInflate(const Bytes& stream, const DecodeOptions& options = {}) {
  return DecodeMember(8, 0, stream, 0, options);
}

// Code lengths of an alphabet of n symbols, 0 except for the given ones.
std::vector<uint8_t> Lengths(size_t n, std::initializer_list<std::pair<unsigned, uint8_t>> set) {
  std::vector<uint8_t> l(n, 0);
  for (auto [s, len] : set) l[s] = len;
  return l;
}

// Final-bit and block-type fields.
void BlockHeader(BitWriter& w, bool final, unsigned type) {
  w.Bits(final ? 1 : 0, 1);  // BFINAL
  w.Bits(type, 2);           // BTYPE: 0 stored, 1 fixed, 2 dynamic
}

void StoredBlock(BitWriter& w, bool final, const uint8_t* data, uint16_t n) {
  BlockHeader(w, final, 0);
  w.Align();
  w.Bits(n, 16);                            // LEN
  w.Bits(static_cast<uint16_t>(~n), 16);    // NLEN
  for (uint16_t i = 0; i < n; ++i) w.Byte(data[i]);
}

// A code of 16 symbols with lengths 1, 2, ..., 14, 15, 15: complete, and with codes far longer than the
// decoder's root tables, so that sub-tables are used. symbols[i] gets the i-th length.
std::vector<uint8_t> DeepLengths(size_t alphabet, const std::vector<unsigned>& symbols) {
  std::vector<uint8_t> lengths(alphabet, 0);
  for (size_t i = 0; i < symbols.size(); ++i) lengths[symbols[i]] = static_cast<uint8_t>(i < 15 ? i + 1 : 15);
  return lengths;
}

// Three blocks: stored, fixed, and dynamic with codes up to 15 bits (literals, matches and distances that need
// sub-tables). expected receives the decoded bytes.
std::vector<uint8_t> MultiBlockStream(std::vector<uint8_t>& expected) {
  BitWriter w;
  const uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
  StoredBlock(w, false, hello, 5);
  expected.assign(hello, hello + 5);

  BlockHeader(w, false, 1);
  HuffmanCode fixedLit = FixedLitCode();
  HuffmanCode fixedDist = FixedDistCode();
  SymbolWriter fixed(w, fixedLit, fixedDist, expected);
  for (uint8_t b : std::vector<uint8_t>{'w', 'o', 'r', 'l', 'd', 0xF0, 0xFF}) fixed.Literal(b);
  fixed.Match(12, 7);
  fixed.Match(258, 1);
  fixed.EndOfBlock();

  BlockHeader(w, true, 2);
  // Literal/length symbols by rising code length; 256 ends the block, 257.. are lengths 3, 4, 10, 11+1 bit...
  HuffmanCode lit(DeepLengths(286, {'a', 'b', 257, 'c', 258, 'd', 264, 'e', 265, 'f', 'g', 284, 'h', 'i', 256,
                                    285}));
  // Distance symbols used below (0 1 3 4 7 8 15 16 22 29) get 7 to 15 bits; the root table has 8.
  HuffmanCode dist(DeepLengths(30, {12, 13, 20, 25, 26, 28, 0, 1, 3, 4, 7, 8, 15, 16, 22, 29}));
  PutDynamicHeader(w, lit.lengths, dist.lengths);
  SymbolWriter dyn(w, lit, dist, expected);
  for (uint8_t b : {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}) dyn.Literal(b);
  for (unsigned d : {1u, 2u, 4u, 5u, 13u, 17u, 200u, 300u, 2049u, 3000u, 24577u, 32768u}) {
    for (unsigned len : {3u, 4u, 10u, 11u, 12u, 230u, 258u}) dyn.Match(len, d);
    dyn.Literal('i');
  }
  dyn.EndOfBlock();
  return w.Finish();
}

// ---- format corners ------------------------------------------------------------------------------------

TEST(Inflate, EmptyStoredBlockGivesEmptyOutput) {
  BitWriter w;
  StoredBlock(w, true, nullptr, 0);
  DecodeRun run = RunInflate(w.Finish());
  EXPECT_EQ(run.error, 0);
  EXPECT_TRUE(run.bytes.empty());
  EXPECT_TRUE(run.flushes.empty());
  EXPECT_EQ(run.crc, 0u);  // the CRC-32 of nothing
}

TEST(Inflate, FixedLiteralThenLength257AtDistance1Gives258EqualBytes) {
  BitWriter w;
  BlockHeader(w, true, 1);
  HuffmanCode lit = FixedLitCode(), dist = FixedDistCode();
  lit.Put(w, 'z');
  lit.Put(w, 284);  // lengths 227..257
  w.Bits(30, 5);    // 227 + 30 = 257
  dist.Put(w, 0);   // distance 1
  lit.Put(w, 256);
  DecodeRun run = RunInflate(w.Finish());
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(run.bytes, std::vector<uint8_t>(258, 'z'));
}

TEST(Inflate, DynamicBlockWithOnlyLiteralsAndNoDistanceCode) {
  std::vector<uint8_t> litLengths(257, 0);
  litLengths['A'] = 1;
  litLengths['B'] = 2;
  litLengths[256] = 2;
  HuffmanCode lit(litLengths);
  BitWriter w;
  BlockHeader(w, true, 2);
  PutDynamicHeader(w, litLengths, {0});  // one distance length, 0: no distance codes at all
  for (char c : std::string("ABBAAB")) lit.Put(w, static_cast<uint8_t>(c));
  lit.Put(w, 256);
  DecodeRun run = RunInflate(w.Finish());
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(std::string(run.bytes.begin(), run.bytes.end()), "ABBAAB");
}

TEST(Inflate, DistanceCodeOfOneSymbolOfLengthOneIsAccepted) {
  std::vector<uint8_t> litLengths(258, 0);
  litLengths['q'] = 1;
  litLengths[256] = 2;
  litLengths[257] = 2;  // length 3
  std::vector<uint8_t> distLengths(2, 0);
  distLengths[1] = 1;  // distance 2, the only distance code
  HuffmanCode lit(litLengths), dist(distLengths);
  BitWriter w;
  BlockHeader(w, true, 2);
  PutDynamicHeader(w, litLengths, distLengths);
  std::vector<uint8_t> expected;
  SymbolWriter s(w, lit, dist, expected);
  s.Literal('q');
  s.Literal('q');
  s.Match(3, 2);
  s.EndOfBlock();
  DecodeRun run = RunInflate(w.Finish());
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(run.bytes, expected);
}

TEST(Inflate, DistancesBeforeTheFirstByteCopyZeros) {
  BitWriter w;
  BlockHeader(w, true, 1);
  HuffmanCode lit = FixedLitCode(), dist = FixedDistCode();
  std::vector<uint8_t> expected;
  SymbolWriter s(w, lit, dist, expected);
  s.Match(5, 32768);  // nothing produced yet
  s.Literal('x');
  s.Match(10, 4);     // one 'x' back, the rest before the start
  s.EndOfBlock();
  DecodeRun run = RunInflate(w.Finish());
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(run.bytes, expected);
  EXPECT_EQ(run.bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 'x', 0, 0, 0, 'x', 0, 0, 0, 'x', 0, 0}));
}

// Distances of 32768 read the byte written 32768 earlier, also where the decoder's window has moved on in
// between (the output here is several times the window's size).
TEST(Inflate, Distance32768CopiesFromTheRightPlaceAcrossTheWindow) {
  std::vector<uint8_t> random = RandomBytes(40000, 7);
  BitWriter w;
  StoredBlock(w, false, random.data(), 40000);
  std::vector<uint8_t> expected = random;
  BlockHeader(w, true, 1);
  HuffmanCode lit = FixedLitCode(), dist = FixedDistCode();
  SymbolWriter s(w, lit, dist, expected);
  for (int i = 0; i < 2000; ++i) {
    s.Match(258, 32768);
    s.Literal(static_cast<uint8_t>(i));
    s.Match(3 + i % 200, 32768 - i);
  }
  s.EndOfBlock();
  std::vector<uint8_t> stream = w.Finish();
  for (uint32_t blockSize : {4096u, 5u, static_cast<uint32_t>(stream.size())}) {
    DecodeRun run = RunInflate(stream, {.blockSize = blockSize});
    EXPECT_EQ(run.error, 0) << blockSize;
    EXPECT_TRUE(run.bytes == expected) << "block size " << blockSize;
  }
}

TEST(Inflate, StoredBlocksOfEveryInputBlockSize) {
  std::vector<uint8_t> data = RandomBytes(200000, 11);
  BitWriter w;
  for (size_t at = 0; at < data.size(); at += 65535) {
    uint16_t n = static_cast<uint16_t>(std::min<size_t>(65535, data.size() - at));
    StoredBlock(w, at + n == data.size(), data.data() + at, n);
  }
  std::vector<uint8_t> stream = w.Finish();
  for (uint32_t blockSize : {1u, 3u, 4096u, 100000u}) {
    DecodeRun run = RunInflate(stream, {.blockSize = blockSize});
    EXPECT_EQ(run.error, 0);
    EXPECT_TRUE(run.bytes == data) << "block size " << blockSize;
  }
}

TEST(Inflate, LongCodesAndAllBlockTypesDecode) {
  std::vector<uint8_t> expected;
  std::vector<uint8_t> stream = MultiBlockStream(expected);
  for (uint32_t blockSize : {1u, 2u, 4096u}) {
    DecodeRun run = RunInflate(stream, {.blockSize = blockSize});
    EXPECT_EQ(run.error, 0);
    EXPECT_TRUE(run.bytes == expected) << "block size " << blockSize;
  }
}

TEST(Inflate, StopsAfterTheFinalBlockAndIgnoresWhatFollows) {
  std::vector<uint8_t> expected;
  std::vector<uint8_t> stream = MultiBlockStream(expected);
  const size_t size = stream.size();
  stream.resize(size + 5000, 0xA5);  // not a valid block: a decoder that went on would fail
  DecodeRun run = RunInflate(stream);
  EXPECT_EQ(run.error, 0);
  EXPECT_TRUE(run.bytes == expected);
  EXPECT_GE(run.inputLeft, 5000u - kInBlockSize);  // the trailing bytes are never all read
}

// A repeat of the previous length (code 16) before any length was sent repeats 0.
TEST(Inflate, RepeatCodeBeforeAnyLengthRepeatsZero) {
  BitWriter w;
  BlockHeader(w, true, 2);
  w.Bits(0, 5);       // HLIT: 257
  w.Bits(0, 5);       // HDIST: 1
  w.Bits(18 - 4, 4);  // HCLEN: 18, far enough in the sending order to reach symbol 1
  // Sending order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1: symbols 16, 0, 2 and 1 get 2 bits (complete)
  const uint8_t pre[18] = {2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2};
  for (uint8_t l : pre) w.Bits(l, 3);
  std::vector<uint8_t> preLengths(19, 0);
  preLengths[16] = preLengths[0] = preLengths[1] = preLengths[2] = 2;
  HuffmanCode preCode(preLengths);
  preCode.Put(w, 16);  // symbols 0..5: 3 + 3 repeats of the "previous" length
  w.Bits(3, 2);
  preCode.Put(w, 1);   // symbol 6: length 1
  for (int i = 7; i < 255; ++i) preCode.Put(w, 0);
  preCode.Put(w, 2);   // 255: length 2
  preCode.Put(w, 2);   // 256: length 2
  preCode.Put(w, 0);   // the one distance length
  HuffmanCode lit(Lengths(257, {{6, 1}, {255, 2}, {256, 2}}));
  lit.Put(w, 6);
  lit.Put(w, 255);
  lit.Put(w, 256);
  DecodeRun run = RunInflate(w.Finish());
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(run.bytes, (std::vector<uint8_t>{6, 255}));
}

// ---- damage --------------------------------------------------------------------------------------------

struct DamageCase {
  const char* name;
  std::function<void(BitWriter&)> write;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class InflateDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(InflateDamage, GivesBadData) {
  BitWriter w;
  GetParam().write(w);
  std::vector<uint8_t> stream = w.Finish();
  stream.resize(stream.size() + 64, 0);  // enough bits that nothing fails for want of data
  DecodeRun run = RunInflate(stream);
  EXPECT_EQ(run.error, kErrBadData);
}

// Fixed block header, then a literal so that the damage is not at the first code.
void FixedStart(BitWriter& w) {
  BlockHeader(w, true, 1);
  FixedLitCode().Put(w, 'a');
}

// A final dynamic block with the given lengths holding 'a' and the end-of-block code: apart from the fault
// under test the stream is whole, so a decoder that missed the fault would succeed.
void DynamicWith(BitWriter& w, const std::vector<uint8_t>& lit, const std::vector<uint8_t>& dist) {
  BlockHeader(w, true, 2);
  PutDynamicHeader(w, lit, dist);
  HuffmanCode code(lit);
  code.Put(w, 'a');
  code.Put(w, 256);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, InflateDamage,
    ::testing::Values(
        DamageCase{"BlockType3", [](BitWriter& w) { BlockHeader(w, true, 3); }},
        DamageCase{"StoredLengthAndComplementDisagree",
                   [](BitWriter& w) {
                     BlockHeader(w, true, 0);
                     w.Align();
                     w.Bits(5, 16);       // LEN 5
                     w.Bits(0xFFFB, 16);  // NLEN: the complement of 4
                   }},
        DamageCase{"FixedSymbol286", [](BitWriter& w) { FixedStart(w); FixedLitCode().Put(w, 286); }},
        DamageCase{"FixedSymbol287", [](BitWriter& w) { FixedStart(w); FixedLitCode().Put(w, 287); }},
        DamageCase{"FixedDistance30",
                   [](BitWriter& w) {
                     FixedStart(w);
                     FixedLitCode().Put(w, 257);  // length 3
                     FixedDistCode().Put(w, 30);
                   }},
        DamageCase{"FixedDistance31",
                   [](BitWriter& w) {
                     FixedStart(w);
                     FixedLitCode().Put(w, 257);
                     FixedDistCode().Put(w, 31);
                   }},
        DamageCase{"DynamicHlit287",  // HLIT 257 + 30, with a complete code over the 287 lengths
                   [](BitWriter& w) { DynamicWith(w, Lengths(287, {{'a', 1}, {256, 2}, {286, 2}}), {1}); }},
        DamageCase{"DynamicHdist31",  // HDIST 1 + 30
                   [](BitWriter& w) {
                     DynamicWith(w, Lengths(257, {{'a', 1}, {256, 1}}), Lengths(31, {{0, 1}, {30, 1}}));
                   }},
        DamageCase{"OverSubscribedCodeLengthCode",
                   [](BitWriter& w) {
                     BlockHeader(w, true, 2);
                     w.Bits(0, 5);                               // HLIT 257
                     w.Bits(0, 5);                               // HDIST 1
                     w.Bits(15, 4);                              // HCLEN 19
                     for (int i = 0; i < 19; ++i) w.Bits(1, 3);  // 19 codes of one bit
                   }},
        DamageCase{"IncompleteCodeLengthCode",
                   [](BitWriter& w) {
                     BlockHeader(w, true, 2);
                     w.Bits(0, 5);    // HLIT 257
                     w.Bits(0, 5);    // HDIST 1: 258 lengths in all
                     w.Bits(14, 4);   // HCLEN 18: up to symbol 1 in the sending order
                     w.Bits(0, 3);    // 16: unused
                     w.Bits(0, 3);    // 17: unused
                     w.Bits(2, 3);    // 18: two bits, code 10
                     for (int i = 3; i < 17; ++i) w.Bits(0, 3);  // 0, 8, 7, ... 14: unused
                     w.Bits(1, 3);    // 1: one bit, code 0; a quarter of the code space stays free
                     w.Code(0, 1);    // symbol 0: length 1
                     w.Code(2, 2);    // 11 + 127 zeros (138)
                     w.Bits(127, 7);
                     w.Code(2, 2);    // 11 + 106 zeros: symbols 1..255 all unused
                     w.Bits(106, 7);
                     w.Code(0, 1);    // 256: length 1
                     w.Code(0, 1);    // distance 0: length 1
                     w.Code(0, 1);    // data: symbol 0
                     w.Code(1, 1);    // end of block
                   }},
        DamageCase{"CodeLengthRepeatPastTheEnd",
                   [](BitWriter& w) {
                     BlockHeader(w, true, 2);
                     w.Bits(0, 5);    // HLIT 257
                     w.Bits(0, 5);    // HDIST 1: 258 lengths in all
                     w.Bits(14, 4);   // HCLEN 18
                     w.Bits(0, 3);    // 16: unused
                     w.Bits(2, 3);    // 17: two bits, code 10
                     w.Bits(2, 3);    // 18: two bits, code 11
                     for (int i = 3; i < 17; ++i) w.Bits(0, 3);
                     w.Bits(1, 3);    // 1: one bit, code 0
                     w.Code(0, 1);    // symbol 0: length 1
                     w.Code(3, 2);    // 11 + 127 zeros
                     w.Bits(127, 7);
                     w.Code(3, 2);    // 11 + 106 zeros
                     w.Bits(106, 7);
                     w.Code(0, 1);    // 256: length 1
                     w.Code(2, 2);    // 17: 3 zeros, but only the distance length is left
                     w.Bits(0, 3);
                     w.Code(0, 1);    // data: symbol 0
                     w.Code(1, 1);    // end of block
                   }},
        DamageCase{"OverSubscribedLiteralCode",
                   [](BitWriter& w) {
                     BlockHeader(w, true, 2);
                     PutDynamicHeader(w, Lengths(257, {{'a', 1}, {'b', 1}, {256, 1}}), {1});
                   }},
        DamageCase{"IncompleteLiteralCode",
                   [](BitWriter& w) { DynamicWith(w, Lengths(257, {{'a', 2}, {'b', 2}, {256, 2}}), {1}); }},
        DamageCase{"IncompleteDistanceCode",
                   [](BitWriter& w) {
                     DynamicWith(w, Lengths(258, {{'a', 1}, {256, 2}, {257, 2}}), {1, 2});
                   }},
        DamageCase{"OverSubscribedDistanceCode",
                   [](BitWriter& w) {
                     DynamicWith(w, Lengths(258, {{'a', 1}, {256, 2}, {257, 2}}), {1, 1, 1});
                   }},
        DamageCase{"MatchWithoutDistanceCodes",
                   [](BitWriter& w) {
                     std::vector<uint8_t> lit = Lengths(258, {{'a', 1}, {256, 2}, {257, 2}});
                     BlockHeader(w, true, 2);
                     PutDynamicHeader(w, lit, {0});
                     HuffmanCode code(lit);
                     code.Put(w, 'a');
                     code.Put(w, 257);  // a length, but there is no distance code to follow it
                     code.Put(w, 256);
                   }},
        DamageCase{"UnusedBitPatternOfIncompleteFixedDistanceCode",
                   [](BitWriter& w) {
                     FixedStart(w);
                     FixedLitCode().Put(w, 257);
                     w.Code(0x1F, 5);  // 11111: symbol 31
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Every prefix of a valid member lacks bits its blocks need: each ends with 9964, none hangs or reads on.
TEST(Inflate, TruncatedStreamsFail) {
  std::vector<uint8_t> expected;
  std::vector<uint8_t> stream = MultiBlockStream(expected);
  for (size_t n = 0; n < stream.size(); ++n) {
    std::vector<uint8_t> cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n));
    for (uint32_t blockSize : {1u, 4096u}) {
      DecodeRun run = RunInflate(cut, {.blockSize = blockSize});
      ASSERT_EQ(run.error, kErrBadData) << "cut at " << n << ", block size " << blockSize;
      ASSERT_EQ(run.inputLeft, 0u);
    }
  }
}

// Flipping any single bit of a valid member either still decodes or gives 9964; nothing else happens
// (the sanitizer build checks the memory side).
TEST(Inflate, BitFlipsGiveSuccessOrBadData) {
  std::vector<uint8_t> expected;
  std::vector<uint8_t> stream = MultiBlockStream(expected);
  int failed = 0;
  for (size_t bit = 0; bit < stream.size() * 8; ++bit) {
    std::vector<uint8_t> flipped = stream;
    flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    DecodeRun run = RunInflate(flipped);
    ASSERT_TRUE(run.error == 0 || run.error == kErrBadData) << "bit " << bit << ": " << run.error;
    if (run.error != 0) ++failed;
  }
  EXPECT_GT(failed, 0);
}

// ---- failures from input, output and memory ---------------------------------------------------------------

TEST(Inflate, ReadErrorDuringBlockDataIsReported) {
  std::vector<uint8_t> data = RandomBytes(10000, 3);
  BitWriter stored;
  StoredBlock(stored, true, data.data(), 10000);
  std::vector<uint8_t> expected;
  BitWriter fixed;
  BlockHeader(fixed, true, 1);
  HuffmanCode lit = FixedLitCode(), dist = FixedDistCode();
  SymbolWriter s(fixed, lit, dist, expected);
  for (uint8_t b : data) s.Literal(b);
  s.EndOfBlock();
  for (const auto& stream : {stored.Finish(), fixed.Finish()}) {
    DecodeRun run = RunInflate(stream, {.failReadPast = 4096, .readError = 30});
    EXPECT_EQ(run.error, 30);
  }
}

TEST(Inflate, ReadErrorWhileABlockHeaderIsReadIsBadData) {
  BitWriter w;
  StoredBlock(w, false, nullptr, 0);  // 5 bytes: header bits, LEN, NLEN
  StoredBlock(w, true, nullptr, 0);
  DecodeRun run = RunInflate(w.Finish(), {.blockSize = 1, .failReadPast = 5, .readError = 30});
  EXPECT_EQ(run.error, kErrBadData);
}

TEST(Inflate, OutputFailureStopsDecodingWithItsError) {
  std::vector<uint8_t> expected;
  BitWriter w;
  BlockHeader(w, true, 1);
  HuffmanCode lit = FixedLitCode(), dist = FixedDistCode();
  SymbolWriter s(w, lit, dist, expected);
  s.Literal('a');
  for (int i = 0; i < 540; ++i) s.Match(258, 1);  // 139321 bytes, 18 flushes
  s.EndOfBlock();
  std::vector<uint8_t> stream = w.Finish();
  for (uint16_t error : {uint16_t{101}, kErrUserStop}) {
    DecodeRun run = RunInflate(stream, {.failFlush = 2, .sinkError = error});
    EXPECT_EQ(run.error, error);
    EXPECT_EQ(run.flushes.size(), 2u);  // nothing reaches the sink after the failure
    EXPECT_LE(run.produced, expected.size());  // and nothing is handed over twice
  }
}

TEST(Inflate, EveryFailedAllocationGivesNoMemory) {
  std::vector<uint8_t> expected;
  std::vector<uint8_t> stream = MultiBlockStream(expected);
  DecodeRun clean = RunInflate(stream);
  ASSERT_EQ(clean.error, 0);
  ASSERT_GT(clean.allocations, 0);
  for (int n = 1; n <= clean.allocations; ++n) {
    DecodeRun run = RunInflate(stream, {.failAllocation = n});
    EXPECT_EQ(run.error, kErrNoMemory) << "allocation " << n;
    EXPECT_TRUE(run.bytes.empty());
  }
}

// ---- output cadence --------------------------------------------------------------------------------------

// The sink sees 8193-byte flushes whatever the decoder's own buffering, and the total produced so far.
TEST(Inflate, OutputReachesTheSinkIn8193ByteFlushes) {
  for (uint32_t size : {8193u, 3u * 8193u + 5u, 200000u}) {
    std::vector<uint8_t> expected;
    BitWriter w;
    BlockHeader(w, true, 1);
    HuffmanCode lit = FixedLitCode(), dist = FixedDistCode();
    SymbolWriter s(w, lit, dist, expected);
    s.Literal('a');
    while (expected.size() + 258 + 3 <= size) s.Match(258, 1);
    while (expected.size() < size) s.Literal('b');
    s.EndOfBlock();
    DecodeRun run = RunInflate(w.Finish());
    ASSERT_EQ(run.error, 0);
    ASSERT_EQ(run.bytes, expected);
    std::vector<uint32_t> flushes, totals;
    for (uint32_t done = 0; done < size;) {
      uint32_t n = std::min(kOutFlushSize, size - done);
      done += n;
      flushes.push_back(n);
      totals.push_back(done);
    }
    EXPECT_EQ(run.flushes, flushes) << size;
    EXPECT_EQ(run.totals, totals) << size;
    EXPECT_EQ(run.crc, ReferenceCrc(expected));
  }
}

// ---- round trips with an outside compressor ----------------------------------------------------------------

// Text with the odd rare byte (about one in 50): long literal codes in the outside compressor's trees.
Bytes TextWithRareBytes(size_t n) {
  Bytes v = SampleText(n, 5);
  SampleRandom random(5);
  for (auto& b : v) {
    if (random.Below(50) == 0) b = static_cast<uint8_t>(random.Next());
  }
  return v;
}

// Runs of bytes and short periods (distances 1 to 7), with noise between them.
std::vector<uint8_t> Repetitive(size_t n) {
  std::mt19937 rng(9);
  std::vector<uint8_t> v;
  while (v.size() < n) {
    unsigned period = 1 + rng() % 7;
    unsigned run = 1 + rng() % 600;
    uint8_t pattern[7];
    for (auto& b : pattern) b = static_cast<uint8_t>(rng());
    for (unsigned i = 0; i < run; ++i) v.push_back(pattern[i % period]);
    for (unsigned i = rng() % 20; i > 0; --i) v.push_back(static_cast<uint8_t>(rng()));
  }
  v.resize(n);
  return v;
}

TEST(Inflate, DecodesStreamsOfAnOutsideCompressor) {
  CSK_REQUIRE_PYTHON_MODULE("zlib");
  // level, strategy (0 default, 1 filtered, 2 Huffman only, 3 run-length, 4 fixed codes only)
  const std::vector<std::pair<int, int>> settings = {{0, 0}, {1, 0}, {6, 0}, {9, 0}, {9, 1},
                                                     {6, 2}, {6, 3}, {6, 4}};
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> inputs = {
      {"random", RandomBytes(300000, 1)},
      {"text", TextWithRareBytes(1000000)},
      {"repetitive", Repetitive(400000)},
      {"empty", {}},
      {"one byte", {42}}};
  for (const auto& [name, data] : inputs) {
    std::vector<Bytes> streams = CompressWithPythonZlib(data, settings);
    ASSERT_EQ(streams.size(), settings.size()) << name;
    for (size_t i = 0; i < streams.size(); ++i) {
      for (uint32_t blockSize : {4096u, 13u}) {
        DecodeRun run = RunInflate(streams[i], {.blockSize = blockSize});
        EXPECT_EQ(run.error, 0) << name << " level " << settings[i].first << " strategy "
                                << settings[i].second;
        EXPECT_TRUE(run.bytes == data) << name << " level " << settings[i].first << " strategy "
                                       << settings[i].second << " block size " << blockSize;
      }
    }
  }
}

}  // namespace
}  // namespace csk::test
