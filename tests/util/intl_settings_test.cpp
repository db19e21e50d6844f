// Tests of loading the international settings from WIN.INI and WSINTL.INI in the Windows directory.
#include <gtest/gtest.h>

#include "support/drive_map.h"
#include "support/host_files.h"
#include "util/format.h"

namespace csk {
namespace {

// Each test puts INI files into the host directory behind C:, which CSK_WINDIR names as the
// Windows directory, calls LoadIntlSettings and checks the program-wide settings through Intl()
// and the formatting that reads them. drives_ must stay declared before windir_, whose initializer
// uses it. TearDown puts the defaults back because the settings outlive the test.
class LoadIntl : public ::testing::Test {
 protected:
  void TearDown() override { SetIntlSettings(IntlSettings{}); }
  test::TempDrives drives_{{{'C'}, {'D', 1 << 20}}};
  test::ScopedEnv windir_{"CSK_WINDIR", drives_.Host('C').string()};
};

TEST_F(LoadIntl, ReadsSeparatorSuffixesAndMonthNames) {
  // The sTime under [windows] is a decoy: only the one under [intl] may be taken.
  test::WriteText(drives_.Host('C') / "WIN.INI",
                  "[windows]\r\nsTime=-\r\n[intl]\r\nsTime=.\r\ns1159=vorm.\r\ns2359=nachmittags\r\n");
  test::WriteText(drives_.Host('C') / "WSINTL.INI",
                  "[date names]\r\nm3=M\xE4rz\r\nm5=Mai\r\nm10=OktoberOktoberOktober\r\n");
  LoadIntlSettings();
  EXPECT_EQ(Intl().timeSeparator, '.');
  EXPECT_EQ(Intl().amSuffix, "vorm.");
  EXPECT_EQ(Intl().pmSuffix, "nachm");  // cut to 5 characters
  EXPECT_EQ(Intl().monthNames[3], "M\xE4rz");
  EXPECT_EQ(Intl().monthNames[10], "OktoberOktoberO");  // cut to 15
  EXPECT_EQ(Intl().monthNames[4], "April");             // a missing key keeps the built-in name
  EXPECT_EQ(FormatDate("nnn dd, yyyy", 5, 5, 1994), "Mai 05, 1994");
  // Hour 14 becomes 02 because suffixes are set, and five t's just hold the cut "nachm".
  EXPECT_EQ(FormatTime("hh:mm:ss ttttt", MakeTime(14, 7, 30)), "02.07.30 nachm");
}

TEST_F(LoadIntl, MissingFilesKeepTheDefaults) {
  // Starting from values unlike the defaults shows that loading replaces them even when neither
  // file exists.
  SetIntlSettings(IntlSettings{'#', "x", "y", {}});
  LoadIntlSettings();
  const IntlSettings defaults;
  EXPECT_EQ(Intl().timeSeparator, ':');
  EXPECT_EQ(Intl().amSuffix, "AM");
  EXPECT_EQ(Intl().pmSuffix, "PM");
  EXPECT_EQ(Intl().monthNames, defaults.monthNames);
}

TEST_F(LoadIntl, EmptyValuesGiveTheTwentyFourHourClockButKeepTheSeparator) {
  // An empty suffix counts as a value, whereas an empty separator falls back to ':'.
  test::WriteText(drives_.Host('C') / "WIN.INI", "[intl]\nsTime=\ns1159=\ns2359=\n");
  LoadIntlSettings();
  EXPECT_EQ(Intl().timeSeparator, ':');
  EXPECT_EQ(Intl().amSuffix, "");
  EXPECT_EQ(FormatTime("hh:mm:ss tt", MakeTime(14, 7, 30)), "14:07:30   ");
}

TEST_F(LoadIntl, WindowsDirectoryOutsideEveryDriveKeepsTheDefaults) {
  test::TempDir elsewhere;  // not below C: or D:
  test::WriteText(elsewhere.path() / "WIN.INI", "[intl]\nsTime=.\n");
  test::ScopedEnv windir("CSK_WINDIR", elsewhere.str());
  LoadIntlSettings();
  EXPECT_EQ(Intl().timeSeparator, ':');
}

}  // namespace
}  // namespace csk
