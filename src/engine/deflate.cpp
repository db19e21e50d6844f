// Deflate compressor (ZIP method 8, RFC 1951), front half: the match finder, and DeflateMember, which runs a
// whole member through it and the block writer (deflate_trees).
//
// The source is read into a 32 KiB window of two 16 KiB halves; when the read position nears the top, the
// upper half slides down and every stored position drops by 16384. Positions with the same hash are linked
// in chains (hashHead gives the newest, chainPrev the one before), so a search walks backwards from the newest
// candidate. Matches reach back at most 16122 bytes (the half less the lookahead kept for one match) and are
// 3 to 258 bytes long. Each position is inserted once, in order. Lazy evaluation: a match found at one
// position is only taken when the next position offers no longer one; otherwise the earlier byte goes out as
// a literal. The level picks how long a chain is followed and when the lazy search is skipped.
//
// The output bytes are fixed by these rules (the hash, the chain order, the first-longest choice, the lazy
// step). The inner loops are free to be fast: candidates are rejected by comparing four bytes that any
// longer match must share, and match lengths are measured eight bytes at a time. The window carries a zeroed
// tail so that a comparison near the end of the data, which may run past the valid bytes (the length is cut to
// the lookahead afterwards), never reads outside the allocation.
#include "engine/deflate.h"

#include <bit>
#include <cstring>

#include "engine/byte_loads.h"
#include "engine/deflate_trees.h"
#include "platform/files/dos_files.h"

namespace csk {
namespace {

constexpr unsigned kWindowHalf = 16384;              // distance range
constexpr unsigned kWindowSize = 2 * kWindowHalf;    // the window buffer
constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 258;
constexpr unsigned kMinLookahead = kMaxMatch + kMinMatch + 1;  // refill when fewer bytes remain ahead
constexpr unsigned kMaxDistance = kWindowHalf - kMinLookahead;  // 16122: farthest candidate searched
constexpr unsigned kTooFar = 4096;  // a match of exactly 3 bytes farther back than this is not worth it
constexpr unsigned kHashBits = 14;
constexpr unsigned kHashSize = 1u << kHashBits;
constexpr unsigned kHashMask = kHashSize - 1;
constexpr unsigned kHashShift = 5;
// Comparisons start below the top of the window and read at most kMaxMatch bytes, eight at a time, past it.
constexpr unsigned kWindowTail = kMaxMatch + 16;

static_assert(kMaxDistance == 16122);
static_assert(kHashSize == kWindowHalf, "chainPrev is indexed by position AND kHashMask");
static_assert(kWindowSize <= 65536, "window positions are kept in 16 bits");
static_assert(std::endian::native == std::endian::little,
              "HashAt and CommonLength read the window in little-endian words");

struct LevelParams {
  uint16_t goodLength;  // previous match this long: follow a quarter of the chain
  uint16_t lazyLimit;   // previous match this long: do not search at the next position
  uint16_t chainLimit;  // chain links followed per search
  uint16_t flags;       // general-purpose flag bits of the member
};

constexpr LevelParams kLevels[10] = {
    {0, 0, 0, 0},          // (unused)
    {4, 4, 16, 0x0004},    // 1: fast compression
    {6, 8, 16, 0},         //
    {8, 16, 32, 0},        //
    {8, 32, 64, 0},        //
    {8, 64, 128, 0},       //
    {8, 128, 256, 0},      //
    {8, 128, 512, 0},      //
    {32, 258, 1024, 0},    //
    {32, 258, 4096, 0x0002},  // 9: maximum compression
};


// The hash of position p. It is defined as a running value: start from the bytes at 0 and 1, then for each
// position p mix in the 16-bit little-endian value of the bytes at p + 2 and p + 3 (value = ((value << 5) XOR
// that) AND 0x3FFF). Three steps shift anything older out of the 14 bits, so for p >= 1 the value depends only
// on the bytes p..p+3 and is computed here from them directly, which lets consecutive insertions overlap. (At
// p = 0 the running value differs, but position 0 is stored as the empty link 0 in any case.)
inline unsigned HashAt(const uint8_t* p) {
  uint32_t x = Load32(p);
  return ((x << (2 * kHashShift)) ^ ((x >> (8 - kHashShift)) & (0x1FFu << kHashShift)) ^ (x >> 16)) & kHashMask;
}
static_assert(kHashShift == 5 && kHashBits == 14, "HashAt unrolls the running hash for these values");

// Number of equal leading bytes of a and b, at most kMaxMatch.
inline unsigned CommonLength(const uint8_t* a, const uint8_t* b) {
  unsigned n = 0;
  while (n < kMaxMatch - 2) {  // 256 bytes in words of eight
    uint64_t diff = Load64(a + n) ^ Load64(b + n);
    if (diff != 0) return n + static_cast<unsigned>(__builtin_ctzll(diff)) / 8;
    n += 8;
  }
  if (a[n] != b[n]) return n;
  if (a[n + 1] != b[n + 1]) return n + 1;
  return kMaxMatch;
}

// The first longest match for the string at window + position among the chain from candidate, longer than
// best (the previous position's match, at least 2). Follows at most chain links and never reaches limit or
// below (the first candidate is the caller's and may lie at limit). Leaves the match's start in matchStart
// (0 when none was longer) and answers its length, or best.
//
// Entry: candidate < position. A candidate can only beat best when its first best + 1 bytes agree with the
// current string's, so the quick test compares four bytes ending at offset best and the first four (three
// while best is 2), all among them; only candidates that pass are measured.
unsigned LongestMatch(const uint8_t* window, const uint16_t* chainPrev, unsigned position, unsigned candidate,
                      unsigned best, unsigned chain, unsigned limit, int32_t& matchStart) {
  matchStart = 0;
  const uint8_t* scan = window + position;
  uint32_t scanStart = Load32(scan);
  // In both loops the next link is loaded before the current candidate is tested, so that a mispredicted
  // test does not delay the walk.
  if (best < 3) {
    uint32_t want = scanStart & 0xFFFFFF;
    for (;;) {
      unsigned next = chainPrev[candidate & kHashMask];
      if ((Load32(window + candidate) & 0xFFFFFF) == want) break;
      if (--chain == 0 || next <= limit) return best;
      candidate = next;
    }
    // Three bytes agree: this candidate is longer than 2.
    best = CommonLength(window + candidate, scan);
    matchStart = static_cast<int32_t>(candidate);
    if (best >= kMaxMatch) return best;
    candidate = chainPrev[candidate & kHashMask];
    if (--chain == 0 || candidate <= limit) return best;
  }
  uint32_t scanEnd = Load32(scan + best - 3);
  for (;;) {
    const uint8_t* match = window + candidate;
    unsigned next = chainPrev[candidate & kHashMask];
    if (Load32(match + best - 3) == scanEnd && Load32(match) == scanStart) {
      unsigned len = CommonLength(match, scan);
      if (len > best) {
        matchStart = static_cast<int32_t>(candidate);
        best = len;
        if (best >= kMaxMatch) break;
        scanEnd = Load32(scan + best - 3);
      }
    }
    if (--chain == 0 || next <= limit) break;
    candidate = next;
  }
  return best;
}

class Deflater {
 public:
  Deflater(EncodeIo& io, int level) : io_(io), params_(kLevels[level]), level_(level) {}

  // The piece form: matches may reach into dictionary (the bytes before the source), and unless last the
  // stream ends with a sync point instead of the final block.
  void SetPiece(const uint8_t* dictionary, uint32_t length, bool last) {
    dictionary_ = dictionary;
    dictionaryLength_ = length;
    last_ = last;
  }

  bool Allocate();
  EncodeResult Run();

 private:
  bool Failed() const { return error_ != 0 || trees_.error() != 0; }
  uint32_t ReadSource(uint8_t* dst, uint32_t count);
  void FillWindow();
  void Slide();

  EncodeIo& io_;
  LevelParams params_;
  int level_;
  DeflateTrees trees_;
  EngineArray<uint8_t> windowBuffer_;
  EngineArray<uint16_t> hashHeadBuffer_;
  EngineArray<uint16_t> chainPrevBuffer_;
  uint8_t* window_ = nullptr;
  uint16_t* hashHead_ = nullptr;   // newest position per hash value, 0 for none
  uint16_t* chainPrev_ = nullptr;  // [p AND kHashMask]: the position before p with p's hash, 0 for none

  // The match finder's state. Run keeps working copies in locals and hands them over here around a refill,
  // which is where a slide moves them.
  unsigned position_ = 0;     // current position in the window
  unsigned lookahead_ = 0;    // valid bytes from position_ on
  int32_t matchStart_ = 0;    // start of the match found by the last search (may drop below 0 in a slide)
  int32_t blockStart_ = 0;    // where the current block's input begins; negative once it slid out
  bool sourceEnd_ = false;
  uint16_t error_ = 0;        // read error or 2926; write errors are the block writer's
  uint32_t crc_ = kCrcPreset;
  uint64_t progressDone_ = 0;
  uint32_t zeroedTo_ = 0;  // window bytes from the highest read end up to here are zero
  const uint8_t* dictionary_ = nullptr;
  uint32_t dictionaryLength_ = 0;
  bool last_ = true;
};

// The hash heads start empty. The chain needs no clearing: a search only follows the link of a position that
// has been inserted, and that link was written then. The window is cleared as the data reaches into it
// (ReadSource), which is all a search can see of it. A source smaller than the window gets buffers of its own
// size: no read goes past the recorded size, so positions stay below it, and a block holds no more symbols
// than the member has bytes.
bool Deflater::Allocate() {
  uint64_t reach = io_.sourceSize + dictionaryLength_;
  uint32_t span = reach < kWindowSize ? static_cast<uint32_t>(reach) : kWindowSize;
  if (!windowBuffer_.Reset(*io_.memory, span + kWindowTail)) return false;
  if (!hashHeadBuffer_.Reset(*io_.memory, kHashSize, true)) return false;
  if (!chainPrevBuffer_.Reset(*io_.memory, span < kWindowHalf ? span : kWindowHalf)) return false;
  if (!trees_.Allocate(*io_.memory, io_.sourceSize < kSymbolBufferSize ? static_cast<uint32_t>(io_.sourceSize) + 1 : kSymbolBufferSize)) {
    return false;
  }
  window_ = windowBuffer_.get();
  hashHead_ = hashHeadBuffer_.get();
  chainPrev_ = chainPrevBuffer_.get();
  return true;
}

// Reads up to count bytes, never past the size the source had when it was opened, so that the member holds
// exactly the bytes its header will record. Progress is reported after every read, also the last one that
// finds nothing more. A source that ends before its recorded size is a read error.
uint32_t Deflater::ReadSource(uint8_t* dst, uint32_t count) {
  uint64_t remaining = io_.sourceSize - progressDone_;
  uint32_t want = count < remaining ? count : static_cast<uint32_t>(remaining);
  uint32_t got = 0;
  if (want > 0) {
    uint16_t result = io_.readSource(dst, want, got);
    if (result != 0) {
      error_ = result;
      return 0;
    }
    if (got > want) got = want;
  }
  progressDone_ += got;
  if (io_.progress && !io_.progress(progressDone_, io_.sourceSize)) {
    error_ = kErrUserStop;
    return 0;
  }
  if (got == 0) {
    sourceEnd_ = true;
    if (progressDone_ < io_.sourceSize) error_ = kDosReadError;
    return 0;
  }
  crc_ = UpdateCrc(crc_, dst, got);

  // Searches near the end of the data compare up to kWindowTail bytes past it. Bytes of the window that no
  // read has reached yet must read as zeros there, as in a window cleared at the start.
  uint32_t end = static_cast<uint32_t>(dst - window_) + got;
  uint32_t need = end + kWindowTail;
  if (need > zeroedTo_) {
    uint32_t from = end > zeroedTo_ ? end : zeroedTo_;
    std::memset(window_ + from, 0, need - from);
    zeroedTo_ = need;
  }
  return got;
}

void Deflater::Slide() {
  std::memcpy(window_, window_ + kWindowHalf, kWindowHalf);
  matchStart_ -= static_cast<int32_t>(kWindowHalf);
  position_ -= kWindowHalf;
  blockStart_ -= static_cast<int32_t>(kWindowHalf);
  for (unsigned n = 0; n < kHashSize; ++n) {
    unsigned v = hashHead_[n];
    hashHead_[n] = static_cast<uint16_t>(v >= kWindowHalf ? v - kWindowHalf : 0);
  }
  for (unsigned n = 0; n < kWindowHalf; ++n) {
    unsigned v = chainPrev_[n];
    chainPrev_[n] = static_cast<uint16_t>(v >= kWindowHalf ? v - kWindowHalf : 0);
  }
}

void Deflater::FillWindow() {
  unsigned free = kWindowSize - lookahead_ - position_;
  if (free <= 1) {
    Slide();
    free += kWindowHalf;
  }
  uint32_t n = ReadSource(window_ + position_ + lookahead_, free);
  if (error_ == 0) lookahead_ += n;
}

EncodeResult Deflater::Run() {
  trees_.InitTrees(level_, &io_.writeOut);

  // Start the matcher, after the dictionary when there is one.
  const unsigned primed = dictionaryLength_;
  if (primed != 0) std::memcpy(window_, dictionary_, primed);
  position_ = primed;
  blockStart_ = static_cast<int32_t>(primed);
  lookahead_ = ReadSource(window_ + primed, kWindowHalf);
  if (error_ == 0 && !sourceEnd_) {
    while (lookahead_ < kMinLookahead && !sourceEnd_ && error_ == 0) FillWindow();
  }
  if (error_ != 0) lookahead_ = 0;  // nothing is compressed after a failed start

  const uint8_t* const window = window_;
  uint16_t* const hashHead = hashHead_;
  uint16_t* const chainPrev = chainPrev_;
  const unsigned goodLength = params_.goodLength;
  const unsigned lazyLimit = params_.lazyLimit;
  const unsigned chainLimit = params_.chainLimit;

  // Chains link each position to the previous one with the same hash.
  auto insertString = [&](unsigned p) {
    unsigned hash = HashAt(window + p);
    unsigned head = hashHead[hash];
    chainPrev[p & kHashMask] = static_cast<uint16_t>(head);
    hashHead[hash] = static_cast<uint16_t>(p);
    return head;
  };

  // The dictionary's positions go into the chains (the last hashes take their bytes from the source).
  for (unsigned p = 0; p < primed; ++p) insertString(p);

  unsigned position = position_;
  unsigned lookahead = lookahead_;
  int32_t blockStart = blockStart_;
  int32_t matchStart = matchStart_;
  auto endBlock = [&](bool last) {
    const uint8_t* data = blockStart >= 0 ? window + blockStart : nullptr;
    return trees_.FlushBlock(data, static_cast<int32_t>(position) - blockStart, last);
  };

  // Main loop. Entry: lookahead bytes are valid from position (at least kMinLookahead unless the source has
  // ended), every position before it is in the chains. pending: the byte at position - 1 awaits the lazy
  // decision; matchLength: the best match at the previous position (2: none).
  unsigned matchLength = 2;
  bool pending = false;
  while (lookahead != 0) {
    unsigned h = insertString(position);
    unsigned prevLength = matchLength;
    int32_t prevMatch = matchStart;
    matchLength = 2;

    if (h != 0 && prevLength < lazyLimit && position - h <= kMaxDistance) {
      unsigned chain = prevLength >= goodLength ? chainLimit >> 2 : chainLimit;
      unsigned limit = position > kMaxDistance ? position - kMaxDistance : 0;
      matchLength = LongestMatch(window, chainPrev, position, h, prevLength, chain, limit, matchStart);
      if (matchLength > lookahead) matchLength = lookahead;
      if (matchLength == 3 && static_cast<int32_t>(position) - matchStart > static_cast<int32_t>(kTooFar)) {
        matchLength = 2;
      }
    }

    if (prevLength >= kMinMatch && matchLength <= prevLength) {
      // The previous position's match wins: it starts at position - 1.
      unsigned distance = static_cast<unsigned>(static_cast<int32_t>(position) - 1 - prevMatch);
      bool end = trees_.TallyMatch(distance, prevLength, static_cast<int32_t>(position) - blockStart);
      lookahead -= prevLength - 1;
      for (unsigned k = prevLength - 2; k != 0; --k) insertString(++position);
      pending = false;
      matchLength = 2;
      ++position;
      if (end) {
        endBlock(false);
        if (trees_.error() != 0) break;
        blockStart = static_cast<int32_t>(position);
      }
    } else if (pending) {
      bool end = trees_.TallyLiteral(window[position - 1], static_cast<int32_t>(position) - blockStart);
      --lookahead;
      if (end) {
        endBlock(false);
        if (trees_.error() != 0) break;
        blockStart = static_cast<int32_t>(position);
      }
      ++position;
    } else {
      pending = true;
      --lookahead;
      ++position;
    }

    if (lookahead < kMinLookahead && !sourceEnd_) {
      position_ = position;
      lookahead_ = lookahead;
      blockStart_ = blockStart;
      matchStart_ = matchStart;
      while (lookahead_ < kMinLookahead && !sourceEnd_ && error_ == 0) FillWindow();
      if (error_ != 0) break;
      position = position_;
      lookahead = lookahead_;
      blockStart = blockStart_;
      matchStart = matchStart_;
    }
  }

  EncodeResult r;
  uint64_t compressed = 0;
  if (!Failed()) {
    if (pending) trees_.TallyLiteral(window[position - 1], static_cast<int32_t>(position) - blockStart);
    compressed = endBlock(last_);
    if (!last_) compressed = trees_.EndWithSyncPoint();
  }
  r.error = error_ != 0 ? error_ : trees_.error();
  r.crc = crc_;
  r.bytesRead = progressDone_;
  r.bytesWritten = r.error == 0 ? compressed : trees_.bytesOut();
  r.flags = params_.flags;
  r.textFlag = trees_.textFlag() == 1 ? 1 : 0;
  return r;
}

}  // namespace

EncodeResult DeflateMember(EncodeIo& io, int level) {
  if (level < 1) level = 1;
  if (level > 9) level = 9;
  EncodeResult r;
  r.flags = kLevels[level].flags;
  if (io.memory == nullptr) {
    r.error = kErrNoMemory;
    return r;
  }
  Deflater deflater(io, level);
  if (!deflater.Allocate()) {
    r.error = kErrNoMemory;
    return r;
  }
  return deflater.Run();
}

EncodeResult DeflatePiece(EncodeIo& io, int level, const uint8_t* dictionary, uint32_t dictionaryLength,
                          bool last) {
  if (level < 1) level = 1;
  if (level > 9) level = 9;
  EncodeResult r;
  r.flags = kLevels[level].flags;
  if (io.memory == nullptr) {
    r.error = kErrNoMemory;
    return r;
  }
  Deflater deflater(io, level);
  if (dictionaryLength > kDeflateDictionary) {  // only its end is within reach
    dictionary += dictionaryLength - kDeflateDictionary;
    dictionaryLength = kDeflateDictionary;
  }
  deflater.SetPiece(dictionary, dictionaryLength, last);
  if (!deflater.Allocate()) {
    r.error = kErrNoMemory;
    return r;
  }
  return deflater.Run();
}

}  // namespace csk
