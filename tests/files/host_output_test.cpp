// Creation below a destination by host names: paths past the host's limit on a whole path, walks that stop
// at a link or a file where a folder should be, the capacity of the drive the destination lies on, modes
// without setuid, and links made as given.
#include "platform/files/host_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "drive_fixture.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

using HostOutput = DriveTest;

uint16_t WriteAll(DosFile& file, const std::string& bytes) {
  uint32_t written = 0;
  return DosWrite(file, bytes.data(), static_cast<uint32_t>(bytes.size()), written);
}

TEST_F(HostOutput, PathsPastTheHostLimitAreMadeOneFolderAtATime) {
  HostFolder destination;
  ASSERT_EQ(HostOpenDestination(C().string(), destination), kDosOk);
  std::vector<std::string> folders(40, std::string(120, 'f'));
  for (size_t i = 0; i < folders.size(); ++i) folders[i] += std::to_string(i);
  HostFolder bottom;
  HostStop stop;
  ASSERT_EQ(HostOpenFolders(destination, folders, true, bottom, stop), kDosOk);
  EXPECT_GT(bottom.Path().size(), static_cast<size_t>(PATH_MAX));
  DosFile file;
  ASSERT_EQ(HostCreateFile(bottom, "end.txt", file), kDosOk);
  EXPECT_EQ(WriteAll(file, "at the bottom"), kDosOk);
  const DosDateTime stamp = (44u << 25) | (6u << 21) | (1u << 16) | (12u << 11);  // 2024-06-01 12:00
  EXPECT_EQ(DosSetFileTime(file, stamp), kDosOk);
  EXPECT_EQ(DosClose(file), kDosOk);

  // Found again by a walk that makes nothing.
  HostFolder again;
  ASSERT_EQ(HostOpenFolders(destination, folders, false, again, stop), kDosOk);
  HostEntry entry;
  ASSERT_EQ(HostLookUp(again, "end.txt", entry), kDosOk);
  EXPECT_EQ(entry.kind, HostKind::kFile);
  EXPECT_EQ(entry.size, 13u);
  EXPECT_EQ(entry.stamp, stamp);
  EXPECT_EQ(HostLookUp(again, "other.txt", entry), kDosFileNotFound);
}

TEST_F(HostOutput, AWalkStopsAtALinkOrAFileWhereAFolderShouldBe) {
  fs::create_directories(C() / "dest/a");
  fs::create_directories(D() / "outside");
  fs::create_directory_symlink(D() / "outside", C() / "dest/a/link");
  WriteText(C() / "dest/a/file", "a file");
  HostFolder destination;
  ASSERT_EQ(HostOpenDestination((C() / "dest").string(), destination), kDosOk);
  struct Case {
    std::vector<std::string> folders;
    bool create;
    uint16_t result;
    HostRefusal refusal;
    size_t failedAt;
  } cases[] = {
      {{"a", "link", "c"}, true, kDosAccessDenied, HostRefusal::kLink, 1},
      {{"a", "link"}, false, kDosAccessDenied, HostRefusal::kLink, 1},
      {{"a", "file", "c"}, true, kDosAccessDenied, HostRefusal::kNotFolder, 1},
      {{"a", "missing", "c"}, false, kDosPathNotFound, HostRefusal::kMissing, 1},
      {{"a", "..", "c"}, true, kDosPathNotFound, HostRefusal::kHost, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folders[1]);
    HostFolder out;
    HostStop stop;
    EXPECT_EQ(HostOpenFolders(destination, c.folders, c.create, out, stop), c.result);
    EXPECT_EQ(stop.refusal, c.refusal);
    EXPECT_EQ(stop.failedAt, c.failedAt);
    EXPECT_FALSE(out.IsOpen());
  }
  EXPECT_TRUE(fs::is_empty(D() / "outside"));
  EXPECT_FALSE(fs::exists(C() / "dest/a/missing"));
  EXPECT_FALSE(fs::exists(C() / "dest/c"));
}

// A: holds 1000 bytes: a file made below a destination on it fills it as a file made by DOS path would,
// and a destination on no drive of the map has no such limit.
TEST_F(HostOutput, FilesCountAgainstTheCapacityOfTheDriveTheyLieOn) {
  const std::string big(1500, 'x');
  fs::create_directories(Root() / "elsewhere");
  for (fs::path dir : {A(), Root() / "elsewhere"}) {
    SCOPED_TRACE(dir.string());
    HostFolder destination;
    ASSERT_EQ(HostOpenDestination(dir.string(), destination), kDosOk);
    DosFile file;
    ASSERT_EQ(HostCreateFile(destination, "big.bin", file), kDosOk);
    bool onFloppy = dir == A();
    EXPECT_EQ(WriteAll(file, big), onFloppy ? kDosWriteError : kDosOk);
    EXPECT_EQ(DosClose(file), kDosOk);
    EXPECT_EQ(fs::file_size(dir / "big.bin"), onFloppy ? kFloppyBytes : big.size());
  }
}

// Extraction workers make their files with HostCreateFreshFile: a name that is taken by anything, a link
// to a file elsewhere too, is 80 and left as it was; a free one is made in the folder. The free space of a
// folder on a drive with a capacity is that capacity less what is stored.
TEST_F(HostOutput, AFreshFileNeverReplacesWhatIsThere) {
  fs::create_directories(C() / "dest/folder");
  fs::create_directories(D() / "outside");
  WriteText(C() / "dest/file", "kept");
  WriteText(D() / "outside/target", "target");
  fs::create_symlink(D() / "outside/target", C() / "dest/link");
  HostFolder destination;
  ASSERT_EQ(HostOpenDestination((C() / "dest").string(), destination), kDosOk);
  for (const char* taken : {"file", "link", "folder"}) {
    SCOPED_TRACE(taken);
    DosFile file;
    EXPECT_EQ(HostCreateFreshFile(destination, taken, file), kDosFileExists);
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(ReadText(C() / "dest/file"), "kept");
  EXPECT_TRUE(fs::is_symlink(C() / "dest/link"));
  EXPECT_EQ(ReadText(D() / "outside/target"), "target");
  DosFile file;
  ASSERT_EQ(HostCreateFreshFile(destination, "new.txt", file), kDosOk);
  EXPECT_EQ(WriteAll(file, "new"), kDosOk);
  EXPECT_EQ(DosClose(file), kDosOk);
  EXPECT_EQ(ReadText(C() / "dest/new.txt"), "new");

  HostFolder floppy;
  ASSERT_EQ(HostOpenDestination(A().string(), floppy), kDosOk);
  uint64_t before = 0, after = 0;
  ASSERT_EQ(HostFreeSpace(floppy, before), kDosOk);
  EXPECT_LE(before, static_cast<uint64_t>(kFloppyBytes));
  ASSERT_EQ(HostCreateFreshFile(floppy, "some.bin", file), kDosOk);
  EXPECT_EQ(WriteAll(file, std::string(300, 's')), kDosOk);
  EXPECT_EQ(DosClose(file), kDosOk);
  ASSERT_EQ(HostFreeSpace(floppy, after), kDosOk);
  EXPECT_EQ(after, before - 300);
}

TEST_F(HostOutput, ModesDropSetuidAndLinksReplaceFilesButNotFolders) {
  HostFolder destination;
  ASSERT_EQ(HostOpenDestination(C().string(), destination), kDosOk);
  DosFile file;
  ASSERT_EQ(HostCreateFile(destination, "tool", file), kDosOk);
  EXPECT_EQ(HostSetFileMode(file, 0104755), kDosOk);
  EXPECT_EQ(DosClose(file), kDosOk);
  struct stat st;
  ASSERT_EQ(lstat((C() / "tool").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  WriteText(C() / "was_a_file", "text");
  fs::create_directory(C() / "folder");
  EXPECT_EQ(HostMakeLink(destination, "was_a_file", "sub/../x"), kDosOk);
  EXPECT_EQ(fs::read_symlink(C() / "was_a_file"), "sub/../x");  // as given: judging it is the caller's
  EXPECT_EQ(HostMakeLink(destination, "folder", "x"), kDosAccessDenied);
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(C() / "folder")));
}

}  // namespace
}  // namespace csk::test
