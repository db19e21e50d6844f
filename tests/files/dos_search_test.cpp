// Directory search over a temporary drive: patterns on DOS names, attribute masks, "." and "..", the end
// of a search and the results for missing directories and drives.
#include <sys/stat.h>

#include <vector>

#include "files/drive_fixture.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

class DosSearch : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    WriteText(C() / "DOCS" / "README.TXT", "12345");
    WriteText(C() / "DOCS" / "notes.txt", "n");
    WriteText(C() / "DOCS" / "MAKEFILE", "m");
    WriteText(C() / "DOCS" / "Long Report.text", "long");
    WriteText(C() / "DOCS" / ".secret.txt", "s");
    WriteText(C() / "DOCS" / "RO.TXT", "r");
    chmod((C() / "DOCS" / "RO.TXT").c_str(), 0444);
    fs::create_directories(C() / "DOCS" / "SUB.TXT");
  }

  // Every name a search yields, joined by blanks; the result that ended it after "|".
  static std::string Search(const std::string& pattern, uint8_t mask) {
    DosFindData found;
    std::string names;
    uint16_t rc = DosFindFirst(pattern, mask, found);
    while (rc == kDosOk) {
      names += (names.empty() ? "" : " ") + found.name;
      rc = DosFindNext(found);
    }
    return names + "|" + std::to_string(rc);
  }
};

TEST_F(DosSearch, PatternsAndMasks) {
  constexpr uint8_t kFiles = kAttrReadOnly | kAttrArchive;
  constexpr uint8_t kExpand = 0x2F;  // what file-spec expansion asks for: no directories
  constexpr uint8_t kAll = kAttrHidden | kAttrSystem | kAttrDirectory;
  struct Case {
    const char* pattern;
    uint8_t mask;
    const char* expected;
  } cases[] = {
      {"C:\\DOCS\\*.*", 0, "LONGRE~1.TEX MAKEFILE README.TXT RO.TXT notes.txt|18"},
      {"C:\\DOCS\\*.*", kFiles, "LONGRE~1.TEX MAKEFILE README.TXT RO.TXT notes.txt|18"},
      {"C:\\DOCS\\*.*", kExpand, "SECRET~1.TXT LONGRE~1.TEX MAKEFILE README.TXT RO.TXT notes.txt|18"},
      {"C:\\DOCS\\*.*", kAll,
       ". .. SECRET~1.TXT LONGRE~1.TEX MAKEFILE README.TXT RO.TXT SUB.TXT notes.txt|18"},
      {"C:\\DOCS\\*.TXT", kAttrDirectory, "README.TXT RO.TXT SUB.TXT notes.txt|18"},
      {"C:\\DOCS\\*", 0, "MAKEFILE|18"},  // '*' alone: names without an extension
      {"C:\\DOCS\\?????.T*", 0, "RO.TXT notes.txt|18"},
      {"C:\\DOCS\\readme.txt", 0, "README.TXT|18"},          // an exact name, any case
      {"C:\\DOCS\\long report.TEXT", 0, "LONGRE~1.TEX|18"},  // an exact long name
      {"C:\\DOCS\\SUB.TXT", 0, "|18"},                       // a directory needs its bit
      {"C:\\DOCS\\SUB.TXT", kAttrDirectory, "SUB.TXT|18"},
      {"C:\\DOCS\\*.ZIP", kAll, "|18"},
      {"C:\\DOCS\\*.*", kAttrVolume, "|18"},  // no volume labels
      {"C:\\*.*", kAll, "DOCS|18"},           // no "." or ".." in a root
      {"C:\\DOCS\\", kAll, "|18"},
      {"C:\\NODIR\\*.*", kAll, "|3"},
      {"C:\\DOCS\\README.TXT\\*.*", kAll, "|3"},
      {"Q:\\*.*", kAll, "|15"},
  };
  for (const Case& c : cases) EXPECT_EQ(Search(c.pattern, c.mask), c.expected) << c.pattern;
}

TEST_F(DosSearch, ReportsSizeStampAndAttributes) {
  DosFindData found;
  ASSERT_EQ(DosFindFirst("C:\\DOCS\\RE*.*", kAttrReadOnly, found), kDosOk);
  EXPECT_EQ(found.name, "README.TXT");
  EXPECT_EQ(found.size, 5u);
  EXPECT_EQ(found.attributes, kAttrArchive);
  EXPECT_GE(found.stamp >> 25, 44u);  // written now: after 2023
  ASSERT_EQ(DosFindFirst("C:\\DOCS\\RO.TXT", 0, found), kDosOk);
  EXPECT_EQ(found.attributes, kAttrReadOnly | kAttrArchive);
  ASSERT_EQ(DosFindFirst("C:\\DOCS\\SUB.TXT", kAttrDirectory, found), kDosOk);
  EXPECT_EQ(found.attributes, kAttrDirectory);
  EXPECT_EQ(found.size, 0u);
}

TEST_F(DosSearch, RelativePatternsUseTheDrivesCurrentDirectory) {
  ASSERT_EQ(DosChangeDir("C:\\DOCS"), kDosOk);
  ASSERT_EQ(DosChangeDir("D:\\"), kDosOk);
  EXPECT_EQ(Search("C:*.TXT", 0), "README.TXT RO.TXT notes.txt|18");
  EXPECT_EQ(Search("C:MAKE*", 0), "MAKEFILE|18");
  WriteText(D() / "ONLY.D", "d");
  EXPECT_EQ(Search("*.*", 0), "ONLY.D|18");
}

TEST_F(DosSearch, EntriesGoneSinceTheStartAreSkipped) {
  DosFindData found;
  ASSERT_EQ(DosFindFirst("C:\\DOCS\\*.TXT", 0, found), kDosOk);
  EXPECT_EQ(found.name, "README.TXT");
  fs::remove(C() / "DOCS" / "RO.TXT");
  ASSERT_EQ(DosFindNext(found), kDosOk);
  EXPECT_EQ(found.name, "notes.txt");
  EXPECT_EQ(DosFindNext(found), kDosNoMoreFiles);
  EXPECT_EQ(DosFindNext(found), kDosNoMoreFiles);
}

}  // namespace
}  // namespace csk::test
