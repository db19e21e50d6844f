// Byte-level ZIP archive construction for tests.
#include "support/zip_builder.h"

namespace csk::test {

namespace {

// Writes the low byte first, whatever the host's byte order, and drops anything above 16 bits:
// 0x12345 goes out as 45 23.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Goes low half first through Put16, so 0x04034B50 becomes the bytes 50 4B 03 04.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
void Append(Bytes& b, const std::string& more) { b.insert(b.end(), more.begin(), more.end()); }

struct Built {
  Bytes bytes;
  ZipLayout layout;
};

Built Build(const ZipArchive& archive) {
  Built out;
  Bytes& b = out.bytes;
  Append(b, archive.prefix);
  for (const ZipMember& m : archive.members) {
    const Bytes& packed = m.packed ? *m.packed : m.data;
    uint32_t crc = m.crc ? *m.crc : ReferenceCrc(m.data);
    uint32_t csize = m.compressedSize ? *m.compressedSize : static_cast<uint32_t>(packed.size());
    uint32_t usize = m.uncompressedSize ? *m.uncompressedSize : static_cast<uint32_t>(m.data.size());
    const std::string& localName = m.localName ? *m.localName : m.name;
    out.layout.localOffsets.push_back(static_cast<uint32_t>(b.size()));
    Put32(b, 0x04034B50);
    Put16(b, m.versionNeeded);
    Put16(b, m.flags);
    Put16(b, m.method);
    Put16(b, m.time);
    Put16(b, m.date);
    Put32(b, crc);
    Put32(b, csize);
    Put32(b, usize);
    Put16(b, static_cast<uint32_t>(localName.size()));
    Put16(b, static_cast<uint32_t>(m.localExtra.size()));
    Append(b, localName);
    Append(b, m.localExtra);
    out.layout.dataOffsets.push_back(static_cast<uint32_t>(b.size()));
    Append(b, packed);
  }
  out.layout.directoryOffset = static_cast<uint32_t>(b.size());
  for (size_t i = 0; i < archive.members.size(); ++i) {
    const ZipMember& m = archive.members[i];
    const Bytes& packed = m.packed ? *m.packed : m.data;
    Put32(b, 0x02014B50);
    Put16(b, m.versionMadeBy);
    Put16(b, m.versionNeeded);
    Put16(b, m.flags);
    Put16(b, m.method);
    Put16(b, m.time);
    Put16(b, m.date);
    Put32(b, m.crc ? *m.crc : ReferenceCrc(m.data));
    Put32(b, m.compressedSize ? *m.compressedSize : static_cast<uint32_t>(packed.size()));
    Put32(b, m.uncompressedSize ? *m.uncompressedSize : static_cast<uint32_t>(m.data.size()));
    Put16(b, static_cast<uint32_t>(m.name.size()));
    Put16(b, static_cast<uint32_t>(m.centralExtra.size()));
    Put16(b, static_cast<uint32_t>(m.comment.size()));
    Put16(b, 0);
    Put16(b, 0);
    Put32(b, m.externalAttributes);
    Put32(b, out.layout.localOffsets[i]);
    Append(b, m.name);
    Append(b, m.centralExtra);
    Append(b, m.comment);
  }
  uint32_t dirSize = static_cast<uint32_t>(b.size()) - out.layout.directoryOffset;
  out.layout.endRecordOffset = static_cast<uint32_t>(b.size());
  Put32(b, 0x06054B50);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, static_cast<uint32_t>(archive.members.size()));
  Put16(b, static_cast<uint32_t>(archive.members.size()));
  Put32(b, dirSize);
  Put32(b, out.layout.directoryOffset);
  Put16(b, static_cast<uint32_t>(archive.comment.size()));
  Append(b, archive.comment);
  return out;
}

}  // namespace

// Starts from all ones and inverts at the end, so empty data gives 0.
uint32_t ReferenceCrc(const Bytes& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t byte : data) {
    crc ^= byte;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied only for a set bit.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

Bytes BuildZip(const ZipArchive& archive) { return Build(archive).bytes; }
ZipLayout LayoutOf(const ZipArchive& archive) { return Build(archive).layout; }

Bytes DeflateStoredBlocks(const Bytes& data) {
  Bytes out;
  size_t pos = 0;
  // The body runs once even for empty data, giving a final block of length 0: 01 00 00 FF FF.
  do {
    // 70000 bytes make a block of 65535 and a final one of 4465.
    size_t n = data.size() - pos < 65535 ? data.size() - pos : 65535;
    bool last = pos + n == data.size();
    out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00, then byte-aligned LEN and NLEN
    Put16(out, static_cast<uint32_t>(n));
    Put16(out, static_cast<uint32_t>(~n & 0xFFFF));
    out.insert(out.end(), data.begin() + static_cast<long>(pos), data.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < data.size());
  return out;
}

ZipMember Stored(const std::string& name, const std::string& data) {
  ZipMember m;
  m.name = name;
  m.data = ToBytes(data);
  return m;
}

// data keeps the plain bytes for the CRC and uncompressed size, while packed supplies the stream
// and compressed size: 5 bytes of data are listed as 5 and 10.
ZipMember Deflated(const std::string& name, const Bytes& data) {
  ZipMember m;
  m.name = name;
  m.data = data;
  m.method = 8;
  m.versionNeeded = 20;
  m.packed = DeflateStoredBlocks(data);
  return m;
}

}  // namespace csk::test
