// The buffered output of a rewrite against a plain model of the file: writes, seeks back into the buffer
// and into bytes already written out, seeks past the end (which read as zeros), truncation when the disk
// holds more than the buffer, pieces larger than the buffer, and a failed write that every later call
// answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/archive_output.h"
#include "writer_fixture.h"

namespace csk::test {
namespace {

constexpr uint32_t kBuffer = ArchiveOutput::kBufferSize;

class ArchiveOutputTest : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    ASSERT_EQ(DosCreate("T:\\OUT.ZIP", file_), 0);
    ASSERT_TRUE(out_.Start(file_, memory_));
  }
  void TearDown() override {
    out_.Stop();
    if (file_.IsOpen()) DosClose(file_);
    WriterTest::TearDown();
  }

  // Applies a write to the output and to the model.
  void Write(const std::string& bytes) {
    uint32_t written = 0;
    ASSERT_EQ(out_.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), written), 0);
    ASSERT_EQ(written, bytes.size());
    if (model_.size() < at_ + bytes.size()) model_.resize(at_ + bytes.size(), '\0');
    model_.replace(at_, bytes.size(), bytes);
    at_ += bytes.size();
  }
  void Seek(uint32_t position) {
    ASSERT_EQ(out_.Seek(position), 0);
    at_ = position;
  }
  void Truncate() {
    ASSERT_EQ(out_.Truncate(), 0);
    model_.resize(at_, '\0');  // a file lengthened by a truncate reads as zeros
  }
  // Flushes and compares the file on the disk with the model.
  void ExpectFile() {
    ASSERT_EQ(out_.Flush(), 0);
    EXPECT_EQ(out_.Position(), at_);
    Bytes disk = ReadFile(Host("OUT.ZIP"));
    ASSERT_EQ(disk.size(), model_.size());
    EXPECT_TRUE(std::equal(disk.begin(), disk.end(), model_.begin(),
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
  }

  EngineMemory memory_;
  DosFile file_;
  ArchiveOutput out_;
  std::string model_;
  size_t at_ = 0;
};

std::string Pattern(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7 % 251);
  return s;
}

TEST_F(ArchiveOutputTest, HeaderPatchedInTheBufferAndAfterItWasWrittenOut) {
  // A small member: header reserved, data, header filled in, back to the end.
  Seek(30);
  Write(Pattern(500, 'a'));
  Seek(0);
  Write(Pattern(30, 'h'));
  Seek(530);
  // A member larger than the buffer: its header is on the disk by the time it is filled in.
  Seek(560);
  Write(Pattern(kBuffer - 100, 'b'));
  Write(Pattern(kBuffer + 5000, 'c'));  // larger than the buffer: straight to the file
  Write(Pattern(3000, 'd'));
  const uint32_t end = static_cast<uint32_t>(at_);
  Seek(530);
  Write(Pattern(30, 'H'));
  Seek(end);
  Write(Pattern(22, 'e'));  // an end record after it
  ExpectFile();
  // Writes from inside the buffer that need more room than it has left.
  const uint32_t here = static_cast<uint32_t>(at_);
  Write(Pattern(kBuffer - 10, 'f'));
  Seek(here + 100);
  Write(Pattern(kBuffer - 50, 'g'));
  Seek(here + 200);
  Write(Pattern(kBuffer, 'i'));
  ExpectFile();
}

TEST_F(ArchiveOutputTest, StoringOverALongerAttemptTruncatesInMemoryAndOnTheDisk) {
  // An attempt that fits in the buffer, replaced by a shorter stored copy.
  Write(Pattern(100, 'x'));
  Write(Pattern(2000, 'y'));
  Seek(100);
  Write(Pattern(700, 'z'));
  Truncate();
  ExpectFile();
  // An attempt that passed the buffer, so its bytes reached the disk before it was given up.
  const uint32_t start = static_cast<uint32_t>(at_);
  Write(Pattern(kBuffer + 40000, 'p'));
  Seek(start);
  Write(Pattern(1000, 'q'));
  Truncate();
  Write(Pattern(50, 'r'));
  ExpectFile();
}

TEST_F(ArchiveOutputTest, FailedWriteIsAnsweredByEveryLaterCall) {
  Write(Pattern(1000, 'a'));
  DosInjectFault(DosFaultOp::kWrite, 1, kDosWriteError);
  uint32_t written = 0;
  std::string big = Pattern(kBuffer, 'b');
  // The buffer is written out to make room: that write fails.
  EXPECT_EQ(out_.Write(big.data(), static_cast<uint32_t>(big.size()), written), kDosWriteError);
  DosClearFaults();
  EXPECT_EQ(out_.Write("x", 1, written), kDosWriteError);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(out_.Seek(0), kDosWriteError);
  EXPECT_EQ(out_.Truncate(), kDosWriteError);
  EXPECT_EQ(out_.Flush(), kDosWriteError);
}

}  // namespace
}  // namespace csk::test
