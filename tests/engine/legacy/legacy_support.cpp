// Test helpers for the old-method decoders: a central-directory walk and the stream writers.
#include "legacy_support.h"

namespace csk::test {

namespace {

// Finds zip members in raw archive bytes and writes test streams bit by bit. ReadMembers goes from
// the end record to the directory and then to each local header, using two little-endian readers
// that do no bounds checks, so the range must be tested before they are called. The writers append
// to their public bit stream in call order. Some keep state a decoder would also hold, such as the
// code size or the byte before, so calls must follow stream order.
uint32_t Get16(const Bytes& b, size_t at) { return b[at] | static_cast<uint32_t>(b[at + 1]) << 8; }
uint32_t Get32(const Bytes& b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

}  // namespace

std::vector<Member> ReadMembers(const Bytes& archive) {
  std::vector<Member> members;
  if (archive.size() < 22) return members;
  // The end record takes 22 bytes without its comment, so this is the last place it can start.
  // Stepping back from here also finds it in front of a comment.
  size_t end = archive.size() - 22;
  for (;;) {
    if (Get32(archive, end) == 0x06054B50) break;
    if (end == 0) return members;
    --end;
  }
  size_t at = Get32(archive, end + 16);
  while (at + 46 <= archive.size() && Get32(archive, at) == 0x02014B50) {
    Member m;
    m.flags = static_cast<uint16_t>(Get16(archive, at + 8));
    m.method = static_cast<uint16_t>(Get16(archive, at + 10));
    m.crc = Get32(archive, at + 16);
    m.compressedSize = Get32(archive, at + 20);
    m.uncompressedSize = Get32(archive, at + 24);
    size_t nameLength = Get16(archive, at + 28);
    size_t extraLength = Get16(archive, at + 30);
    size_t commentLength = Get16(archive, at + 32);
    size_t local = Get32(archive, at + 42);
    // A member pointing outside the archive discards the whole list, including members already
    // read.
    if (at + 46 + nameLength > archive.size() || local + 30 > archive.size()) return {};
    m.name.assign(archive.begin() + static_cast<ptrdiff_t>(at + 46),
                  archive.begin() + static_cast<ptrdiff_t>(at + 46 + nameLength));
    // The local header has name and extra lengths of its own, which may differ from those in the
    // directory.
    size_t data = local + 30 + Get16(archive, local + 26) + Get16(archive, local + 28);
    if (data + m.compressedSize > archive.size()) return {};
    m.data.assign(archive.begin() + static_cast<ptrdiff_t>(data),
                  archive.begin() + static_cast<ptrdiff_t>(data + m.compressedSize));
    members.push_back(std::move(m));
    at += 46 + nameLength + extraLength + commentLength;
  }
  return members;
}

ImplodeWriter::ImplodeWriter(uint16_t flags)
    : literalTree_((flags & 4) != 0), lowBits_((flags & 2) ? 7 : 6) {}

ImplodeWriter& ImplodeWriter::FlatTrees() {
  if (literalTree_) {
    bits.Bits(15, 8);                                 // 16 code bytes follow
    for (int i = 0; i < 16; ++i) bits.Bits(0xF7, 8);  // 16 symbols of 8 bits each
  }
  // Lengths first, then distances. Each tree has 4 x 16 = 64 symbols, and the two descriptions are
  // equal.
  for (int tree = 0; tree < 2; ++tree) {
    bits.Bits(3, 8);                                 // 4 code bytes follow
    for (int i = 0; i < 4; ++i) bits.Bits(0xF5, 8);  // 16 symbols of 6 bits each
  }
  return *this;
}

ImplodeWriter& ImplodeWriter::Literal(uint8_t byte) {
  bits.Bits(1, 1);
  if (literalTree_) {
    bits.Code(255u - byte, 8);
  } else {
    bits.Bits(byte, 8);
  }
  return *this;
}

ImplodeWriter& ImplodeWriter::Match(uint32_t distance, uint32_t length) {
  bits.Bits(0, 1);
  // Distance 300 with 6 low bits: 299 is 4 * 64 + 43, so 43 goes out first, then symbol 4 as code
  // 59.
  bits.Bits((distance - 1) & ((1u << lowBits_) - 1), lowBits_);
  bits.Code(63u - ((distance - 1) >> lowBits_), 6);
  uint32_t symbol = length - MinimumMatch();
  // Symbol 63 itself also needs the extra byte, then 0, because a reader takes it after every 63.
  if (symbol >= 63) {
    bits.Code(0, 6);  // symbol 63: 8 more bits follow
    bits.Bits(symbol - 63, 8);
  } else {
    bits.Code(63u - symbol, 6);
  }
  return *this;
}

ShrinkWriter& ShrinkWriter::Code(unsigned code) {
  bits.Bits(code, codeSize);
  return *this;
}

ShrinkWriter& ShrinkWriter::Codes(std::initializer_list<unsigned> codes) {
  for (unsigned c : codes) Code(c);
  return *this;
}

ShrinkWriter& ShrinkWriter::Wider() {
  // Both codes go out at the old size; only later codes are wider.
  Code(256).Code(1);
  if (codeSize < 13) ++codeSize;
  return *this;
}

ShrinkWriter& ShrinkWriter::PartialClear() { return Code(256).Code(2); }

ReduceWriter::ReduceWriter(const std::vector<Bytes>& sets) : sets_(sets) {
  // Bytes without a given set get an empty one, since the format has 256 sets.
  sets_.resize(256);
  for (int v = 255; v >= 0; --v) {
    const Bytes& set = sets_[static_cast<size_t>(v)];
    bits.Bits(static_cast<uint32_t>(set.size()), 6);
    for (uint8_t b : set) bits.Bits(b, 8);
  }
}

ReduceWriter& ReduceWriter::Plain(uint8_t c) {
  // The choice bit exists only where the previous byte has followers.
  if (!sets_[last_].empty()) bits.Bits(1, 1);
  bits.Bits(c, 8);
  last_ = c;
  return *this;
}

ReduceWriter& ReduceWriter::Follower(unsigned index) {
  const Bytes& set = sets_[last_];
  // Only 32 followers count, however many were written: 3 need 2 index bits, 32 or 40 need 5. The
  // set must not be empty, and index must lie inside it.
  unsigned count = set.size() < 32 ? static_cast<unsigned>(set.size()) : 32;
  unsigned width = 1;
  while ((1u << width) < count) ++width;
  bits.Bits(0, 1);
  bits.Bits(index, width);
  last_ = set[index];
  return *this;
}

ReduceWriter& ReduceWriter::Plains(const Bytes& bytes) {
  for (uint8_t b : bytes) Plain(b);
  return *this;
}

}  // namespace csk::test
