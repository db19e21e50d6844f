// Implode and shrink as the archive writer drives them: short reads, read and write failures, failed
// allocations, and Progress with its stop.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/implode.h"
#include "engine/shrink.h"
#include "oldenc_support.h"
#include "support/memory_codec.h"

namespace csk::test {
namespace {

struct Codec {
  const char* name;
  EncodeResult (*run)(EncodeIo&);
};

const Codec kCodecs[] = {
    {"Implode", [](EncodeIo& io) { return ImplodeMember(io, 4, 4); }},
    {"Shrink", [](EncodeIo& io) { return ShrinkMember(io); }},
};

void PrintTo(const Codec& c, std::ostream* os) { *os << c.name; }

// Implode may spill; keep that inside a fresh current directory.
class EncoderIo : public ::testing::TestWithParam<Codec> {
 protected:
  void SetUp() override { ASSERT_EQ(drive_.changeDirResult, 0); }
  EncodeResult Run(MemoryEncoder& m) { return GetParam().run(m.io); }
  SpillDrive drive_;
};

TEST_P(EncoderIo, ShortReadsGiveTheSameStream) {
  std::vector<uint8_t> data = BinaryLike(9000, 31);
  MemoryEncoder whole(data);
  MemoryEncoder bytewise(data, {.maxRead = 1});
  EncodeResult a = Run(whole);
  EncodeResult b = Run(bytewise);
  ASSERT_EQ(a.error, 0);
  ASSERT_EQ(b.error, 0);
  EXPECT_EQ(a.textFlag, b.textFlag);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_TRUE(whole.out == bytewise.out);
}

// A source that fails or ends before its recorded size never gives a member: the result is the error.
TEST_P(EncoderIo, ReadFailuresAndEarlyEndsAreErrors) {
  struct Row {
    int64_t failAt;
    uint16_t fault;
    int64_t endAt;
    uint16_t expected;
  };
  const Row rows[] = {
      {0, 100, -1, 100}, {5000, 5, -1, 5}, {-1, 0, 0, 100}, {-1, 0, 8191, 100}, {-1, 0, 9999, 100}};
  for (const Row& row : rows) {
    MemoryEncoder m(SampleText(10000, 32),
                    {.failReadAt = row.failAt, .readError = row.fault, .endAt = row.endAt});
    EXPECT_EQ(Run(m).error, row.expected) << "fail at " << row.failAt << ", end at " << row.endAt;
  }
}

TEST_P(EncoderIo, WriteFailuresAre101) {
  for (int call : {1, 2, 3}) {
    MemoryEncoder m(RandomBytes(12000, 33), {.failWrite = call});
    EXPECT_EQ(Run(m).error, 101) << "write call " << call;
  }
}

TEST_P(EncoderIo, EveryFailedAllocationGives8AndWritesNothing) {
  std::vector<uint8_t> data = SampleText(3000, 34);
  for (int nth = 1;; ++nth) {
    MemoryEncoder m(data, {.failAllocation = nth});
    EncodeResult r = Run(m);
    if (m.memory.Counted() < nth) {
      EXPECT_EQ(r.error, 0);
      EXPECT_GT(nth, 2) << "fewer allocations than expected";
      break;
    }
    EXPECT_EQ(r.error, kErrNoMemory) << "allocation " << nth;
    EXPECT_TRUE(m.out.empty());
  }
}

TEST_P(EncoderIo, ProgressAnsweringFalseStopsWith2926) {
  std::vector<uint8_t> data = SampleText(20000, 35);
  MemoryEncoder all(data);
  ASSERT_EQ(Run(all).error, 0);
  const int calls = static_cast<int>(all.progress.size());
  ASSERT_GE(calls, 5);
  for (int stop : {1, calls / 2, calls}) {
    MemoryEncoder m(data, {.stopAtProgress = stop});
    EXPECT_EQ(Run(m).error, kErrUserStop) << "stop at call " << stop;
    EXPECT_EQ(static_cast<int>(m.progress.size()), stop);
  }
}

INSTANTIATE_TEST_SUITE_P(Encoders, EncoderIo, ::testing::ValuesIn(kCodecs),
                         [](const auto& info) { return std::string(info.param.name); });

// Shrink reports the bytes of the earlier blocks after each 4096-byte read.
TEST(ShrinkProgress, ReportsEarlierBlocksAfterEachRead) {
  MemoryEncoder m(SampleText(10000, 36));
  ASSERT_EQ(ShrinkMember(m.io).error, 0);
  using P = std::pair<uint32_t, uint32_t>;
  EXPECT_EQ(m.progress, (std::vector<P>{{0, 10000}, {4096, 10000}, {8192, 10000}}));
}

// Implode counts the source in the first pass and the stored items in both: done rises to total, which
// grows by the item bytes as they are stored.
TEST(ImplodeProgress, CoversBothPassesAndEndsAtTheTotal) {
  MemoryEncoder m(SampleText(10000, 37));
  ASSERT_EQ(ImplodeMember(m.io, 4, 4).error, 0);
  ASSERT_GE(m.progress.size(), 4u);
  EXPECT_EQ(m.progress[0].first, 4096u);
  EXPECT_EQ(m.progress[1].first, 8192u);
  EXPECT_EQ(m.progress[2].first, 10000u);
  for (size_t k = 1; k < m.progress.size(); ++k) {
    EXPECT_GT(m.progress[k].first, m.progress[k - 1].first);
    EXPECT_GE(m.progress[k].second, m.progress[k - 1].second);
  }
  EXPECT_EQ(m.progress.back().first, m.progress.back().second);
  EXPECT_GT(m.progress.back().second, 10000u);
  EXPECT_EQ((m.progress.back().second - 10000u) % 4, 0u) << "items are 4 bytes each";
}

}  // namespace
}  // namespace csk::test
