// Unreduce: decoder of reduced members (methods 2 to 5, compression factors 1 to 4).
//
// Format, two layers. The inner one codes bytes with follower sets: the member starts with one set per
// byte value, from 255 down to 0 (a 6-bit count, then that many 8-bit followers). A byte whose
// predecessor's set is empty is 8 plain bits; otherwise a 1 bit and 8 plain bits, or a 0 bit and an index
// into the set of as many bits as the set's last index needs (at least 1). The outer layer expands these
// bytes: 0x90 is the escape; 0x90 0 is a single 0x90; 0x90 V [E] D copies (V & mask) + 3 bytes, or with a
// full mask (V & mask) + E + 3, from the distance ((V >> (8 - factor)) * 256) + D + 1, at most 512 for
// factor 1 and 4096 for factor 4. Copies read the output buffer (byte t lies at t mod 8193); positions
// before the member's first byte read as 0. Decoding stops at the member's size or at the end of its data;
// a copy is always written whole.
//
// Damaged sets: a count above 32 keeps the first 32 followers (the rest are read and dropped), so the index
// is at most 5 bits; an index past the set's count reads the 0 of an unused slot.
#include "engine/unreduce.h"

#include "engine/legacy_codec_io.h"

namespace csk {
namespace {

constexpr unsigned kMaxFollowers = 32;
constexpr uint8_t kEscape = 0x90;

// Where the outer layer stands: states 0 to 3 of the expansion.
enum class State {
  kPlain,     // 0: bytes are written as they come; the escape moves on
  kEscaped,   // 1: after the escape: 0 stands for the escape itself, else the copy's first byte V
  kLength,    // 2: V had a full length field; this byte adds to the length
  kDistance,  // 3: this byte is the low part of the distance; the copy follows
};

struct FollowerSet {
  uint8_t count;      // 0 to 32
  uint8_t indexBits;  // bits of an index into the set: those of count - 1, at least 1
  uint8_t bytes[kMaxFollowers];
};

unsigned IndexBits(unsigned count) {
  unsigned bits = 1;
  while ((1u << bits) < count) ++bits;
  return bits;
}

}  // namespace

uint16_t Unreduce(DecodeInput& in, DecodeOutput& out, EngineMemory& memory, int factor, uint64_t uncompressedSize) {
  if (factor < 1) factor = 1;
  if (factor > 4) factor = 4;
  EngineArray<FollowerSet> sets(memory, 256, true);
  if (!sets) return kErrNoMemory;

  LsbBitReader bits(in);
  for (int value = 255; value >= 0; --value) {
    FollowerSet& set = sets[static_cast<size_t>(value)];
    unsigned count = bits.Bits(6);
    for (unsigned i = 0; i < count; ++i) {
      uint8_t follower = static_cast<uint8_t>(bits.Bits(8));
      if (i < kMaxFollowers) set.bytes[i] = follower;
    }
    set.count = static_cast<uint8_t>(count < kMaxFollowers ? count : kMaxFollowers);
    set.indexBits = static_cast<uint8_t>(IndexBits(set.count));
  }

  const unsigned lengthMask = 0xFFu >> factor;  // 0x7F, 0x3F, 0x1F, 0x0F
  const unsigned f = static_cast<unsigned>(factor);
  State state = State::kPlain;
  uint8_t last = 0;
  unsigned escapeValue = 0;
  uint32_t length = 0;
  // On entry to each pass: last is the previous byte of the inner layer, state where the outer layer stands.
  while (!bits.PastEnd() && out.total < uncompressedSize && !out.Failed()) {
    bits.Ensure(9);
    const FollowerSet& set = sets[last];
    uint8_t c;
    if (set.count == 0) {
      c = static_cast<uint8_t>(bits.Peek(8));
      bits.Skip(8);
    } else if (bits.Peek(1) != 0) {
      c = static_cast<uint8_t>(bits.Peek(9) >> 1);
      bits.Skip(9);
    } else {
      c = set.bytes[bits.Peek(1 + set.indexBits) >> 1];
      bits.Skip(1 + set.indexBits);
    }
    last = c;
    if (bits.PastEnd()) break;

    switch (state) {
      case State::kPlain:
        if (c == kEscape) {
          state = State::kEscaped;
        } else {
          out.PutByte(c);
        }
        break;
      case State::kEscaped:
        if (c == 0) {
          out.PutByte(kEscape);
          state = State::kPlain;
        } else {
          escapeValue = c;
          length = c & lengthMask;
          state = length == lengthMask ? State::kLength : State::kDistance;
        }
        break;
      case State::kLength:
        length += c;
        state = State::kDistance;
        break;
      case State::kDistance: {
        uint32_t distance = ((escapeValue >> (8 - f)) & ((1u << f) - 1)) * 256 + c + 1;
        CopyFromHistory(out, distance, length + 3);
        state = State::kPlain;
        break;
      }
    }
  }
  bits.Finish();
  return in.error != 0 ? in.error : out.error;
}

}  // namespace csk
