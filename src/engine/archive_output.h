// The new archive of a rewrite, written through a buffer. Members, headers and the directory are gathered
// in memory and reach the file in large writes; a local header reserved before its member's data and filled
// in afterwards is usually still in the buffer then, so the seek back to it and the write of it cost nothing.
// A compression attempt that is given up (the member is stored instead) is usually dropped from the buffer
// before any of it was written.
//
// The buffer covers one stretch of the file from base_ on; bytes beyond it are on the disk. A seek inside the
// stretch (or just past its end at the end of the file, which extends it with zeros, as a hole would read)
// moves in memory; any other seek writes the stretch out first. The first failed write of the file is kept:
// every later call answers it, so that a write error can never be followed by an archive that merely lacks
// some bytes. The caller then abandons the rewrite.
#pragma once

#include <cstdint>

#include "engine/engine_memory.h"
#include "platform/files/dos_files.h"

namespace csk {

class ArchiveOutput {
 public:
  static constexpr uint32_t kBufferSize = 131072;

  // Starts on an empty file at position 0. false: no memory for the buffer.
  bool Start(DosFile& file, EngineMemory& memory);
  // Drops what is buffered and releases the buffer (after a flush, or when the file is abandoned).
  void Stop();

  // The write position.
  uint64_t Position() const { return base_ + at_; }
  uint16_t Write(const void* bytes, uint32_t n, uint32_t& written);
  uint16_t Seek(uint64_t position);
  // The file ends at the write position.
  uint16_t Truncate();
  // Writes the buffer out; the file on the disk then holds every byte written.
  uint16_t Flush();

 private:
  uint16_t WriteAt(uint64_t position, const uint8_t* bytes, uint32_t n, uint32_t& written);
  uint16_t Fail(uint16_t error) { return error_ = error; }

  DosFile* file_ = nullptr;
  EngineArray<uint8_t> buffer_;
  uint64_t base_ = 0;      // file offset of the buffer's first byte
  uint32_t at_ = 0;        // the write position within the buffer
  uint32_t fill_ = 0;      // bytes the buffer holds from base_ on (at_ <= fill_)
  uint64_t diskEnd_ = 0;   // the length of the file on the disk
  uint64_t diskPos_ = 0;   // the host file's own position
  uint16_t error_ = 0;
};

}  // namespace csk
