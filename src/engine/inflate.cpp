// Inflate: the decoder of deflated members (method 8), the compressed data format of RFC 1951.
//
// A member is a sequence of blocks (stored, fixed Huffman, dynamic Huffman), the last one flagged final;
// decoding runs to the end-of-block code of the final block whatever sizes the headers claim. Literal/length
// and distance codes are canonical Huffman codes read least significant bit first.
//
// Layout of the work:
//   - Bit input. A 64-bit buffer holds the next stream bits, the oldest in bit 0; bitCount says how many of
//     them are counted. While at least 16 bytes remain in the current input block, the buffer is topped up by
//     one unaligned 8-byte load ("whole-word refill"): the load is ORed in above the counted bits, the input
//     pointer advances by the whole bytes that fit, and the bits above bitCount then hold the start of the
//     next, not yet counted, byte. Invariant: the bits above bitCount are either zero or exactly the stream's
//     next bits, so ORing those same bytes in again later changes nothing. Near the end of a block the buffer
//     is filled byte by byte ("careful" mode) through DecodeInput, which loads the next block on demand. Past
//     the member's last byte careful mode supplies zero bytes and counts them as phantom bytes; a block that
//     consumes any phantom bit needs data the member does not have, and fails. Bits merely looked at (a table
//     look-up peeks up to 15 bits) may be phantom, which is how the final codes of a member decode although
//     the look-ups read ahead.
//   - Decoding tables. One look-up of kLitRootBits (11) bits resolves nearly every literal/length code, and
//     kDistRootBits (8) nearly every distance code; longer codes go through one sub-table. An entry carries
//     the bits to consume (code plus extra bits, so a length or distance is consumed in one shift), the kind,
//     the extra-bit count and the value (literal, base, or sub-table offset).
//   - Output. Bytes are decoded into a linear window: kHistory bytes of history (zeros at the start, so that
//     a distance reaching before the member's first byte copies zeros) followed by kChunk bytes of new output
//     and some slack for word-wide copies that run past a match's end. When the new output reaches kChunk
//     bytes it is handed to DecodeOutput::Put in one piece and the last kHistory bytes slide to the front.
//     DecodeOutput keeps the 8193-byte flush cadence itself.
//   - Speed: the fast loop decodes up to three literals per refill, copies matches 16 or 8 bytes at a time
//     when the distance allows (a shorter distance repeats the bytes just written, as RFC 1951 requires, and
//     is copied byte by byte or as a fill), and checks input and output room once per iteration.
#include "engine/inflate.h"

#include <array>
#include <cstring>

#include "engine/byte_loads.h"

namespace csk {
namespace {

// ---- Window ----------------------------------------------------------------------------------------------

constexpr uint32_t kHistory = 32768;    // the farthest a distance reaches
constexpr uint32_t kChunk = 1u << 17;   // new output collected before it is handed on
constexpr uint32_t kMaxMatch = 258;
// One fast-loop iteration starts below the chunk's end and writes at most three literals or one literal pair
// plus a match, whose word-wide copy may store up to 15 bytes past the match.
constexpr uint32_t kSlack = 2 + kMaxMatch + 16 + 16;
constexpr uint32_t kWindowBytes = kHistory + kChunk + kSlack;

// ---- Table entries ---------------------------------------------------------------------------------------
//
//   bits  0..7   bits to consume: code length plus extra bits (a link: unused)
//   bits  8..11  extra-bit count of a length or distance; for a link the sub-table's index bits
//   bits 12..15  kind flags below; none set for a length or distance
//   bits 16..31  literal byte or code-length symbol, length or distance base, or sub-table offset

constexpr uint32_t kInvalid = 0x1000;  // a bit pattern no code uses, or a symbol outside the alphabet
constexpr uint32_t kLink = 0x2000;     // the code is longer than the root bits: look in a sub-table
constexpr uint32_t kEnd = 0x4000;      // end of block
constexpr uint32_t kLiteral = 0x8000;  // literal byte (in the code-length code: the symbol itself)

constexpr unsigned EntryBits(uint32_t e) { return e & 0xFF; }
constexpr unsigned EntryExtra(uint32_t e) { return (e >> 8) & 0xF; }
constexpr uint32_t EntryValue(uint32_t e) { return e >> 16; }

constexpr unsigned kMaxCodeBits = 15;
constexpr unsigned kLitRootBits = 11;
constexpr unsigned kDistRootBits = 8;
constexpr unsigned kPreRootBits = 7;  // the code-length code's lengths are at most 7: no sub-tables

constexpr unsigned kLitSymbols = 288;   // 286 and 287 take code space in the fixed code but are invalid
constexpr unsigned kDistSymbols = 32;   // 30 and 31 likewise
constexpr unsigned kPreSymbols = 19;
constexpr unsigned kMaxLitCodes = 286;  // HLIT above this is damage
constexpr unsigned kMaxDistCodes = 30;  // HDIST above this is damage

// Every sub-table holds at least one code longer than the root bits and has at most 2^(15 - root) entries,
// so a table never needs more than the root plus one full sub-table per symbol.
constexpr unsigned kLitTableSize = (1u << kLitRootBits) + kLitSymbols * (1u << (kMaxCodeBits - kLitRootBits));
constexpr unsigned kDistTableSize =
    (1u << kDistRootBits) + kDistSymbols * (1u << (kMaxCodeBits - kDistRootBits));
constexpr unsigned kPreTableSize = 1u << kPreRootBits;
static_assert(kLitTableSize < 65536 && kDistTableSize < 65536, "sub-table offsets are 16-bit entry values");

// RFC 1951, 3.2.5: lengths for symbols 257..285, distances for 0..29.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// RFC 1951, 3.2.7: the order in which the code-length code's lengths are sent.
constexpr uint8_t kPreOrder[kPreSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// What each symbol decodes to, without its code length (BuildTable adds that).
constexpr std::array<uint32_t, kLitSymbols> MakeLitSymbols() {
  std::array<uint32_t, kLitSymbols> s{};
  for (uint32_t v = 0; v < 256; ++v) s[v] = kLiteral | (v << 16);
  s[256] = kEnd;
  for (uint32_t v = 257; v < 286; ++v) s[v] = (uint32_t{kLengthBase[v - 257]} << 16) | (kLengthExtra[v - 257] << 8);
  s[286] = kInvalid;
  s[287] = kInvalid;
  return s;
}
constexpr std::array<uint32_t, kDistSymbols> MakeDistSymbols() {
  std::array<uint32_t, kDistSymbols> s{};
  for (uint32_t v = 0; v < 30; ++v) s[v] = (uint32_t{kDistBase[v]} << 16) | (kDistExtra[v] << 8);
  s[30] = kInvalid;
  s[31] = kInvalid;
  return s;
}
constexpr std::array<uint32_t, kPreSymbols> MakePreSymbols() {
  std::array<uint32_t, kPreSymbols> s{};
  for (uint32_t v = 0; v < kPreSymbols; ++v) s[v] = kLiteral | (v << 16);
  return s;
}
constexpr std::array<uint32_t, kLitSymbols> kLitSymbolEntries = MakeLitSymbols();
constexpr std::array<uint32_t, kDistSymbols> kDistSymbolEntries = MakeDistSymbols();
constexpr std::array<uint32_t, kPreSymbols> kPreSymbolEntries = MakePreSymbols();

enum class CodeShape { kComplete, kIncomplete, kOverSubscribed };

unsigned Reverse(unsigned code, unsigned bits) {
  unsigned r = 0;
  for (unsigned i = 0; i < bits; ++i) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return r;
}

// Builds the look-up table of a canonical Huffman code from its code lengths (0 = symbol unused, at most 15).
// Entries no code reaches are kInvalid. An incomplete code is still built (the caller decides whether it may
// be used); a code of a single symbol of length 1 counts as complete, and an all-zero one is an empty,
// complete code whose every entry is invalid.
CodeShape BuildTable(const uint8_t* lengths, unsigned symbols, const uint32_t* symbolEntries, unsigned rootBits,
                     uint32_t* table, unsigned capacity) {
  unsigned count[kMaxCodeBits + 1] = {};
  for (unsigned s = 0; s < symbols; ++s) ++count[lengths[s]];
  count[0] = 0;

  // Kraft sum: 'left' is the number of unused codes of the current length.
  int left = 1;
  unsigned maxLen = 0;
  for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
    left = (left << 1) - static_cast<int>(count[len]);
    if (left < 0) return CodeShape::kOverSubscribed;
    if (count[len] != 0) maxLen = len;
  }
  const unsigned rootSize = 1u << rootBits;
  for (unsigned i = 0; i < rootSize; ++i) table[i] = kInvalid;
  if (maxLen == 0) return CodeShape::kComplete;
  const CodeShape shape = (left > 0 && maxLen != 1) ? CodeShape::kIncomplete : CodeShape::kComplete;

  // Symbols sorted by code length, in symbol order within a length; their canonical codes then count up.
  unsigned offset[kMaxCodeBits + 2] = {};
  for (unsigned len = 1; len <= kMaxCodeBits; ++len) offset[len + 1] = offset[len] + count[len];
  uint16_t sorted[kLitSymbols];
  for (unsigned s = 0; s < symbols; ++s) {
    if (lengths[s] != 0) sorted[offset[lengths[s]]++] = static_cast<uint16_t>(s);
  }
  const unsigned used = offset[kMaxCodeBits];  // after the loop offset[len] is the end of length len's run

  unsigned nextCode[kMaxCodeBits + 1] = {};
  unsigned code = 0;
  for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
    code = (code + count[len - 1]) << 1;
    nextCode[len] = code;
  }

  unsigned tableEnd = rootSize;
  unsigned groupPrefix = ~0u;
  uint32_t* sub = nullptr;
  unsigned subBits = 0;
  for (unsigned i = 0; i < used; ++i) {
    const unsigned s = sorted[i];
    const unsigned len = lengths[s];
    const unsigned c = nextCode[len]++;
    const uint32_t entry = symbolEntries[s] | (len + EntryExtra(symbolEntries[s]));
    if (len <= rootBits) {
      for (unsigned j = Reverse(c, len); j < rootSize; j += 1u << len) table[j] = entry;
      --count[len];
      continue;
    }
    const unsigned prefix = c >> (len - rootBits);
    if (prefix != groupPrefix) {
      // A new sub-table. Canonical codes fill the code space in order, so the codes sharing this prefix come
      // one after another; it needs as many index bits as it takes for the codes still to be placed to fill
      // the prefix's share of the code space (or all remaining lengths, for an incomplete code).
      groupPrefix = prefix;
      subBits = len - rootBits;
      int room = 1 << subBits;
      while (subBits + rootBits < maxLen) {
        room -= static_cast<int>(count[subBits + rootBits]);
        if (room <= 0) break;
        ++subBits;
        room <<= 1;
      }
      if (tableEnd + (1u << subBits) > capacity) return CodeShape::kOverSubscribed;  // cannot happen: see sizes
      sub = table + tableEnd;
      for (unsigned j = 0; j < (1u << subBits); ++j) sub[j] = kInvalid;
      table[Reverse(prefix, rootBits)] = kLink | (subBits << 8) | (tableEnd << 16);
      tableEnd += 1u << subBits;
    }
    const unsigned tailBits = len - rootBits;
    for (unsigned j = Reverse(c & ((1u << tailBits) - 1), tailBits); j < (1u << subBits); j += 1u << tailBits) {
      sub[j] = entry;
    }
    --count[len];
  }
  return shape;
}

struct Tables {
  uint32_t lit[kLitTableSize];
  uint32_t dist[kDistTableSize];
  uint32_t pre[kPreTableSize];
  uint8_t lengths[kMaxLitCodes + kMaxDistCodes];
  bool fixedLoaded;  // lit and dist hold the fixed code (kept across fixed blocks)
};

// How a block ended, when it did not end well.
enum class Status {
  kOk,
  kBadData,        // damage: the result is 9964
  kHeaderOverrun,  // a block header needs bits past the data: 9964 (also after a read error)
  kDataOverrun,    // a block's data needs bits past the data: the read error if there was one, else 9964
  kOutputFailed,   // writing or Progress failed: out.error
};


inline uint32_t LookUp(const uint32_t* table, unsigned rootBits, uint64_t bits) {
  uint32_t e = table[bits & ((1u << rootBits) - 1)];
  if (e & kLink) e = table[EntryValue(e) + ((bits >> rootBits) & ((1u << EntryExtra(e)) - 1))];
  return e;
}

// The value of a length or distance entry: its base plus the extra bits that follow the code.
inline uint32_t EntryAmount(uint32_t e, uint64_t bits) {
  const unsigned total = EntryBits(e);
  const unsigned extra = EntryExtra(e);
  return EntryValue(e) + static_cast<uint32_t>((bits >> (total - extra)) & ((1u << extra) - 1));
}

// Copies from src to out in words of kStep bytes until out reaches stop (at least one word); src lies at
// least kStep bytes behind out, or the bytes repeat with that period.
template <size_t kStep>
inline void CopyWords(uint8_t* out, const uint8_t* src, const uint8_t* stop) {
  do {
    std::memcpy(out, src, kStep);
    out += kStep;
    src += kStep;
  } while (out < stop);
}

// Copies a match of length bytes from dist bytes back. May store up to 15 bytes past the match's end.
inline uint8_t* CopyMatch(uint8_t* out, uint32_t dist, uint32_t length) {
  const uint8_t* src = out - dist;
  uint8_t* const stop = out + length;
  if (dist >= 16) {
    CopyWords<16>(out, src, stop);
    return stop;
  }
  if (dist >= 8) {
    CopyWords<8>(out, src, stop);
    return stop;
  }
  if (dist == 1) {
    const uint64_t fill = 0x0101010101010101ull * *src;
    do {
      std::memcpy(out, &fill, 8);
      std::memcpy(out + 8, &fill, 8);
      out += 16;
    } while (out < stop);
    return stop;
  }
  // Distances 2 to 7: the first 8 bytes one by one; after them the bytes repeat with a period that is a
  // multiple of dist and at least 8, so the rest goes by words.
  for (int i = 0; i < 8; ++i) out[i] = src[i];
  if (length <= 8) return stop;
  static constexpr uint8_t kPeriod[8] = {0, 0, 8, 9, 8, 10, 12, 14};
  out += 8;
  CopyWords<8>(out, out - kPeriod[dist], stop);
  return stop;
}

class Inflater {
 public:
  Inflater(DecodeInput& in, DecodeOutput& out, Tables& tables, uint8_t* window)
      : in_(in), out_(out), t_(tables), window_(window), outPos_(window + kHistory), pending_(outPos_),
        limit_(window + kHistory + kChunk), next_(in.next), end_(in.end) {
    std::memset(window_, 0, kHistory);
    t_.fixedLoaded = false;
  }

  uint16_t Run() {
    for (;;) {
      Ensure(3);
      const bool final = bitBuf_ & 1;
      const unsigned type = (bitBuf_ >> 1) & 3;
      Consume(3);
      Status status = Overrun() ? Status::kHeaderOverrun : Status::kOk;
      if (status == Status::kOk) {
        switch (type) {
          case 0: status = StoredBlock(); break;
          case 1: status = FixedBlock(); break;
          case 2: status = DynamicBlock(); break;
          default: status = Status::kBadData; break;  // block type 3 is reserved
        }
      }
      if (status != Status::kOk) return Finish(status);
      if (final) return Finish(Status::kOk);
    }
  }

 private:
  // ---- careful bit input (block headers, stored blocks, the last bytes of each input block) ----

  // Makes at least n (at most 57) bits counted, taking bytes one at a time; past the data, zero bytes.
  void Ensure(unsigned n) {
    while (bitCount_ < n) {
      uint64_t byte = 0;
      if (next_ < end_ || NextInputBlock()) {
        byte = *next_++;
      } else {
        ++phantom_;
      }
      bitBuf_ |= byte << bitCount_;
      bitCount_ += 8;
    }
  }
  void Consume(unsigned n) {
    bitBuf_ >>= n;
    bitCount_ -= n;
  }
  // True once a consumed bit lay past the member's data.
  bool Overrun() const { return phantom_ != 0 && bitCount_ < phantom_ * 8; }

  bool NextInputBlock() {
    in_.next = next_;
    in_.end = end_;
    if (!in_.Refill()) return false;
    next_ = in_.next;
    end_ = in_.end;
    return true;
  }

  // Hands the new output on and keeps the last kHistory bytes at the window's front.
  bool Slide() {
    out_.Put(pending_, static_cast<uint32_t>(outPos_ - pending_));
    pending_ = outPos_;
    if (out_.Failed()) return false;
    std::memmove(window_, outPos_ - kHistory, kHistory);
    outPos_ = window_ + kHistory;
    pending_ = outPos_;
    return true;
  }

  uint16_t Finish(Status status) {
    // Everything decoded so far goes out, as it would have byte by byte, before any failure is reported.
    if (outPos_ != pending_) out_.Put(pending_, static_cast<uint32_t>(outPos_ - pending_));
    pending_ = outPos_;
    in_.next = next_;
    in_.end = end_;
    if (out_.error != 0) return out_.error;
    switch (status) {
      case Status::kOk: return kErrNone;
      case Status::kBadData: return kErrBadData;
      case Status::kHeaderOverrun: return kErrBadData;
      case Status::kDataOverrun: return in_.error != 0 ? in_.error : kErrBadData;
      case Status::kOutputFailed: return out_.error != 0 ? out_.error : kErrBadData;
    }
    return kErrBadData;
  }

  // ---- blocks ----

  Status StoredBlock() {
    Consume(bitCount_ & 7);  // to the byte boundary
    Ensure(32);
    uint32_t length = static_cast<uint32_t>(bitBuf_ & 0xFFFF);
    const uint32_t complement = static_cast<uint32_t>((bitBuf_ >> 16) & 0xFFFF);
    Consume(32);
    if (Overrun()) return Status::kHeaderOverrun;
    if ((length ^ complement) != 0xFFFF) return Status::kBadData;

    // Whole bytes still in the bit buffer come first.
    while (length != 0 && bitCount_ >= 8) {
      if (outPos_ >= limit_ && !Slide()) return Status::kOutputFailed;
      *outPos_++ = static_cast<uint8_t>(bitBuf_);
      Consume(8);
      if (Overrun()) return Status::kDataOverrun;
      --length;
    }
    if (length == 0) return Status::kOk;
    // The bit buffer is empty and byte aligned; the bits above bitCount were the bytes at next_, copied now.
    bitBuf_ = 0;
    if (phantom_ != 0) return Status::kDataOverrun;
    while (length != 0) {
      if (next_ == end_ && !NextInputBlock()) return Status::kDataOverrun;
      if (outPos_ >= limit_ && !Slide()) return Status::kOutputFailed;
      uint32_t n = static_cast<uint32_t>(end_ - next_);
      const uint32_t room = static_cast<uint32_t>(limit_ - outPos_);
      if (n > room) n = room;
      if (n > length) n = length;
      std::memcpy(outPos_, next_, n);
      outPos_ += n;
      next_ += n;
      length -= n;
    }
    return Status::kOk;
  }

  Status FixedBlock() {
    if (!t_.fixedLoaded) {
      uint8_t lengths[kLitSymbols];
      std::memset(lengths, 8, 144);
      std::memset(lengths + 144, 9, 112);
      std::memset(lengths + 256, 7, 24);
      std::memset(lengths + 280, 8, 8);
      if (BuildTable(lengths, kLitSymbols, kLitSymbolEntries.data(), kLitRootBits, t_.lit, kLitTableSize) !=
          CodeShape::kComplete) {
        return Status::kBadData;
      }
      std::memset(lengths, 5, kDistSymbols);
      // 30 codes of 5 bits leave two unused: incomplete, and allowed here.
      if (BuildTable(lengths, kDistSymbols, kDistSymbolEntries.data(), kDistRootBits, t_.dist, kDistTableSize) ==
          CodeShape::kOverSubscribed) {
        return Status::kBadData;
      }
      t_.fixedLoaded = true;
    }
    return Codes();
  }

  Status DynamicBlock() {
    t_.fixedLoaded = false;
    Ensure(14);
    const unsigned litCodes = static_cast<unsigned>(bitBuf_ & 0x1F) + 257;
    const unsigned distCodes = static_cast<unsigned>((bitBuf_ >> 5) & 0x1F) + 1;
    const unsigned preCodes = static_cast<unsigned>((bitBuf_ >> 10) & 0xF) + 4;
    Consume(14);
    if (Overrun()) return Status::kHeaderOverrun;
    if (litCodes > kMaxLitCodes || distCodes > kMaxDistCodes) return Status::kBadData;

    uint8_t preLengths[kPreSymbols] = {};
    for (unsigned i = 0; i < preCodes; ++i) {
      Ensure(3);
      preLengths[kPreOrder[i]] = static_cast<uint8_t>(bitBuf_ & 7);
      Consume(3);
    }
    if (Overrun()) return Status::kHeaderOverrun;
    if (BuildTable(preLengths, kPreSymbols, kPreSymbolEntries.data(), kPreRootBits, t_.pre, kPreTableSize) !=
        CodeShape::kComplete) {
      return Status::kBadData;
    }

    // The literal/length and distance code lengths, as one run (a repetition may cross from one to the other).
    const unsigned total = litCodes + distCodes;
    uint8_t* lengths = t_.lengths;
    unsigned previous = 0;
    for (unsigned i = 0; i < total;) {
      Ensure(kPreRootBits + 7);
      const uint32_t e = t_.pre[bitBuf_ & ((1u << kPreRootBits) - 1)];
      if (e & kInvalid) return Overrun() || phantom_ != 0 ? Status::kHeaderOverrun : Status::kBadData;
      Consume(EntryBits(e));
      const unsigned symbol = EntryValue(e);
      if (symbol < 16) {
        lengths[i++] = static_cast<uint8_t>(symbol);
        previous = symbol;
        continue;
      }
      unsigned repeat;
      unsigned value = 0;
      if (symbol == 16) {
        repeat = 3 + static_cast<unsigned>(bitBuf_ & 3);
        Consume(2);
        value = previous;  // 0 before the first length
      } else if (symbol == 17) {
        repeat = 3 + static_cast<unsigned>(bitBuf_ & 7);
        Consume(3);
        previous = 0;
      } else {
        repeat = 11 + static_cast<unsigned>(bitBuf_ & 0x7F);
        Consume(7);
        previous = 0;
      }
      if (repeat > total - i) return Overrun() ? Status::kHeaderOverrun : Status::kBadData;
      std::memset(lengths + i, static_cast<int>(value), repeat);
      i += repeat;
    }
    if (Overrun()) return Status::kHeaderOverrun;

    if (BuildTable(lengths, litCodes, kLitSymbolEntries.data(), kLitRootBits, t_.lit, kLitTableSize) !=
        CodeShape::kComplete) {
      return Status::kBadData;
    }
    if (BuildTable(lengths + litCodes, distCodes, kDistSymbolEntries.data(), kDistRootBits, t_.dist,
                   kDistTableSize) != CodeShape::kComplete) {
      return Status::kBadData;
    }
    return Codes();
  }

  // Decodes literal/length and distance codes with the current tables until the end-of-block code.
  Status Codes() {
    const uint32_t* const lit = t_.lit;
    const uint32_t* const dist = t_.dist;
    for (;;) {
      {
        // Fast loop. At the top of each iteration: at least 16 input bytes remain in the block (two whole-word
        // refills fit), the output is below limit_ (the slack behind it takes one iteration's writes), at
        // least 56 bits are counted and e is the literal/length entry they start with.
        uint64_t buf = bitBuf_;
        unsigned count = bitCount_;
        const uint8_t* next = next_;
        const uint8_t* const end = end_;
        uint8_t* out = outPos_;
        uint8_t* const limit = limit_;
        Status status = Status::kOk;
        bool blockDone = false;
        auto refill = [&] {
          buf |= Load64(next) << count;
          next += (63 - count) >> 3;
          count |= 56;
        };
        auto consume = [&](uint32_t entry) {
          buf >>= EntryBits(entry);
          count -= EntryBits(entry);
        };
        if (end - next >= 16 && out < limit) {
          refill();
          uint32_t e = LookUp(lit, kLitRootBits, buf);
          while (end - next >= 16 && out < limit) {
            if (e & kLiteral) {
              // Three literal codes of up to 15 bits fit in the 56 counted bits.
              consume(e);
              *out++ = static_cast<uint8_t>(EntryValue(e));
              e = LookUp(lit, kLitRootBits, buf);
              if (e & kLiteral) {
                consume(e);
                *out++ = static_cast<uint8_t>(EntryValue(e));
                e = LookUp(lit, kLitRootBits, buf);
                if (e & kLiteral) {
                  consume(e);
                  *out++ = static_cast<uint8_t>(EntryValue(e));
                  refill();
                  e = LookUp(lit, kLitRootBits, buf);
                  continue;
                }
              }
            }
            if (e & (kEnd | kInvalid)) {
              if (e & kInvalid) {
                status = Status::kBadData;
              } else {
                consume(e);
                blockDone = true;
              }
              break;
            }
            // A length (up to 20 bits, at least 26 counted), then a distance (up to 28 bits).
            const uint32_t length = EntryAmount(e, buf);
            consume(e);
            if (count < 28) refill();
            e = LookUp(dist, kDistRootBits, buf);
            if (e & kInvalid) {
              status = Status::kBadData;
              break;
            }
            const uint32_t distance = EntryAmount(e, buf);
            consume(e);
            // The next entry's look-up overlaps the copy.
            refill();
            e = LookUp(lit, kLitRootBits, buf);
            out = CopyMatch(out, distance, length);  // distance <= 32768 <= the history before out
          }
        }
        bitBuf_ = buf;
        bitCount_ = count;
        next_ = next;
        outPos_ = out;
        if (status != Status::kOk) return status;
        if (blockDone) return Status::kOk;
      }

      // Careful step: one symbol, reading bytes one at a time.
      if (outPos_ >= limit_ && !Slide()) return Status::kOutputFailed;
      Ensure(kMaxCodeBits);
      uint32_t e = LookUp(lit, kLitRootBits, bitBuf_);
      if (e & kInvalid) return phantom_ != 0 ? Status::kDataOverrun : Status::kBadData;
      Ensure(EntryBits(e));
      if (e & (kLiteral | kEnd)) {
        Consume(EntryBits(e));
        if (Overrun()) return Status::kDataOverrun;
        if (e & kEnd) return Status::kOk;
        *outPos_++ = static_cast<uint8_t>(EntryValue(e));
        continue;
      }
      const uint32_t length = EntryAmount(e, bitBuf_);
      Consume(EntryBits(e));
      Ensure(kMaxCodeBits);
      e = LookUp(dist, kDistRootBits, bitBuf_);
      if (e & kInvalid) return phantom_ != 0 ? Status::kDataOverrun : Status::kBadData;
      Ensure(EntryBits(e));
      const uint32_t distance = EntryAmount(e, bitBuf_);
      Consume(EntryBits(e));
      if (Overrun()) return Status::kDataOverrun;
      outPos_ = CopyMatch(outPos_, distance, length);
    }
  }

  DecodeInput& in_;
  DecodeOutput& out_;
  Tables& t_;
  uint8_t* const window_;
  uint8_t* outPos_;   // where the next byte goes
  uint8_t* pending_;  // start of the bytes not yet handed to out_
  uint8_t* const limit_;
  const uint8_t* next_;
  const uint8_t* end_;
  uint64_t bitBuf_ = 0;
  unsigned bitCount_ = 0;
  unsigned phantom_ = 0;  // zero bytes supplied past the member's data
};

}  // namespace

uint16_t Inflate(DecodeInput& in, DecodeOutput& out, EngineMemory& memory) {
  EngineArray<uint8_t> window(memory, kWindowBytes);
  if (!window) return kErrNoMemory;
  EngineArray<Tables> tables(memory, 1);
  if (!tables) return kErrNoMemory;
  Inflater inflater(in, out, tables[0], window.get());
  return inflater.Run();
}

}  // namespace csk
