// Reading CSK.INI into the program's defaults: the conversions of each kind of key with the cases that
// decide them (buffer cuts, case, first-character numbers, 16-bit window values), the start-up directory
// made current, and the browser taken only when it exists.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <functional>

#include "app_fixture.h"

namespace csk::test {
namespace {

// Each test goes through a real CSK.INI on the test's drive C, so the finding of sections and keys
// is covered together with the conversion of the values.
class SettingsTest : public ShellTest {
 protected:
  // Writes the file by its host path and reads it back by its DOS path; both must name the same
  // place. The second argument of ReadSettings is the program's directory, which stands in when
  // StartUpDir cannot be entered. The read has a side effect: it changes the current directory.
  Settings ReadWith(const std::string& ini) {
    WriteText(C() / "PROG" / "CSK.INI", ini);
    return ReadSettings("C:\\PROG\\CSK.INI", "C:\\PROG");
  }
};

// One row of the table: a single key under its section and the condition the resulting settings
// must meet.
struct KeyCase {
  const char* section;
  const char* key;
  const char* value;  // nullptr: the key is missing
  // A predicate instead of an expected value, because the fields under test are strings, flags,
  // numbers and an enumeration.
  std::function<bool(const Settings&)> holds;
  const char* what;
};

TEST_F(SettingsTest, EachKeyConvertsItsValue) {
  // Worked values: LONGERNAME has 10 characters and keeps 8; Freshened is cut to Freshen, which
  // then matches; Yesterday is cut to Yes. 0x200 is 2*256 = 512 and $1F4 is 256+240+4 = 500, while
  // 40000 exceeds 32767, the largest signed 16-bit value, so WinY stays 10. CompMethod=12 gives 1,
  // which is also the default, so it is the rows with 3 and 7 that show the digit being read. A
  // new row proves most when its result differs from the default.
  const KeyCase cases[] = {
      {"ZipDefaults", "DefaultName", "BACKUP", [](const Settings& s) { return s.defaultName == "BACKUP"; },
       "a name is taken as written"},
      {"ZipDefaults", "DefaultName", "LONGERNAME",
       [](const Settings& s) { return s.defaultName == "LONGERNA"; }, "a name is cut to 8 characters"},
      {"ZipDefaults", "ZipCmd", "freshen",
       [](const Settings& s) { return s.zipAction == ZipAction::kFreshen; }, "the action word ignores case"},
      {"ZipDefaults", "ZipCmd", "UPDATE", [](const Settings& s) { return s.zipAction == ZipAction::kUpdate; },
       "update"},
      {"ZipDefaults", "ZipCmd", "Move", [](const Settings& s) { return s.zipAction == ZipAction::kMove; },
       "move"},
      {"ZipDefaults", "ZipCmd", "Delete", [](const Settings& s) { return s.zipAction == ZipAction::kAdd; },
       "an unknown word gives Add"},
      {"ZipDefaults", "ZipCmd", "Freshened",
       [](const Settings& s) { return s.zipAction == ZipAction::kFreshen; },
       "the word is read through a buffer of seven characters"},
      {"ZipDefaults", "FileComment", "YES", [](const Settings& s) { return s.fileComment; },
       "a yes-flag ignores case"},
      {"ZipDefaults", "FileComment", "Yesterday", [](const Settings& s) { return s.fileComment; },
       "a yes-flag reads three characters"},
      {"ZipDefaults", "FileComment", "Y", [](const Settings& s) { return !s.fileComment; }, "Y is not yes"},
      {"ZipDefaults", "IndivComments", "yes", [](const Settings& s) { return s.indivComments; },
       "IndivComments"},
      {"ZipDefaults", "StorePaths", "Yes", [](const Settings& s) { return s.storePaths; }, "StorePaths"},
      {"ZipDefaults", "DriveLetter", "Yes", [](const Settings& s) { return s.driveLetter; }, "DriveLetter"},
      {"ZipDefaults", "DriveLetter", "No", [](const Settings& s) { return !s.driveLetter; }, "No is off"},
      {"ZipDefaults", "HostNames", "Yes", [](const Settings& s) { return s.hostNames; }, "HostNames"},
      {"ZipDefaults", "CompMethod", "12", [](const Settings& s) { return s.compMethod == 1; },
       "only the first digit counts"},
      {"ZipDefaults", "CompMethod", "3", [](const Settings& s) { return s.compMethod == 3; }, "shrink"},
      {"ZipDefaults", "CompMethod", "x", [](const Settings& s) { return s.compMethod == 1; },
       "a non-digit gives deflate"},
      {"ZipDefaults", "CompMethod", "7", [](const Settings& s) { return s.compMethod == 7; },
       "an out-of-range digit is kept for the dialog to mend"},
      {"ZipDefaults", "DeflateLevel", nullptr, [](const Settings& s) { return s.deflateLevel == 9; },
       "a missing level gives 9"},
      {"ZipDefaults", "DeflateLevel", "-1", [](const Settings& s) { return s.deflateLevel == 9; },
       "a lone sign is no number"},
      {"ZipDefaults", "DeflateLevel", "$5", [](const Settings& s) { return s.deflateLevel == 9; },
       "a lone hexadecimal mark is no number"},
      {"ZipDefaults", "DeflateLevel", "4", [](const Settings& s) { return s.deflateLevel == 4; }, "level 4"},
      {"GeneralDefaults", "OutPutDir", "d:\\Out", [](const Settings& s) { return s.destDir == "d:\\Out"; },
       "the output directory is taken verbatim"},
      {"GeneralDefaults", "WinW", "0x200", [](const Settings& s) { return s.winW == 512; },
       "0x is hexadecimal"},
      {"GeneralDefaults", "WinW", "abc", [](const Settings& s) { return s.winW == 470; },
       "an unreadable width keeps 470"},
      {"GeneralDefaults", "WinX", "-5", [](const Settings& s) { return s.winX == -5; }, "a negative edge"},
      {"GeneralDefaults", "WinY", "40000", [](const Settings& s) { return s.winY == 10; },
       "a value beyond 16 bits keeps the default"},
      {"GeneralDefaults", "WinH", "$1F4", [](const Settings& s) { return s.winH == 500; },
       "$ is hexadecimal"},
      {"GeneralDefaults", "CopyOverWritePrompt", "yes",
       [](const Settings& s) { return s.copyOverWritePrompt; }, "CopyOverWritePrompt"},
      {"UnZipDefaults", "OverWritePrompt", "Yes", [](const Settings& s) { return s.overWritePrompt; },
       "OverWritePrompt"},
      {"GeneralDefaults", "Threads", "6", [](const Settings& s) { return s.threads == 6; }, "six threads"},
      {"GeneralDefaults", "Threads", "-3", [](const Settings& s) { return s.threads == 0; },
       "a count below 1 means the cores"},
      {"ZipDefaults", "OverWritePrompt", "Yes", [](const Settings& s) { return !s.overWritePrompt; },
       "a key counts only in its own section"},
  };
  // Every row gets a file holding at most its own key, so no other row's value can influence the
  // result.
  for (const KeyCase& c : cases) {
    // The section header is written even for a missing key, so that case tests an absent key in a
    // present section, not an absent section.
    std::string ini = "[" + std::string(c.section) + "]\r\n";
    if (c.value != nullptr) ini += std::string(c.key) + "=" + c.value + "\r\n";
    // EXPECT and not ASSERT, so one failing row does not hide the rows after it.
    EXPECT_TRUE(c.holds(ReadWith(ini)))
        << c.what << ": " << c.key << "=" << (c.value ? c.value : "(missing)");
  }
}

TEST_F(SettingsTest, AMissingFileGivesEveryDefault) {
  // Calls ReadSettings directly, since ReadWith would create the file. A missing file is no error
  // at this level; refusing to run without it is left to start-up.
  const Settings s = ReadSettings("C:\\PROG\\CSK.INI", "C:\\PROG");
  EXPECT_EQ(s.defaultName, "");
  EXPECT_EQ(s.zipAction, ZipAction::kAdd);
  EXPECT_FALSE(s.fileComment || s.indivComments || s.storePaths || s.driveLetter);
  EXPECT_EQ(s.compMethod, 1);
  EXPECT_EQ(s.deflateLevel, 9);
  // With no StartUpDir to read, the directory passed as second argument is the result.
  EXPECT_EQ(s.currentDir, "C:\\PROG");
  EXPECT_EQ(s.destDir, "");
  EXPECT_EQ(s.winX, 10);
  EXPECT_EQ(s.winY, 10);
  EXPECT_EQ(s.winW, 470);
  EXPECT_EQ(s.winH, 300);
  EXPECT_EQ(s.fileBrowser, "");
  EXPECT_FALSE(s.copyOverWritePrompt || s.overWritePrompt);
}

TEST_F(SettingsTest, TheStartUpDirectoryIsUpperCasedAndMadeCurrent) {
  std::filesystem::create_directories(C() / "DATA");
  // Starts from the root, so that C:\DATA can only have become current through the read.
  DosChangeDir("C:\\");
  const Settings s = ReadWith("[GeneralDefaults]\r\nStartUpDir=c:\\data\r\n");
  EXPECT_EQ(s.currentDir, "C:\\DATA");
  // The returned text and the actual current directory are separate results, and both must agree.
  EXPECT_EQ(CurrentDir(), "C:\\DATA");
}

TEST_F(SettingsTest, AStartUpDirectoryThatCannotBeEnteredGivesTheProgramDirectory) {
  // Two ways to fail: a directory that does not exist, and a key that is present with an empty
  // value.
  for (const char* value : {"c:\\nowhere", ""}) {
    // Needed on each pass: the first one leaves C:\PROG current, and without the reset the second
    // would pass even if the read changed nothing.
    DosChangeDir("C:\\");
    const Settings s = ReadWith(std::string("[GeneralDefaults]\r\nStartUpDir=") + value + "\r\n");
    EXPECT_EQ(s.currentDir, "C:\\PROG") << value;
    EXPECT_EQ(CurrentDir(), "C:\\PROG") << value;
  }
}

TEST_F(SettingsTest, TheFileBrowserIsTakenOnlyWhenItExistsAsAFile) {
  WriteText(C() / "VIEW.EXE", "program");
  // An existing directory separates "the path exists" from "the path is a file"; only the latter
  // is accepted as a browser.
  std::filesystem::create_directories(C() / "TOOLS");
  EXPECT_EQ(ReadWith("[GeneralDefaults]\r\nFileBrowser=C:\\VIEW.EXE\r\n").fileBrowser, "C:\\VIEW.EXE");
  // A rejected path yields the same empty string as a missing key, so callers cannot tell the two
  // apart.
  EXPECT_EQ(ReadWith("[GeneralDefaults]\r\nFileBrowser=C:\\MISSING.EXE\r\n").fileBrowser, "");
  EXPECT_EQ(ReadWith("[GeneralDefaults]\r\nFileBrowser=C:\\TOOLS\r\n").fileBrowser, "");
}

}  // namespace
}  // namespace csk::test
