// The mark dialog's counter and details texts.
#include "marking/mark_texts.h"

#include <gtest/gtest.h>

namespace csk {
namespace {

// These cases hold the widths and separators that the counter and details columns depend on.
TEST(MarkTexts, MarkedFilesArePaddedToSixAndBytesGroupedForFourToNineDigits) {
  EXPECT_EQ(MarkedFilesText(0), "0     ");
  EXPECT_EQ(MarkedFilesText(16380), "16380 ");
  // Six is a minimum width and not a limit: a count of seven digits comes back whole, with no
  // blank after it.
  EXPECT_EQ(MarkedFilesText(1234567), "1234567");
  struct Case {
    int64_t bytes;
    const char* text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {1234567, "1,234,567"},
               {999999999, "999,999,999"},
               {1000000000, "1000000000"},
               {4294967295, "4294967295"}};
  // Commas stop after nine digits, so 999,999,999 is grouped and 1000000000 is not. The last case
  // is the largest 32-bit unsigned value and must not come out negative.
  for (const Case& c : cases) EXPECT_EQ(MarkedBytesText(c.bytes), c.text) << c.bytes;
}

TEST(MarkTexts, DetailsAreSizeRightAlignedThenDateAndTime) {
  // 9 September 2003, 14:07:30 and 5 January 1994, 00:30:00.
  const DosDateTime autumn = (uint32_t{(23u << 9) | (9u << 5) | 9u} << 16) | ((14u << 11) | (7u << 5) | 15u);
  // Years count from 1980, so 14 in the top bits is 1994. The hour bits are left at 0 to reach the
  // midnight case, which is shown as 12 with an A.
  const DosDateTime winter = (uint32_t{(14u << 9) | (1u << 5) | 5u} << 16) | (30u << 5);
  EXPECT_EQ(DetailsText(20, autumn), "        20   Sep 09, 2003   02:07P");
  EXPECT_EQ(DetailsText(1234567, winter), " 1,234,567   Jan 05, 1994   12:30A");
  // The size field is ten wide. Ten digits fill it exactly because they carry no commas, and the
  // value lies above the signed 32-bit range.
  EXPECT_EQ(DetailsText(3000000000u, winter), "3000000000   Jan 05, 1994   12:30A");
}

}  // namespace
}  // namespace csk
