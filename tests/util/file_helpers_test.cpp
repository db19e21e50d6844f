// Tests of FileExists and CopyFile over a temporary drive map: a complete copy keeps stamp and
// attributes, and every failure the file services can be made to show leaves the files as its result
// code promises (a full disk, faults injected at each step, copying a file onto itself).
#include "util/file_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "support/dos_stamps.h"
#include "support/drive_map.h"
#include "support/host_files.h"

namespace csk {
namespace {

constexpr size_t kSourceSize = 10000;
constexpr uint32_t kBufferSize = 4096;  // three blocks of data, then the read that finds the end

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

using test::StampOf;

class CopyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteText(drives_.Host('C') / "SRC.DAT", Pattern(kSourceSize));
    DosFile f;
    ASSERT_EQ(DosOpen("C:\\SRC.DAT", DosAccess::kReadWrite, f), kDosOk);
    ASSERT_EQ(DosSetFileTime(f, sourceStamp_), kDosOk);
    ASSERT_EQ(DosClose(f), kDosOk);
    DosClearFaults();
  }
  int Copy(const std::string& to) { return CopyFile("C:\\SRC.DAT", to, buffer_.data(), kBufferSize); }
  bool DestinationExists() const { return std::filesystem::exists(drives_.Host('C') / "DST.DAT"); }

  test::TempDrives drives_{{{'C'}, {'D', 3000}}};  // D: holds 3000 bytes
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kBufferSize);
  const DosDateTime sourceStamp_ = test::DosStamp(2009, 3, 14, 17, 42, 58);
};

TEST_F(CopyFileTest, CopiesDataStampAndAttributes) {
  ASSERT_EQ(DosSetAttributes("C:\\SRC.DAT", kAttrReadOnly | kAttrArchive), kDosOk);
  ASSERT_EQ(Copy("C:\\DST.DAT"), kCopyOk);
  EXPECT_EQ(test::ReadText(drives_.Host('C') / "DST.DAT"), Pattern(kSourceSize));
  EXPECT_EQ(StampOf("C:\\DST.DAT"), sourceStamp_);
  uint8_t attributes = 0;
  ASSERT_EQ(DosGetAttributes("C:\\DST.DAT", attributes), kDosOk);
  EXPECT_EQ(attributes & kAttrReadOnly, kAttrReadOnly);
}

TEST_F(CopyFileTest, ReplacesAnExistingDestinationAndCopiesEmptyFiles) {
  test::WriteText(drives_.Host('C') / "DST.DAT", std::string(20000, 'x'));
  ASSERT_EQ(Copy("C:\\DST.DAT"), kCopyOk);
  EXPECT_EQ(test::ReadText(drives_.Host('C') / "DST.DAT"), Pattern(kSourceSize));

  test::WriteText(drives_.Host('C') / "EMPTY.DAT", "");
  ASSERT_EQ(CopyFile("C:\\EMPTY.DAT", "C:\\EMPTY2.DAT", buffer_.data(), kBufferSize), kCopyOk);
  EXPECT_EQ(std::filesystem::file_size(drives_.Host('C') / "EMPTY2.DAT"), 0u);
}

TEST_F(CopyFileTest, FullDiskReturnsEightAndLeavesNoDestination) {
  EXPECT_EQ(Copy("D:\\DST.DAT"), kCopyDiskFull);
  EXPECT_FALSE(std::filesystem::exists(drives_.Host('D') / "DST.DAT"));
  uint64_t free = 0;
  ASSERT_EQ(DosFreeSpace(4, free), kDosOk);
  EXPECT_EQ(free, 3000u);  // the partial copy's space is given back
}

TEST_F(CopyFileTest, WithoutABufferStillCopiesEverything) {
  ASSERT_EQ(CopyFile("C:\\SRC.DAT", "C:\\DST.DAT", nullptr, 0), kCopyOk);
  EXPECT_EQ(test::ReadText(drives_.Host('C') / "DST.DAT"), Pattern(kSourceSize));
}

TEST_F(CopyFileTest, CopyOntoItselfIsRefusedAndKeepsTheSource) {
  EXPECT_EQ(Copy("C:\\SRC.DAT"), kCopyCreateFailed);
  EXPECT_EQ(Copy("c:\\src.dat"), kCopyCreateFailed);
  EXPECT_EQ(test::ReadText(drives_.Host('C') / "SRC.DAT"), Pattern(kSourceSize));
}

TEST_F(CopyFileTest, MissingSourceOrUncreatableDestination) {
  EXPECT_EQ(CopyFile("C:\\NONE.DAT", "C:\\DST.DAT", buffer_.data(), kBufferSize), kCopySourceFailed);
  EXPECT_FALSE(DestinationExists());
  EXPECT_EQ(CopyFile("C:\\", "C:\\DST.DAT", buffer_.data(), kBufferSize), kCopySourceFailed);
  EXPECT_EQ(Copy("C:\\NODIR\\DST.DAT"), kCopyCreateFailed);

  test::WriteText(drives_.Host('C') / "DST.DAT", "old");
  ASSERT_EQ(DosSetAttributes("C:\\DST.DAT", kAttrReadOnly), kDosOk);
  EXPECT_EQ(Copy("C:\\DST.DAT"), kCopyCreateFailed);
  EXPECT_EQ(test::ReadText(drives_.Host('C') / "DST.DAT"), "old");  // nothing changed
}

// Operations on open files during a copy of the 10000-byte source through a 4096-byte buffer, in order:
// read 1, write 1, read 2, write 2, read 3, write 3, read 4 (the end), get the source's stamp (8), set the
// destination's (9), close the source (10), close the destination (11).
TEST_F(CopyFileTest, EachInjectedFaultGivesItsCode) {
  const struct {
    const char* what;
    DosFaultOp op;
    int nth;
    uint16_t result;
    int code;
    bool destinationLeft;
  } cases[] = {
      {"source open", DosFaultOp::kOpen, 1, kDosAccessDenied, kCopySourceFailed, false},
      {"destination create", DosFaultOp::kCreate, 1, kDosAccessDenied, kCopyCreateFailed, false},
      {"second read", DosFaultOp::kRead, 2, kDosReadError, kCopyReadFailed, false},
      {"write refused", DosFaultOp::kWrite, 1, kDosAccessDenied, kCopyWriteFailed, false},
      {"device not ready", DosFaultOp::kWrite, 3, kDosDriveNotReady, kCopyWriteFailed, false},
      {"short write", DosFaultOp::kWrite, 2, kDosWriteError, kCopyDiskFull, false},
      {"source stamp", DosFaultOp::kAnyIo, 8, kDosReadError, kCopyGetStampFailed, false},
      {"destination stamp", DosFaultOp::kAnyIo, 9, kDosWriteError, kCopySetStampFailed, false},
      {"destination close", DosFaultOp::kClose, 2, kDosWriteError, kCopyCloseFailed, true},
  };
  ASSERT_EQ(DosSetAttributes("C:\\SRC.DAT", kAttrReadOnly | kAttrArchive), kDosOk);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DosInjectFault(c.op, c.nth, c.result);
    EXPECT_EQ(Copy("C:\\DST.DAT"), c.code);
    DosClearFaults();
    EXPECT_EQ(DestinationExists(), c.destinationLeft);
    EXPECT_EQ(test::ReadText(drives_.Host('C') / "SRC.DAT"), Pattern(kSourceSize));
    if (c.destinationLeft) {
      uint8_t attributes = 0;
      ASSERT_EQ(DosGetAttributes("C:\\DST.DAT", attributes), kDosOk);
      EXPECT_EQ(attributes & kAttrReadOnly, kAttrReadOnly);  // attributes are copied after a failed close
      ASSERT_EQ(DosSetAttributes("C:\\DST.DAT", kAttrArchive), kDosOk);
      ASSERT_EQ(DosDelete("C:\\DST.DAT"), kDosOk);
    }
  }
}

TEST(FileExists, RegularFilesOnly) {
  test::TempDrives drives{{{'C'}, {'D'}}};
  test::WriteText(drives.Host('C') / "A.TXT", "a");
  std::filesystem::create_directory(drives.Host('C') / "SUB");
  EXPECT_TRUE(FileExists("C:\\A.TXT"));
  EXPECT_TRUE(FileExists("c:\\a.txt"));
  EXPECT_FALSE(FileExists("C:\\SUB"));
  EXPECT_FALSE(FileExists("C:\\"));
  EXPECT_FALSE(FileExists("C:\\MISSING.TXT"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("Q:\\A.TXT"));  // no such drive
}

}  // namespace
}  // namespace csk
