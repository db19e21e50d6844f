// The transaction log model: the line's form with the settable clock and the international settings,
// the cut of long lines, the limit of 16380 lines and the listener an open log window uses.
#include "app/transaction_log.h"

#include <gtest/gtest.h>

#include <vector>

#include "util/format.h"

namespace csk::test {
namespace {

// Checks the text TransactionLog stores for a message and what it does when full. The clock source
// and the international settings are global, so SetUp fixes both, with the time at 14:07:30, and
// TearDown resets them to keep later tests unaffected. With the clock fixed, a test can build an
// expected line with MakeLogLine and CurrentTime and get the same time.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetIntlSettings(IntlSettings{});
    SetClock(14, 7, 30);
  }
  void TearDown() override {
    SetClockSource(nullptr);
    SetIntlSettings(IntlSettings{});
  }
  static void SetClock(int h, int m, int s) {
    SetClockSource([h, m, s]() { return ClockReading{h, m, s}; });
  }
};

TEST_F(LogTest, ALineIsTheTimeSevenBlanksAndTheMessage) {
  TransactionLog log;
  log.AddLogLine("Started Caskell");
  // The first line must still show 02:07:30 PM after this change, since a line's time is fixed
  // when it is added. Half past midnight shows as 12, not 00.
  SetClock(0, 30, 0);
  log.AddLogLine("Edited CSK.INI");
  ASSERT_EQ(log.Count(), 2u);
  EXPECT_EQ(log.Line(0), "02:07:30 PM       Started Caskell");
  EXPECT_EQ(log.Line(1), "12:30:00 AM       Edited CSK.INI");
}

TEST_F(LogTest, TheTimeFollowsTheInternationalSettings) {
  IntlSettings intl;
  intl.timeSeparator = '.';
  intl.amSuffix = "";
  intl.pmSuffix = "";
  SetIntlSettings(intl);
  TransactionLog log;
  log.AddLogLine("Viewed C:\\A.TXT");
  // The time takes 8 columns and 10 blanks follow, so the message starts after column 18, just as
  // with 11 columns of time and 7 blanks.
  EXPECT_EQ(log.Line(0), "14.07.30          Viewed C:\\A.TXT");  // 24-hour clock, the suffix run blank
}

TEST_F(LogTest, LongMessagesAreCutToTheLineBuffer) {
  TransactionLog log;
  log.AddLogLine(std::string(280, 'x'));
  // A message of 280 characters fits whole: 11 + 7 + 280 = 298.
  EXPECT_EQ(log.Line(0).size(), 11u + 7u + 280u);
  log.AddLogLine(std::string(281, 'y'));
  EXPECT_EQ(log.Line(1).size(), kLogLineLength);
  log.AddLogLine(std::string(1000, 'z'));
  EXPECT_EQ(log.Line(2), MakeLogLine(std::string(281, 'z'), CurrentTime()));
}

TEST_F(LogTest, AtTheLimitTheOldestLineMakesRoomAndTheListenerIsTold) {
  TransactionLog log;
  std::vector<LogLineAdded> told;
  log.SetListener([&](const LogLineAdded& a) { told.push_back(a); });
  for (size_t i = 0; i < kLogLineLimit; ++i) log.AddLogLine("line " + std::to_string(i));
  ASSERT_EQ(told.size(), kLogLineLimit);
  EXPECT_EQ(told.back().index, kLogLineLimit - 1);
  EXPECT_FALSE(told.back().droppedOldest);
  EXPECT_EQ(log.DroppedCount(), 0u);

  log.AddLogLine("one more");
  EXPECT_EQ(log.Count(), kLogLineLimit);
  EXPECT_EQ(log.DroppedCount(), 1u);
  EXPECT_EQ(log.Line(0), MakeLogLine("line 1", CurrentTime()));
  EXPECT_EQ(log.Line(kLogLineLimit - 1), MakeLogLine("one more", CurrentTime()));
  ASSERT_EQ(told.size(), kLogLineLimit + 1);
  // The index is the same as for the last line that fitted, so only droppedOldest tells a listener
  // that the earlier lines moved up by one.
  EXPECT_EQ(told.back().index, kLogLineLimit - 1);
  EXPECT_TRUE(told.back().droppedOldest);

  // A removed listener hears nothing more.
  log.SetListener(nullptr);
  log.AddLogLine("unheard");
  EXPECT_EQ(told.size(), kLogLineLimit + 1);
}

}  // namespace
}  // namespace csk::test
