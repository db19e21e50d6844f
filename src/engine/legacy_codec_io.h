// Wide bit input and history copies shared by the three oldest decoders (explode, unshrink, unreduce).
// They read a member through DecodeInput and write through DecodeOutput (codec_io.h); what is here only
// lets them take many bits per step and copy matches in blocks. It changes no byte they produce and no
// point at which they stop.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/codec_io.h"

namespace csk {

// The member's bits, least significant bit of each byte first, as DecodeInput::GetBits delivers them, seen
// through a 64-bit window.
//
// State: window_ holds count_ valid bits, the next one in bit 0. Bits above count_ are either 0 or copies of
// the input bytes that follow (a wide load reads a little ahead and counts only whole bytes); once the
// input is used up they are all 0. Bytes come from in.next/in.end and the input's blocks are refilled on
// demand, so a stop ordered by the output (DecodeInput::Stop) takes effect at the next refill.
//
// End of input: reading ahead never ends anything. Peeking past the last byte sees 0 bits, exactly what
// GetBits hands out once the data has run out; taking a bit that is not there sets PastEnd(), the point
// at which the driver's byte source sets endOfInput (a byte asked for after the data was used up).
class LsbBitReader {
 public:
  // Most bits Ensure can promise (the window keeps at least this many after a refill, input permitting).
  static constexpr unsigned kMaxEnsure = 56;

  explicit LsbBitReader(DecodeInput& in) : in_(in) {
    // Bits the driver's reader still held (none at the start of a member).
    count_ = in.bitsLeft;
    window_ = in.bitByte & ((1u << count_) - 1);
    in.bitsLeft = 0;
    in.bitByte = 0;
    pastEnd_ = in.endOfInput;
  }

  // Makes at least n bits (n <= kMaxEnsure) visible, or as many as remain.
  void Ensure(unsigned n) {
    if (count_ < n) Fill();
  }
  // The next n bits (n <= 32) without taking them; bits past the end read as 0. Needs Ensure(n) first.
  uint32_t Peek(unsigned n) const { return static_cast<uint32_t>(window_ & ((uint64_t{1} << n) - 1)); }
  // Takes n bits (n <= kMaxEnsure) that Ensure made visible; taking more than remain sets PastEnd().
  void Skip(unsigned n) {
    if (n <= count_) {
      window_ >>= n;
      count_ -= n;
    } else {
      window_ = 0;
      count_ = 0;
      pastEnd_ = true;
    }
  }
  // GetBits (n), n <= 32.
  uint32_t Bits(unsigned n) {
    Ensure(n);
    uint32_t value = Peek(n);
    Skip(n);
    return value;
  }
  bool PastEnd() const { return pastEnd_; }

  // Hands the end state back to the input when decoding stops. Bits read ahead are dropped with the
  // rest of the member.
  void Finish() { in_.endOfInput = pastEnd_; }

 private:
  void Fill() {
    // On entry count_ < kMaxEnsure. Each step adds whole bytes while another one fits below bit 63.
    while (count_ < kMaxEnsure) {
      if (in_.next == in_.end && (exhausted_ || !in_.Refill())) {
        exhausted_ = true;
        window_ &= (uint64_t{1} << count_) - 1;  // nothing follows: all bits above count_ are 0
        return;
      }
      const uint8_t* p = in_.next;
      if (in_.end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        window_ |= word << count_;
        unsigned take = (63 - count_) >> 3;  // at least 1 because count_ < 56
        in_.next = p + take;
        count_ += take * 8;
        return;
      }
      window_ |= static_cast<uint64_t>(*p) << count_;
      in_.next = p + 1;
      count_ += 8;
    }
  }

  DecodeInput& in_;
  uint64_t window_ = 0;
  unsigned count_ = 0;
  bool pastEnd_ = false;
  bool exhausted_ = false;
};

// Writes length bytes copied from distance bytes back in the member's output, 1 <= distance <= 8192.
// Positions before the member's first byte read as 0. Output byte t lies at index t mod 8193 of the output
// buffer, and out.count is that index for the byte about to be written, so the source is read in place;
// a source that overlaps what the copy writes repeats, byte by byte, as a sequence of PutByte calls would.
inline void CopyFromHistory(DecodeOutput& out, uint32_t distance, uint32_t length) {
  static_assert(kOutFlushSize == 8193, "history positions are output positions mod 8193");
  if (distance > out.total) {
    uint32_t zeros = distance - out.total;
    if (zeros > length) zeros = length;
    for (uint32_t i = 0; i < zeros; ++i) out.PutByte(0);
    length -= zeros;
  }
  const uint8_t* buffer = out.Buffer();
  uint32_t src = out.count >= distance ? out.count - distance : out.count + kOutFlushSize - distance;
  if (length < 16 || distance < 16) {
    for (; length > 0; --length) {
      out.PutByte(buffer[src]);
      if (++src == kOutFlushSize) src = 0;
    }
    return;
  }
  // Blocks in which neither side wraps and the source does not reach what the block writes.
  while (length > 0) {
    uint32_t dst = out.count;
    uint32_t n = src < dst ? dst - src : src - dst;
    if (n > length) n = length;
    if (n > kOutFlushSize - src) n = kOutFlushSize - src;
    if (n > kOutFlushSize - dst) n = kOutFlushSize - dst;
    out.Put(buffer + src, n);
    src += n;
    if (src == kOutFlushSize) src = 0;
    length -= n;
  }
}

}  // namespace csk
