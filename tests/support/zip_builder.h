// Builds small ZIP archives byte by byte for tests, with every field under the test's control: members
// whose local and central headers disagree, wrong CRCs, odd versions and flags, comments and extra fields.
// Also members made in one call (stored, or deflated as stored blocks: no compressor needed).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/sample_data.h"

namespace csk::test {

// CRC-32 computed bit by bit (independent of the engine's table).
uint32_t ReferenceCrc(const Bytes& data);

struct ZipMember {
  std::string name;
  Bytes data;                  // the uncompressed data (CRC and size come from it unless overridden)
  std::optional<Bytes> packed; // compressed bytes; none: data stored as is
  uint16_t method = 0;
  uint16_t flags = 0;
  uint16_t versionNeeded = 10;
  uint16_t versionMadeBy = 20;
  uint32_t externalAttributes = 0x20;  // DOS archive bit; made by Unix, the mode in the high half
  uint16_t time = 0x6000;      // 12:00:00
  uint16_t date = 0x5821;      // 2024-01-01
  std::string comment;
  Bytes centralExtra;
  Bytes localExtra;
  std::optional<std::string> localName;  // a different name in the local header
  std::optional<uint32_t> crc;           // override the stored CRC-32
  std::optional<uint32_t> compressedSize;
  std::optional<uint32_t> uncompressedSize;
};

struct ZipArchive {
  std::vector<ZipMember> members;
  std::string comment;
  Bytes prefix;  // bytes before the first member (offsets account for them)
};

// The archive bytes: local headers and data, central directory, end record, comment.
Bytes BuildZip(const ZipArchive& archive);

// Offset of the central directory inside BuildZip's output, and of each member's local header.
struct ZipLayout {
  std::vector<uint32_t> localOffsets;
  std::vector<uint32_t> dataOffsets;
  uint32_t directoryOffset = 0;
  uint32_t endRecordOffset = 0;
};
ZipLayout LayoutOf(const ZipArchive& archive);

// A raw deflate stream of stored blocks (each at most 65535 bytes) holding data.
Bytes DeflateStoredBlocks(const Bytes& data);

// A stored member holding data.
ZipMember Stored(const std::string& name, const std::string& data);
// A deflated member (method 8, version 2.0) holding data, its stream made of stored blocks.
ZipMember Deflated(const std::string& name, const Bytes& data);

}  // namespace csk::test
