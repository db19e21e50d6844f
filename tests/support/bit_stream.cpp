// Bit streams, least significant bit first (see the header).
#include "support/bit_stream.h"

namespace csk::test {

// Fields and codes both go through Bits, which appends at bit used_ of the last byte; reading
// walks one bit index p, taking bit p & 7 of byte p >> 3.
BitWriter& BitWriter::Bits(uint32_t value, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<uint8_t>(bytes_.back() | ((value >> i) & 1) << used_);
    used_ = (used_ + 1) & 7;
  }
  return *this;
}

BitWriter& BitWriter::Code(uint32_t code, unsigned n) {
  // Code(6, 3) sends 1, 1, 0, where Bits(6, 3) sends 0, 1, 1.
  for (unsigned i = n; i-- > 0;) Bits(code >> i, 1);
  return *this;
}

BitWriter& BitWriter::Align() {
  used_ = 0;
  return *this;
}

bool BitReader::Bits(unsigned n, uint32_t& value) {
  value = 0;
  // A short read consumes nothing and leaves value 0.
  if (n > Left()) return false;
  for (unsigned i = 0; i < n; ++i, ++position_) {
    value |= static_cast<uint32_t>((stream_[position_ >> 3] >> (position_ & 7)) & 1) << i;
  }
  return true;
}

bool BitReader::RestIsZero() const {
  for (size_t p = position_; p < stream_.size() * 8; ++p) {
    if ((stream_[p >> 3] >> (p & 7)) & 1) return false;
  }
  return true;
}

}  // namespace csk::test
