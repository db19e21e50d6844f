// Block input and flushed output shared by every decoder.
#include "engine/codec_io.h"

namespace csk {

bool DecodeInput::Refill() {
  if (bytesLeft == 0 || error != 0) {
    endOfInput = true;
    next = end;
    return false;
  }
  uint32_t want = bytesLeft < capacity_ ? static_cast<uint32_t>(bytesLeft) : capacity_;
  uint32_t got = 0;
  uint16_t result = read_(buffer_, want, got);
  // Clamping keeps bytesLeft from wrapping below zero and end inside the buffer.
  if (got > want) got = want;
  bytesLeft -= got;
  next = buffer_;
  end = buffer_ + got;
  if (result != 0) error = result;
  if (got == 0) {
    // A failed read, or an archive that ends before the member's data does.
    if (result == 0) error = 100;
    bytesLeft = 0;
    endOfInput = true;
    return false;
  }
  // Bytes that arrived along with an error are still decoded; zeroing bytesLeft makes the next
  // Refill end the input.
  if (result != 0) bytesLeft = 0;
  return true;
}

// Gathers bits across byte boundaries: with 3 bits left and n 5, the first pass takes 3, the
// second loads a byte and places its low 2 from bit 3 up.
uint32_t DecodeInput::GetBits(unsigned n) {
  uint32_t value = 0;
  unsigned have = 0;
  while (n > 0) {
    if (bitsLeft == 0) {
      ReadByte();
      bitsLeft = 8;
    }
    unsigned take = n < bitsLeft ? n : bitsLeft;
    value |= (static_cast<uint32_t>(bitByte) & ((1u << take) - 1)) << have;
    bitByte = static_cast<uint8_t>(take == 8 ? 0 : bitByte >> take);
    bitsLeft = static_cast<uint8_t>(bitsLeft - take);
    have += take;
    n -= take;
  }
  return value;
}

void DecodeOutput::Put(const uint8_t* bytes, uint32_t n) {
  while (n > 0) {
    // There is room for at least 1 byte, because a full buffer is flushed at once: at count 8190,
    // 10 bytes split into 3, a flush, then 7.
    uint32_t room = kOutFlushSize - count;
    uint32_t take = n < room ? n : room;
    std::memcpy(buffer_ + count, bytes, take);
    count += take;
    total += take;
    bytes += take;
    n -= take;
    if (count == kOutFlushSize) Flush();
  }
}

void DecodeOutput::Flush() {
  // Resetting count even after an error lets a decoder go on producing without overrunning the
  // buffer.
  if (error != 0) {
    count = 0;
    return;
  }
  crc = UpdateCrc(crc, buffer_, count);
  uint16_t result = sink_ ? sink_(buffer_, count, total) : 0;
  count = 0;
  if (result != 0) {
    error = result;
    if (input_) input_->Stop();
  }
}

}  // namespace csk
