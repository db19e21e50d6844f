// Unshrink: decoder of shrunk members (method 1).
//
// Format: LZW with codes of 9 to 13 bits, least significant bit first. Codes 0 to 255 are the bytes, 256 is
// the control code and 257 to 8191 name strings as they are learnt: after each code, the first free code
// gets the previous code's string plus the first byte of the current one. 256 followed by 1 widens the
// codes by one bit (at most 13); 256 followed by 2 is a partial clear, which frees every learnt code that is
// no other code's prefix, after which free codes are reused from 257 upward. A code not yet defined (the
// one being learnt, or a damaged one) stands for the previous string plus its first byte.
//
// The member ends only where its data does: the last code is followed by fewer bits than another code
// needs. The uncompressed size does not stop it.
//
// Tables: prefix (-1 marks a free code), suffix and a stack on which a string is gathered last byte first,
// from the top down, so that it leaves in one block. A string that would need more than the stack's 8193
// bytes (only a damaged member, e.g. with a cycle of prefixes, builds one) stops decoding.
#include "engine/unshrink.h"

#include "engine/legacy_codec_io.h"

namespace csk {
namespace {

constexpr unsigned kTableSize = 8193;   // codes 0 to 8192; 8192 means "none free"
constexpr unsigned kFirstFree = 257;
constexpr unsigned kNoFreeCode = 8192;
constexpr unsigned kMaxCodeSize = 13;
constexpr int16_t kFree = -1;
static_assert((1u << kMaxCodeSize) < kTableSize, "every code that can be read indexes the tables");

struct Tables {
  EngineArray<int16_t> prefix;
  EngineArray<uint8_t> suffix;
  EngineArray<uint8_t> stack;
};

// 256,2: frees every code from 257 to nextFree - 1 that is no other code's prefix. The codes in that range
// are all defined (free codes are taken from the lowest up); a prefix above the range is only ever left
// untouched, so that a damaged member cannot turn a free code into a defined one.
unsigned PartialClear(int16_t* prefix, unsigned nextFree) {
  constexpr uint16_t kMark = 0x8000;
  for (unsigned c = kFirstFree; c < nextFree; ++c) {
    if (prefix[c] != kFree) prefix[c] = static_cast<int16_t>(static_cast<uint16_t>(prefix[c]) | kMark);
  }
  for (unsigned c = kFirstFree; c < nextFree; ++c) {
    if (prefix[c] == kFree) continue;
    unsigned p = static_cast<uint16_t>(prefix[c]) & 0x7FFF;
    if (p >= kFirstFree && p < nextFree) prefix[p] = static_cast<int16_t>(static_cast<uint16_t>(prefix[p]) & 0x7FFF);
  }
  for (unsigned c = kFirstFree; c < nextFree; ++c) {
    if (prefix[c] < 0) prefix[c] = kFree;
  }
  unsigned lowest = kFirstFree;
  while (lowest < kNoFreeCode && prefix[lowest] != kFree) ++lowest;
  return lowest;
}

}  // namespace

uint16_t Unshrink(DecodeInput& in, DecodeOutput& out, EngineMemory& memory, uint64_t /*uncompressedSize*/) {
  Tables t;
  if (!t.prefix.Reset(memory, kTableSize) || !t.suffix.Reset(memory, kTableSize) ||
      !t.stack.Reset(memory, kTableSize)) {
    return kErrNoMemory;
  }
  int16_t* prefix = t.prefix.get();
  uint8_t* suffix = t.suffix.get();
  uint8_t* stack = t.stack.get();
  for (unsigned c = 0; c < kTableSize; ++c) prefix[c] = kFree;
  for (unsigned c = 0; c < 256; ++c) {
    prefix[c] = 0;
    suffix[c] = static_cast<uint8_t>(c);
  }

  LsbBitReader bits(in);
  unsigned codeSize = 9;
  unsigned nextFree = kFirstFree;

  unsigned previous = bits.Bits(codeSize);
  if (bits.PastEnd()) {
    bits.Finish();
    return in.error != 0 ? in.error : out.error;
  }
  uint8_t firstByte = static_cast<uint8_t>(previous);
  out.PutByte(firstByte);

  // On entry to each pass: previous is the last code decoded, firstByte the first byte of its string,
  // every code from 257 to nextFree - 1 is defined.
  while (!out.Failed()) {
    bits.Ensure(2 * kMaxCodeSize);
    unsigned code = bits.Bits(codeSize);
    while (code == 256 && !bits.PastEnd()) {
      unsigned control = bits.Bits(codeSize);
      if (control == 1) {
        if (codeSize < kMaxCodeSize) ++codeSize;
      } else if (control == 2) {
        nextFree = PartialClear(prefix, nextFree);
      }
      code = bits.Bits(codeSize);
    }
    if (bits.PastEnd()) break;  // a code cut off by the end of the data is not one

    const unsigned incoming = code;
    unsigned top = kTableSize;  // stack[top .. kTableSize) holds the string's bytes after the first
    bool overflow = false;
    while (code >= kFirstFree) {
      if (top == 0) {
        overflow = true;
        break;
      }
      if (prefix[code] == kFree) {
        stack[--top] = firstByte;
        code = previous;
      } else {
        stack[--top] = suffix[code];
        code = static_cast<uint16_t>(prefix[code]);
      }
    }
    if (overflow) break;

    firstByte = static_cast<uint8_t>(code);
    out.PutByte(firstByte);
    out.Put(stack + top, kTableSize - top);

    if (nextFree < kNoFreeCode) {
      prefix[nextFree] = static_cast<int16_t>(previous);
      suffix[nextFree] = firstByte;
      do {
        ++nextFree;
      } while (nextFree < kNoFreeCode && prefix[nextFree] != kFree);
    }
    previous = incoming;
  }
  bits.Finish();
  return in.error != 0 ? in.error : out.error;
}

}  // namespace csk
