// Tests of DOS path splitting and joining: the root-of-drive directory rule, extensions that must not be
// taken from a directory name, and joining after a bare drive.
#include "util/dos_path.h"

#include <gtest/gtest.h>

#include <string>

namespace csk {
namespace {

struct SplitCase {
  std::string path;
  std::string directory;
  std::string fileName;
  std::string baseName;
  std::string extension;
  bool hasExtension;
};

TEST(DosPath, SplitsPathsIntoDirectoryNameAndExtension) {
  const SplitCase cases[] = {
      {"C:\\DOCS\\A.TXT", "C:\\DOCS", "A.TXT", "A", "TXT", true},
      {"C:\\A.TXT", "C:", "A.TXT", "A", "TXT", true},  // the root gives the bare drive
      {"C:A.TXT", "C:", "A.TXT", "A", "TXT", true},
      {"\\A.TXT", "\\", "A.TXT", "A", "TXT", true},
      {"A.TXT", "", "A.TXT", "A", "TXT", true},
      {"C:\\DIR.X\\FILE.TAR.Z", "C:\\DIR.X", "FILE.TAR.Z", "FILE", "Z", true},
      {"C:\\DIR.X\\FILE", "C:\\DIR.X", "FILE", "FILE", "", false},  // the dot belongs to a directory
      {"C:\\DOCS\\", "C:\\DOCS", "", "", "", false},
      {"C:", "C:", "", "", "", false},
      {"NAME.LONGEXT", "", "NAME.LONGEXT", "NAME", "LON", true},
      {"C:\\X\\.", "C:\\X", ".", "", "", true},
      {"", "", "", "", "", false},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DirectoryPart(c.path), c.directory);
    EXPECT_EQ(FileNamePart(c.path), c.fileName);
    EXPECT_EQ(BaseName(c.path), c.baseName);
    EXPECT_EQ(ExtensionPart(c.path), c.extension);
    EXPECT_EQ(HasExtension(c.path), c.hasExtension);
  }
}

TEST(DosPath, ShortFileNamePartKeepsSixtyFourCharacters) {
  std::string longName(70, 'N');
  EXPECT_EQ(ShortFileNamePart("C:\\" + longName), std::string(64, 'N'));
  EXPECT_EQ(ShortFileNamePart("D:SHORT.TXT"), "SHORT.TXT");
}

TEST(DosPath, AddBackslashJoinsAfterDirectoriesButNotAfterDrives) {
  EXPECT_EQ(AddBackslash("C:\\DOCS"), "C:\\DOCS\\");
  EXPECT_EQ(AddBackslash("C:\\"), "C:\\");
  EXPECT_EQ(AddBackslash("C:"), "C:");
  EXPECT_EQ(AddBackslash(""), "");
  // A root file's directory joins back onto the drive's current directory, the DOS way.
  EXPECT_EQ(AddBackslash(DirectoryPart("C:\\A.TXT")) + "A.TXT", "C:A.TXT");
}

TEST(DosPath, DefaultAndChangeExtension) {
  EXPECT_EQ(DefaultExtension("C:\\BACKUP", "ZIP"), "C:\\BACKUP.ZIP");
  EXPECT_EQ(DefaultExtension("C:\\BACKUP.ARC", "ZIP"), "C:\\BACKUP.ARC");
  EXPECT_EQ(DefaultExtension("C:\\OLD.D\\BACKUP", "ZIPX"), "C:\\OLD.D\\BACKUP.ZIP");
  EXPECT_EQ(DefaultExtension("", "ZIP"), "");

  EXPECT_EQ(ChangeExtension("C:\\BACKUP.ARC", "ZIP"), "C:\\BACKUP.ZIP");
  EXPECT_EQ(ChangeExtension("C:\\A.B.C", "!!!"), "C:\\A.B.!!!");
  EXPECT_EQ(ChangeExtension("C:\\OLD.D\\BACKUP", "ZIP"), "C:\\OLD.D\\BACKUP.ZIP");
  EXPECT_EQ(ChangeExtension("", "ZIP"), "");
}

TEST(DosPath, LongPathsAreNotCut) {
  // 78 characters + ".ZIP" would be cut to a different name at 79; the file services refuse it instead.
  std::string path = "C:\\" + std::string(75, 'D');
  EXPECT_EQ(DefaultExtension(path, "ZIP"), path + ".ZIP");
}

}  // namespace
}  // namespace csk
