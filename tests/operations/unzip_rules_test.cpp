// The rules of a run that need no window: the announcing line of each method, the newer-only decision
// and the gauge's percentage.
#include "operations/unzip_rules.h"

#include <gtest/gtest.h>

namespace csk {
namespace {

TEST(UnzipRules, EachMethodIsAnnouncedInItsWordsAndCutTo50) {
  struct Case {
    uint8_t method;
    std::optional<std::string> line;
  };
  // Methods 2 and 5 share one wording. For 7 and 9 there is no line at all, which differs from an
  // empty one.
  const Case cases[] = {{0, "Extracting C:\\A.TXT"}, {1, "UnShrinking C:\\A.TXT"},
                        {2, "Expanding:C:\\A.TXT"},  {5, "Expanding:C:\\A.TXT"},
                        {6, "Exploding C:\\A.TXT"},  {8, "Inflating C:\\A.TXT"},
                        {7, std::nullopt},           {9, std::nullopt}};
  // The method is converted to int for the failure message, since a uint8_t would be printed as a
  // character.
  for (const Case& c : cases) EXPECT_EQ(ReportLine(c.method, "C:\\A.TXT"), c.line) << int{c.method};
  // Uncut, this line would have 73 characters: 10 for the word and its blank, 3 for the drive and
  // 60 for the name.
  const auto line = ReportLine(8, "C:\\" + std::string(60, 'X'));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->size(), kUnzipLineLength);
}

TEST(UnzipRules, NewerOnlyDecidesByTheStampsAndOtherwiseOverwriteOrTheQuestion) {
  // The date sits in the high 16 bits, so comparing whole stamps compares dates first and times
  // second.
  const uint32_t stamp = (0x5821u << 16) | 0x6000;
  EXPECT_EQ(SettleExisting(true, false, stamp, stamp - 1), ExistingFile::kReplace);
  // Equal stamps do not count as newer, so the file on disk stays even though overwriting is on.
  EXPECT_EQ(SettleExisting(true, true, stamp, stamp), ExistingFile::kKeep);
  // The sum is date 0x5822 with time 0, the day after the member's date.
  EXPECT_EQ(SettleExisting(true, true, stamp, stamp + (1u << 16) - 0x6000), ExistingFile::kKeep)
      << "a later date wins over an earlier time";
  EXPECT_EQ(SettleExisting(false, true, stamp, stamp + 1), ExistingFile::kReplace);
  EXPECT_EQ(SettleExisting(false, false, stamp, stamp - 1), ExistingFile::kAsk);
}

TEST(UnzipRules, TheGaugeCountsMembersInATestAndBytesOtherwiseAndStopsAt100) {
  EXPECT_EQ(RunPercent(true, 3, 10, 0, 0), 30);
  EXPECT_EQ(RunPercent(true, 3, 0, 0, 0), 0);
  // 4000000000 x 100 needs more than 32 bits. The quotient is about 95.2 and is cut to 95.
  EXPECT_EQ(RunPercent(false, 0, 10, 4000000000u, 4200000000u), 95) << "no overflow of done x 100";
  // A total of zero gives 0 instead of a division by zero.
  EXPECT_EQ(RunPercent(false, 0, 10, 5, 0), 0);
  // 9 of 4 would be 225 percent, so the result is held at 100.
  EXPECT_EQ(RunPercent(false, 0, 10, 9, 4), 100);
}

TEST(UnzipRules, SummariesKeepTheirBlanksAndCommas) {
  // The leading newline belongs to the text, and "files" stays plural even for 1.
  EXPECT_EQ(TestSummary(10, 1), "\nTested 10 files.  Found 1 bad files.");
  EXPECT_EQ(ExtractSummary(1234567, 3), "\nExtracted 1,234,567 bytes from 3 files.");
}

}  // namespace
}  // namespace csk
