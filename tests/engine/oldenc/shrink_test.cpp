// Shrink: every written stream follows the code-width and clearing rules, expands to its source and is
// accepted by unzip; the text test on the first 100 bytes.
#include "engine/shrink.h"

#include <gtest/gtest.h>

#include <ostream>

#include "oldenc_support.h"
#include "support/memory_codec.h"
#include "support/outside_tools.h"

namespace csk::test {
namespace {

struct Shrunk {
  EncodeResult result;
  std::vector<uint8_t> out;
};

Shrunk RunShrink(const std::vector<uint8_t>& data) {
  EncodeRun run = RunEncoder([](EncodeIo& io) { return ShrinkMember(io); }, data);
  return {run.result, run.out};
}

struct ShrinkCase {
  const char* name;
  std::vector<uint8_t> (*make)();
  uint32_t minClears;  // partial clears the data must cause at least
};

void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.name; }

// A stream in which almost every byte pair is new: the table fills every few thousand bytes.
std::vector<uint8_t> ManyClears() { return RandomBytes(120000, 21); }

const ShrinkCase kCases[] = {
    {"OneByte", [] { return std::vector<uint8_t>{'A'}; }, 0},
    {"TwoBytes",
     [] {
       return std::vector<uint8_t>{0xFF, 0x00};
     },
     0},
    {"Text", [] { return SampleText(30000, 22); }, 0},
    {"RunOfOneByte", [] { return Repeated(100000, 0); }, 0},
    {"BinaryLike", [] { return BinaryLike(60000, 23); }, 1},
    {"ManyPartialClears", ManyClears, 5},
    {"TextAfterRandom",
     [] {
       auto v = RandomBytes(40000, 24);
       auto t = SampleText(40000, 25);
       v.insert(v.end(), t.begin(), t.end());
       return v;
     },
     2},
};

class ShrinkCases : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrinkCases, StreamFollowsTheCodeRulesAndExpandsToTheSource) {
  const ShrinkCase& c = GetParam();
  std::vector<uint8_t> data = c.make();
  Shrunk r = RunShrink(data);
  ASSERT_EQ(r.result.error, 0);
  EXPECT_EQ(r.result.bytesRead, data.size());
  EXPECT_EQ(r.result.crc, UpdateCrc(kCrcPreset, data.data(), data.size()));
  EXPECT_EQ(r.result.bytesWritten, r.out.size());
  EXPECT_EQ(r.result.flags, 0);
  ShrinkReport report = CheckShrunk(r.out);
  EXPECT_EQ(report.error, "");
  EXPECT_TRUE(report.data == data) << "the stream expands to other bytes";
  EXPECT_GE(report.partialClears, c.minClears);
}

TEST_P(ShrinkCases, UnzipAcceptsTheMember) {
  CSK_REQUIRE_TOOL("unzip");
  std::vector<uint8_t> data = GetParam().make();
  Shrunk r = RunShrink(data);
  ASSERT_EQ(r.result.error, 0);
  EXPECT_EQ(UnzipCheck(1, 0, r.out, data), "");
}

INSTANTIATE_TEST_SUITE_P(Shrink, ShrinkCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Shrink, EmptySourceWritesNothing) {
  Shrunk r = RunShrink({});
  EXPECT_EQ(r.result.error, 0);
  EXPECT_EQ(r.result.bytesWritten, 0u);
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(r.result.crc, kCrcPreset);
}

TEST(Shrink, OneByteIsOneNineBitCode) {
  Shrunk r = RunShrink({0xC3});
  EXPECT_EQ(r.out, (std::vector<uint8_t>{0xC3, 0x00}));
}

TEST(Shrink, CodesGrowToThirteenBitsAndTheTableIsClearedRepeatedly) {
  Shrunk r = RunShrink(ManyClears());
  ShrinkReport report = CheckShrunk(r.out);
  ASSERT_EQ(report.error, "");
  EXPECT_EQ(report.maxCodeSize, 13u);
  EXPECT_EQ(report.widenings, 4u);
  EXPECT_GE(report.partialClears, 5u);
}

// The member is text when none of the first 100 bytes is above 127.
TEST(Shrink, TextTestLooksAtTheFirstHundredBytes) {
  struct Row {
    size_t size;
    size_t at;  // where a byte of 200 goes (size: nowhere)
    uint8_t text;
  };
  const Row rows[] = {{5000, 5000, 1}, {5000, 9, 0}, {5000, 99, 0}, {5000, 100, 1}, {3, 3, 1}, {3, 2, 0}};
  for (const Row& row : rows) {
    std::vector<uint8_t> data = SampleText(row.size, 26);
    if (row.at < row.size) data[row.at] = 200;
    Shrunk r = RunShrink(data);
    ASSERT_EQ(r.result.error, 0);
    EXPECT_EQ(r.result.textFlag, row.text) << "byte 200 at " << row.at << " of " << row.size;
  }
}

// Our own unshrink reads what shrink writes.
TEST(Shrink, UnshrinkRestoresEveryCase) {
  for (const ShrinkCase& c : kCases) {
    std::vector<uint8_t> data = c.make();
    Shrunk r = RunShrink(data);
    ASSERT_EQ(r.result.error, 0);
    DecodeRun back = DecodeMember(1, 0, r.out, static_cast<uint32_t>(data.size()));
    EXPECT_EQ(back.error, 0) << c.name;
    EXPECT_TRUE(back.bytes == data) << c.name;
  }
}

}  // namespace
}  // namespace csk::test
