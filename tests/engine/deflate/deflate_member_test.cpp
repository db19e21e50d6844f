// DeflateMember as the archive writer sees it: exact bytes where the rules fix them, member flags and the
// text test, block boundaries, the progress cadence, and every failure (stop, read, write, memory).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "deflate_test_util.h"
#include "engine/engine_errors.h"
#include "reference_matcher.h"

namespace csk::test {
namespace {

TEST(DeflateMember, TinyInputsGiveExactBytesAtEveryLevel) {
  Bytes stored64;
  for (int b = 0x90; b < 0xD0; ++b) stored64.push_back(static_cast<uint8_t>(b));
  Bytes storedStream = {0x01, 0x40, 0x00, 0xBF, 0xFF};
  storedStream.insert(storedStream.end(), stored64.begin(), stored64.end());

  struct Case {
    const char* name;
    Bytes input;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      // Final fixed-code block holding only the end-of-block code: bits 1,1,0 then seven 0 bits.
      {"empty", {}, {0x03, 0x00}},
      // Final fixed block: literal 'a' (8-bit code 10010001), end of block.
      {"one literal", {'a'}, {0x4B, 0x04, 0x00}},
      // Position 0 is never a match source, so: 'a', 'a', then a match of 8 at distance 1 (length code 262,
      // distance code 0), end of block.
      {"ten equal bytes", Bytes(10, 'a'), {0x4B, 0x4C, 0x84, 0x01, 0x00}},
      // 64 literals of 9-bit fixed codes cost more than the raw bytes: a final stored block (header bits
      // 1,0,0, padding, LEN 64, NLEN, the bytes).
      {"incompressible", stored64, storedStream},
  };
  for (const auto& c : cases) {
    for (int level = 1; level <= 9; ++level) {
      SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
      EncodeRun run = RunDeflate(c.input, level);
      ASSERT_EQ(run.result.error, 0);
      EXPECT_EQ(run.out, c.expected);
      EXPECT_EQ(run.result.bytesWritten, c.expected.size());
      EXPECT_EQ(run.result.bytesRead, c.input.size());
    }
  }
}

TEST(DeflateMember, FlagsFollowTheLevel) {
  Bytes input = SampleText(5000, 1);
  const uint16_t expected[10] = {0, 0x0004, 0, 0, 0, 0, 0, 0, 0, 0x0002};
  for (int level = 1; level <= 9; ++level) {
    EXPECT_EQ(RunDeflate(input, level).result.flags, expected[level]) << "level " << level;
  }
}

// The first block decides: text unless bytes 0-6 and 128-255 are more than a quarter as many as 7-127.
TEST(DeflateMember, TextTestCountsTheFirstBlocksLiterals) {
  auto sample = [](int textBytes, int otherBytes) {
    Bytes b;
    for (int i = 0; i < textBytes; ++i) b.push_back(static_cast<uint8_t>(32 + i));  // all distinct: literals
    for (int i = 0; i < otherBytes; ++i) b.push_back(static_cast<uint8_t>(128 + i));
    return b;
  };
  EXPECT_EQ(RunDeflate(sample(40, 10), 6).result.textFlag, 1);
  EXPECT_EQ(RunDeflate(sample(40, 11), 6).result.textFlag, 0);
  EXPECT_EQ(RunDeflate(SampleText(40000, 2), 6).result.textFlag, 1);
  EXPECT_EQ(RunDeflate(RandomBytes(40000, 3), 6).result.textFlag, 0);

  // Text in the first block, binary afterwards: still text.
  Bytes textFirst = SampleText(100000, 5);
  Bytes binary = RandomBytes(30000, 4);
  textFirst.insert(textFirst.end(), binary.begin(), binary.end());
  EXPECT_EQ(RunDeflate(textFirst, 1).result.textFlag, 1);
}

// A block is stored only while its input is still in the window. Random data at level 1 ends a block every
// 16383 symbols: the first and third blocks are stored, but the window slides while the second is being
// collected, so it must be coded although storing it would have been smaller.
TEST(DeflateMember, BlockThatSlidOutOfTheWindowIsNeverStored) {
  Bytes input = RandomBytes(40000, 21);
  EncodeRun run = RunDeflate(input, 1);
  ASSERT_EQ(run.result.error, 0);
  ParsedStream ps = ParseDeflate(run.out);
  ASSERT_TRUE(ps.ok) << ps.error;
  ASSERT_EQ(ps.blocks.size(), 3u);
  EXPECT_EQ(ps.blocks[0].type, 0);
  EXPECT_NE(ps.blocks[1].type, 0);
  EXPECT_GT(ps.blocks[1].bits, (ps.blocks[1].inputBytes + 5) * 8);
  EXPECT_EQ(ps.blocks[2].type, 0);
  EXPECT_TRUE(ps.data == input);
}

// Levels 1 and 2 end blocks only when the symbol buffer is full; higher levels also end a block early, at a
// multiple of 4096 symbols, when it compresses well with few matches. The input is made for that: three
// random letters, then one of a few long phrases, over and over.
TEST(DeflateMember, BlockEndsPerLevel) {
  Bytes letters = RandomBytes(200000, 8);
  std::vector<Bytes> phrases;
  for (uint32_t k = 0; k < 40; ++k) {
    Bytes p = RandomBytes(30, 100 + k);
    for (auto& c : p) c = static_cast<uint8_t>('a' + c % 26);
    phrases.push_back(p);
  }
  Bytes input;
  for (size_t i = 0; input.size() < 600000; ++i) {
    for (int k = 0; k < 3; ++k) input.push_back(static_cast<uint8_t>('a' + letters[(3 * i + k) % letters.size()] % 26));
    const Bytes& p = phrases[letters[i % letters.size()] % phrases.size()];
    input.insert(input.end(), p.begin(), p.end());
  }
  for (int level = 1; level <= 9; ++level) {
    SCOPED_TRACE(level);
    EncodeRun run = RunDeflate(input, level);
    ParsedStream ps = ParseDeflate(run.out);
    ASSERT_TRUE(ps.ok) << ps.error;
    ASSERT_GT(ps.blocks.size(), 2u);
    size_t early = 0;
    for (size_t i = 0; i + 1 < ps.blocks.size(); ++i) {
      if (ps.blocks[i].symbols != 16383) {
        ++early;
        EXPECT_EQ(ps.blocks[i].symbols % 4096, 0u);
      }
    }
    if (level <= 2) {
      EXPECT_EQ(early, 0u);
    } else {
      EXPECT_GT(early, 0u);
    }
  }
}

// Progress follows every source read, with the bytes read so far, including the last read that finds the
// end: 16384 at the start, then whatever fits above the lookahead.
TEST(DeflateMember, ProgressAfterEveryRead) {
  using Calls = std::vector<std::pair<uint32_t, uint32_t>>;
  EXPECT_EQ(RunDeflate({}, 6).progress, (Calls{{0, 0}}));
  EXPECT_EQ(RunDeflate(Bytes(100, 'x'), 6).progress, (Calls{{100, 100}, {100, 100}}));
  EXPECT_EQ(RunDeflate(RandomBytes(16384, 1), 6).progress, (Calls{{16384, 16384}, {16384, 16384}}));
  EXPECT_EQ(RunDeflate(RandomBytes(40000, 1), 1).progress,
            (Calls{{16384, 40000}, {32768, 40000}, {40000, 40000}, {40000, 40000}}));

  EncodeFaults quiet;
  quiet.withProgress = false;
  EncodeRun run = RunDeflate(RandomBytes(40000, 1), 1, quiet);
  EXPECT_EQ(run.result.error, 0);
  EXPECT_EQ(run.out, RunDeflate(RandomBytes(40000, 1), 1).out);
}

TEST(DeflateMember, ProgressAnsweringFalseStops) {
  Bytes input = SampleText(100000, 3);
  for (int call : {1, 2, 5}) {
    SCOPED_TRACE(call);
    EncodeFaults f;
    f.stopAtProgress = call;
    EncodeRun run = RunDeflate(input, 6, f);
    EXPECT_EQ(run.result.error, kErrUserStop);
    EXPECT_EQ(run.progress.size(), static_cast<size_t>(call));
    EXPECT_EQ(run.readsAfterFailure, 0);
    EXPECT_EQ(run.writesAfterFailure, 0);
  }
}

TEST(DeflateMember, ReadErrorMidStreamIsReported) {
  Bytes input = MixedData(120000, 5);
  for (int read : {1, 2, 4}) {
    SCOPED_TRACE(read);
    EncodeFaults f;
    f.failRead = read;
    f.readError = 5;
    EncodeRun run = RunDeflate(input, 6, f);
    EXPECT_EQ(run.result.error, 5);
    EXPECT_EQ(run.readsAfterFailure, 0);
    EXPECT_EQ(run.writesAfterFailure, 0);
  }

  // A first read that brings less than the lookahead, then a failing one: nothing may be written.
  EncodeFaults f;
  f.maxRead = 100;
  f.failRead = 2;
  f.readError = 5;
  EncodeRun run = RunDeflate(SampleText(1000, 2), 6, f);
  EXPECT_EQ(run.result.error, 5);
  EXPECT_EQ(run.writes, 0);
}

// The member must hold exactly the bytes its header records: a source that ends early is a read error, and
// one that grew since it was opened is compressed up to its recorded size.
TEST(DeflateMember, SourceSizeBoundsTheMember) {
  Bytes input = SampleText(50000, 6);
  EncodeFaults shortSource;
  shortSource.sourceSize = 60000;
  EXPECT_EQ(RunDeflate(input, 6, shortSource).result.error, 100);

  EncodeFaults grown;
  grown.sourceSize = 30000;
  EncodeRun run = RunDeflate(input, 6, grown);
  ASSERT_EQ(run.result.error, 0);
  EXPECT_EQ(run.result.bytesRead, 30000u);
  ParsedStream ps = ParseDeflate(run.out);
  ASSERT_TRUE(ps.ok) << ps.error;
  EXPECT_TRUE(ps.data == Bytes(input.begin(), input.begin() + 30000));
  EXPECT_EQ(run.out, RunDeflate(Bytes(input.begin(), input.begin() + 30000), 6).out);
}

TEST(DeflateMember, WriteErrorStopsAllOutput) {
  Bytes input = RandomBytes(100000, 7);  // stored blocks: several writes
  for (int write : {1, 2, 3}) {
    SCOPED_TRACE(write);
    EncodeFaults f;
    f.failWrite = write;
    EncodeRun run = RunDeflate(input, 6, f);
    EXPECT_EQ(run.result.error, 101);
    EXPECT_EQ(run.writesAfterFailure, 0);
    EXPECT_EQ(run.readsAfterFailure, 0);
    EXPECT_EQ(run.result.bytesWritten, run.out.size());
  }
}

// Most buffers are not cleared when allocated; the output must not depend on what they held. The heap is
// filled with a pattern first, so that the compressor's buffers are likely to be recycled dirty memory.
TEST(DeflateMember, OutputDoesNotDependOnOldBufferContents) {
  // The last three bytes repeat ones that were followed by zeros: the search there hashes and compares
  // bytes past the end of the data, which must read as zeros, so it finds that earlier copy.
  Bytes tail = {'x', 'a', 'b', 'c'};
  tail.insert(tail.end(), 10, 0);
  for (int i = 0; i < 200; ++i) tail.push_back(static_cast<uint8_t>('d' + i % 20));
  tail.insert(tail.end(), {'a', 'b', 'c'});
  const std::vector<Bytes> inputs = {tail, SampleText(700, 3), MixedData(50000, 4)};
  for (const Bytes& input : inputs) {
    for (int level : {1, 9}) {
      SCOPED_TRACE(std::to_string(input.size()) + " bytes at level " + std::to_string(level));
      std::vector<void*> blocks;
      for (size_t size : {33042, 32768, 32768, 32768, 32768, 16384, 8193}) {
        for (int k = 0; k < 4; ++k) {
          void* b = std::malloc(size);
          std::memset(b, 0xA5, size);
          blocks.push_back(b);
        }
      }
      for (void* b : blocks) std::free(b);
      EncodeRun run = RunDeflate(input, level);
      ParsedStream ps = ParseDeflate(run.out);
      ASSERT_TRUE(ps.ok) << ps.error;
      EXPECT_TRUE(ps.data == input);
      ReferenceTokens ref = ReferenceMatch(input, level);
      ASSERT_EQ(ps.tokens.size(), ref.tokens.size());
      for (size_t i = 0; i < ref.tokens.size(); ++i) {
        ASSERT_TRUE(ps.tokens[i].length == ref.tokens[i].length && ps.tokens[i].distance == ref.tokens[i].distance)
            << "symbol " << i;
      }
    }
  }
}

TEST(DeflateMember, FailedAllocationWritesNothing) {
  Bytes input = SampleText(3000, 4);
  // Count the allocations of a normal run, then fail each one in turn.
  int allocations = 0;
  for (int n = 1; n < 64; ++n) {
    EncodeFaults f;
    f.failAllocation = n;
    EncodeRun run = RunDeflate(input, 6, f);
    if (run.result.error == 0) {
      allocations = n - 1;
      EXPECT_EQ(run.out, RunDeflate(input, 6).out);
      break;
    }
    SCOPED_TRACE(n);
    EXPECT_EQ(run.result.error, kErrNoMemory);
    EXPECT_EQ(run.writes, 0);
    EXPECT_EQ(run.reads, 0);
    EXPECT_TRUE(run.progress.empty());
  }
  EXPECT_GT(allocations, 0);
}

}  // namespace
}  // namespace csk::test
