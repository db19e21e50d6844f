// The zip dialog's texts and small rules: the list line's columns, the totals, the radios' meanings, the
// status lines, the percentage, the floppy question and the pumping clock.
#include <gtest/gtest.h>

#include "operations/zip_status.h"

namespace csk::test {
namespace {

constexpr DosDateTime Stamp(int year, int month, int day) {
  return static_cast<DosDateTime>(((year - 1980) << 25) | (month << 21) | (day << 16));
}

TEST(ZipStatus, ListLineHasItsColumns) {
  const std::string line = ZipListLine("C:\\DATA\\REPORT.TXT", 1234567, Stamp(1994, 3, 7));
  EXPECT_EQ(line, "REPORT.TXT     03-07-94   1,234,567");
  EXPECT_EQ(line.size(), kZipListLineLength);
  EXPECT_EQ(ZipListLine("A.B", 0, Stamp(2001, 12, 31)), "A.B            12-31-01           0");
  EXPECT_EQ(ZipTotalsText(3000000, 2), "3,000,000 bytes in 2 files");
}

TEST(ZipStatus, RadiosStatusLinesAndPercent) {
  EXPECT_EQ(ZipActionOfRadio(2), actions::ZipAction::kFreshen);
  EXPECT_EQ(ZipActionOfRadio(4), actions::ZipAction::kMove);
  EXPECT_EQ(ZipMethodOfRadio(1), MethodPreference::kDeflate);
  EXPECT_EQ(ZipMethodOfRadio(4), MethodPreference::kStore);
  EXPECT_EQ(ZipMethodOfRadio(9), MethodPreference::kDeflate);
  EXPECT_EQ(MethodRequestedText(1, 9), "Deflation requested....\nDeflation level = 9");
  EXPECT_EQ(MethodRequestedText(3, 9), "Shrinking requested....");
  struct Case {
    uint8_t code;
    const char* line;
  } cases[] = {{0, "Storing A.TXT"}, {1, "Shrinking A.TXT"}, {6, "Imploding A.TXT"}, {8, "Deflating A.TXT"},
               {3, "compressing A.TXT"}};
  for (const Case& c : cases) EXPECT_EQ(MemberStatusLine(c.code, "A.TXT"), c.line);
  EXPECT_EQ(ProgressPercent(0, 0), 0);
  EXPECT_EQ(ProgressPercent(1, 3), 33);
  EXPECT_EQ(ProgressPercent(4000000000u, 4000000000u), 100);  // no overflow on the way
  EXPECT_EQ(ProgressPercent(7, 5), 100);
}

TEST(ZipStatus, FloppyTexts) {
  EXPECT_EQ(FloppyQuestion(1457664, 1501024),
            "1,457,664 bytes are free on the target floppy.\nZip file size approximates 1,501,024 bytes.\n"
            "Do you wish to try anyway?");
  EXPECT_EQ(FloppyFullText("DISK.ZIP", 'B', "C:\\TMP\\DISK.ZIP"),
            "DISK.ZIP does not fit on floppy drive B!\nIt is kept as C:\\TMP\\DISK.ZIP.");
}

// The first call pumps; later ones only once the interval has passed since the last pump.
TEST(ZipStatus, PumpThrottleSpacesOutThePumps) {
  std::chrono::steady_clock::time_point now{};
  PumpThrottle throttle([&] { return now; });
  EXPECT_TRUE(throttle.Due());
  now += PumpThrottle::kInterval - std::chrono::milliseconds(1);
  EXPECT_FALSE(throttle.Due());
  now += std::chrono::milliseconds(1);
  EXPECT_TRUE(throttle.Due());
  now += PumpThrottle::kInterval - std::chrono::milliseconds(1);
  EXPECT_FALSE(throttle.Due());
}

}  // namespace
}  // namespace csk::test
