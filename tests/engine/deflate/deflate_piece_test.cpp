// DeflatePiece: a member cut into pieces compressed apart joins into one deflate stream that decodes to the
// member, whose pieces end on sync points (empty stored blocks), only the last carrying the final block;
// matches reach into the dictionary, so that the joined stream is hardly larger than the whole one.
#include <gtest/gtest.h>

#include <algorithm>

#include "deflate_test_util.h"
#include "engine/crc32.h"
#include "engine/deflate.h"
#include "support/outside_tools.h"

namespace csk::test {
namespace {

struct Joined {
  Bytes stream;
  uint32_t crc = kCrcPreset;  // the pieces' registers combined
  bool ok = true;
};

// Compresses input in pieces of pieceSize at level and joins the streams.
Joined CompressInPieces(const Bytes& input, size_t pieceSize, int level) {
  Joined j;
  for (size_t at = 0; at < input.size() || (at == 0 && input.empty()); at += pieceSize) {
    size_t n = std::min(pieceSize, input.size() - at);
    Bytes piece(input.begin() + static_cast<ptrdiff_t>(at), input.begin() + static_cast<ptrdiff_t>(at + n));
    size_t dictionary = std::min<size_t>(at, 40000);  // more than can be used: only its end counts
    const uint8_t* before = input.data() + at - dictionary;
    bool last = at + n >= input.size();
    EncodeRun run = RunEncoder(
        [&](EncodeIo& io) { return DeflatePiece(io, level, before, static_cast<uint32_t>(dictionary), last); },
        piece);
    if (run.result.error != 0 || run.result.bytesRead != n) j.ok = false;
    j.stream.insert(j.stream.end(), run.out.begin(), run.out.end());
    j.crc = at == 0 ? run.result.crc : CombineCrc(j.crc, run.result.crc, n);
    if (input.empty()) break;
  }
  return j;
}

TEST(DeflatePiece, PiecesJoinIntoOneStreamOfTheMember) {
  struct Case {
    const char* name;
    Bytes input;
    size_t pieceSize;
  };
  const std::vector<Case> cases = {
      {"mixed data in 64 KiB pieces", MixedData(300000, 3), 65536},
      {"text in uneven pieces", SampleText(200000, 2), 70001},
      {"random bytes (stored blocks)", RandomBytes(150000, 4), 50000},
      {"one piece", SampleText(5000, 5), 1 << 20},
      {"pieces shorter than the dictionary", Repetitive(9000), 1000},
  };
  for (const Case& c : cases) {
    for (int level : {1, 6, 9}) {
      SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
      Joined j = CompressInPieces(c.input, c.pieceSize, level);
      ASSERT_TRUE(j.ok);
      ParsedStream parsed = ParseDeflate(j.stream);
      ASSERT_TRUE(parsed.ok) << parsed.error;
      EXPECT_EQ(parsed.data, c.input);
      EXPECT_EQ(parsed.bytesUsed, j.stream.size());
      EXPECT_EQ(j.crc, UpdateCrc(kCrcPreset, c.input.data(), c.input.size()));
      // Every piece but the last ends with an empty stored block; only the last block is final.
      size_t pieces = (c.input.size() + c.pieceSize - 1) / c.pieceSize;
      size_t syncs = 0;
      for (size_t b = 0; b < parsed.blocks.size(); ++b) {
        const StreamBlock& block = parsed.blocks[b];
        EXPECT_EQ(block.final, b + 1 == parsed.blocks.size()) << "block " << b;
        if (block.type == 0 && block.inputBytes == 0) ++syncs;
      }
      EXPECT_EQ(syncs, pieces - 1);
    }
  }
}

TEST(DeflatePiece, DictionaryKeepsTheJoinedStreamWithinHalfAPercent) {
  Bytes input = MixedData(4 << 20, 7);
  for (int level : {1, 6}) {
    SCOPED_TRACE(level);
    EncodeRun whole = RunDeflate(input, level);
    ASSERT_EQ(whole.result.error, 0);
    Joined j = CompressInPieces(input, 1 << 20, level);
    ASSERT_TRUE(j.ok);
    EXPECT_LT(static_cast<double>(j.stream.size()), 1.005 * static_cast<double>(whole.out.size()));
  }
}

TEST(DeflatePiece, MatchesReachIntoTheDictionary) {
  // A second piece that repeats the random bytes of the first: with them as its dictionary it is a few
  // matches, and the two streams joined decode to both.
  Bytes before = RandomBytes(12000, 11);
  EncodeRun first = RunEncoder([&](EncodeIo& io) { return DeflatePiece(io, 6, nullptr, 0, false); }, before);
  EncodeRun second = RunEncoder([&](EncodeIo& io) { return DeflatePiece(io, 6, before.data(), 12000, true); },
                                before);
  ASSERT_EQ(first.result.error, 0);
  ASSERT_EQ(second.result.error, 0);
  EXPECT_LT(second.out.size(), 200u);
  Bytes joined = first.out;
  joined.insert(joined.end(), second.out.begin(), second.out.end());
  ParsedStream parsed = ParseDeflate(joined);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  Bytes twice = before;
  twice.insert(twice.end(), before.begin(), before.end());
  EXPECT_EQ(parsed.data, twice);
}

TEST(DeflatePiece, JoinedStreamDecodesWithPythonZlib) {
  CSK_REQUIRE_TOOL("python3");
  Bytes input = MixedData(500000, 9);
  Joined j = CompressInPieces(input, 131072, 6);
  ASSERT_TRUE(j.ok);
  std::vector<std::string> failures = CheckWithPythonZlib({{"joined pieces", &input, &j.stream}});
  EXPECT_TRUE(failures.empty()) << failures.front();
}

}  // namespace
}  // namespace csk::test
