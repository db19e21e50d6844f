// The thorough deflate compressor: its streams decode (with the tests' own reader and with zlib) to the
// input at every level, whatever the data; its bytes do not depend on how the source's reads return; pieces
// join into one stream whose matches reach into the dictionary; faults stop it cleanly; its code lengths
// make complete codes within their limit; and it is smaller than the lazy matcher at the same level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "deflate_test_util.h"
#include "engine/crc32.h"
#include "engine/deflate.h"
#include "engine/deflate_optimal.h"
#include "support/outside_tools.h"

namespace csk::test {
namespace {

EncodeRun RunOptimal(const Bytes& input, int level, const EncodeFaults& faults = {}) {
  return RunEncoder([level](EncodeIo& io) { return DeflateOptimalMember(io, level); }, input, faults);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Sample {
  const char* name;
  Bytes data;
};

std::vector<Sample> Samples() {
  return {
      {"empty", {}},
      {"one byte", ToBytes("x")},
      {"three bytes", ToBytes("abc")},
      {"zeros (long matches, the nice length skips)", Bytes(300000, 0)},
      {"random bytes (stored chunks)", RandomBytes(200000, 1)},
      {"text past the buffer (slides)", SampleText(500000, 2)},
      {"mixed data", MixedData(400000, 3)},
      {"a phrase repeated", Repetitive(150000)},
      {"text, noise, text (blocks of every kind)",
       Concat({SampleText(50000, 4), RandomBytes(30000, 5), SampleText(50000, 4)})},
  };
}

TEST(DeflateOptimal, StreamsDecodeToTheInputAtEveryLevel) {
  for (const Sample& s : Samples()) {
    for (int level : {1, 4, 6, 9}) {
      SCOPED_TRACE(std::string(s.name) + " at level " + std::to_string(level));
      EncodeRun run = RunOptimal(s.data, level);
      ASSERT_EQ(run.result.error, 0);
      EXPECT_EQ(run.result.bytesRead, s.data.size());
      EXPECT_EQ(run.result.bytesWritten, run.out.size());
      EXPECT_EQ(run.result.crc, UpdateCrc(kCrcPreset, s.data.data(), s.data.size()));
      ParsedStream parsed = ParseDeflate(run.out);
      ASSERT_TRUE(parsed.ok) << parsed.error;
      EXPECT_TRUE(parsed.data == s.data);
      EXPECT_EQ(parsed.bytesUsed, run.out.size());
      for (size_t b = 0; b < parsed.blocks.size(); ++b) {
        const StreamBlock& block = parsed.blocks[b];
        EXPECT_EQ(block.final, b + 1 == parsed.blocks.size()) << "block " << b;
        EXPECT_LE(block.longestLiteralCode, 15);
        EXPECT_LE(block.longestDistanceCode, 15);
        EXPECT_LE(block.longestCodeLengthCode, 7);
      }
      for (const Token& t : parsed.tokens) {
        if (t.length != 0) {
          EXPECT_GE(t.length, 3);
          EXPECT_LE(t.length, 258);
        }
      }
      // Data that does not compress costs only the stored blocks' headers.
      if (std::string(s.name).rfind("random", 0) == 0) {
        EXPECT_LT(run.out.size(), s.data.size() + s.data.size() / 4096 * 5 + 16);
      }
    }
  }
}

TEST(DeflateOptimal, StreamsDecodeWithPythonZlib) {
  CSK_REQUIRE_TOOL("python3");
  std::vector<Sample> samples = Samples();
  std::vector<EncodeRun> runs;
  for (const Sample& s : samples) runs.push_back(RunOptimal(s.data, 6));
  std::vector<ZlibCase> cases;
  for (size_t i = 0; i < samples.size(); ++i) cases.push_back({samples[i].name, &samples[i].data, &runs[i].out});
  std::vector<std::string> failures = CheckWithPythonZlib(cases);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// The bytes are a function of the source and the level: reads of any size, and buffers that held other data
// before (most are not cleared), give the same stream.
TEST(DeflateOptimal, OutputDependsOnTheSourceAlone) {
  const std::vector<Bytes> inputs = {MixedData(150000, 8), SampleText(3000, 9),
                                     Concat({ToBytes("xabc"), Bytes(10, 0), ToBytes("defghabc")})};
  for (const Bytes& input : inputs) {
    EncodeRun plain = RunOptimal(input, 6);
    ASSERT_EQ(plain.result.error, 0);
    for (uint32_t maxRead : {1u, 1000u, 70001u}) {
      SCOPED_TRACE(std::to_string(input.size()) + " bytes read " + std::to_string(maxRead) + " at a time");
      std::vector<void*> blocks;
      for (size_t size : {98578, 131072, 131072, 16384, 65536, 393220}) {
        void* b = std::malloc(size);
        std::memset(b, 0xA5, size);
        blocks.push_back(b);
      }
      for (void* b : blocks) std::free(b);
      EncodeFaults f;
      f.maxRead = maxRead;
      EncodeRun run = RunOptimal(input, 6, f);
      ASSERT_EQ(run.result.error, 0);
      EXPECT_TRUE(run.out == plain.out);
    }
  }
}

TEST(DeflateOptimal, PiecesJoinIntoOneStreamAndReachIntoTheirDictionary) {
  Bytes input = Concat({MixedData(200000, 10), RandomBytes(20000, 11), MixedData(200000, 10)});
  const size_t pieceSize = 65536;
  Bytes joined;
  uint32_t crc = kCrcPreset;
  size_t pieces = 0;
  for (size_t at = 0; at < input.size(); at += pieceSize, ++pieces) {
    size_t n = std::min(pieceSize, input.size() - at);
    Bytes piece(input.begin() + static_cast<ptrdiff_t>(at), input.begin() + static_cast<ptrdiff_t>(at + n));
    size_t dictionary = std::min<size_t>(at, 40000);  // more than can be used: only its end counts
    bool last = at + n == input.size();
    EncodeRun run = RunEncoder(
        [&](EncodeIo& io) {
          return DeflateOptimalPiece(io, 6, input.data() + at - dictionary, static_cast<uint32_t>(dictionary), last);
        },
        piece);
    ASSERT_EQ(run.result.error, 0);
    joined.insert(joined.end(), run.out.begin(), run.out.end());
    crc = at == 0 ? run.result.crc : CombineCrc(crc, run.result.crc, n);
  }
  ParsedStream parsed = ParseDeflate(joined);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_TRUE(parsed.data == input);
  EXPECT_EQ(crc, UpdateCrc(kCrcPreset, input.data(), input.size()));
  size_t syncs = 0;
  for (size_t b = 0; b < parsed.blocks.size(); ++b) {
    EXPECT_EQ(parsed.blocks[b].final, b + 1 == parsed.blocks.size());
    if (parsed.blocks[b].type == 0 && parsed.blocks[b].inputBytes == 0) ++syncs;
  }
  EXPECT_EQ(syncs, pieces - 1);
  // The second copy of the mixed data lies more than 200000 bytes after the first: matches reach it only
  // through the 32 KiB reach, across piece boundaries. Some match must start in one piece and reach back
  // into the one before.
  size_t position = 0;
  bool crossed = false;
  for (const Token& t : parsed.tokens) {
    if (t.length != 0 && position % pieceSize < t.distance) crossed = true;
    position += t.length != 0 ? t.length : 1;
  }
  EXPECT_TRUE(crossed);
  // And the joined stream is hardly larger than the whole member's.
  EncodeRun whole = RunOptimal(input, 6);
  EXPECT_LT(static_cast<double>(joined.size()), 1.005 * static_cast<double>(whole.out.size()));
}

TEST(DeflateOptimal, FaultsStopItCleanly) {
  Bytes input = MixedData(150000, 12);
  for (int read : {1, 2}) {
    SCOPED_TRACE("read " + std::to_string(read) + " fails");
    EncodeFaults f;
    f.failRead = read;
    f.readError = 5;
    f.maxRead = 40000;
    EncodeRun run = RunOptimal(input, 6, f);
    EXPECT_EQ(run.result.error, 5);
    EXPECT_EQ(run.readsAfterFailure, 0);
    EXPECT_EQ(run.writesAfterFailure, 0);
  }
  for (int write : {1, 2}) {
    SCOPED_TRACE("write " + std::to_string(write) + " fails");
    EncodeFaults f;
    f.failWrite = write;
    EncodeRun run = RunOptimal(RandomBytes(200000, 13), 6, f);
    EXPECT_EQ(run.result.error, 101);
    EXPECT_EQ(run.writesAfterFailure, 0);
    EXPECT_EQ(run.result.bytesWritten, run.out.size());
  }
  {
    EncodeFaults f;
    f.stopAtProgress = 2;
    f.maxRead = 30000;
    EncodeRun run = RunOptimal(input, 6, f);
    EXPECT_EQ(run.result.error, kErrUserStop);
    EXPECT_EQ(run.readsAfterFailure, 0);
  }
  {
    // A source shorter than its recorded size is a read error, not a shorter member.
    EncodeFaults f;
    f.sourceSize = 160000;
    EXPECT_EQ(RunOptimal(input, 6, f).result.error, 100);
  }
  // Every allocation failing in turn: out of memory, nothing read or written.
  int n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 64);
    EncodeFaults f;
    f.failAllocation = n;
    EncodeRun run = RunOptimal(input, 6, f);
    if (run.result.error == 0) break;
    SCOPED_TRACE(n);
    EXPECT_EQ(run.result.error, kErrNoMemory);
    EXPECT_EQ(run.writes, 0);
    EXPECT_EQ(run.reads, 0);
  }
  EXPECT_GT(n, 1);
}

TEST(DeflateOptimal, CodeLengthsMakeCompleteCodesWithinTheLimit) {
  struct Case {
    const char* name;
    std::vector<uint32_t> freq;
    int limit;
  };
  std::vector<uint32_t> fibonacci(40);
  fibonacci[0] = fibonacci[1] = 1;
  for (size_t i = 2; i < fibonacci.size(); ++i) fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
  std::vector<uint32_t> skewed19(19, 1);
  skewed19[0] = 1000000;
  skewed19[5] = 3;
  std::vector<uint32_t> sparse(286, 0);
  sparse[10] = 7;
  sparse[200] = 1;
  sparse[256] = 1;
  std::vector<Case> cases = {{"Fibonacci counts, deeper than the limit", fibonacci, 15},
                             {"one common symbol among rare ones", skewed19, 7},
                             {"286 equal counts", std::vector<uint32_t>(286, 5), 15},
                             {"three symbols in use", sparse, 15},
                             {"two symbols", {0, 4, 0, 9}, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> lengths(c.freq.size());
    OptimalCodeLengths(c.freq.data(), static_cast<int>(c.freq.size()), c.limit, lengths.data());
    double kraft = 0;
    for (size_t s = 0; s < c.freq.size(); ++s) {
      EXPECT_EQ(lengths[s] == 0, c.freq[s] == 0) << "symbol " << s;
      EXPECT_LE(lengths[s], c.limit);
      if (lengths[s] != 0) kraft += std::ldexp(1.0, -lengths[s]);
      for (size_t t = 0; t < c.freq.size(); ++t) {
        if (c.freq[t] > c.freq[s] && c.freq[s] != 0) {
          EXPECT_LE(lengths[t], lengths[s]) << s << " and " << t;
        }
      }
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0);
  }
}

TEST(DeflateOptimal, SmallerThanTheLazyMatcherAtTheSameLevel) {
  for (const Bytes& input : {SampleText(400000, 14), MixedData(400000, 15)}) {
    for (int level : {4, 5, 6, 9}) {
      SCOPED_TRACE(level);
      EncodeRun lazy = RunDeflate(input, level);
      EncodeRun thorough = RunOptimal(input, level);
      ASSERT_EQ(thorough.result.error, 0);
      EXPECT_LT(static_cast<double>(thorough.out.size()), 0.99 * static_cast<double>(lazy.out.size()));
    }
  }
}

}  // namespace
}  // namespace csk::test
