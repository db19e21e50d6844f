// Deflate round trips: every sample at every level must decode back to its input through outside decoders
// (Python's zlib), the tests' own stream reader and the engine's Inflate; the streams must keep the format's
// limits; and the committed table of compressed sizes pins the output of the fixed rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "deflate_test_util.h"
#include "engine/crc32.h"
#include "reference_matcher.h"
#include "support/host_files.h"
#include "support/outside_tools.h"

namespace csk::test {
namespace {

struct Sample {
  std::string name;
  Bytes data;
};

const std::vector<Sample>& Samples() {
  static const std::vector<Sample>* samples = [] {
    auto* s = new std::vector<Sample>;
    s->push_back({"empty", {}});
    s->push_back({"one-byte", {0x41}});
    s->push_back({"two-bytes", {0x00, 0xFF}});
    s->push_back({"random-16383", RandomBytes(16383, 1)});
    s->push_back({"random-16384", RandomBytes(16384, 2)});
    s->push_back({"random-16385", RandomBytes(16385, 3)});
    s->push_back({"text-16384", SampleText(16384, 4)});
    s->push_back({"text-150000", SampleText(150000, 5)});
    s->push_back({"zeros-100000", Bytes(100000, 0)});
    // Two letters at random: few distinct hashes, so long chains that the level's chain limit cuts.
    Bytes ab = RandomBytes(100000, 12);
    for (auto& c : ab) c = (c & 1) ? 'a' : 'b';
    s->push_back({"two-letters-100000", ab});
    s->push_back({"repetitive-120000", Repetitive(120000)});
    // The mixed sample's code-length trees exceed 7 levels in several blocks, so the length limit is used.
    s->push_back({"mixed-300000", MixedData(300000, 6)});
    // Literals with Fibonacci frequencies: a deep, lopsided literal tree.
    Bytes fib;
    uint32_t a = 1, b = 1;
    for (int sym = 0; sym < 19; ++sym) {
      for (uint32_t k = 0; k < a; ++k) fib.push_back(static_cast<uint8_t>(sym));
      uint32_t c = a + b;
      a = b;
      b = c;
    }
    // Spread the symbols so that few matches form: a fixed pseudo-random permutation.
    uint32_t state = 7;
    for (size_t i = fib.size() - 1; i > 0; --i) {
      state = state * 1103515245u + 12345u;
      std::swap(fib[i], fib[(state >> 8) % (i + 1)]);
    }
    s->push_back({"skewed-10945", fib});
    return s;
  }();
  return *samples;
}

struct Compressed {
  const Sample* sample;
  int level;
  EncodeRun run;
};

const std::vector<Compressed>& AllCompressed() {
  static const std::vector<Compressed>* all = [] {
    auto* v = new std::vector<Compressed>;
    for (const auto& s : Samples()) {
      for (int level = 1; level <= 9; ++level) v->push_back({&s, level, RunDeflate(s.data, level)});
    }
    return v;
  }();
  return *all;
}

std::string CaseName(const Compressed& c) { return c.sample->name + "@" + std::to_string(c.level); }

TEST(DeflateRoundTrip, ResultDescribesTheMember) {
  for (const auto& c : AllCompressed()) {
    SCOPED_TRACE(CaseName(c));
    EXPECT_EQ(c.run.result.error, 0);
    EXPECT_EQ(c.run.result.bytesRead, c.sample->data.size());
    EXPECT_EQ(c.run.result.crc, UpdateCrcBytewise(kCrcPreset, c.sample->data.data(), c.sample->data.size()));
    // The compressed length is counted from the block prices; it must be what was actually written.
    EXPECT_EQ(c.run.result.bytesWritten, c.run.out.size());
  }
}

TEST(DeflateRoundTrip, PythonZlibDecodesEveryLevel) {
  std::vector<ZlibCase> cases;
  for (const auto& c : AllCompressed()) cases.push_back({CaseName(c), &c.sample->data, &c.run.out});
  CSK_REQUIRE_PYTHON_MODULE("zlib");
  for (const auto& f : CheckWithPythonZlib(cases)) ADD_FAILURE() << f;
}

TEST(DeflateRoundTrip, EngineInflateDecodesEveryLevel) {
  for (const auto& c : AllCompressed()) {
    SCOPED_TRACE(CaseName(c));
    DecodeRun back = DecodeMember(8, 0, c.run.out, static_cast<uint32_t>(c.sample->data.size()));
    ASSERT_EQ(back.error, 0);
    EXPECT_TRUE(back.bytes == c.sample->data);
  }
}

// Every stream decodes with nothing left over, and keeps the limits of this compressor: matches of 3 to 258
// bytes, at most 16122 back, 3-byte matches at most 4096 back, codes of at most 15 bits (7 for the
// code-length code).
TEST(DeflateRoundTrip, StreamsKeepMatchAndCodeLimits) {
  for (const auto& c : AllCompressed()) {
    SCOPED_TRACE(CaseName(c));
    ParsedStream ps = ParseDeflate(c.run.out);
    ASSERT_TRUE(ps.ok) << ps.error;
    EXPECT_EQ(ps.bytesUsed, c.run.out.size());
    EXPECT_TRUE(ps.data == c.sample->data);
    for (const Token& t : ps.tokens) {
      if (t.length == 0) continue;
      ASSERT_GE(t.length, 3);
      ASSERT_LE(t.length, 258);
      ASSERT_LE(t.distance, 16122);
      if (t.length == 3) {
        ASSERT_LE(t.distance, 4096);
      }
    }
    for (const StreamBlock& b : ps.blocks) {
      EXPECT_LE(b.longestLiteralCode, 15);
      EXPECT_LE(b.longestDistanceCode, 15);
      EXPECT_LE(b.longestCodeLengthCode, 7);
    }
  }
}

// The compressor's fast search must make exactly the choices of the plain model: same literals, same
// matches, same block ends. (A stored block shows only its bytes, which must be those of the model's block.)
TEST(DeflateRoundTrip, TokensEqualThePlainModel) {
  for (const auto& c : AllCompressed()) {
    SCOPED_TRACE(CaseName(c));
    ParsedStream ps = ParseDeflate(c.run.out);
    ASSERT_TRUE(ps.ok) << ps.error;
    ReferenceTokens ref = ReferenceMatch(c.sample->data, c.level);
    ASSERT_EQ(ps.blocks.size(), ref.blockSymbols.size());
    size_t parsedAt = 0;
    size_t refAt = 0;
    for (size_t blk = 0; blk < ps.blocks.size(); ++blk) {
      SCOPED_TRACE("block " + std::to_string(blk));
      size_t count = ref.blockSymbols[blk];
      if (ps.blocks[blk].type == 0) {
        size_t bytes = 0;
        for (size_t i = 0; i < count; ++i) {
          const Token& t = ref.tokens[refAt + i];
          bytes += t.length == 0 ? 1 : t.length;
        }
        EXPECT_EQ(ps.blocks[blk].inputBytes, bytes);
      } else {
        ASSERT_EQ(ps.blocks[blk].symbols, count);
        for (size_t i = 0; i < count; ++i) {
          const Token& a = ps.tokens[parsedAt + i];
          const Token& b = ref.tokens[refAt + i];
          ASSERT_TRUE(a.length == b.length && a.distance == b.distance && a.literal == b.literal)
              << "symbol " << i << ": " << a.length << "/" << a.distance << "/" << int(a.literal) << ", model "
              << b.length << "/" << b.distance << "/" << int(b.literal);
        }
        parsedAt += count;
      }
      refAt += count;
    }
    EXPECT_EQ(refAt, ref.tokens.size());
  }
}

// Sources that deliver fewer bytes than asked (a slow device) still give valid streams of the whole input.
TEST(DeflateRoundTrip, ShortReadsStillGiveTheWholeInput) {
  Bytes input = MixedData(90000, 11);
  for (int level : {1, 5, 9}) {
    SCOPED_TRACE(level);
    EncodeFaults f;
    f.maxRead = 1000;
    EncodeRun run = RunDeflate(input, level, f);
    ASSERT_EQ(run.result.error, 0);
    ParsedStream ps = ParseDeflate(run.out);
    ASSERT_TRUE(ps.ok) << ps.error;
    EXPECT_TRUE(ps.data == input);
  }
}

// ---- The committed size table ----

std::string SizeTable() {
  std::ostringstream t;
  t << "# Compressed size in bytes and CRC-32 of the compressed stream, per sample and level.\n"
       "# A change here changes the compressor's output: review it, then regenerate with\n"
       "#   CSK_UPDATE_DEFLATE_SIZES=1 build/tests/test_engine_deflate --gtest_filter='DeflateSizes.*'\n";
  for (const auto& c : AllCompressed()) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", UpdateCrcBytewise(kCrcPreset, c.run.out.data(), c.run.out.size()) ^ kCrcPreset);
    t << c.sample->name << " " << c.level << " " << c.run.out.size() << " " << crc << "\n";
  }
  return t.str();
}

TEST(DeflateSizes, MatchTheCommittedTable) {
  const std::filesystem::path path =
      std::filesystem::path(CSK_SOURCE_DIR) / "tests/engine/deflate/compressed_sizes.txt";
  std::string actual = SizeTable();
  if (std::getenv("CSK_UPDATE_DEFLATE_SIZES")) {
    WriteText(path, actual);
    GTEST_SKIP() << "rewrote " << path;
  }
  ASSERT_TRUE(std::filesystem::is_regular_file(path)) << "missing " << path;
  EXPECT_EQ(ReadText(path), actual);
}

}  // namespace
}  // namespace csk::test
