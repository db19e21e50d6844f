// Bit streams in the order of every ZIP method, least significant bit of each byte first: BitWriter lays a
// stream out field by field for the tests' hand-made and malformed streams (each caller comments its
// fields); BitReader reads one back for the tests' own decoders and stream checkers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/sample_data.h"

namespace csk::test {

class BitWriter {
 public:
  // The low n bits of value, bit 0 first (header fields, extra bits, fixed-width codes).
  BitWriter& Bits(uint32_t value, unsigned n);
  // A prefix code of n bits, its most significant bit first (how Huffman and Shannon-Fano codes travel).
  BitWriter& Code(uint32_t code, unsigned n);
  BitWriter& Byte(uint8_t b) { return Bits(b, 8); }
  // Zero bits up to the next byte boundary.
  BitWriter& Align();
  // The bytes so far, the last one padded with zero bits.
  Bytes Finish() const { return bytes_; }

 private:
  Bytes bytes_;
  unsigned used_ = 0;  // bits used in the last byte (0 to 7; 0: the next bit starts a new byte)
};

class BitReader {
 public:
  explicit BitReader(const Bytes& stream) : stream_(stream) {}
  // The next n bits (at most 32) into value, bit 0 first; false when the stream ends before them.
  bool Bits(unsigned n, uint32_t& value);
  // Skips to the next byte boundary.
  void Align() { position_ = (position_ + 7) & ~size_t{7}; }
  size_t Position() const { return position_; }  // bits read so far
  size_t Left() const { return stream_.size() * 8 - position_; }
  // True when every bit not yet read is 0 (the padding after a stream's last code).
  bool RestIsZero() const;

 private:
  const Bytes& stream_;
  size_t position_ = 0;
};

}  // namespace csk::test
