// Helpers for the implode and shrink tests: the drive where implode spills, binary-looking sample data, a
// one-member ZIP archive around a compressed stream for unzip, and rule checkers that expand the written
// streams on their own while checking the limits each format and this writer promise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/drive_map.h"
#include "support/sample_data.h"

namespace csk::test {

// A fresh folder mapped as drive T: (with a capacity when given) and made the current directory, where
// implode puts its spill file; the map and the current directory are put back afterwards. (A drive root
// needs no generated alias, which may change while other processes add entries to the same parent.)
class SpillDrive {
 public:
  explicit SpillDrive(uint64_t capacity = 0);
  std::filesystem::path path() const { return drives_.Host('T'); }
  bool Has(const std::string& name) const { return std::filesystem::exists(drives_.Host('T', name)); }

 private:
  TempDrives drives_;

 public:
  uint16_t changeDirResult = 0;  // of making T:\ current
};

// Records of small and high bytes, repeating, the same for the same arguments.
std::vector<uint8_t> BinaryLike(size_t n, uint32_t seed);
std::vector<uint8_t> Repeated(size_t n, uint8_t byte);

// Runs "unzip -t" and "unzip -p" on a one-member archive of the stream. Returns an empty text when both
// accept it and the extracted bytes equal expected, otherwise what went wrong.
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

}  // namespace csk::test
