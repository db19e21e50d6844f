// Helpers for the implode and shrink tests: an in-memory source and archive behind EncodeIo, sample data, a
// one-member ZIP archive around a compressed stream for outside tools, and rule checkers that expand the
// written streams on their own while checking the limits each format and this writer promise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/codec_io.h"
#include "engine/engine_memory.h"
#include "support/test_paths.h"

namespace csk::test {

// An encoder's source and output in memory, with switches for faults. Not copyable: io refers to it.
class MemoryIo {
 public:
  explicit MemoryIo(std::vector<uint8_t> data);
  MemoryIo(const MemoryIo&) = delete;
  MemoryIo& operator=(const MemoryIo&) = delete;

  // Installs a Progress call-back that records (done, total) and answers false on call number stopAt
  // (counted from 1; 0 never stops).
  void RecordProgress(int stopAt = 0);

  EncodeIo io;
  EngineMemory memory;
  std::vector<uint8_t> source;
  std::vector<uint8_t> out;

  uint32_t maxRead = 0xFFFFFFFFu;  // at most this many bytes per readSource call
  int64_t failReadAt = -1;         // a read that starts at this source offset returns readFault
  uint16_t readFault = 100;
  int64_t endAt = -1;     // the source delivers nothing from this offset on
  int failWriteCall = 0;  // writeOut call number n (from 1) stores nothing and returns 101
  int writeCalls = 0;
  std::vector<std::pair<uint32_t, uint32_t>> progress;
  size_t readPos = 0;
};

// A fresh directory mapped as drive T: (with a capacity when given) and made the current directory, where
// implode puts its spill file. The drive map and the current directory are put back afterwards. (A drive
// root needs no generated alias, which may change while other processes add entries to the same parent.)
class TempDrive {
 public:
  explicit TempDrive(uint64_t capacity = 0);
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }
  bool Has(const std::string& name) const;
  uint16_t changeDirResult = 0;  // of making T:\ current

 private:
  TempDir dir_;
  std::optional<std::string> oldDrives_;
};

// Sample data, the same for the same arguments.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed);
std::vector<uint8_t> TextLike(size_t n, uint32_t seed);    // words, spaces and line ends
std::vector<uint8_t> BinaryLike(size_t n, uint32_t seed);  // records of small and high bytes, repeating
std::vector<uint8_t> Repeated(size_t n, uint8_t byte);

// Runs "unzip -tqq" and "unzip -p" on a one-member archive of the stream. Returns an empty text when both
// accept it and the extracted bytes equal expected, otherwise what went wrong. UnzipAvailable() tells
// whether the tool is there.
bool UnzipAvailable();
std::string UnzipCheck(uint16_t method, uint16_t flags, const std::vector<uint8_t>& stream,
                       const std::vector<uint8_t>& expected);

// What an imploded stream holds, found while expanding it. error is empty when every rule holds: the trees
// have exactly 256 or 64 lengths forming a complete code, symbol 255 has a literal code of 10 bits or more,
// no match has distance 1 or reaches farther than the dictionary less 320 bytes or is longer than 320 bytes
// or passes the member's size, and the stream ends with its last token (padding bits 0).
struct ImplodeReport {
  std::string error;
  std::vector<uint8_t> data;
  uint32_t literals = 0;
  uint32_t matches = 0;
  uint32_t minDistance = 0xFFFFFFFFu;
  uint32_t maxDistance = 0;
  uint32_t maxLength = 0;
  uint32_t bytesBeforeStart = 0;  // match bytes taken from before the member's first byte
};
ImplodeReport CheckImploded(const std::vector<uint8_t>& stream, uint16_t flags, uint32_t size);

// What a shrunk stream holds. error is empty when every rule holds: the first code is a byte, every code is
// defined when read (or is the next one to be learnt), 256 is followed by 1 or 2 only, codes widen exactly
// when the next code to be learnt no longer fits (never beyond 13 bits), a partial clear comes only with a
// full table, and the stream ends with its last code (padding bits 0).
struct ShrinkReport {
  std::string error;
  std::vector<uint8_t> data;
  uint32_t codes = 0;
  uint32_t maxCodeSize = 9;
  uint32_t widenings = 0;
  uint32_t partialClears = 0;
};
ShrinkReport CheckShrunk(const std::vector<uint8_t>& stream);

// Expands a stream with the engine's own decoder (Explode for method 6, Unshrink for method 1) into data.
// Returns the decoder's result.
uint16_t ExpandWithEngine(uint16_t method, uint16_t flags, const std::vector<uint8_t>& stream, uint32_t size,
                          std::vector<uint8_t>& data);

}  // namespace csk::test
