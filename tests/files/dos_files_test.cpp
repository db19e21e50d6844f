// DOS file services over a temporary drive map: files, result numbers, paths, names on the disk,
// attributes, stamps, current directories, capacities and the fault seam.
#include "platform/files/dos_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <vector>

#include "files/drive_fixture.h"
#include "support/dos_stamps.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

using DosFiles = DriveTest;

TEST_F(DosFiles, CreateWriteSeekReadTruncate) {
  DosFile f;
  ASSERT_EQ(DosCreate("C:\\DATA.BIN", f), kDosOk);
  EXPECT_EQ(f.DosPath(), "C:\\DATA.BIN");
  uint32_t n = 0;
  ASSERT_EQ(DosWrite(f, "hello, world", 12, n), kDosOk);
  EXPECT_EQ(n, 12u);
  uint32_t pos = 0, size = 0;
  ASSERT_EQ(DosPosition(f, pos), kDosOk);
  EXPECT_EQ(pos, 12u);
  ASSERT_EQ(DosSeek(f, 7), kDosOk);
  char buf[16] = {};
  ASSERT_EQ(DosRead(f, buf, 16, n), kDosOk);  // the end of the file: fewer bytes, no error
  EXPECT_EQ(std::string(buf, n), "world");
  ASSERT_EQ(DosSeek(f, 5), kDosOk);
  ASSERT_EQ(DosTruncate(f), kDosOk);
  ASSERT_EQ(DosSize(f, size), kDosOk);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(DosCommit(f), kDosOk);
  EXPECT_EQ(DosClose(f), kDosOk);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(ReadText(C() / "DATA.BIN"), "hello");

  // Create truncates; open starts at 0.
  ASSERT_EQ(DosCreate("C:\\DATA.BIN", f), kDosOk);
  ASSERT_EQ(DosSize(f, size), kDosOk);
  EXPECT_EQ(size, 0u);
  DosClose(f);
  WriteText(C() / "DATA.BIN", "abc");
  ASSERT_EQ(DosOpen("C:\\DATA.BIN", DosAccess::kReadOnly, f), kDosOk);
  ASSERT_EQ(DosRead(f, buf, 2, n), kDosOk);
  EXPECT_EQ(std::string(buf, n), "ab");
  EXPECT_EQ(DosWrite(f, "x", 1, n), kDosAccessDenied);  // opened for reading only
  EXPECT_EQ(DosTruncate(f), kDosAccessDenied);
  DosClose(f);
}

// Archive members reach the disk under names DOS cannot hold: a host name given in UTF-8 is created as it
// is in a DOS directory, also past the 79 characters of a DOS path, and the same rules refuse what no DOS
// name may hold.
TEST_F(DosFiles, HostNamesInUtf8AreCreatedInADosDirectory) {
  fs::create_directory(C() / "OUT");
  const std::string longName = std::string(200, 'n') + ".class";
  const std::string accented = "filename_with_\xC3\xA6o\xC3\xA5.txt";
  for (const std::string& name : {longName, accented}) {
    SCOPED_TRACE(name);
    DosFile f;
    ASSERT_EQ(DosCreateIn("C:\\OUT\\", name, f), kDosOk);
    uint32_t written = 0;
    ASSERT_EQ(DosWrite(f, "abc", 3, written), kDosOk);
    ASSERT_EQ(DosClose(f), kDosOk);
    EXPECT_EQ(ReadText(C() / "OUT" / name), "abc");
    uint8_t attributes = 0;
    EXPECT_EQ(DosGetAttributesIn("C:\\OUT", name, attributes), kDosOk);
    EXPECT_EQ(attributes & kAttrArchive, kAttrArchive);
    EXPECT_EQ(DosDeleteIn("C:\\OUT", name), kDosOk);
    EXPECT_FALSE(fs::exists(C() / "OUT" / name));
    EXPECT_EQ(DosGetAttributesIn("C:\\OUT", name, attributes), kDosFileNotFound);
  }
  // The DOS path of the file shows the name in 1252 where it can.
  DosFile f;
  ASSERT_EQ(DosCreateIn("C:\\OUT", accented, f), kDosOk);
  EXPECT_EQ(f.DosPath(), "C:\\OUT\\filename_with_\xE6o\xE5.txt");
  DosClose(f);

  struct Refusal {
    const char* dir;
    std::string name;
    uint16_t result;
  };
  WriteText(C() / "OUT" / "RO.TXT", "x");
  fs::permissions(C() / "OUT" / "RO.TXT", fs::perms::owner_write, fs::perm_options::remove);
  fs::create_directory(C() / "OUT" / "SUB");
  const Refusal refusals[] = {
      {"C:\\OUT", "a/b", kDosPathNotFound},      {"C:\\OUT", "..", kDosPathNotFound},
      {"C:\\OUT", "", kDosPathNotFound},         {"C:\\OUT", "what?.txt", kDosPathNotFound},
      {"C:\\NONE", "x.txt", kDosPathNotFound},   {"C:\\OUT", "RO.TXT", kDosAccessDenied},
      {"C:\\OUT", "SUB", kDosAccessDenied},      {"Q:", "x.txt", kDosInvalidDrive},
  };
  for (const Refusal& r : refusals) {
    DosFile g;
    EXPECT_EQ(DosCreateIn(r.dir, r.name, g), r.result) << r.dir << " " << r.name;
  }
}

TEST_F(DosFiles, OperationsOnAClosedFileFail) {
  DosFile f;
  char buf[4];
  uint32_t n = 0;
  EXPECT_EQ(DosRead(f, buf, 4, n), kDosFileNotOpen);
  EXPECT_EQ(DosWrite(f, buf, 4, n), kDosFileNotOpen);
  EXPECT_EQ(DosSeek(f, 0), kDosFileNotOpen);
  EXPECT_EQ(DosClose(f), kDosFileNotOpen);
}

TEST_F(DosFiles, MovedFileKeepsItsHandle) {
  DosFile a;
  ASSERT_EQ(DosCreate("C:\\M.TXT", a), kDosOk);
  DosFile b = std::move(a);
  EXPECT_FALSE(a.IsOpen());
  uint32_t n = 0;
  EXPECT_EQ(DosWrite(b, "moved", 5, n), kDosOk);
  {
    DosFile c;
    ASSERT_EQ(DosCreate("C:\\N.TXT", c), kDosOk);
    c = std::move(b);  // N.TXT is closed, c now holds M.TXT
    EXPECT_EQ(c.DosPath(), "C:\\M.TXT");
  }  // destroyed while open: closed silently
  EXPECT_EQ(ReadText(C() / "M.TXT"), "moved");
}

// Result numbers of failing path operations.
TEST_F(DosFiles, ResultNumbers) {
  WriteText(C() / "FILE.TXT", "x");
  WriteText(C() / "DIR" / "INNER.TXT", "y");
  WriteText(C() / "RO.TXT", "r");
  chmod((C() / "RO.TXT").c_str(), 0444);
  WriteText(D() / "OTHER.TXT", "z");
  std::string longPath = "C:\\" + std::string(70, 'A') + "\\" + std::string(8, 'B');  // 82 characters
  DosFile f;
  struct Case {
    const char* what;
    uint16_t result, expected;
  } cases[] = {
      {"open missing file", DosOpen("C:\\NONE.TXT", DosAccess::kReadOnly, f), kDosFileNotFound},
      {"open in missing dir", DosOpen("C:\\NODIR\\A.TXT", DosAccess::kReadOnly, f), kDosPathNotFound},
      {"file used as a dir", DosOpen("C:\\FILE.TXT\\A.TXT", DosAccess::kReadOnly, f), kDosPathNotFound},
      {"open on unmapped drive", DosOpen("Q:\\A.TXT", DosAccess::kReadOnly, f), kDosInvalidDrive},
      {"not a drive letter", DosOpen("1:\\A.TXT", DosAccess::kReadOnly, f), kDosInvalidDrive},
      {"read-only file for writing", DosOpen("C:\\RO.TXT", DosAccess::kReadWrite, f), kDosAccessDenied},
      {"create over read-only", DosCreate("C:\\RO.TXT", f), kDosAccessDenied},
      {"open a directory", DosOpen("C:\\DIR", DosAccess::kReadOnly, f), kDosAccessDenied},
      {"create over a directory", DosCreate("C:\\DIR", f), kDosAccessDenied},
      {"path of 80+ characters", DosOpen(longPath, DosAccess::kReadOnly, f), kDosPathNotFound},
      {"create at 80+ characters", DosCreate(longPath, f), kDosPathNotFound},
      {"characters DOS forbids", DosCreate("C:\\A<B>.TXT", f), kDosPathNotFound},
      {"wildcards in a name", DosOpen("C:\\*.TXT", DosAccess::kReadOnly, f), kDosPathNotFound},
      {"above the root", DosOpen("C:\\..\\FILE.TXT", DosAccess::kReadOnly, f), kDosPathNotFound},
      {"empty path", DosOpen("", DosAccess::kReadOnly, f), kDosPathNotFound},
      {"delete missing", DosDelete("C:\\NONE.TXT"), kDosFileNotFound},
      {"delete read-only", DosDelete("C:\\RO.TXT"), kDosAccessDenied},
      {"delete a directory", DosDelete("C:\\DIR"), kDosAccessDenied},
      {"make existing dir", DosMakeDir("C:\\DIR"), kDosAccessDenied},
      {"make dir in missing dir", DosMakeDir("C:\\NODIR\\SUB"), kDosPathNotFound},
      {"remove non-empty dir", DosRemoveDir("C:\\DIR"), kDosAccessDenied},
      {"remove missing dir", DosRemoveDir("C:\\NODIR"), kDosPathNotFound},
      {"remove a file as dir", DosRemoveDir("C:\\FILE.TXT"), kDosPathNotFound},
      {"rename missing", DosRename("C:\\NONE.TXT", "C:\\X.TXT"), kDosFileNotFound},
      {"rename onto existing", DosRename("C:\\FILE.TXT", "C:\\RO.TXT"), kDosAccessDenied},
      {"rename across drives", DosRename("C:\\FILE.TXT", "D:\\FILE.TXT"), kDosNotSameDevice},
      {"rename into missing dir", DosRename("C:\\FILE.TXT", "C:\\NODIR\\F.TXT"), kDosPathNotFound},
      {"attributes of missing",
       [] {
         uint8_t a;
         return DosGetAttributes("C:\\NONE.TXT", a);
       }(),
       kDosFileNotFound},
      {"change to missing dir", DosChangeDir("C:\\NODIR"), kDosPathNotFound},
      {"change to a file", DosChangeDir("C:\\FILE.TXT"), kDosPathNotFound},
      {"change to unmapped drive", DosChangeDir("Q:\\"), kDosInvalidDrive},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(ReadText(C() / "RO.TXT"), "r");  // the refused create did not truncate it
  EXPECT_TRUE(fs::exists(C() / "FILE.TXT"));
  EXPECT_TRUE(fs::exists(C() / "DIR" / "INNER.TXT"));
}

TEST_F(DosFiles, RunningOutOfHandlesIsTooManyOpenFiles) {
  WriteText(C() / "F.TXT", "f");
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<DosFile> files(80);
  uint16_t rc = kDosOk;
  size_t opened = 0;
  while (opened < files.size() && (rc = DosOpen("C:\\F.TXT", DosAccess::kReadOnly, files[opened])) == kDosOk) {
    ++opened;
  }
  files.clear();
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(rc, kDosTooManyOpenFiles);
  EXPECT_LT(opened, 64u);
  EXPECT_EQ(ReadDos("C:\\F.TXT"), "f");  // and all is well once handles are free again
}

TEST_F(DosFiles, DriveWithoutItsDirectoryIsNotReady) {
  MapDrives("C=" + C().string() + ";B=" + (Root() / "absent").string());
  DosFile f;
  uint64_t free = 0;
  EXPECT_EQ(DosOpen("B:\\A.TXT", DosAccess::kReadOnly, f), kDosDriveNotReady);
  EXPECT_EQ(DosFreeSpace(2, free), kDosDriveNotReady);
  EXPECT_TRUE(DosDriveExists(2));
  EXPECT_FALSE(DosDriveExists(4));
  EXPECT_EQ(DosFreeSpace(4, free), kDosInvalidDrive);
}

TEST_F(DosFiles, DefaultMapIsTheHostRootOnC) {
  MapDrives(std::nullopt);
  std::string host;
  ASSERT_EQ(DosToHostPath("C:\\", host), kDosOk);
  EXPECT_EQ(host, "/");
  EXPECT_FALSE(DosDriveExists(4));
  // A map with nothing usable in it falls back to the same.
  MapDrives("nonsense;D=relative/dir");
  ASSERT_EQ(DosToHostPath("C:\\", host), kDosOk);
  EXPECT_EQ(host, "/");
  EXPECT_FALSE(DosDriveExists(4));
}

TEST_F(DosFiles, InitialDriveAndDirectoryFollowTheHostWorkingDirectory) {
  fs::create_directories(D() / "Work Area" / "sub");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir((D() / "Work Area" / "sub").c_str()), 0);
  DosResetDrives();
  int drive = DosCurrentDrive();
  std::string dir;
  uint16_t rc = DosGetCurrentDir(0, dir);
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(drive, 4);
  EXPECT_EQ(rc, kDosOk);
  EXPECT_EQ(dir, "D:\\WORKAR~1\\sub");

  // Outside every drive: the first drive of the map, at its root.
  MapDrives("D=" + D().string() + ";C=" + C().string());
  EXPECT_EQ(DosCurrentDrive(), 4);
  ASSERT_EQ(DosGetCurrentDir(0, dir), kDosOk);
  EXPECT_EQ(dir, "D:\\");
}

TEST_F(DosFiles, EachDriveKeepsItsCurrentDirectory) {
  fs::create_directories(C() / "DOCS");
  fs::create_directories(D() / "SRC" / "LIB");
  WriteText(C() / "DOCS" / "A.TXT", "c-docs");
  WriteText(D() / "SRC" / "LIB" / "A.TXT", "d-lib");
  WriteText(D() / "SRC" / "A.TXT", "d-src");
  ASSERT_EQ(DosChangeDir("C:\\DOCS"), kDosOk);
  EXPECT_EQ(DosCurrentDrive(), 3);
  ASSERT_EQ(DosChangeDir("d:\\src\\lib"), kDosOk);  // also makes D: current
  EXPECT_EQ(DosCurrentDrive(), 4);
  std::string dir;
  ASSERT_EQ(DosGetCurrentDir(3, dir), kDosOk);
  EXPECT_EQ(dir, "C:\\DOCS");
  ASSERT_EQ(DosGetCurrentDir(0, dir), kDosOk);
  EXPECT_EQ(dir, "D:\\SRC\\LIB");
  EXPECT_EQ(ReadDos("A.TXT"), "d-lib");     // current drive, its directory
  EXPECT_EQ(ReadDos("C:A.TXT"), "c-docs");  // drive C's own current directory
  EXPECT_EQ(ReadDos("..\\A.TXT"), "d-src");
  EXPECT_EQ(ReadDos("\\SRC\\.\\LIB\\..\\A.TXT"), "d-src");
  ASSERT_EQ(DosChangeDir(".."), kDosOk);
  ASSERT_EQ(DosGetCurrentDir(4, dir), kDosOk);
  EXPECT_EQ(dir, "D:\\SRC");
  ASSERT_EQ(DosChangeDir("C:"), kDosOk);  // a bare drive: its current directory, made current
  EXPECT_EQ(DosCurrentDrive(), 3);
  std::string full;
  ASSERT_EQ(DosFullPath("D:lib\\new.txt", full), kDosOk);
  EXPECT_EQ(full, "D:\\SRC\\LIB\\new.txt");
  EXPECT_EQ(DosSetCurrentDrive(17), kDosInvalidDrive);
  ASSERT_EQ(DosSetCurrentDrive(4), kDosOk);
  EXPECT_EQ(ReadDos("A.TXT"), "d-src");
  // The current directory of a drive cannot be removed.
  EXPECT_EQ(DosRemoveDir("C:\\DOCS\\..\\DOCS"), kDosCurrentDirectory);
}

TEST_F(DosFiles, LongCurrentDirectoryIsRefused) {
  // Host directories whose DOS path would pass 79 characters cannot become current.
  fs::path deep = C();
  std::string dos = "C:";
  for (int i = 0; i < 9; ++i) {
    deep /= "DIR" + std::to_string(10000 + i);
    dos += "\\DIR" + std::to_string(10000 + i);
  }
  fs::create_directories(deep);
  EXPECT_EQ(DosChangeDir(dos.substr(0, 74)), kDosOk);  // 8 levels, 74 characters
  std::string dir;
  ASSERT_EQ(DosGetCurrentDir(3, dir), kDosOk);
  EXPECT_EQ(dir.size(), 74u);
  EXPECT_EQ(DosChangeDir("DIR10008"), kDosPathNotFound);  // would be 83 characters
  std::string full;
  EXPECT_EQ(DosFullPath("DIR10008\\X.TXT", full), kDosPathNotFound);
  EXPECT_EQ(WriteDos("DIR10008\\X.TXT", "deep"), kDosOk);  // a short relative text still reaches it
  EXPECT_EQ(ReadText(deep / "X.TXT"), "deep");
}

TEST_F(DosFiles, HostNamesAppearUnderTheirDosNames) {
  WriteText(C() / "Long File Name.txt", "long");
  WriteText(C() / "caf\xC3\xA9.txt", "cafe");
  WriteText(C() / "readme.txt", "lower");
  WriteText(C() / "notes" / "x?y*z.txt", "odd");
  // Resolution without regard to case: by DOS name (alias or 8.3), or by the long name.
  EXPECT_EQ(ReadDos("C:\\LONGFI~1.TXT"), "long");
  EXPECT_EQ(ReadDos("C:\\longfi~1.txt"), "long");
  EXPECT_EQ(ReadDos("C:\\long file NAME.TXT"), "long");
  EXPECT_EQ(ReadDos("C:\\CAF\xC9.TXT"), "cafe");  // 1252 text, upper case
  EXPECT_EQ(ReadDos("C:\\README.TXT"), "lower");
  EXPECT_EQ(ReadDos("C:\\NOTES\\X_Y_Z~1.TXT"), "odd");
  EXPECT_EQ(ReadDos("C:\\readme.txt."), "lower");  // DOS ignores trailing dots
  std::string full;
  ASSERT_EQ(DosFullPath("c:\\long file name.txt", full), kDosOk);
  EXPECT_EQ(full, "C:\\LONGFI~1.TXT");
  ASSERT_EQ(DosFullPath("c:\\CAF\xC9.TXT", full), kDosOk);
  EXPECT_EQ(full, "C:\\caf\xE9.txt");
}

TEST_F(DosFiles, LongNamesAreCreatedOnTheHost) {
  ASSERT_EQ(DosMakeDir("C:\\My Folder"), kDosOk);
  EXPECT_TRUE(fs::is_directory(C() / "My Folder"));
  ASSERT_EQ(WriteDos("C:\\MYFOLD~1\\Report for 1994.doc", "r"), kDosOk);
  EXPECT_EQ(ReadText(C() / "My Folder" / "Report for 1994.doc"), "r");
  ASSERT_EQ(WriteDos("C:\\Na\xEFve \x80.txt", "euro"), kDosOk);  // 1252 in, UTF-8 on the host
  EXPECT_EQ(ReadText(C() / "Na\xC3\xAFve \xE2\x82\xAC.txt"), "euro");
  ASSERT_EQ(WriteDos("C:\\README.", "dot"), kDosOk);  // the trailing dot is not part of the name
  EXPECT_EQ(ReadText(C() / "README"), "dot");
  // Creating under an existing DOS name reuses that host entry.
  ASSERT_EQ(WriteDos("C:\\na\xEFve\x80~1.txt", "again"), kDosOk);
  EXPECT_EQ(ReadText(C() / "Na\xC3\xAFve \xE2\x82\xAC.txt"), "again");
}

// Directory names are cached between calls; changes made behind the services' back must show at once.
TEST_F(DosFiles, HostChangesShowAtOnce) {
  fs::create_directories(C() / "W");
  DosFindData found;
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    WriteText(C() / "W" / ("host file " + n), n);
    EXPECT_EQ(ReadDos("C:\\W\\host file " + n), n);
    EXPECT_EQ(DosFindFirst("C:\\W\\HOSTFI~1", 0, found), kDosOk);  // the first in byte order
    fs::rename(C() / "W" / ("host file " + n), C() / "W" / ("AAA" + n));
    EXPECT_EQ(ReadDos("C:\\W\\aaa" + n), n);
    fs::remove(C() / "W" / ("AAA" + n));
    DosFile f;
    EXPECT_EQ(DosOpen("C:\\W\\AAA" + n, DosAccess::kReadOnly, f), kDosFileNotFound);
    WriteText(C() / "W" / ("host file " + n), n);  // stays, and takes the next alias
  }
  EXPECT_EQ(ReadDos("C:\\W\\HOSTFI~1"), "0");
  EXPECT_EQ(ReadDos("C:\\W\\HOSTF~20"), "9");  // "host file 9" is last in byte order
  // A directory replaced under the same name.
  fs::remove_all(C() / "W");
  WriteText(C() / "W" / "NEW.TXT", "new");
  EXPECT_EQ(ReadDos("C:\\W\\NEW.TXT"), "new");
  EXPECT_EQ(ReadDos("C:\\W\\HOSTFI~1"), "<open failed>");
  // More directories than are kept at once.
  for (int i = 0; i < 80; ++i) WriteText(C() / "MANY" / std::to_string(i) / "F.TXT", std::to_string(i));
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 80; ++i)
      EXPECT_EQ(ReadDos("C:\\MANY\\" + std::to_string(i) + "\\F.TXT"), std::to_string(i));
  }
}

// Paths resolved once are served from memory afterwards; every change of the directories on them (or of
// the directory a drive's root names) must still show at once. The directories that take another's place
// hold other names, so that a stale listing would resolve differently from the host.
TEST_F(DosFiles, DirectoryChangesOnResolvedPathsShowAtOnce) {
  const fs::path outer = Root() / "outer";
  const fs::path e = outer / "e";
  MapDrives("C=" + C().string() + ";E=" + e.string());
  const auto search = [](const std::string& pattern) {
    DosFindData found;
    uint16_t rc = DosFindFirst(pattern, 0, found);
    return rc == kDosOk ? found.name : "<" + std::to_string(rc) + ">";
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::function<std::string()> probe;
    std::string expected;
  };
  const std::vector<Step> steps = {
      {"the directory holding a root renamed, a new one made",
       [&] {
         fs::rename(outer, Root() / "outer2");
         WriteText(e / "S" / "New Root.txt", "new root");
       },
       [] { return ReadDos("E:\\S\\NEWROO~1.TXT"); }, "new root"},
      {"a root's directory replaced",
       [&] {
         fs::remove_all(e);
         WriteText(e / "S" / "Third Root.txt", "third");
       },
       [] { return ReadDos("E:\\S\\THIRDR~1.TXT"); }, "third"},
      {"an inner directory renamed", [&] { fs::rename(C() / "A", C() / "A2"); },
       [] { return ReadDos("C:\\A2\\B\\F.TXT"); }, "a"},
      {"the old name is gone", [] {}, [] { return ReadDos("C:\\A\\B\\F.TXT"); }, "<open failed>"},
      {"another directory moved into its place", [&] { fs::rename(C() / "X", C() / "A"); },
       [] { return ReadDos("C:\\A\\B\\OTHERF~1.TXT"); }, "x"},
      {"a deeper directory replaced by a file",
       [&] {
         fs::remove_all(C() / "A" / "B");
         WriteText(C() / "A" / "B", "file");
       },
       [&] { return search("C:\\A\\B\\*.*"); }, "<3>"},
      {"a root's directory removed", [&] { fs::remove_all(e); },
       [] {
         DosFile f;
         return std::to_string(DosOpen("E:\\S\\THIRDR~1.TXT", DosAccess::kReadOnly, f));
       },
       std::to_string(kDosDriveNotReady)},
  };
  WriteText(C() / "A" / "B" / "F.TXT", "a");
  WriteText(C() / "X" / "B" / "Other File.txt", "x");
  WriteText(e / "S" / "F.TXT", "old root");
  // Enough reads for the services to start keeping directories.
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(ReadDos("C:\\A\\B\\F.TXT"), "a");
    ASSERT_EQ(ReadDos("C:\\X\\B\\OTHERF~1.TXT"), "x");
    ASSERT_EQ(ReadDos("E:\\S\\F.TXT"), "old root");
  }
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(step.probe(), step.expected) << step.what;
    EXPECT_EQ(step.probe(), step.expected) << step.what << " (asked again)";
  }
  // Directory searches and the DOS names of host paths follow a rename as well.
  fs::create_directories(C() / "Long Directory");
  WriteText(C() / "Long Directory" / "IN.TXT", "in");
  std::string dos;
  ASSERT_EQ(HostToDosPath((C() / "Long Directory" / "IN.TXT").string(), dos), kDosOk);
  EXPECT_EQ(dos, "C:\\LONGDI~1\\IN.TXT");
  EXPECT_EQ(search("C:\\LONGDI~1\\*.TXT"), "IN.TXT");
  fs::rename(C() / "Long Directory", C() / "SHORT");
  EXPECT_EQ(search("C:\\LONGDI~1\\*.TXT"), "<3>");
  EXPECT_EQ(search("C:\\SHORT\\*.TXT"), "IN.TXT");
  ASSERT_EQ(HostToDosPath((C() / "SHORT" / "IN.TXT").string(), dos), kDosOk);
  EXPECT_EQ(dos, "C:\\SHORT\\IN.TXT");
  // A new name that sorts first takes the alias of a directory on the paths just resolved through it.
  WriteText(C() / "Long Directory" / "IN.TXT", "in");
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(ReadDos("C:\\LONGDI~1\\IN.TXT"), "in");
    ASSERT_EQ(HostToDosPath((C() / "Long Directory" / "IN.TXT").string(), dos), kDosOk);
    ASSERT_EQ(dos, "C:\\LONGDI~1\\IN.TXT");
  }
  fs::create_directories(C() / "Long Dir A");
  EXPECT_EQ(ReadDos("C:\\LONGDI~1\\IN.TXT"), "<open failed>");
  EXPECT_EQ(ReadDos("C:\\LONGDI~2\\IN.TXT"), "in");
  ASSERT_EQ(HostToDosPath((C() / "Long Directory" / "IN.TXT").string(), dos), kDosOk);
  EXPECT_EQ(dos, "C:\\LONGDI~2\\IN.TXT");
}

TEST_F(DosFiles, RenameNeverReplaces) {
  WriteText(C() / "A.TXT", "a");
  WriteText(C() / "B.TXT", "b");
  fs::create_directories(C() / "SUB");
  EXPECT_EQ(DosRename("C:\\A.TXT", "C:\\B.TXT"), kDosAccessDenied);
  EXPECT_EQ(ReadText(C() / "B.TXT"), "b");
  ASSERT_EQ(DosRename("C:\\A.TXT", "C:\\SUB\\Moved Here.txt"), kDosOk);  // into another directory
  EXPECT_EQ(ReadText(C() / "SUB" / "Moved Here.txt"), "a");
  ASSERT_EQ(DosRename("C:\\SUB\\MOVEDH~1.TXT", "C:\\SUB\\moved here.TXT"), kDosOk);  // same entry, new case
  EXPECT_EQ(ReadText(C() / "SUB" / "moved here.TXT"), "a");
  EXPECT_FALSE(fs::exists(C() / "SUB" / "Moved Here.txt"));
  ASSERT_EQ(DosRename("C:\\SUB", "C:\\SUB2"), kDosOk);  // directories too
  EXPECT_TRUE(fs::is_directory(C() / "SUB2"));
}

TEST_F(DosFiles, Attributes) {
  WriteText(C() / "PLAIN.TXT", "p");
  WriteText(C() / ".hidden", "h");
  fs::create_directories(C() / "DIR");
  uint8_t a = 0;
  ASSERT_EQ(DosGetAttributes("C:\\PLAIN.TXT", a), kDosOk);
  EXPECT_EQ(a, kAttrArchive);
  ASSERT_EQ(DosGetAttributes("C:\\HIDDEN~1", a), kDosOk);
  EXPECT_EQ(a, kAttrArchive | kAttrHidden);
  ASSERT_EQ(DosGetAttributes("C:\\DIR", a), kDosOk);
  EXPECT_EQ(a, kAttrDirectory);
  ASSERT_EQ(DosGetAttributes("C:\\", a), kDosOk);
  EXPECT_EQ(a, kAttrDirectory);

  // Read-only is the owner's write permission, both ways.
  ASSERT_EQ(DosSetAttributes("C:\\PLAIN.TXT", kAttrReadOnly | kAttrArchive), kDosOk);
  struct stat st;
  ASSERT_EQ(stat((C() / "PLAIN.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
  ASSERT_EQ(DosGetAttributes("C:\\PLAIN.TXT", a), kDosOk);
  EXPECT_EQ(a, kAttrReadOnly | kAttrArchive);
  DosFile f;
  EXPECT_EQ(DosOpen("C:\\PLAIN.TXT", DosAccess::kReadWrite, f), kDosAccessDenied);
  EXPECT_EQ(DosDelete("C:\\PLAIN.TXT"), kDosAccessDenied);
  ASSERT_EQ(DosSetAttributes("C:\\PLAIN.TXT", 0), kDosOk);
  ASSERT_EQ(stat((C() / "PLAIN.TXT").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_EQ(DosDelete("C:\\PLAIN.TXT"), kDosOk);
  EXPECT_FALSE(fs::exists(C() / "PLAIN.TXT"));

  EXPECT_EQ(DosSetAttributes("C:\\DIR", kAttrDirectory), kDosOk);
  EXPECT_EQ(DosSetAttributes("C:\\HIDDEN~1", kAttrDirectory), kDosAccessDenied);
  EXPECT_EQ(DosSetAttributes("C:\\HIDDEN~1", kAttrVolume), kDosAccessDenied);
}

// Stamps in a fixed zone, so that local time is known.
class DosStamps : public DriveTest {
 protected:
  void SetUp() override { tzset(); }
  void TearDown() override {
    tz_.Restore();
    tzset();
  }
  static void SetHostTime(const fs::path& p, time_t t) {
    timespec times[2] = {{t, 0}, {t, 0}};
    utimensat(AT_FDCWD, p.c_str(), times, 0);
  }
  ScopedEnv tz_{"TZ", "EST5"};  // five hours west, no summer time
};

TEST_F(DosStamps, ModificationTimeInLocalTimeWithTwoSecondSteps) {
  WriteText(C() / "T.TXT", "t");
  SetHostTime(C() / "T.TXT", 644241607);  // 1990-06-01 12:00:07 UTC
  DosDateTime stamp = StampOf("C:\\T.TXT");
  EXPECT_EQ(stamp, DosStamp(1990, 6, 1, 7, 0, 6));
  DosFindData found;
  ASSERT_EQ(DosFindFirst("C:\\T.TXT", 0, found), kDosOk);
  EXPECT_EQ(found.stamp, stamp);
  EXPECT_EQ(HostTimeFromDosStamp(DosStamp(1990, 6, 1, 7, 0, 6)), 644241606);
}

TEST_F(DosStamps, TimesBefore1980ReadAsItsFirstSecond) {
  WriteText(C() / "OLD.TXT", "o");
  SetHostTime(C() / "OLD.TXT", 31536000);  // 1971
  EXPECT_EQ(StampOf("C:\\OLD.TXT"), DosStamp(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(DosStampFromHostTime(-100000), DosStamp(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(DosStampFromHostTime(315550800 - 1), DosStamp(1980, 1, 1, 0, 0, 0));  // 1979-12-31 23:59:59
  EXPECT_EQ(DosStampFromHostTime(315550800 + 3), DosStamp(1980, 1, 1, 0, 0, 2));
}

TEST_F(DosStamps, SetStampSurvivesLaterWritesAndTruncation) {
  DosFile f;
  ASSERT_EQ(DosCreate("C:\\S.TXT", f), kDosOk);
  const DosDateTime stamp = DosStamp(2001, 2, 3, 4, 5, 6);
  ASSERT_EQ(DosSetFileTime(f, stamp), kDosOk);
  uint32_t n = 0;
  ASSERT_EQ(DosWrite(f, "after", 5, n), kDosOk);  // the host moves the time on writing
  ASSERT_EQ(DosClose(f), kDosOk);
  EXPECT_EQ(StampOf("C:\\S.TXT"), stamp);
  // Written first, stamped, then cut short: the cut moves the host's time too.
  ASSERT_EQ(DosOpen("C:\\S.TXT", DosAccess::kReadWrite, f), kDosOk);
  ASSERT_EQ(DosWrite(f, "more", 4, n), kDosOk);
  const DosDateTime second = DosStamp(2002, 3, 4, 5, 6, 8);
  ASSERT_EQ(DosSetFileTime(f, second), kDosOk);
  ASSERT_EQ(DosSeek(f, 2), kDosOk);
  ASSERT_EQ(DosTruncate(f), kDosOk);
  ASSERT_EQ(DosClose(f), kDosOk);
  EXPECT_EQ(StampOf("C:\\S.TXT"), second);
}

TEST_F(DosFiles, CapacityLimitsWritesAndFreeSpace) {
  WriteText(A() / "OLD.DAT", std::string(300, 'o'));
  uint64_t free = 0;
  ASSERT_EQ(DosFreeSpace(1, free), kDosOk);
  EXPECT_EQ(free, kFloppyBytes - 300);

  DosFile f;
  ASSERT_EQ(DosCreate("A:\\NEW.DAT", f), kDosOk);
  std::string block(500, 'n');
  uint32_t n = 0;
  ASSERT_EQ(DosWrite(f, block.data(), 500, n), kDosOk);
  ASSERT_EQ(DosWrite(f, block.data(), 500, n), kDosWriteError);  // only 200 fit
  EXPECT_EQ(n, 200u);
  ASSERT_EQ(DosWrite(f, block.data(), 1, n), kDosWriteError);
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(DosSeek(f, 0), kDosOk);
  EXPECT_EQ(DosWrite(f, block.data(), 500, n), kDosOk);  // overwriting in place needs no room
  ASSERT_EQ(DosSeek(f, 2000), kDosOk);
  EXPECT_EQ(DosTruncate(f), kDosWriteError);  // lengthening does
  ASSERT_EQ(DosSeek(f, 100), kDosOk);
  ASSERT_EQ(DosTruncate(f), kDosOk);
  ASSERT_EQ(DosClose(f), kDosOk);
  EXPECT_EQ(fs::file_size(A() / "NEW.DAT"), 100u);
  ASSERT_EQ(DosFreeSpace(1, free), kDosOk);
  EXPECT_EQ(free, kFloppyBytes - 400);

  // Bytes in subdirectories count; deleting gives them back.
  WriteText(A() / "SUB" / "MORE.DAT", std::string(600, 'm'));
  ASSERT_EQ(DosFreeSpace(1, free), kDosOk);
  EXPECT_EQ(free, 0u);
  EXPECT_EQ(WriteDos("A:\\FULL.DAT", "x"), kDosWriteError);
  ASSERT_EQ(DosDelete("A:\\SUB\\MORE.DAT"), kDosOk);
  EXPECT_EQ(WriteDos("A:\\FULL.DAT", "x"), kDosOk);
  ASSERT_EQ(DosFreeSpace(1, free), kDosOk);
  EXPECT_EQ(free, kFloppyBytes - 401);
  // A drive without capacity reports the host's free space.
  ASSERT_EQ(DosFreeSpace(3, free), kDosOk);
  EXPECT_GT(free, 0u);
}

TEST_F(DosFiles, HostAndDosPathsThroughTheMap) {
  fs::create_directories(D() / "Program Files" / "bin");
  std::string dos;
  ASSERT_EQ(HostToDosPath((D() / "Program Files" / "bin" / "csk").string(), dos), kDosOk);
  EXPECT_EQ(dos, "D:\\PROGRA~1\\bin\\csk");
  ASSERT_EQ(HostToDosPath(D().string() + "/", dos), kDosOk);
  EXPECT_EQ(dos, "D:\\");
  EXPECT_EQ(HostToDosPath("/proc/self", dos), kDosInvalidDrive);  // under no drive
  // The deepest root wins when roots nest.
  MapDrives("C=" + Root().string() + ";D=" + D().string());
  ASSERT_EQ(HostToDosPath((D() / "x").string(), dos), kDosOk);
  EXPECT_EQ(dos, "D:\\x");
  ASSERT_EQ(HostToDosPath((C() / "x").string(), dos), kDosOk);
  EXPECT_EQ(dos, "C:\\c\\x");

  std::string host;
  ASSERT_EQ(DosToHostPath("D:\\progra~1\\BIN\\New File", host), kDosOk);
  EXPECT_EQ(host, (D() / "Program Files" / "bin" / "New File").string());
  EXPECT_EQ(DosToHostPath("D:\\NONE\\New File", host), kDosPathNotFound);
}

TEST_F(DosFiles, FaultSeamFailsTheNthOperation) {
  WriteText(C() / "IN.TXT", "abcdef");
  DosFile f;
  DosInjectFault(DosFaultOp::kWrite, 2, kDosWriteError);
  ASSERT_EQ(DosCreate("C:\\OUT.TXT", f), kDosOk);
  uint32_t n = 9;
  EXPECT_EQ(DosWrite(f, "one", 3, n), kDosOk);
  EXPECT_EQ(DosWrite(f, "two", 3, n), kDosWriteError);
  EXPECT_EQ(n, 0u);                               // a failed write moves nothing
  EXPECT_EQ(DosWrite(f, "three", 5, n), kDosOk);  // the fault fires once
  EXPECT_EQ(DosFaultCount(DosFaultOp::kWrite), 3);
  DosClose(f);
  EXPECT_EQ(ReadText(C() / "OUT.TXT"), "onethree");

  // Path operations that fail change nothing.
  DosInjectFault(DosFaultOp::kOpen, 1, kDosTooManyOpenFiles);
  EXPECT_EQ(DosOpen("C:\\IN.TXT", DosAccess::kReadOnly, f), kDosTooManyOpenFiles);
  EXPECT_FALSE(f.IsOpen());
  DosInjectFault(DosFaultOp::kCreate, 1, kDosDriveNotReady);
  EXPECT_EQ(DosCreate("C:\\IN.TXT", f), kDosDriveNotReady);
  EXPECT_EQ(ReadText(C() / "IN.TXT"), "abcdef");
  DosInjectFault(DosFaultOp::kRename, 1, kDosAccessDenied);
  EXPECT_EQ(DosRename("C:\\IN.TXT", "C:\\IN2.TXT"), kDosAccessDenied);
  EXPECT_TRUE(fs::exists(C() / "IN.TXT"));
  DosInjectFault(DosFaultOp::kDelete, 1, kDosAccessDenied);
  EXPECT_EQ(DosDelete("C:\\IN.TXT"), kDosAccessDenied);
  EXPECT_TRUE(fs::exists(C() / "IN.TXT"));

  // Reads, seeks and closes; kAnyIo counts every operation on an open file.
  ASSERT_EQ(DosOpen("C:\\IN.TXT", DosAccess::kReadOnly, f), kDosOk);
  DosInjectFault(DosFaultOp::kRead, 1, kDosReadError);
  DosInjectFault(DosFaultOp::kAnyIo, 3, kDosDriveNotReady);
  DosInjectFault(DosFaultOp::kClose, 1, kDosWriteError);
  char buf[8];
  EXPECT_EQ(DosRead(f, buf, 8, n), kDosReadError);  // I/O 1
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(DosSeek(f, 2), kDosOk);  // I/O 2
  uint32_t size = 0;
  EXPECT_EQ(DosSize(f, size), kDosDriveNotReady);  // I/O 3
  EXPECT_EQ(DosRead(f, buf, 8, n), kDosOk);
  EXPECT_EQ(std::string(buf, n), "cdef");
  EXPECT_EQ(DosFaultCount(DosFaultOp::kAnyIo), 4);
  EXPECT_EQ(DosClose(f), kDosWriteError);
  EXPECT_FALSE(f.IsOpen());  // released all the same

  DosInjectFault(DosFaultOp::kSeek, 1, kDosReadError);
  DosClearFaults();
  ASSERT_EQ(DosOpen("C:\\IN.TXT", DosAccess::kReadOnly, f), kDosOk);
  EXPECT_EQ(DosSeek(f, 1), kDosOk);
  EXPECT_EQ(DosFaultCount(DosFaultOp::kSeek), 1);
}

}  // namespace
}  // namespace csk::test
