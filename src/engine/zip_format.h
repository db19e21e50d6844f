// On-disk layout of a ZIP archive as the engine reads and writes it: record signatures, field offsets and
// widths, method numbers and flag bits, and little-endian access to the stored bytes. All integers in an
// archive are unsigned little-endian; sizes and offsets are 32 bits, counts and lengths 16 bits, and the Zip64
// records and extra field carry 64-bit ones where those do not fit (the 32-bit field then holds its marker).
#pragma once

#include <cstddef>
#include <cstdint>

namespace csk {

// Record signatures, as the 32-bit little-endian value of their four bytes "PK\x03\x04" and so on.
constexpr uint32_t kLocalHeaderSig = 0x04034B50u;    // local file header
constexpr uint32_t kCentralHeaderSig = 0x02014B50u;  // central directory file header
constexpr uint32_t kEndRecordSig = 0x06054B50u;      // end of central directory record
constexpr uint32_t kDataDescriptorSig = 0x08074B50u; // data descriptor (CRC and sizes after the data)
constexpr uint32_t kSplitSig = 0x08074B50u;          // the same four bytes at the start of a split archive
constexpr uint8_t kEndRecordSigBytes[4] = {0x50, 0x4B, 0x05, 0x06};
constexpr uint32_t kZip64LocatorSig = 0x07064B50u;   // Zip64 end of central directory locator (20 bytes)
constexpr uint32_t kZip64EndSig = 0x06064B50u;       // Zip64 end of central directory record
constexpr uint32_t kZip64LocatorSize = 20;
constexpr uint32_t kZip64EndSize = 56;              // Zip64 end record without extensible data
constexpr uint16_t kZip64ExtraId = 0x0001;          // extra field block of 64-bit sizes, offset and disk
constexpr uint32_t kMarker32 = 0xFFFFFFFFu;         // a 32-bit size or offset held in the Zip64 extra field
constexpr uint16_t kMarker16 = 0xFFFF;              // a 16-bit count or disk held in the Zip64 records
constexpr uint16_t kVersionZip64 = 45;              // version needed by a member with Zip64 values

// Offsets inside the Zip64 end record and its locator, signature included.
namespace zip64 {
constexpr size_t kLocatorDisk = 4;         // 4: disk holding the Zip64 end record
constexpr size_t kLocatorEndOffset = 8;    // 8: file offset of the Zip64 end record
constexpr size_t kLocatorDisks = 16;       // 4: total number of disks
constexpr size_t kEndRecordSize = 4;       // 8: bytes of the record after this field
constexpr size_t kEndMadeBy = 12;          // 2
constexpr size_t kEndNeeded = 14;          // 2
constexpr size_t kEndThisDisk = 16;        // 4
constexpr size_t kEndDirectoryDisk = 20;   // 4
constexpr size_t kEndEntriesHere = 24;     // 8
constexpr size_t kEndTotalEntries = 32;    // 8
constexpr size_t kEndDirectorySize = 40;   // 8
constexpr size_t kEndDirectoryOffset = 48; // 8
}  // namespace zip64

// Record sizes in bytes, signature included unless said otherwise.
constexpr uint32_t kSignatureSize = 4;
constexpr uint32_t kLocalHeaderSize = 30;       // then name and extra field
constexpr uint32_t kLocalFieldsSize = 26;       // local header after its signature
constexpr uint32_t kCentralHeaderSize = 46;     // then name, extra field and comment
constexpr uint32_t kCentralFieldsSize = 42;     // central header from "version made by" to the local offset
constexpr uint32_t kEndRecordSize = 22;         // then the archive comment
constexpr uint32_t kEndFieldsSize = 18;         // end record after its signature

// Texts the engine keeps.
constexpr size_t kMaxStoredName = 0xFFFF;       // a header's name length is 16 bits; names are kept whole
constexpr size_t kCommentTextSize = 8129;       // ArchiveCommentText: 8128 characters and a zero byte
constexpr size_t kMaxCommentText = kCommentTextSize - 1;

// Offsets inside the 42 central fields (central header offset minus 4).
namespace central {
constexpr size_t kVersionMadeBy = 0;     // 2: format version (low byte) and host system (high byte)
constexpr size_t kVersionNeeded = 2;     // 2: low byte is the format version times 10
constexpr size_t kFlags = 4;             // 2: general-purpose flag bits
constexpr size_t kMethod = 6;            // 2: compression method
constexpr size_t kTime = 8;              // 2: MS-DOS time of last modification
constexpr size_t kDate = 10;             // 2: MS-DOS date of last modification
constexpr size_t kCrc = 12;              // 4: CRC-32 of the uncompressed data
constexpr size_t kCompressedSize = 16;   // 4: bytes of compressed data
constexpr size_t kUncompressedSize = 20; // 4: bytes of the original file
constexpr size_t kNameLength = 24;       // 2
constexpr size_t kExtraLength = 26;      // 2
constexpr size_t kCommentLength = 28;    // 2
constexpr size_t kDiskStart = 30;        // 2: ignored on reading
constexpr size_t kInternalAttr = 32;     // 2: bit 0 set for text data
constexpr size_t kExternalAttr = 34;     // 4: MS-DOS attribute byte in the low 16 bits
constexpr size_t kLocalOffset = 38;      // 4: file offset of the member's local header
// The 26 bytes [kVersionNeeded, kVersionNeeded + 26) have the layout of the local header after its signature.
constexpr size_t kLocalImage = kVersionNeeded;
}  // namespace central

// Offsets inside the 26 local header bytes after the signature.
namespace local {
constexpr size_t kNameLength = 22;   // 2
constexpr size_t kExtraLength = 24;  // 2
}  // namespace local

// Offsets inside the 18 end record bytes after the signature.
namespace endrec {
constexpr size_t kThisDisk = 0;        // 2: ignored
constexpr size_t kDirectoryDisk = 2;   // 2: ignored
constexpr size_t kEntriesHere = 4;     // 2: ignored
constexpr size_t kTotalEntries = 6;    // 2: the archive's member count
constexpr size_t kDirectorySize = 8;   // 4: ignored on reading
constexpr size_t kDirectoryOffset = 12;  // 4: where the first central header starts
constexpr size_t kCommentLength = 16;  // 2: bytes of archive comment after the record
}  // namespace endrec

// Compression methods.
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodShrunk = 1;
constexpr uint16_t kMethodReduced1 = 2;  // 2 to 5: reduced with compression factor method - 1
constexpr uint16_t kMethodReduced4 = 5;
constexpr uint16_t kMethodImploded = 6;
constexpr uint16_t kMethodTokenized = 7;  // never decoded
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kMethodBzip2 = 12;     // never decoded

// General-purpose flag bits.
constexpr uint16_t kFlagEncrypted = 0x0001;    // member refused
constexpr uint16_t kFlagImplode8K = 0x0002;    // implode: 8192-byte dictionary; deflate: maximum compression
constexpr uint16_t kFlagImplode3Trees = 0x0004;  // implode: literals coded; deflate: fast compression
constexpr uint16_t kFlagDataDescriptor = 0x0008;  // sizes follow the data; the reader ignores it
constexpr uint16_t kFlagUtf8Name = 0x0800;       // name and comment are UTF-8 (else code page 437)

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint64_t Get64(const uint8_t* p) { return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }
inline void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where the writer starts to use Zip64: a size or offset of at least Zip64SizeFrom() bytes, a directory of at
// least Zip64CountFrom() members. Tests lower them to reach the Zip64 paths with small archives; everywhere
// else they stay at the formats' limits.
inline uint64_t& Zip64SizeFrom() {
  static uint64_t from = kMarker32;
  return from;
}
inline uint64_t& Zip64CountFrom() {
  static uint64_t from = 0x10000;
  return from;
}

// The 42 central fields of one member, byte for byte as stored, with typed access; beside them the 64-bit
// values of a Zip64 extra field. A size or offset whose 32-bit field holds the marker 0xFFFFFFFF and that has
// a wide value reads as the wide value; every other one reads as stored. The setters keep the 32-bit field
// where the value fits (and where it was not marked already), else mark it and keep the value wide.
struct CentralFields {
  static constexpr uint8_t kWideUncompressed = 0x01;
  static constexpr uint8_t kWideCompressed = 0x02;
  static constexpr uint8_t kWideOffset = 0x04;

  uint8_t bytes[kCentralFieldsSize] = {};
  uint8_t wide = 0;  // kWide* bits: the values below that are in use
  uint64_t wideUncompressed = 0;
  uint64_t wideCompressed = 0;
  uint64_t wideOffset = 0;

  uint16_t VersionMadeBy() const { return Get16(bytes + central::kVersionMadeBy); }
  uint16_t VersionNeeded() const { return Get16(bytes + central::kVersionNeeded); }
  uint16_t Flags() const { return Get16(bytes + central::kFlags); }
  uint16_t Method() const { return Get16(bytes + central::kMethod); }
  uint16_t Time() const { return Get16(bytes + central::kTime); }
  uint16_t Date() const { return Get16(bytes + central::kDate); }
  // Time in the low, date in the high 16 bits (a DosDateTime).
  uint32_t Stamp() const { return Get32(bytes + central::kTime); }
  uint32_t Crc() const { return Get32(bytes + central::kCrc); }
  uint64_t CompressedSize() const { return Value(central::kCompressedSize, kWideCompressed, wideCompressed); }
  uint64_t UncompressedSize() const {
    return Value(central::kUncompressedSize, kWideUncompressed, wideUncompressed);
  }
  uint16_t NameLength() const { return Get16(bytes + central::kNameLength); }
  uint16_t ExtraLength() const { return Get16(bytes + central::kExtraLength); }
  uint16_t CommentLength() const { return Get16(bytes + central::kCommentLength); }
  uint16_t InternalAttributes() const { return Get16(bytes + central::kInternalAttr); }
  uint32_t ExternalAttributes() const { return Get32(bytes + central::kExternalAttr); }
  uint64_t LocalOffset() const { return Value(central::kLocalOffset, kWideOffset, wideOffset); }
  // True when the 32-bit field at that offset holds the Zip64 marker.
  bool Marked(size_t field) const { return Get32(bytes + field) == kMarker32; }
  // True when any size or offset needs the Zip64 extra field.
  bool NeedsZip64() const {
    return Marked(central::kUncompressedSize) || Marked(central::kCompressedSize) || Marked(central::kLocalOffset);
  }

  void SetStamp(uint32_t stamp) { Put32(bytes + central::kTime, stamp); }
  void SetCommentLength(uint16_t n) { Put16(bytes + central::kCommentLength, n); }
  void SetExtraLength(uint16_t n) { Put16(bytes + central::kExtraLength, n); }
  void SetCompressedSize(uint64_t v) { SetValue(central::kCompressedSize, kWideCompressed, wideCompressed, v); }
  void SetUncompressedSize(uint64_t v) {
    SetValue(central::kUncompressedSize, kWideUncompressed, wideUncompressed, v);
  }
  void SetLocalOffset(uint64_t v) { SetValue(central::kLocalOffset, kWideOffset, wideOffset, v); }
 private:
  uint64_t Value(size_t field, uint8_t bit, uint64_t slot) const {
    uint32_t v = Get32(bytes + field);
    return v == kMarker32 && (wide & bit) ? slot : v;
  }
  void SetValue(size_t field, uint8_t bit, uint64_t& slot, uint64_t v) {
    if (v < Zip64SizeFrom() && !((wide & bit) && Marked(field))) {
      Put32(bytes + field, static_cast<uint32_t>(v));
      wide = static_cast<uint8_t>(wide & ~bit);
      return;
    }
    Put32(bytes + field, kMarker32);
    wide = static_cast<uint8_t>(wide | bit);
    slot = v;
  }
};

// Reads the Zip64 extra block (id 1) of a central header's extra field into central's wide values: the
// values whose 32-bit fields are marked, in the order uncompressed size, compressed size, local offset,
// disk. False when a marked value is missing from the block (or the block from the field), or the disk is
// not the first.
bool ReadZip64Extra(CentralFields& central, const uint8_t* extra, uint16_t length);
// The extra block (id 1) of central's marked values, in the same order: 4 + 8 per value bytes into out
// (room for 28). Returns the bytes, 0 when nothing is marked.
uint16_t BuildZip64Extra(const CentralFields& central, uint8_t* out);

// The 18 end record bytes after the signature.
struct EndRecord {
  uint8_t bytes[kEndFieldsSize] = {};

  uint16_t ThisDisk() const { return Get16(bytes + endrec::kThisDisk); }
  uint16_t DirectoryDisk() const { return Get16(bytes + endrec::kDirectoryDisk); }
  uint16_t TotalEntries() const { return Get16(bytes + endrec::kTotalEntries); }
  uint32_t DirectorySize() const { return Get32(bytes + endrec::kDirectorySize); }
  uint32_t DirectoryOffset() const { return Get32(bytes + endrec::kDirectoryOffset); }
  uint16_t CommentLength() const { return Get16(bytes + endrec::kCommentLength); }
  void SetCommentLength(uint16_t n) { Put16(bytes + endrec::kCommentLength, n); }
};
static_assert(sizeof(EndRecord) == kEndFieldsSize);

}  // namespace csk
