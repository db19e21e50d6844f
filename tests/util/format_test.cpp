// Tests of the picture formatting of dates, times and numbers: field widths, cut digits, month names,
// the 12/24-hour choice and suffix runs, the time separator, and comma grouping.
#include "util/format.h"

#include <gtest/gtest.h>

#include <string>

#include "support/dos_stamps.h"

namespace csk {
namespace {

IntlSettings WithSuffixes(const std::string& am, const std::string& pm) {
  IntlSettings s;
  s.amSuffix = am;
  s.pmSuffix = pm;
  return s;
}

TEST(FormatDate, FillsRunsOfThePicture) {
  const struct {
    std::string picture;
    uint16_t day, month, year;
    std::string result;
  } cases[] = {
      {"mm-dd-yy", 5, 1, 1994, "01-05-94"},
      {"nnn dd, yyyy", 5, 1, 1994, "Jan 05, 1994"},
      {"mm-dd-yy", 9, 9, 2003, "09-09-03"},
      {"nnn dd, yyyy", 30, 9, 1999, "Sep 30, 1999"},
      {"yyy", 1, 1, 1994, "994"},
      {"m/d/y", 25, 12, 1994, "2/5/4"},              // one-letter runs keep the last digit
      {"yyyyyy", 1, 1, 1994, "001994"},
      {"nnnnnnnnnn|", 1, 5, 1994, "May       |"},    // short names are padded with blanks
      {"nnn", 1, 13, 1994, "   "},                  // no name for a month outside 1 to 12
      {"dd mm yy dd", 7, 3, 2001, "07 03 01 dd"},    // only the first run of a letter is a field
      {"", 1, 1, 1994, ""},
      {"Date: x", 1, 1, 1994, "Date: x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    EXPECT_EQ(FormatDate(c.picture, c.day, c.month, c.year, IntlSettings{}), c.result);
  }
}

TEST(FormatDate, UsesTheConfiguredMonthNames) {
  IntlSettings s;
  s.monthNames[5] = "Mai";
  EXPECT_EQ(FormatDate("nnn dd, yyyy", 5, 5, 1994, s), "Mai 05, 1994");
  s.monthNames[5] = "Ma";
  EXPECT_EQ(FormatDate("nnn dd, yyyy", 5, 5, 1994, s), "Ma  05, 1994");
}

TEST(FormatTime, ClockSuffixesAndSeparator) {
  const IntlSettings defaults;
  IntlSettings fullStop;
  fullStop.timeSeparator = '.';
  IntlSettings colonSuffix = WithSuffixes("a:m", "p:m");
  colonSuffix.timeSeparator = '.';
  const IntlSettings none = WithSuffixes("", "");
  const IntlSettings lower = WithSuffixes("a", "p");
  const IntlSettings amOnly = WithSuffixes("", "PM");  // one empty suffix keeps the 24-hour clock

  const struct {
    const IntlSettings* settings;
    std::string picture;
    int32_t time;
    std::string result;
  } cases[] = {
      {&defaults, "hh:mmt", MakeTime(14, 7, 30), "02:07P"},
      {&defaults, "hh:mm:ss tt", MakeTime(0, 30, 0), "12:30:00 AM"},
      {&defaults, "hh:mm:ss tt", MakeTime(12, 0, 0), "12:00:00 PM"},
      {&defaults, "hh:mm:ss tt", MakeTime(23, 59, 59), "11:59:59 PM"},
      {&defaults, "hh:mm:ss tt", MakeTime(11, 59, 59), "11:59:59 AM"},
      {&defaults, "hh:mm:ss tttt", MakeTime(13, 0, 0), "01:00:00 PM  "},
      {&defaults, "hh:mm:ss", MakeTime(14, 7, 30), "14:07:30"},  // no suffix field: 24-hour clock
      {&none, "hh:mm:ss tt", MakeTime(14, 7, 30), "14:07:30   "},
      {&none, "hh:mmt", MakeTime(14, 7, 30), "14:07 "},
      {&none, "t hh t", MakeTime(9, 0, 0), "  09  "},  // every t from the first one
      {&lower, "hh:mm:ss tt", MakeTime(9, 5, 3), "09:05:03 a "},
      {&fullStop, "hh:mm:ss tt", MakeTime(9, 5, 3), "09.05.03 AM"},
      {&colonSuffix, "hh:mm ttt", MakeTime(21, 5, 0), "09.05 p:m"},  // a ':' of the suffix stays
      {&amOnly, "hh:mm tt", MakeTime(14, 7, 0), "14:07 PM"},
      {&amOnly, "hh:mm tt", MakeTime(9, 7, 0), "09:07   "},
      {&defaults, "h:mm", MakeTime(9, 5, 0), "9:05"},
      {&defaults, "hh:mm", 86400 + 60, "00:01"},  // out-of-range times wrap into the day
      {&defaults, "hh:mm", -60, "23:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture + " / " + c.result);
    EXPECT_EQ(FormatTime(c.picture, c.time, *c.settings), c.result);
  }
}

TEST(FormatTime, MakeTimeWrapsHoursAndTheDay) {
  EXPECT_EQ(MakeTime(24, 0, 0), 0);
  EXPECT_EQ(MakeTime(25, 0, 0), 3600);
  EXPECT_EQ(MakeTime(14, 7, 30), 14 * 3600 + 7 * 60 + 30);
  EXPECT_EQ(MakeTime(23, 63, 62), (23 * 3600 + 63 * 60 + 62) % 86400);  // the widest stamp fields
}

TEST(FormatTime, CurrentTimeReadsTheClockSource) {
  SetClockSource([] { return ClockReading{13, 45, 6}; });
  EXPECT_EQ(CurrentTime(), MakeTime(13, 45, 6));
  SetClockSource(nullptr);
  int32_t now = CurrentTime();
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 86400);
}

TEST(FormatFileStamp, SplitsTheDosDateTime) {
  SetIntlSettings(IntlSettings{});
  DosDateTime stamp = test::DosStamp(2009, 3, 14, 17, 42, 58);
  EXPECT_EQ(FormatFileDate(stamp), "03-14-09");
  EXPECT_EQ(FormatFileTime(stamp), "05:42P");
  // Invalid calendar values are shown as they are: month bits 0 give 00.
  EXPECT_EQ(FormatFileDate(0), "00-00-80");
  EXPECT_EQ(FormatFileTime(0), "12:00A");
}

TEST(FormatNumber, DecimalAndCommaGroups) {
  const struct {
    int64_t value;
    std::string number;
    std::string count;
  } cases[] = {
      {0, "0", "0"},
      {999, "999", "999"},
      {1000, "1000", "1,000"},
      {1234567, "1234567", "1,234,567"},
      {100000, "100000", "100,000"},
      {-5, "-5", "-5"},
      {-123, "-123", "-123"},  // the sign is not a digit: no comma after it
      {-1234, "-1234", "-1,234"},
      {2147483647, "2147483647", "2,147,483,647"},
      {4294967295, "4294967295", "4,294,967,295"},  // the largest member size
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.value), c.number);
    EXPECT_EQ(FormatCount(c.value), c.count);
  }
}

TEST(IntlSettingsTest, SetCutsLongValuesToTheirSlots) {
  IntlSettings s;
  s.amSuffix = "morning";
  s.monthNames[1] = "AVeryLongMonthNameIndeed";
  SetIntlSettings(s);
  EXPECT_EQ(Intl().amSuffix, "morni");
  EXPECT_EQ(Intl().monthNames[1], "AVeryLongMonthN");
  EXPECT_EQ(FormatTime("hh tttttt", MakeTime(1, 0, 0)), "01 morni ");
  SetIntlSettings(IntlSettings{});
  EXPECT_EQ(FormatDate("nnn", 1, 1, 1994), "Jan");
}

}  // namespace
}  // namespace csk
