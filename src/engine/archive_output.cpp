/*
 * Keeps one window of the output file in memory, so short writes and nearby seeks need no disk
 * access. Write and Seek move at_ within the window and call Flush when the target does not fit.
 * Flush and oversized writes go through WriteAt, which tracks the host file's position and length.
 * Start must succeed first: without a file these calls answer kDosFileNotOpen.
 */
#include "engine/archive_output.h"

#include <algorithm>
#include <cstring>

namespace csk {

bool ArchiveOutput::Start(DosFile& file, EngineMemory& memory) {
  Stop();
  if (!buffer_.Reset(memory, kBufferSize)) return false;
  file_ = &file;
  return true;
}

void ArchiveOutput::Stop() {
  buffer_.Free();
  file_ = nullptr;
  base_ = 0;
  at_ = 0;
  fill_ = 0;
  diskEnd_ = 0;
  diskPos_ = 0;
  error_ = 0;
}

uint16_t ArchiveOutput::WriteAt(uint64_t position, const uint8_t* bytes, uint32_t n, uint32_t& written) {
  written = 0;
  if (diskPos_ != position) {
    if (uint16_t rc = DosSeek64(*file_, position)) return Fail(rc);
    diskPos_ = position;
  }
  uint16_t rc = DosWrite(*file_, bytes, n, written);
  diskPos_ += written;
  diskEnd_ = std::max(diskEnd_, diskPos_);
  // A short write without an error code is still a failure and must be kept in error_.
  if (rc == 0 && written != n) rc = kDosWriteError;
  return rc != 0 ? Fail(rc) : 0;
}

uint16_t ArchiveOutput::Flush() {
  if (error_ != 0) return error_;
  if (file_ == nullptr) return kDosFileNotOpen;
  if (fill_ != 0) {
    uint32_t written = 0;
    if (uint16_t rc = WriteAt(base_, buffer_.get(), fill_, written)) return rc;
  }
  // The window restarts at the write position, not after the bytes just written: with at_ 10 and
  // fill_ 50, all 50 go out and base_ advances by 10.
  base_ += at_;
  at_ = 0;
  fill_ = 0;
  return 0;
}

uint16_t ArchiveOutput::Write(const void* bytes, uint32_t n, uint32_t& written) {
  written = 0;
  if (error_ != 0) return error_;
  if (file_ == nullptr) return kDosFileNotOpen;
  const auto* data = static_cast<const uint8_t*>(bytes);
  // With at_ at 131000, 72 bytes of room remain, so a write of 73 flushes first.
  if (n > kBufferSize - at_) {
    if (uint16_t rc = Flush()) return rc;
    if (n >= kBufferSize) {  // too large to gather: straight to the file
      uint16_t rc = WriteAt(base_, data, n, written);
      base_ += written;
      return rc;
    }
  }
  std::memcpy(buffer_.get() + at_, data, n);
  at_ += n;
  fill_ = std::max(fill_, at_);
  written = n;
  return 0;
}

uint16_t ArchiveOutput::Seek(uint64_t position) {
  if (error_ != 0) return error_;
  if (file_ == nullptr) return kDosFileNotOpen;
  if (position >= base_ && position <= base_ + fill_) {
    at_ = static_cast<uint32_t>(position - base_);
    return 0;
  }
  // Just past the end of the file, within the buffer's reach: the gap reads as zeros, as on the disk.
  if (position > base_ + fill_ && base_ + fill_ >= diskEnd_ && position - base_ <= kBufferSize) {
    // From base_ 1000 with fill_ 50, a seek to 1080 zeroes 30 bytes and leaves at_ and fill_ at
    // 80.
    uint32_t to = static_cast<uint32_t>(position - base_);
    std::memset(buffer_.get() + fill_, 0, to - fill_);
    at_ = fill_ = to;
    return 0;
  }
  if (uint16_t rc = Flush()) return rc;
  base_ = position;
  return 0;
}

uint16_t ArchiveOutput::Truncate() {
  if (error_ != 0) return error_;
  if (file_ == nullptr) return kDosFileNotOpen;
  fill_ = at_;  // buffered bytes past the position are gone
  uint64_t end = base_ + at_;
  if (diskEnd_ <= end) return 0;  // the disk holds nothing past the end
  // Since fill_ was cut to at_, this writes nothing past end.
  if (uint16_t rc = Flush()) return rc;
  if (uint16_t rc = DosSeek64(*file_, end)) return Fail(rc);
  diskPos_ = end;
  if (uint16_t rc = DosTruncate(*file_)) return Fail(rc);
  diskEnd_ = end;
  return 0;
}

}  // namespace csk
