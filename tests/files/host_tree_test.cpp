// Host-tree reading: a link is looked at as itself or followed only when asked, read as its target text,
// and opened for reading only when following is asked; listings come in byte order; paths far past the
// DOS limit work, with no drive map around them; the open-and-look call and the reads other threads make
// count and fail as the calls they stand for.
#include "platform/files/host_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/test_paths.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

TEST(HostTree, LinksAreFollowedOnlyWhenAsked) {
  TempDir temp;
  const std::string dir = temp.str();
  WriteFile(temp.path() / "b.txt", ToBytes("bytes"));
  fs::create_directory(temp.path() / "A");
  fs::create_symlink("b.txt", temp.path() / "link");
  fs::create_symlink("nowhere", temp.path() / "dangling");

  HostEntry entry;
  ASSERT_EQ(HostLookAtEntry(dir + "/link", entry), 0);
  EXPECT_EQ(entry.kind, HostKind::kLink);
  EXPECT_EQ(entry.size, 5u);  // the target text "b.txt"
  ASSERT_EQ(HostLookAt(dir + "/link", entry), 0);
  EXPECT_EQ(entry.kind, HostKind::kFile);
  EXPECT_EQ(entry.mode & 0170000u, 0100000u);
  EXPECT_EQ(HostLookAt(dir + "/dangling", entry), kDosFileNotFound);
  ASSERT_EQ(HostLookAtEntry(dir + "/A", entry), 0);
  EXPECT_EQ(entry.kind, HostKind::kDirectory);
  EXPECT_EQ(entry.attributes & kAttrDirectory, kAttrDirectory);

  std::string target;
  ASSERT_EQ(HostReadLink(dir + "/dangling", target), 0);
  EXPECT_EQ(target, "nowhere");
  EXPECT_EQ(HostReadLink(dir + "/b.txt", target), kDosAccessDenied);

  DosFile file;
  EXPECT_EQ(HostOpenRead(dir + "/link", file), kDosAccessDenied);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(HostOpenRead(dir + "/A", file, true), kDosAccessDenied);
  ASSERT_EQ(HostOpenRead(dir + "/link", file, true), 0);
  char buffer[8] = {};
  uint32_t got = 0;
  ASSERT_EQ(DosRead(file, buffer, sizeof buffer, got), 0);
  EXPECT_EQ(std::string(buffer, got), "bytes");
  uint8_t byte = 0;
  uint32_t written = 0;
  EXPECT_NE(DosWrite(file, &byte, 1, written), 0);  // opened for reading only
  ASSERT_EQ(HostLookAt(dir + "/b.txt", entry), 0);
  EXPECT_TRUE(HostIsOpenFile(entry, file));
  DosClose(file);

  std::vector<std::string> names;
  ASSERT_EQ(HostListDirectory(dir, names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b.txt", "dangling", "link"}));
  EXPECT_EQ(HostListDirectory(dir + "/b.txt", names), kDosPathNotFound);

  EXPECT_EQ(HostDeleteFile(dir + "/A"), kDosAccessDenied);
  EXPECT_EQ(HostDeleteFile(dir + "/link"), 0);
  EXPECT_TRUE(fs::exists(temp.path() / "b.txt"));  // the link went, not what it led to
}

TEST(HostTree, PathsPastTheDosLimitAreRead) {
  TempDir temp;
  fs::path deep = temp.path();
  for (int i = 0; i < 10; ++i) deep /= "a folder name of forty characters, number" + std::to_string(i);
  fs::create_directories(deep);
  WriteFile(deep / "file.txt", ToBytes("at the bottom"));
  const std::string path = (deep / "file.txt").string();
  ASSERT_GT(path.size(), 400u);

  HostEntry entry;
  ASSERT_EQ(HostLookAt(path, entry), 0);
  EXPECT_EQ(entry.size, 13u);
  DosFile file;
  ASSERT_EQ(HostOpenRead(path, file), 0);
  DosFileInfo info;
  ASSERT_EQ(DosGetFileInfo(file, info), 0);
  EXPECT_EQ(info.size64, 13u);
  DosClose(file);
  std::vector<std::string> names;
  ASSERT_EQ(HostListDirectory(deep.string(), names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"file.txt"});
}

// The writer opens and looks at a host file in one call, and its workers read it at positions: the same
// info and identity as the separate calls, the same fault counts (so injected faults hit the same
// operation), and reads that leave the file's position where it was.
TEST(HostTree, OneCallOpenAndPositionedReadsMatchTheSeparateCalls) {
  TempDir temp;
  const std::string path = temp.str() + "/data.bin";
  WriteFile(temp.path() / "data.bin", ToBytes("0123456789"));
  fs::create_symlink("data.bin", temp.path() / "link");

  DosFile plain;
  ASSERT_EQ(HostOpenRead(path, plain), 0);
  DosFileInfo expected;
  ASSERT_EQ(DosGetFileInfo(plain, expected), 0);

  DosClearFaults();
  DosFile file;
  DosFileInfo info;
  HostFileId id;
  ASSERT_EQ(HostOpenReadInfo(path, file, false, info, id), 0);
  EXPECT_EQ(DosFaultCount(DosFaultOp::kOpen), 1);
  EXPECT_EQ(DosFaultCount(DosFaultOp::kAnyIo), 1);  // the look, as DosGetFileInfo counts it
  EXPECT_EQ(info.size64, 10u);
  EXPECT_EQ(info.stamp, expected.stamp);
  EXPECT_EQ(info.attributes, expected.attributes);
  EXPECT_TRUE(HostSameId(id, HostIdOf(plain)));
  EXPECT_FALSE(HostSameId(id, HostFileId()));
  EXPECT_EQ(HostOpenReadInfo(temp.str() + "/link", file, false, info, id), kDosAccessDenied);
  EXPECT_FALSE(id.valid);
  ASSERT_EQ(HostOpenReadInfo(temp.str() + "/link", file, true, info, id), 0);
  EXPECT_TRUE(HostSameId(id, HostIdOf(plain)));
  DosClose(file);

  DosClearFaults();
  DosInjectFault(DosFaultOp::kAnyIo, 2, kDosReadError);
  EXPECT_EQ(HostOpenReadInfo(path, file, true, info, id), 0);  // the first look passes
  EXPECT_EQ(HostReadCheck(file), kDosReadError);               // the read's check is the second I/O
  EXPECT_EQ(DosFaultCount(DosFaultOp::kRead), 1);
  DosClearFaults();

  char buffer[16] = {};
  uint32_t got = 0;
  ASSERT_EQ(HostReadAt(HostHandleOf(file), 4, buffer, 4, got), 0);
  EXPECT_EQ(std::string(buffer, got), "4567");
  ASSERT_EQ(HostReadAt(HostHandleOf(file), 8, buffer, sizeof buffer, got), 0);
  EXPECT_EQ(std::string(buffer, got), "89");  // fewer only at the end
  ASSERT_EQ(DosRead(file, buffer, 3, got), 0);
  EXPECT_EQ(std::string(buffer, got), "012");  // the position was not moved
  DosClose(file);
  DosClose(plain);
  EXPECT_EQ(HostReadAt(HostHandleOf(file), 0, buffer, 1, got), kDosFileNotOpen);
}

}  // namespace
}  // namespace csk::test
