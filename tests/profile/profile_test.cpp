// Profile files over a temporary drive: lookup rules (case, blanks, comments, sizes, defaults), numbers,
// and writing that keeps the rest of the file and never loses it on a failed write.
#include "platform/profile/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/dos_files.h"
#include "support/drive_map.h"
#include "support/host_files.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

class Profile : public ::testing::Test {
 protected:
  static constexpr uint64_t kFloppyBytes = 1000;

  void SetUp() override {
    WriteText(C() / "CSK.INI",
              "; settings\r\n"
              "[ZipDefaults]\r\n"
              "DefaultName = BACKUP  \r\n"
              "ZipCmd=Freshen\r\n"
              ";CompMethod=3\r\n"
              "Empty=\r\n"
              "NoEquals\r\n"
              "Comment=a ; b\r\n"
              "DeflateLevel\t=\t7\t\r\n"
              "\r\n"
              "  [ generaldefaults ]  \r\n"
              "OutPutDir=C:\\OUT\r\n"
              "WinX=102abc\r\n"
              "WinY=-15\r\n"
              "WinW=abc\r\n"
              "Dup=first\r\n"
              "dup=second\r\n"
              "[ZIPDEFAULTS]\r\n"
              "Later=only in the second copy\r\n"
              "[Unterminated\r\n"
              "Key=u\r\n"
              "[Accents\xC9]\r\n"
              "K=accent\r\n");
  }
  static std::string Get(const std::string& section, const std::string& key, size_t size = 80) {
    return GetProfileString("C:\\CSK.INI", section, key, "dflt", size);
  }
  std::filesystem::path C() const { return drives_.Host('C'); }
  std::filesystem::path A() const { return drives_.Host('A'); }

  TempDrives drives_{{{'C'}, {'A', kFloppyBytes}}};
};

TEST_F(Profile, LooksUpValues) {
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"ZipDefaults", "DefaultName", "BACKUP"},  // blanks around the value removed
      {"zipdefaults", "ZIPCMD", "Freshen"},      // without regard to case
      {"ZipDefaults", "CompMethod", "dflt"},     // commented out
      {"ZipDefaults", "Empty", ""},              // present but empty: not the default
      {"ZipDefaults", "NoEquals", "dflt"},
      {"ZipDefaults", "Comment", "a ; b"},          // ';' starts a comment only at the start of a line
      {"ZipDefaults", "DeflateLevel", "7"},         // tabs are blanks too
      {"GeneralDefaults", "OutPutDir", "C:\\OUT"},  // blanks inside the brackets ignored
      {"GeneralDefaults", "Dup", "first"},          // the first line of a key
      {"ZipDefaults", "Later", "dflt"},             // only the first section of a name
      {"Unterminated", "Key", "u"},
      {"ACCENTS\xE9", "k", "accent"},  // ANSI case
      {"NoSuchSection", "DefaultName", "dflt"},
      {"ZipDefaults", "NoSuchKey", "dflt"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
  EXPECT_EQ(GetProfileString("C:\\NONE.INI", "ZipDefaults", "ZipCmd", "Add", 8), "Add");
  EXPECT_EQ(GetProfileString("Q:\\CSK.INI", "ZipDefaults", "ZipCmd", "Add", 8), "Add");
}

TEST_F(Profile, CutsToTheSizeLessOne) {
  EXPECT_EQ(Get("ZipDefaults", "ZipCmd", 4), "Fre");
  EXPECT_EQ(Get("ZipDefaults", "ZipCmd", 8), "Freshen");
  EXPECT_EQ(Get("ZipDefaults", "ZipCmd", 1), "");
  EXPECT_EQ(Get("ZipDefaults", "ZipCmd", 0), "");
  EXPECT_EQ(GetProfileString("C:\\CSK.INI", "X", "Y", "default  ", 80), "default");  // trailing blanks go
  EXPECT_EQ(GetProfileString("C:\\CSK.INI", "X", "Y", "default", 4), "def");
}

TEST_F(Profile, ReadsNumbers) {
  EXPECT_EQ(GetProfileInt("C:\\CSK.INI", "ZipDefaults", "DeflateLevel", 9), 7);
  EXPECT_EQ(GetProfileInt("C:\\CSK.INI", "GeneralDefaults", "WinX", 10), 102);  // leading digits
  EXPECT_EQ(GetProfileInt("C:\\CSK.INI", "GeneralDefaults", "WinY", 10), -15);
  EXPECT_EQ(GetProfileInt("C:\\CSK.INI", "GeneralDefaults", "WinW", 470), 0);  // present, not a number
  EXPECT_EQ(GetProfileInt("C:\\CSK.INI", "GeneralDefaults", "WinH", 300), 300);
  EXPECT_EQ(GetProfileInt("C:\\CSK.INI", "ZipDefaults", "Empty", 5), 0);
}

TEST_F(Profile, WritingKeepsTheRestOfTheFile) {
  const std::string before = ReadText(C() / "CSK.INI");
  ASSERT_TRUE(WriteProfileString("C:\\CSK.INI", "zipdefaults", "zipcmd", "Move"));
  std::string expected = before;
  expected.replace(expected.find("ZipCmd=Freshen"), 14, "zipcmd=Move");
  EXPECT_EQ(ReadText(C() / "CSK.INI"), expected);

  // A new key goes after the section's last line, before the blank line and the next section.
  ASSERT_TRUE(WriteProfileString("C:\\CSK.INI", "ZipDefaults", "StorePaths", "Yes"));
  const std::string level = "DeflateLevel\t=\t7\t\r\n";
  expected.replace(expected.find(level), level.size(), level + "StorePaths=Yes\r\n");
  EXPECT_EQ(ReadText(C() / "CSK.INI"), expected);

  ASSERT_TRUE(WriteProfileString("C:\\CSK.INI", "UnZipDefaults", "OverWritePrompt", "No"));
  expected += "\r\n[UnZipDefaults]\r\nOverWritePrompt=No\r\n";
  EXPECT_EQ(ReadText(C() / "CSK.INI"), expected);
  EXPECT_EQ(Get("UnZipDefaults", "OverWritePrompt"), "No");
  EXPECT_FALSE(fs::exists(C() / "CSK.$$$"));
  EXPECT_FALSE(fs::exists(C() / "CSK.$B$"));
}

TEST_F(Profile, WritingCreatesAFileWithItsLineEnds) {
  ASSERT_TRUE(WriteProfileString("C:\\NEW.INI", "S", "K", "v"));
  EXPECT_EQ(ReadText(C() / "NEW.INI"), "[S]\r\nK=v\r\n");
  WriteText(C() / "UNIX.INI", "[S]\nA=1\n");
  ASSERT_TRUE(WriteProfileString("C:\\UNIX.INI", "S", "B", "2"));
  EXPECT_EQ(ReadText(C() / "UNIX.INI"), "[S]\nA=1\nB=2\n");
}

TEST_F(Profile, RefusesWritesThatWouldBreakTheFile) {
  const std::string before = ReadText(C() / "CSK.INI");
  EXPECT_FALSE(WriteProfileString("C:\\CSK.INI", "ZipDefaults", "ZipCmd", "Add\r\n[Evil]"));
  EXPECT_FALSE(WriteProfileString("C:\\CSK.INI", "ZipDefaults", "Zip=Cmd", "Add"));
  EXPECT_FALSE(WriteProfileString("C:\\CSK.INI", "Zip]Defaults", "ZipCmd", "Add"));
  EXPECT_FALSE(WriteProfileString("C:\\CSK.INI", "ZipDefaults", " ", "Add"));
  EXPECT_FALSE(WriteProfileString("C:\\CSK.INI", "ZipDefaults", ";ZipCmd", "Add"));
  EXPECT_FALSE(WriteProfileString("C:\\NODIR\\X.INI", "S", "K", "v"));
  EXPECT_EQ(ReadText(C() / "CSK.INI"), before);
}

TEST_F(Profile, FailedWriteLeavesTheOldFile) {
  const std::string before = ReadText(C() / "CSK.INI");
  chmod((C() / "CSK.INI").c_str(), 0444);
  EXPECT_FALSE(WriteProfileString("C:\\CSK.INI", "ZipDefaults", "ZipCmd", "Move"));
  chmod((C() / "CSK.INI").c_str(), 0644);
  // Each step of the replacement failing: the write and the close of the work file (the first close is
  // the reading's), moving the old file aside, and moving the work file into its place.
  struct Step {
    DosFaultOp op;
    int nth;
  } steps[] = {
      {DosFaultOp::kWrite, 1}, {DosFaultOp::kClose, 2}, {DosFaultOp::kRename, 1}, {DosFaultOp::kRename, 2}};
  for (const Step& step : steps) {
    DosInjectFault(step.op, step.nth, kDosWriteError);
    EXPECT_FALSE(WriteProfileString("C:\\CSK.INI", "ZipDefaults", "ZipCmd", "Move"));
    DosClearFaults();
    EXPECT_EQ(ReadText(C() / "CSK.INI"), before);
    EXPECT_FALSE(fs::exists(C() / "CSK.$$$"));
    EXPECT_FALSE(fs::exists(C() / "CSK.$B$"));
  }
  // A full disk: the work file cannot be completed, the old file stays.
  WriteText(A() / "CSK.INI", before);
  WriteText(A() / "FILL.DAT", std::string(kFloppyBytes - before.size() - 10, 'f'));
  EXPECT_FALSE(WriteProfileString("A:\\CSK.INI", "ZipDefaults", "ZipCmd", "Move"));
  EXPECT_EQ(ReadText(A() / "CSK.INI"), before);
  EXPECT_FALSE(fs::exists(A() / "CSK.$$$"));
}

}  // namespace
}  // namespace csk::test
