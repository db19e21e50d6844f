// Implode: every written stream expands to its source under the format's rules and is accepted by unzip; the
// dictionary, the first-block test, the distance and length limits, the spill file and its failures.
#include "engine/implode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>

#include "oldenc_support.h"
#include "platform/files/dos_files.h"
#include "support/memory_codec.h"
#include "support/outside_tools.h"

namespace csk::test {
namespace {

// Implodes generated data and examines the streams in three ways: CheckImploded expands them and
// reports on their matches, UnzipCheck hands them to an outside tool, and DecodeMember runs the
// project's own explode. RunImplode is the usual way in, and ExpectSound holds the checks shared
// by several tests. The kCases table feeds all three ways. The spill file goes into the current
// directory under this fixed name, so each test first needs a drive of its own; the last group of
// tests makes that file fail at different stages.
constexpr char kSpillName[] = "{TPS}.$$$";
// The stream itself records neither its dictionary size nor whether it has a literal tree, so
// these flags must go along with it to every reader.
constexpr uint16_t kBigDictionary = 0x0002;
constexpr uint16_t kLiteralTree = 0x0004;

struct Imploded {
  EncodeResult result;
  std::vector<uint8_t> out;
};

Imploded RunImplode(const std::vector<uint8_t>& data, uint16_t lazy = 4, uint16_t chain = 4) {
  EncodeRun run = RunEncoder([&](EncodeIo& io) { return ImplodeMember(io, lazy, chain); }, data);
  return {run.result, run.out};
}

// The result and the stream as the writer and every reader need them.
void ExpectSound(const std::vector<uint8_t>& data, const Imploded& r) {
  // A fatal failure leaves only this function; the calling test carries on.
  ASSERT_EQ(r.result.error, 0);
  EXPECT_EQ(r.result.bytesRead, data.size());
  EXPECT_EQ(r.result.crc, UpdateCrc(kCrcPreset, data.data(), data.size()));
  EXPECT_EQ(r.result.bytesWritten, r.out.size()) << "the size worked out before the second pass is not exact";
  // The larger dictionary starts at exactly 5632 bytes, which is why the cases include 5631 and
  // 5632.
  EXPECT_EQ((r.result.flags & kBigDictionary) != 0, data.size() >= 5632);
  EXPECT_EQ(r.result.flags & ~(kBigDictionary | kLiteralTree), 0);
  ImplodeReport report = CheckImploded(r.out, r.result.flags, static_cast<uint32_t>(data.size()));
  EXPECT_EQ(report.error, "");
  EXPECT_TRUE(report.data == data) << "the stream expands to other bytes";
}

// Each test runs with a fresh drive T: as the current directory, where the spill file goes.
class ImplodeTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no spill file is written to the
  // directory the tests were started from.
  void SetUp() override { ASSERT_EQ(drive_.changeDirResult, 0); }
  bool SpillExists() const { return drive_.Has(kSpillName); }
  SpillDrive drive_;
};

struct ImplodeCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture. The data is made only
  // when a test asks for it.
  std::vector<uint8_t> (*make)();
  uint16_t lazy = 4;
  uint16_t chain = 4;
  int text = -1;  // expected textFlag, -1: either
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const ImplodeCase& c, std::ostream* os) { *os << c.name; }

// The first 501 bytes are all zero, so the first-block test sees binary data although most of the
// input is text.
std::vector<uint8_t> ZerosThenText() {
  std::vector<uint8_t> v(2000, 0);
  auto t = SampleText(4000, 7);
  v.insert(v.end(), t.begin(), t.end());
  return v;
}

// The last number is the expected textFlag. For Random, 135 of the 256 byte values count as odd,
// about 264 of the first 501 bytes, far above the limit of 100.
const ImplodeCase kCases[] = {
    {"Empty", [] { return std::vector<uint8_t>{}; }, 4, 4, 0},
    {"OneByte", [] { return std::vector<uint8_t>{'Q'}; }, 4, 4, 1},
    {"Text5631", [] { return SampleText(5631, 1); }, 4, 4, 1},
    {"Text5632", [] { return SampleText(5632, 1); }, 4, 4, 1},
    {"Text40000", [] { return SampleText(40000, 2); }, 4, 4, 1},
    {"Random", [] { return RandomBytes(12000, 3); }, 4, 4, 0},
    {"RunOfOneByte", [] { return Repeated(9000, 'z'); }, 4, 4, 1},
    {"ZerosBeforeText", ZerosThenText, 4, 4, 0},
    {"BinaryLike", [] { return BinaryLike(30000, 4); }, 4, 4, 0},
    {"NoDeferral", [] { return SampleText(20000, 5); }, 0, 4, 1},
    {"LazyLimitOne", [] { return BinaryLike(20000, 6); }, 1, 4, 0},
    {"LazyLimitLongest", [] { return SampleText(20000, 5); }, 320, 4, 1},
    {"ChainLimitZero", [] { return BinaryLike(20000, 6); }, 4, 0, 0},
    {"ChainLimitLong", [] { return SampleText(20000, 5); }, 4, 200, 1},
};

// TEST_P needs the parameterized base class, so the setup of ImplodeTest is repeated here.
class ImplodeCases : public ::testing::TestWithParam<ImplodeCase> {
 protected:
  void SetUp() override { ASSERT_EQ(drive_.changeDirResult, 0); }
  bool SpillExists() const { return drive_.Has(kSpillName); }
  SpillDrive drive_;
};

TEST_P(ImplodeCases, StreamExpandsToTheSourceWithinTheFormatsLimits) {
  const ImplodeCase& c = GetParam();
  std::vector<uint8_t> data = c.make();
  Imploded r = RunImplode(data, c.lazy, c.chain);
  ExpectSound(data, r);
  if (c.text >= 0) {
    EXPECT_EQ(r.result.textFlag, c.text);
  }
  EXPECT_FALSE(SpillExists());
}

TEST_P(ImplodeCases, UnzipAcceptsTheMember) {
  CSK_REQUIRE_TOOL("unzip");
  const ImplodeCase& c = GetParam();
  std::vector<uint8_t> data = c.make();
  Imploded r = RunImplode(data, c.lazy, c.chain);
  ASSERT_EQ(r.result.error, 0);
  // 6 is the zip method number of implode.
  EXPECT_EQ(UnzipCheck(6, r.result.flags, r.out, data), "");
}

// GoogleTest wants these names unique and made of letters, digits or underscores, which limits
// what a case may be called.
INSTANTIATE_TEST_SUITE_P(Implode, ImplodeCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImplodeTest, RunsOfOneByteUseDistanceTwoAndLongMatches) {
  std::vector<uint8_t> data = Repeated(5000, 0x41);
  Imploded r = RunImplode(data);
  ImplodeReport report = CheckImploded(r.out, r.result.flags, static_cast<uint32_t>(data.size()));
  ASSERT_EQ(report.error, "");
  EXPECT_TRUE(report.data == data);
  // The format also allows distance 1; this pins 2 as the nearest distance the encoder uses.
  EXPECT_EQ(report.minDistance, 2u);
  EXPECT_GE(report.maxLength, 319u);
  // The limit is 250 bytes. Matches of about 320 bytes cover the run in some 16 items, so the
  // trees take up much of that.
  EXPECT_LT(r.out.size(), data.size() / 20);
}

TEST_F(ImplodeTest, DataStartingWithZerosMatchesTheZerosBeforeTheStart) {
  std::vector<uint8_t> data = ZerosThenText();
  Imploded r = RunImplode(data);
  ImplodeReport report = CheckImploded(r.out, r.result.flags, static_cast<uint32_t>(data.size()));
  ASSERT_EQ(report.error, "");
  // A match may begin before the first byte, where a decoder reads zeros, so even the leading
  // zeros can be copied.
  EXPECT_GT(report.bytesBeforeStart, 0u);
  EXPECT_TRUE(report.data == data);
}

// A pattern repeated exactly at the farthest distance (dictionary size less 320) is matched; one repeated a
// byte farther is not.
TEST_F(ImplodeTest, MatchesReachTheFarthestDistanceAndNoFarther) {
  // The data sizes below, 5000 and 9000, lie on either side of 5632 and so select the dictionary.
  // The farthest distances are 3776 and 7872.
  for (uint32_t dictionary : {4096u, 8192u}) {
    const uint32_t farthest = dictionary - 320;
    std::vector<uint8_t> data = SampleText(dictionary == 4096 ? 5000 : 9000, 8);
    const std::string near = "#1NEAR-PATTERN-A#";
    const std::string far = "%2FAR-PATTERN-B%%";
    std::copy(near.begin(), near.end(), data.begin() + 100);
    std::copy(near.begin(), near.end(), data.begin() + 100 + farthest);
    std::copy(far.begin(), far.end(), data.begin() + 600);
    std::copy(far.begin(), far.end(), data.begin() + 600 + farthest + 1);
    Imploded r = RunImplode(data);
    ASSERT_EQ(r.result.error, 0);
    ImplodeReport report = CheckImploded(r.out, r.result.flags, static_cast<uint32_t>(data.size()));
    EXPECT_EQ(report.error, "") << dictionary;
    // Equality proves both halves: the near pattern was matched at its full distance, and a match
    // of the far one would have given a larger maximum.
    EXPECT_EQ(report.maxDistance, farthest) << dictionary;
  }
}

// The first block decides between text (three-byte hashing, textFlag 1) and binary-looking data: at least
// 100 of its first 501 bytes above 127 or below 7, in a block of more than 500 bytes.
TEST_F(ImplodeTest, FirstBlockTestJudgesText) {
  struct Row {
    size_t size;
    int oddBytes;  // spread over the first 501 bytes
    uint8_t oddValue;
    uint8_t text;
  };
  // The row with 99 odd bytes holds only while SampleText puts no odd byte of its own in the first
  // 501. In the last row every byte is odd, but 500 bytes are too few for the test to apply. The
  // value 7 is just outside "below 7".
  const Row rows[] = {
      {4000, 99, 200, 1}, {4000, 100, 200, 0}, {4000, 100, 6, 0}, {4000, 100, 7, 1}, {500, 500, 200, 1},
  };
  for (const Row& row : rows) {
    std::vector<uint8_t> data = SampleText(row.size, 9);
    // Each odd byte gets its own index below 500; 100 of them land on 0, 5, 10 and so on up to
    // 495.
    for (int k = 0; k < row.oddBytes; ++k) data[static_cast<size_t>(k) * 500 / row.oddBytes] = row.oddValue;
    Imploded r = RunImplode(data);
    ASSERT_EQ(r.result.error, 0);
    EXPECT_EQ(r.result.textFlag, row.text)
        << row.oddBytes << " bytes of " << int(row.oddValue) << " in " << row.size;
    EXPECT_EQ(CheckImploded(r.out, r.result.flags, static_cast<uint32_t>(data.size())).error, "");
  }
}

TEST_F(ImplodeTest, LongTextUsesTheLiteralTreeAndRandomDataDoesNot) {
  Imploded text = RunImplode(SampleText(30000, 11));
  Imploded random = RunImplode(RandomBytes(9000, 12));
  ASSERT_EQ(text.result.error, 0);
  ASSERT_EQ(random.result.error, 0);
  EXPECT_NE(text.result.flags & kLiteralTree, 0);
  EXPECT_EQ(random.result.flags & kLiteralTree, 0);
  EXPECT_LT(text.out.size(), 30000u / 2);
}

// 0xFF is the most frequent literal here; its code still has to be 10 bits or more (the checker's rule).
TEST_F(ImplodeTest, FrequentByte255KeepsALongLiteralCode) {
  std::vector<uint8_t> data = SampleText(20000, 13);
  // The 0xFF bytes also count as odd in the first-block test, so this test expects no particular
  // textFlag.
  for (auto& b : data)
    if (b == ' ') b = 0xFF;
  data[0] = 'a';
  Imploded r = RunImplode(data);
  ExpectSound(data, r);
  // Without a literal tree there would be no literal codes, and the rule would go untested.
  EXPECT_NE(r.result.flags & kLiteralTree, 0);
  // Without the tool only this extra check is left out; the rest of the test still counts.
  if (HaveTool("unzip")) {
    EXPECT_EQ(UnzipCheck(6, r.result.flags, r.out, data), "");
  }
}

TEST_F(ImplodeTest, ItemsBeyondTheMemoryStoreSpillToAFileThatIsDeletedAfterwards) {
  std::vector<uint8_t> data = RandomBytes(20000, 14);  // 20000 literal items: 80000 bytes
  MemoryEncoder m(data);
  bool seen = false;
  // The file exists only while the encoder runs, so the progress callback is the place to look for
  // it. It must return true, since false stops the encoder.
  m.io.progress = [&](uint32_t, uint32_t) {
    seen = seen || SpillExists();
    return true;
  };
  EncodeResult result = ImplodeMember(m.io, 4, 4);
  EXPECT_TRUE(seen) << "no spill file in the current directory";
  EXPECT_FALSE(SpillExists());
  ExpectSound(data, {result, m.out});
  if (HaveTool("unzip")) {
    EXPECT_EQ(UnzipCheck(6, result.flags, m.out, data), "");
  }
}

// A spill file that cannot be made, written, reopened or read back ends the member with the I/O result and
// leaves no file behind.
TEST_F(ImplodeTest, SpillFileFailuresEndTheMemberAndLeaveNoFile) {
  struct Row {
    DosFaultOp op;
    int nth;
    uint16_t fault;
  };
  // The write and read rows fail on a later call, when part of the file has already been handled.
  // Each row expects its own injected code back as the result.
  const Row rows[] = {{DosFaultOp::kCreate, 1, 5},
                      {DosFaultOp::kWrite, 2, 101},
                      {DosFaultOp::kOpen, 1, 2},
                      {DosFaultOp::kRead, 3, 100}};
  // Random bytes give few matches, so this makes close to 30000 items of 4 bytes, enough to reach
  // the second write and the third read.
  std::vector<uint8_t> data = RandomBytes(30000, 15);
  for (const Row& row : rows) {
    DosInjectFault(row.op, row.nth, row.fault);
    Imploded r = RunImplode(data);
    // Cleared before the checks, so that a fault that never fired cannot hit the next row or
    // another test.
    DosClearFaults();
    EXPECT_EQ(r.result.error, row.fault) << "fault on operation " << static_cast<int>(row.op);
    EXPECT_FALSE(SpillExists());
  }
}

TEST_F(ImplodeTest, SpillFileInAReadOnlyDirectoryIsAnError) {
  // Permission bits do not stop the superuser, so the expected error would not occur.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write into read-only directories";
  std::filesystem::permissions(drive_.path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  Imploded r = RunImplode(RandomBytes(30000, 16));
  // Restored before the checks, because deleting files from a directory needs write permission on
  // it.
  std::filesystem::permissions(drive_.path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(r.result.error, kDosAccessDenied);
  EXPECT_FALSE(SpillExists());
}

TEST(ImplodeSmallDisk, SpillFileFillingTheDiskIsAWriteError) {
  // Close to 120000 bytes of items cannot fit on this drive. The test makes its own drive with a
  // size, so it does not use the fixture.
  SpillDrive drive(20000);
  ASSERT_EQ(drive.changeDirResult, 0);
  Imploded r = RunImplode(RandomBytes(30000, 17));
  EXPECT_EQ(r.result.error, 101);
  EXPECT_FALSE(drive.Has(kSpillName));
}

// Our own explode reads what implode writes.
TEST_F(ImplodeTest, ExplodeRestoresEveryCase) {
  for (const ImplodeCase& c : kCases) {
    std::vector<uint8_t> data = c.make();
    Imploded r = RunImplode(data, c.lazy, c.chain);
    // A failed encode ends the whole loop, while a wrong decode below is reported by name and the
    // remaining cases still run.
    ASSERT_EQ(r.result.error, 0);
    DecodeRun back = DecodeMember(6, r.result.flags, r.out, static_cast<uint32_t>(data.size()));
    EXPECT_EQ(back.error, 0) << c.name;
    EXPECT_TRUE(back.bytes == data) << c.name;
  }
}

}  // namespace
}  // namespace csk::test
