// The thorough deflate compressor. The source goes through a buffer that keeps the last 32 KiB behind the
// parse position and up to 64 KiB ahead. It is taken in chunks of 4 KiB (small, so that blocks can end
// where the data changes):
//
//  1. Match finding: for every position of the chunk, the matches worth having are collected, each longer
//     and farther back than the one before it (the most recent three-byte match, then a walk along the chain
//     of earlier positions with the same four bytes). A match of the level's "nice" length ends the walk;
//     the positions inside a match of its "skip" length (a little shorter) are only entered in the tables,
//     not searched. Text gets a quarter of the
//     level's walk (eight links at least): its matches are found early in the chain.
//  2. Parsing: a shortest path through the chunk, where a literal costs its code's bits and a match of any
//     length up to what was found costs its length and distance codes with their extra bits. The costs come
//     from the previous chunk's parse (the first chunk of a member from a first guess); later passes price
//     the chunk by its own previous parse.
//  3. Blocks: a chunk's symbols join the open block unless two blocks would cost fewer bits (judged by the
//     entropy of their symbol counts); a chunk that does not compress becomes a stored block. Each block gets
//     the cheapest of its own codes, the fixed codes and, where its bytes are still at hand, storing.
//
// Positions in the tables are buffer offsets plus a base that grows as the buffer slides, so sliding only
// moves bytes; the value 0 means "no position". Matches never reach past the chunk's end, so every step is
// a function of the source bytes alone.
#include "engine/deflate_optimal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/byte_loads.h"
#include "engine/deflate_trees.h"
#include "platform/files/dos_files.h"

namespace csk {
namespace {

constexpr uint32_t kReach = 32768;       // farthest distance
constexpr uint32_t kChunk = 4096;        // positions parsed at once
constexpr uint32_t kAhead = 65536;       // room ahead of the history in a full buffer
constexpr uint32_t kLook = 8;            // bytes past a chunk the hashes and comparisons may read
constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 258;
constexpr uint32_t kTail = kMaxMatch + 16;  // zeroed bytes past the data
constexpr unsigned kMaxPerPosition = 8;     // matches kept for one position (the longest ones)
constexpr unsigned kPoolPerPosition = 4;    // average the match pool holds per position
constexpr uint32_t kBlockSymbols = 98304;     // a block ends before its symbols would pass this
constexpr uint32_t kOutSize = 1u << 16;
constexpr uint32_t kRebaseAt = 0x70000000;  // table positions are rebased before they grow past this
constexpr int kLitLen = kLiteralSymbols;
constexpr int kDist = kDistanceCodes;
constexpr int kEob = kEndOfBlock;
constexpr unsigned kFrac = 16;  // costs are kept in sixteenths of a bit

static_assert(std::endian::native == std::endian::little, "the hashes and comparisons read little-endian words");

struct LevelParams {
  uint16_t chain;   // chain links followed per search
  uint16_t nice;    // a match this long ends the search and is priced only whole
  uint16_t skip;    // the positions inside a match this long are not searched
  uint8_t passes;   // parses of a chunk (the first chunk of a member gets at least two)
  uint16_t flags;   // general-purpose flag bits of the member
};

constexpr LevelParams kLevels[10] = {
    {0, 0, 0, 0, 0},
    {4, 8, 8, 1, 0x0004},  // 1: fast compression
    {6, 12, 12, 1, 0},
    {8, 16, 16, 1, 0},
    {12, 16, 16, 1, 0},
    {20, 24, 18, 1, 0},
    {32, 32, 24, 1, 0},
    {48, 48, 36, 1, 0},
    {96, 96, 96, 2, 0},
    {256, 258, 258, 2, 0x0002},  // 9: maximum compression
};

// Length and distance codes, from the block writer's tables (deflate_trees.h), by length and distance.
inline unsigned LengthCode(unsigned length) { return kDeflateTables.lengthCode[length - kMinMatch]; }
inline unsigned LengthBase(unsigned code) { return kDeflateTables.baseLength[code] + kMinMatch; }
inline unsigned LengthExtra(unsigned code) { return kDeflateLengthExtraBits[code]; }
inline unsigned DistCode(unsigned distance) {
  unsigned d = distance - 1;
  return d < 256 ? kDeflateTables.distanceCode[d] : kDeflateTables.distanceCode[256 + (d >> 7)];
}
inline unsigned DistBase(unsigned code) { return kDeflateTables.baseDistance[code] + 1u; }
inline unsigned DistExtra(unsigned code) { return kDeflateDistanceExtraBits[code]; }

// The fixed literal/length code's lengths, as the block header would send them.
struct FixedLengths {
  uint8_t len[288];
};
constexpr FixedLengths MakeFixedLengths() {
  FixedLengths f{};
  for (int s = 0; s < 288; ++s) f.len[s] = static_cast<uint8_t>(s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8);
  return f;
}
constexpr FixedLengths kFixed = MakeFixedLengths();


// Equal leading bytes of a and b, at most limit; reads up to eight bytes past limit.
inline unsigned CommonLength(const uint8_t* a, const uint8_t* b, unsigned limit) {
  unsigned n = 0;
  while (n < limit) {
    uint64_t diff = Load64(a + n) ^ Load64(b + n);
    if (diff != 0) {
      n += static_cast<unsigned>(__builtin_ctzll(diff)) / 8;
      return n < limit ? n : limit;
    }
    n += 8;
  }
  return limit;
}

// A symbol of a parse or a block: a literal byte (below 256), or 256 + length - 3 with distance - 1 in the
// bits from 16 up.
inline uint32_t MatchSymbol(unsigned length, unsigned distance) {
  return (distance - 1) << 16 | (256 + length - kMinMatch);
}

}  // namespace

// Code lengths of at most limit bits for the n symbols with their frequencies; 0 for a symbol that does not
// occur. With two or more symbols in use the code is complete (its Kraft sum is exactly one), which every
// decoder accepts; a single symbol gets one bit.
void OptimalCodeLengths(const uint32_t* freq, int n, int limit, uint8_t* lengths) {
  struct Leaf {
    uint32_t freq;
    uint16_t symbol;
  };
  Leaf leaves[288];
  int m = 0;
  for (int s = 0; s < n; ++s) {
    lengths[s] = 0;
    if (freq[s] != 0) leaves[m++] = Leaf{freq[s], static_cast<uint16_t>(s)};
  }
  if (m == 0) return;
  if (m == 1) {
    lengths[leaves[0].symbol] = 1;
    return;
  }
  std::sort(leaves, leaves + m, [](const Leaf& a, const Leaf& b) {
    return a.freq != b.freq ? a.freq < b.freq : a.symbol < b.symbol;
  });
  // Huffman's construction with two queues: the sorted leaves, and the inner nodes in the order made (which
  // is also by weight).
  uint64_t weight[2 * 288];
  uint16_t parent[2 * 288];
  for (int i = 0; i < m; ++i) weight[i] = leaves[i].freq;
  int leaf = 0;
  int node = m;
  int next = m;
  auto take = [&]() {
    if (leaf < m && (node >= next || weight[leaf] <= weight[node])) return leaf++;
    return node++;
  };
  while (next < 2 * m - 1) {
    int a = take();
    int b = take();
    weight[next] = weight[a] + weight[b];
    parent[a] = parent[b] = static_cast<uint16_t>(next);
    ++next;
  }
  uint8_t depth[2 * 288];
  depth[2 * m - 2] = 0;
  for (int i = 2 * m - 3; i >= 0; --i) depth[i] = static_cast<uint8_t>(depth[parent[i]] + 1);

  // Counts per length, the deep leaves raised to the limit; then the Kraft sum brought back to one: while it
  // is over, a leaf of the longest length below the limit moves one deeper; while it is under, a leaf moves
  // one up where the sum has room for it. The lengths go to the leaves, the longest to the rarest.
  uint32_t count[64] = {};
  for (int i = 0; i < m; ++i) ++count[std::min<int>(depth[i], limit)];
  const uint64_t target = uint64_t{1} << limit;
  uint64_t kraft = 0;
  for (int k = 1; k <= limit; ++k) kraft += static_cast<uint64_t>(count[k]) << (limit - k);
  while (kraft > target) {
    int k = limit - 1;
    while (count[k] == 0) --k;
    --count[k];
    ++count[k + 1];
    kraft -= uint64_t{1} << (limit - k - 1);
  }
  while (kraft < target) {
    uint64_t room = target - kraft;
    int k = limit;
    while (k > 1 && (count[k] == 0 || (uint64_t{1} << (limit - k)) > room)) --k;
    if (k <= 1) break;
    --count[k];
    ++count[k - 1];
    kraft += uint64_t{1} << (limit - k);
  }
  int i = 0;
  for (int k = limit; k >= 1; --k) {
    for (uint32_t c = 0; c < count[k]; ++c) lengths[leaves[i++].symbol] = static_cast<uint8_t>(k);
  }
}

namespace {

class OptimalDeflater {
 public:
  OptimalDeflater(EncodeIo& io, int level) : io_(io), params_(kLevels[level]) {}

  void SetPiece(const uint8_t* dictionary, uint32_t length, bool last) {
    dictionary_ = dictionary;
    dictionaryLength_ = length;
    last_ = last;
  }

  bool Allocate();
  EncodeResult Run();

 private:
  // Source.
  void ReadMore();
  void Refill();

  // Matches.
  uint32_t Hash4(const uint8_t* p) const { return (Load32(p) * 2654435761u) >> hashShift_; }
  uint32_t Hash3(const uint8_t* p) const { return ((Load32(p) & 0xFFFFFF) * 2654435761u) >> hash3Shift_; }
  unsigned Find(uint32_t i, unsigned limit, uint32_t* out);
  void FindMatches(uint32_t start, uint32_t n);
  void Rebase();

  // Parse.
  void CostsFromCounts(const uint32_t* litLen, const uint32_t* dist);
  void FirstGuessCosts(uint32_t start, uint32_t n);
  void ShortestPath(uint32_t n);
  uint32_t TakePath(uint32_t start, uint32_t n, uint32_t* litLen, uint32_t* dist);
  void ParseChunk(uint32_t start, uint32_t n);

  // Blocks and bits.
  void AddChunk(uint32_t start, uint32_t n, bool lastChunk);
  void FlushBlock(bool last);
  void StoredBlock(const uint8_t* data, uint32_t n, bool last);
  void WriteCodes(const uint8_t* litLenLengths, int litLenSymbols, const uint8_t* distLengths);
  void PutBits(uint64_t value, unsigned n) {
    bitBuffer_ |= value << bitCount_;
    bitCount_ += n;
    if (bitCount_ >= 32) {
      uint32_t w = static_cast<uint32_t>(bitBuffer_);
      std::memcpy(out_ + outCount_, &w, 4);
      outCount_ += 4;
      bitBuffer_ >>= 32;
      bitCount_ -= 32;
      if (outCount_ >= kOutSize - 16) WriteOut();
    }
  }
  void AlignToByte();
  void WriteOut();

  EncodeIo& io_;
  LevelParams params_;
  const uint8_t* dictionary_ = nullptr;
  uint32_t dictionaryLength_ = 0;
  bool last_ = true;

  EngineArray<uint8_t> bufferMemory_;
  EngineArray<uint32_t> head4Memory_;
  EngineArray<uint32_t> head3Memory_;
  EngineArray<uint32_t> prevMemory_;
  EngineArray<uint32_t> poolMemory_;
  EngineArray<uint32_t> firstMemory_;
  EngineArray<uint8_t> countMemory_;
  EngineArray<uint32_t> costMemory_;
  EngineArray<uint32_t> choiceMemory_;
  EngineArray<uint32_t> chunkMemory_;
  EngineArray<uint32_t> blockMemory_;
  EngineArray<uint8_t> outMemory_;

  uint8_t* buffer_ = nullptr;
  uint32_t capacity_ = 0;  // data bytes the buffer holds (the zeroed tail comes after)
  uint32_t filled_ = 0;    // valid bytes
  uint32_t position_ = 0;  // next position to parse
  uint32_t base_ = 0;      // table position of buffer offset 0
  bool sourceEnd_ = false;
  uint64_t bytesRead_ = 0;
  uint32_t crc_ = kCrcPreset;
  uint16_t error_ = 0;

  uint32_t* head4_ = nullptr;
  uint32_t* head3_ = nullptr;
  uint32_t* prev_ = nullptr;  // per position AND prevMask_: the position before it with its hash
  uint32_t head4Size_ = 0;
  uint32_t head3Size_ = 0;
  unsigned hashShift_ = 0;
  unsigned hash3Shift_ = 0;
  uint32_t prevMask_ = 0;

  uint32_t maxChunk_ = 0;
  uint32_t poolSize_ = 0;
  uint32_t* pool_ = nullptr;   // matches of the chunk's positions: length | distance << 9
  uint32_t* first_ = nullptr;  // per position: its first entry in the pool
  uint8_t* count_ = nullptr;   // per position: its entries
  uint32_t* cost_ = nullptr;   // the path's cost to each position of the chunk
  uint32_t* choice_ = nullptr; // the step that reaches it: 1 (a literal) or length | distance << 9

  uint32_t litCost_[kLitLen] = {};
  uint32_t lenCost_[kMaxMatch + 1] = {};
  uint32_t distCost_[kDist] = {};
  bool haveCounts_ = false;
  uint32_t lastLit_[kLitLen] = {};
  uint32_t lastDist_[kDist] = {};

  uint32_t* chunkSymbols_ = nullptr;
  uint32_t chunkCount_ = 0;
  uint32_t chunkLit_[kLitLen] = {};
  uint32_t chunkDist_[kDist] = {};

  uint32_t* blockSymbols_ = nullptr;
  uint32_t blockCapacity_ = 0;
  uint32_t blockCount_ = 0;
  uint32_t blockLit_[kLitLen] = {};
  uint32_t blockDist_[kDist] = {};
  uint64_t blockStart_ = 0;  // table position of the block's first byte
  uint32_t blockBytes_ = 0;
  bool textDecided_ = false;
  uint8_t textFlag_ = 0;

  uint8_t* out_ = nullptr;
  uint32_t outCount_ = 0;
  uint64_t bitBuffer_ = 0;
  unsigned bitCount_ = 0;
  uint64_t bytesOut_ = 0;
};

bool OptimalDeflater::Allocate() {
  EngineMemory& memory = *io_.memory;
  uint64_t total = io_.sourceSize + dictionaryLength_;
  capacity_ = total < kReach + kAhead ? static_cast<uint32_t>(total) : kReach + kAhead;
  if (capacity_ == 0) capacity_ = 1;
  if (!bufferMemory_.Reset(memory, capacity_ + kTail)) return false;
  buffer_ = bufferMemory_.get();

  unsigned bits = std::clamp<unsigned>(std::bit_width(capacity_ < kReach ? capacity_ : kReach), 10, 15);
  head4Size_ = 1u << bits;
  head3Size_ = 1u << (bits - 2);
  hashShift_ = 32 - bits;
  hash3Shift_ = 32 - (bits - 2);
  uint32_t span = std::bit_ceil(capacity_ < kReach ? capacity_ : kReach);
  prevMask_ = span - 1;
  if (!head4Memory_.Reset(memory, head4Size_, true) || !head3Memory_.Reset(memory, head3Size_, true) ||
      !prevMemory_.Reset(memory, span)) {
    return false;
  }
  head4_ = head4Memory_.get();
  head3_ = head3Memory_.get();
  prev_ = prevMemory_.get();

  uint64_t own = io_.sourceSize == 0 ? 1 : io_.sourceSize;
  maxChunk_ = own < kChunk ? static_cast<uint32_t>(own) : kChunk;
  poolSize_ = maxChunk_ * kPoolPerPosition + kMaxPerPosition;
  blockCapacity_ = own < kBlockSymbols ? static_cast<uint32_t>(own) : kBlockSymbols;
  if (!poolMemory_.Reset(memory, poolSize_) || !firstMemory_.Reset(memory, maxChunk_ + 1) ||
      !countMemory_.Reset(memory, maxChunk_ + 1) || !costMemory_.Reset(memory, maxChunk_ + 1) ||
      !choiceMemory_.Reset(memory, maxChunk_ + 1) || !chunkMemory_.Reset(memory, maxChunk_ + 1) ||
      !blockMemory_.Reset(memory, blockCapacity_ + 1) || !outMemory_.Reset(memory, kOutSize)) {
    return false;
  }
  pool_ = poolMemory_.get();
  first_ = firstMemory_.get();
  count_ = countMemory_.get();
  cost_ = costMemory_.get();
  choice_ = choiceMemory_.get();
  chunkSymbols_ = chunkMemory_.get();
  blockSymbols_ = blockMemory_.get();
  out_ = outMemory_.get();
  return true;
}

// Reads until the buffer is full or the source has ended, never past the size the source had when it was
// opened. Progress is reported after every read. A source that ends before that size is a read error.
void OptimalDeflater::ReadMore() {
  while (error_ == 0 && !sourceEnd_ && filled_ < capacity_) {
    uint64_t remaining = io_.sourceSize - bytesRead_;
    uint32_t room = capacity_ - filled_;
    uint32_t want = room < remaining ? room : static_cast<uint32_t>(remaining);
    uint32_t got = 0;
    if (want > 0) {
      uint16_t result = io_.readSource(buffer_ + filled_, want, got);
      if (result != 0) {
        error_ = result;
        break;
      }
      if (got > want) got = want;
    }
    bytesRead_ += got;
    if (io_.progress && !io_.progress(bytesRead_, io_.sourceSize)) {
      error_ = kErrUserStop;
      break;
    }
    if (got == 0) {
      sourceEnd_ = true;
      if (bytesRead_ < io_.sourceSize) error_ = kDosReadError;
      break;
    }
    crc_ = UpdateCrc(crc_, buffer_ + filled_, got);
    filled_ += got;
  }
  std::memset(buffer_ + filled_, 0, kTail);
}

// Keeps at least a chunk and the look past it ahead of the parse position while the source has more: slides
// the buffer down to the last kReach bytes behind the position, then reads.
void OptimalDeflater::Refill() {
  if (sourceEnd_ || filled_ - position_ >= kChunk + kLook) return;
  if (filled_ == capacity_ && position_ > kReach) {
    uint32_t drop = position_ - kReach;
    std::memmove(buffer_, buffer_ + drop, filled_ - drop);
    filled_ -= drop;
    position_ -= drop;
    base_ += drop;
    if (base_ >= kRebaseAt) Rebase();
  }
  ReadMore();
}

// Moves every table position down, so that they stay far from overflowing; positions out of reach become 0.
void OptimalDeflater::Rebase() {
  uint32_t shift = base_ - (kReach + 1);
  auto lower = [shift](uint32_t* table, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) table[k] = table[k] > shift ? table[k] - shift : 0;
  };
  lower(head4_, head4Size_);
  lower(head3_, head3Size_);
  lower(prev_, prevMask_ + 1);
  base_ -= shift;
  blockStart_ -= shift;
}

// Enters buffer offset i in the tables and, when out is given, collects its matches no longer than limit,
// each longer and farther back than the one before (the most recent three-byte match, then the walk along
// the chain of earlier positions with the same four-byte hash); answers how many were written to out (each
// length | distance << 9). A match of the nice length, or of limit, ends the walk.
unsigned OptimalDeflater::Find(uint32_t i, unsigned limit, uint32_t* out) {
  const uint8_t* cur = buffer_ + i;
  const uint32_t at = i + base_;
  // A position's link shares its slot with the position kReach later, which may be the one being entered:
  // the nearest position that can be met lies one byte less far back. (at is above kReach, so 0, no
  // position, is always below.)
  const uint32_t oldest = at - kReach + 1;
  const unsigned nice = params_.nice;
  unsigned best = kMinMatch - 1;
  unsigned found = 0;
  uint32_t* h3 = head3_ + Hash3(cur);
  uint32_t* h4 = head4_ + Hash4(cur);
  if (out != nullptr && limit >= kMinMatch) {
    uint32_t c = *h3;
    if (c >= oldest && c != 0) {
      const uint8_t* p = buffer_ + (c - base_);
      if ((Load32(p) & 0xFFFFFF) == (Load32(cur) & 0xFFFFFF)) {
        best = CommonLength(p, cur, limit);
        out[found++] = best | (at - c) << 9;
      }
    }
    if (best < nice && best < limit) {
      // Locals, so that the stores to out cannot be taken to change them.
      const uint8_t* const window = buffer_;
      const uint32_t base = base_;
      const uint32_t* const prev = prev_;
      const uint32_t mask = prevMask_;
      const uint32_t first4 = Load32(cur);
      // A longer match agrees on the four bytes ending at offset best, and on the first four.
      unsigned tail = best >= 4 ? best - 3 : 0;
      uint32_t want = Load32(cur + tail);
      uint32_t candidate = *h4;
      unsigned steps = params_.chain;
      while (candidate >= oldest && steps-- != 0) {
        const uint8_t* p = window + (candidate - base);
        if (Load32(p + tail) == want && Load32(p) == first4) {
          unsigned len = CommonLength(p, cur, limit);
          if (len > best) {
            best = len;
            out[found++] = len | (at - candidate) << 9;
            if (len >= nice || len == limit) break;
            tail = best - 3;
            want = Load32(cur + tail);
          }
        }
        candidate = prev[candidate & mask];
      }
    }
  }
  *h3 = at;
  prev_[at & prevMask_] = *h4;
  *h4 = at;
  return found;
}

void OptimalDeflater::FindMatches(uint32_t start, uint32_t n) {
  uint32_t used = 0;
  uint32_t skip = 0;
  uint32_t found[kMaxMatch];
  for (uint32_t j = 0; j < n; ++j) {
    uint32_t i = start + j;
    first_[j] = used;
    count_[j] = 0;
    unsigned limit = n - j < kMaxMatch ? n - j : kMaxMatch;
    if (skip != 0) {
      Find(i, limit, nullptr);
      --skip;
      continue;
    }
    unsigned k = Find(i, limit, found);
    if (k == 0) continue;
    // Room is kept for one entry of every later position.
    uint32_t room = poolSize_ - used - (n - j - 1);
    unsigned keep = std::min<unsigned>({k, kMaxPerPosition, room});
    std::memcpy(pool_ + used, found + (k - keep), keep * sizeof(uint32_t));
    used += keep;
    count_[j] = static_cast<uint8_t>(keep);
    unsigned longest = found[k - 1] & 0x1FF;
    if (longest >= params_.skip) skip = longest - 1;
  }
}

// Costs of the symbols from their counts in a parse: minus the logarithm of each share, with a few counts
// given to every symbol. A chunk is short, its counts are rough: the extra counts keep a symbol that happened
// to be rare from looking dearer than the block's code will make it, and one not yet seen from looking out of
// reach.
void OptimalDeflater::CostsFromCounts(const uint32_t* litLen, const uint32_t* dist) {
  constexpr double kPrior = 4;
  auto price = [](const uint32_t* counts, int n, uint32_t* cost) {
    double total = 0;
    for (int s = 0; s < n; ++s) total += counts[s] + kPrior;
    for (int s = 0; s < n; ++s) {
      double bits = std::log2(total / (counts[s] + kPrior));
      if (bits < 1) bits = 1;
      if (bits > 15) bits = 15;
      cost[s] = static_cast<uint32_t>(bits * kFrac + 0.5);
    }
  };
  price(litLen, kLitLen, litCost_);
  price(dist, kDist, distCost_);
  for (int c = 0; c < kDist; ++c) distCost_[c] += DistExtra(c) * kFrac;
  for (unsigned len = kMinMatch; len <= kMaxMatch; ++len) {
    unsigned code = LengthCode(len);
    lenCost_[len] = litCost_[257 + code] + LengthExtra(code) * kFrac;
  }
}

// Before any parse of the member: literals priced by the chunk's byte counts as if a quarter of the symbols
// were matches, short lengths cheaper than long ones, every distance code alike.
void OptimalDeflater::FirstGuessCosts(uint32_t start, uint32_t n) {
  uint32_t lit[kLitLen] = {};
  uint32_t dist[kDist];
  for (uint32_t j = 0; j < n; ++j) lit[buffer_[start + j]] += 3;
  for (int c = 0; c < 29; ++c) lit[257 + c] = n / (c + 2) / 4 + 1;
  lit[kEob] = 1;
  for (int c = 0; c < kDist; ++c) dist[c] = 1;
  CostsFromCounts(lit, dist);
}

void OptimalDeflater::ShortestPath(uint32_t n) {
  const uint8_t* data = buffer_ + position_;
  const unsigned nice = params_.nice;
  std::fill(cost_ + 1, cost_ + n + 1, UINT32_MAX);
  cost_[0] = 0;
  for (uint32_t j = 0; j < n; ++j) {
    const uint32_t c = cost_[j];
    uint32_t t = c + litCost_[data[j]];
    if (t < cost_[j + 1]) {
      cost_[j + 1] = t;
      choice_[j + 1] = 1;
    }
    unsigned k = count_[j];
    if (k == 0) continue;
    const uint32_t* m = pool_ + first_[j];
    unsigned len = kMinMatch;
    for (unsigned q = 0; q < k; ++q) {
      const unsigned longest = m[q] & 0x1FF;
      const unsigned distance = m[q] >> 9;
      const uint32_t base = c + distCost_[DistCode(distance)];
      uint32_t* target = cost_ + j;
      // Past the nice length only the whole match is priced: the walk measured it out, and stopping such a
      // match early hardly ever pays.
      const unsigned upTo = longest < nice ? longest : nice;
      for (; len <= upTo; ++len) {
        uint32_t v = base + lenCost_[len];
        if (v < target[len]) {
          target[len] = v;
          choice_[j + len] = len | distance << 9;
        }
      }
      if (longest > upTo) {
        uint32_t v = base + lenCost_[longest];
        if (v < target[longest]) {
          target[longest] = v;
          choice_[j + longest] = longest | distance << 9;
        }
        len = longest + 1;
      }
    }
  }
}

// Walks the path back from the chunk's end, writes its symbols in order to chunkSymbols_ and counts them.
uint32_t OptimalDeflater::TakePath(uint32_t start, uint32_t n, uint32_t* litLen, uint32_t* dist) {
  std::fill(litLen, litLen + kLitLen, 0);
  std::fill(dist, dist + kDist, 0);
  uint32_t k = 0;
  uint32_t j = n;
  while (j > 0) {
    uint32_t step = choice_[j];
    unsigned len = step & 0x1FF;
    if (len == 1) {
      uint8_t b = buffer_[start + j - 1];
      chunkSymbols_[k++] = b;
      ++litLen[b];
    } else {
      unsigned distance = step >> 9;
      chunkSymbols_[k++] = MatchSymbol(len, distance);
      ++litLen[257 + LengthCode(len)];
      ++dist[DistCode(distance)];
    }
    j -= len;
  }
  std::reverse(chunkSymbols_, chunkSymbols_ + k);
  return k;
}

void OptimalDeflater::ParseChunk(uint32_t start, uint32_t n) {
  unsigned passes = params_.passes;
  if (haveCounts_) {
    CostsFromCounts(lastLit_, lastDist_);
  } else {
    FirstGuessCosts(start, n);
    if (passes < 2) passes = 2;
  }
  for (unsigned pass = 0; pass < passes; ++pass) {
    ShortestPath(n);
    chunkCount_ = TakePath(start, n, chunkLit_, chunkDist_);
    if (pass + 1 < passes) {
      chunkLit_[kEob] = 1;
      CostsFromCounts(chunkLit_, chunkDist_);
    }
  }
  // The counts the next chunk is priced by: this chunk's, with half of those before it.
  if (haveCounts_) {
    for (int s = 0; s < kLitLen; ++s) lastLit_[s] = lastLit_[s] / 2 + chunkLit_[s];
    for (int s = 0; s < kDist; ++s) lastDist_[s] = lastDist_[s] / 2 + chunkDist_[s];
  } else {
    std::memcpy(lastLit_, chunkLit_, sizeof lastLit_);
    std::memcpy(lastDist_, chunkDist_, sizeof lastDist_);
  }
  haveCounts_ = true;
}

namespace {

// The extra bits that the lengths and distances of these counts carry, whatever the codes.
uint64_t ExtraBits(const uint32_t* litLen, const uint32_t* dist) {
  uint64_t extra = 0;
  for (int c = 0; c < kLengthCodes; ++c) extra += uint64_t{litLen[257 + c]} * LengthExtra(c);
  for (int c = 0; c < kDist; ++c) extra += uint64_t{dist[c]} * DistExtra(c);
  return extra;
}

// Bits of the symbols of these counts under codes fitted to them (their entropy), the extra bits left out,
// with a rough price for describing the codes.
double EntropyBits(const uint32_t* litLen, const uint32_t* dist) {
  auto part = [](const uint32_t* counts, int n) {
    double total = 0;
    int used = 0;
    for (int s = 0; s < n; ++s) {
      total += counts[s];
      used += counts[s] != 0;
    }
    double bits = 4.0 * used;
    if (total == 0) return bits;
    for (int s = 0; s < n; ++s) {
      if (counts[s] != 0) bits += counts[s] * std::log2(total / counts[s]);
    }
    return bits;
  };
  return part(litLen, kLitLen) + part(dist, kDist) + 40;
}

}  // namespace

void OptimalDeflater::AddChunk(uint32_t start, uint32_t n, bool lastChunk) {
  // Extra bits are the same whichever way the chunk is coded; they count against storing it.
  const uint64_t extra = ExtraBits(chunkLit_, chunkDist_);
  double alone = EntropyBits(chunkLit_, chunkDist_);
  if (alone + static_cast<double>(extra) >= 8.0 * n + 64) {
    if (blockCount_ != 0) FlushBlock(false);
    if (!textDecided_) {
      textDecided_ = true;
      textFlag_ = 0;
    }
    StoredBlock(buffer_ + start, n, last_ && lastChunk);
    blockStart_ = static_cast<uint64_t>(start) + n + base_;
    return;
  }
  if (blockCount_ != 0) {
    bool split = blockCount_ + chunkCount_ > blockCapacity_;
    if (!split) {
      uint32_t lit[kLitLen];
      uint32_t dist[kDist];
      for (int s = 0; s < kLitLen; ++s) lit[s] = blockLit_[s] + chunkLit_[s];
      for (int s = 0; s < kDist; ++s) dist[s] = blockDist_[s] + chunkDist_[s];
      split = EntropyBits(blockLit_, blockDist_) + alone < EntropyBits(lit, dist);
    }
    if (split) FlushBlock(false);
  }
  if (blockCount_ == 0) blockStart_ = static_cast<uint64_t>(start) + base_;
  std::memcpy(blockSymbols_ + blockCount_, chunkSymbols_, chunkCount_ * sizeof(uint32_t));
  blockCount_ += chunkCount_;
  blockBytes_ += n;
  for (int s = 0; s < kLitLen; ++s) blockLit_[s] += chunkLit_[s];
  for (int s = 0; s < kDist; ++s) blockDist_[s] += chunkDist_[s];
}

void OptimalDeflater::AlignToByte() {
  while (bitCount_ > 0) {
    out_[outCount_++] = static_cast<uint8_t>(bitBuffer_);
    bitBuffer_ >>= 8;
    bitCount_ = bitCount_ > 8 ? bitCount_ - 8 : 0;
  }
  bitBuffer_ = 0;
  if (outCount_ >= kOutSize - 16) WriteOut();
}

void OptimalDeflater::WriteOut() {
  if (outCount_ == 0) return;
  if (error_ == 0) {
    uint16_t r = io_.writeOut(out_, outCount_);
    if (r != 0) error_ = r;
    else bytesOut_ += outCount_;
  }
  outCount_ = 0;
}

void OptimalDeflater::StoredBlock(const uint8_t* data, uint32_t n, bool last) {
  do {
    uint32_t piece = n < 65535 ? n : 65535;
    n -= piece;
    PutBits((last && n == 0) ? 1 : 0, 3);
    AlignToByte();
    uint8_t header[4] = {static_cast<uint8_t>(piece), static_cast<uint8_t>(piece >> 8),
                         static_cast<uint8_t>(~piece), static_cast<uint8_t>(~piece >> 8)};
    std::memcpy(out_ + outCount_, header, 4);
    outCount_ += 4;
    while (piece != 0) {
      uint32_t room = kOutSize - 16 - outCount_;
      uint32_t take = piece < room ? piece : room;
      std::memcpy(out_ + outCount_, data, take);
      outCount_ += take;
      data += take;
      piece -= take;
      if (outCount_ >= kOutSize - 16) WriteOut();
    }
  } while (n != 0);
}

namespace {

// Canonical codes of RFC 1951 for the lengths, bit-reversed for a writer that sends the lowest bit first.
void MakeCodes(const uint8_t* lengths, int n, uint16_t* codes) {
  uint16_t count[16] = {};
  for (int s = 0; s < n; ++s) ++count[lengths[s]];
  count[0] = 0;
  uint16_t next[16] = {};
  uint16_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = static_cast<uint16_t>((code + count[bits - 1]) << 1);
    next[bits] = code;
  }
  for (int s = 0; s < n; ++s) {
    unsigned len = lengths[s];
    if (len == 0) continue;
    unsigned c = next[len]++;
    unsigned r = 0;
    for (unsigned b = 0; b < len; ++b) r |= ((c >> b) & 1u) << (len - 1 - b);
    codes[s] = static_cast<uint16_t>(r);
  }
}

// A code needs two symbols in use to be complete: a block with fewer gets a second one (never sent).
void AtLeastTwo(uint32_t* counts, int n) {
  int used = 0;
  for (int s = 0; s < n && used < 2; ++s) used += counts[s] != 0;
  for (int s = 0; s < n && used < 2; ++s) {
    if (counts[s] == 0) {
      counts[s] = 1;
      ++used;
    }
  }
}


}  // namespace

void OptimalDeflater::FlushBlock(bool last) {
  blockLit_[kEob] = 1;
  if (!textDecided_) {
    unsigned other = 0;
    unsigned text = 0;
    int n = 0;
    for (; n < 7; ++n) other += blockLit_[n];
    for (; n < 128; ++n) text += blockLit_[n];
    for (; n < 256; ++n) other += blockLit_[n];
    textFlag_ = other > (text >> 2) ? 0 : 1;
    textDecided_ = true;
  }
  uint32_t lit[kLitLen];
  uint32_t dist[kDist];
  std::memcpy(lit, blockLit_, sizeof lit);
  std::memcpy(dist, blockDist_, sizeof dist);
  AtLeastTwo(lit, kLitLen);
  AtLeastTwo(dist, kDist);
  uint8_t litLengths[kLitLen];
  uint8_t distLengths[kDist];
  OptimalCodeLengths(lit, kLitLen, 15, litLengths);
  OptimalCodeLengths(dist, kDist, 15, distLengths);

  // The code lengths as the block header sends them: run-length coded with symbols 16, 17 and 18.
  int hlit = kLitLen;
  while (hlit > 257 && litLengths[hlit - 1] == 0) --hlit;
  int hdist = kDist;
  while (hdist > 1 && distLengths[hdist - 1] == 0) --hdist;
  uint8_t all[kLitLen + kDist];
  std::memcpy(all, litLengths, hlit);
  std::memcpy(all + hlit, distLengths, hdist);
  const int total = hlit + hdist;
  uint16_t runs[kLitLen + kDist];  // symbol | repeat count << 8
  int runCount = 0;
  uint32_t clCounts[19] = {};
  for (int i = 0; i < total;) {
    uint8_t v = all[i];
    int r = 1;
    while (i + r < total && all[i + r] == v) ++r;
    int left = r;
    if (v == 0) {
      while (left >= 11) {
        int take = std::min(left, 138);
        runs[runCount++] = static_cast<uint16_t>(18 | (take - 11) << 8);
        ++clCounts[18];
        left -= take;
      }
      if (left >= 3) {
        runs[runCount++] = static_cast<uint16_t>(17 | (left - 3) << 8);
        ++clCounts[17];
        left = 0;
      }
    } else {
      runs[runCount++] = v;
      ++clCounts[v];
      --left;
      while (left >= 3) {
        int take = std::min(left, 6);
        runs[runCount++] = static_cast<uint16_t>(16 | (take - 3) << 8);
        ++clCounts[16];
        left -= take;
      }
    }
    while (left-- > 0) {
      runs[runCount++] = v;
      ++clCounts[v];
    }
    i += r;
  }
  AtLeastTwo(clCounts, 19);
  uint8_t clLengths[19];
  OptimalCodeLengths(clCounts, 19, 7, clLengths);
  int hclen = 19;
  while (hclen > 4 && clLengths[kDeflateCodeLengthOrder[hclen - 1]] == 0) --hclen;

  const uint64_t extra = ExtraBits(blockLit_, blockDist_);
  uint64_t dynamicBits = 3 + 5 + 5 + 4 + 3ull * hclen + extra;
  for (int r = 0; r < runCount; ++r) {
    unsigned s = runs[r] & 0xFF;
    dynamicBits += clLengths[s] + kDeflateCodeLengthExtraBits[s];
  }
  uint64_t fixedBits = 3 + extra;
  for (int s = 0; s < kLitLen; ++s) {
    dynamicBits += uint64_t{blockLit_[s]} * litLengths[s];
    fixedBits += uint64_t{blockLit_[s]} * kFixed.len[s];
  }
  for (int s = 0; s < kDist; ++s) {
    dynamicBits += uint64_t{blockDist_[s]} * distLengths[s];
    fixedBits += uint64_t{blockDist_[s]} * 5;
  }
  // Storing needs the block's bytes, still in the buffer when it began no earlier than its start.
  const bool inBuffer = blockStart_ >= base_ && blockStart_ - base_ + blockBytes_ <= filled_;
  uint64_t storedBits = (static_cast<uint64_t>(blockBytes_) + 4 * (blockBytes_ / 65535 + 1)) * 8 + 3 + 7;
  if (inBuffer && storedBits < dynamicBits && storedBits < fixedBits) {
    StoredBlock(buffer_ + (blockStart_ - base_), blockBytes_, last);
  } else if (fixedBits <= dynamicBits) {
    PutBits(last ? 3 : 2, 3);
    uint8_t fixedDist[kDist];
    std::fill(fixedDist, fixedDist + kDist, 5);
    WriteCodes(kFixed.len, 288, fixedDist);
  } else {
    PutBits((last ? 1 : 0) | 2 << 1, 3);
    PutBits(hlit - 257, 5);
    PutBits(hdist - 1, 5);
    PutBits(hclen - 4, 4);
    for (int k = 0; k < hclen; ++k) PutBits(clLengths[kDeflateCodeLengthOrder[k]], 3);
    uint16_t clCodes[19] = {};
    MakeCodes(clLengths, 19, clCodes);
    for (int r = 0; r < runCount; ++r) {
      unsigned s = runs[r] & 0xFF;
      unsigned rep = runs[r] >> 8;
      PutBits(clCodes[s], clLengths[s]);
      if (s >= 16) PutBits(rep, kDeflateCodeLengthExtraBits[s]);
    }
    WriteCodes(litLengths, kLitLen, distLengths);
  }
  blockCount_ = 0;
  blockBytes_ = 0;
  std::fill(blockLit_, blockLit_ + kLitLen, 0);
  std::fill(blockDist_, blockDist_ + kDist, 0);
}

// The block's symbols and its end under the given code lengths (the header is already out).
void OptimalDeflater::WriteCodes(const uint8_t* litLenLengths, int litLenSymbols, const uint8_t* distLengths) {
  uint16_t litCodes[288] = {};
  uint16_t distCodes[kDist] = {};
  MakeCodes(litLenLengths, litLenSymbols, litCodes);
  MakeCodes(distLengths, kDist, distCodes);
  for (uint32_t k = 0; k < blockCount_; ++k) {
    uint32_t s = blockSymbols_[k];
    unsigned v = s & 0x1FF;
    if (v < 256) {
      PutBits(litCodes[v], litLenLengths[v]);
      continue;
    }
    unsigned len = v - 256 + kMinMatch;
    unsigned lc = LengthCode(len);
    uint64_t bits = litCodes[257 + lc];
    unsigned n = litLenLengths[257 + lc];
    bits |= static_cast<uint64_t>(len - LengthBase(lc)) << n;
    PutBits(bits, n + LengthExtra(lc));  // at most 15 + 5 bits
    unsigned distance = (s >> 16) + 1;
    unsigned dc = DistCode(distance);
    bits = static_cast<uint64_t>(distCodes[dc]) | static_cast<uint64_t>(distance - DistBase(dc)) << distLengths[dc];
    PutBits(bits, distLengths[dc] + DistExtra(dc));  // at most 15 + 13 bits
  }
  PutBits(litCodes[kEob], litLenLengths[kEob]);
}

EncodeResult OptimalDeflater::Run() {
  base_ = kReach + 1;
  uint32_t primed = dictionaryLength_;
  if (primed != 0) std::memcpy(buffer_, dictionary_, primed);
  filled_ = primed;
  position_ = primed;
  ReadMore();
  if (error_ == 0) {
    for (uint32_t i = 0; i < primed; ++i) Find(i, kMaxMatch, nullptr);
  }
  blockStart_ = static_cast<uint64_t>(position_) + base_;
  // Text is matched well by short walks, binary data is not: a member (or piece) whose first chunk reads as
  // text walks a quarter of the level's chain.
  {
    unsigned other = 0;
    unsigned text = 0;
    const uint32_t end = filled_ - position_ < kChunk ? filled_ : position_ + kChunk;
    for (uint32_t i = position_; i < end; ++i) {
      const uint8_t b = buffer_[i];
      if (b < 7 || b >= 128) ++other;
      else ++text;
    }
    if (other <= text / 4) params_.chain = static_cast<uint16_t>(std::max(8, params_.chain / 4));
  }
  bool wroteFinal = false;
  while (error_ == 0 && position_ < filled_) {
    Refill();
    if (error_ != 0) break;
    uint32_t n = filled_ - position_ < kChunk ? filled_ - position_ : kChunk;
    bool lastChunk = (sourceEnd_ || bytesRead_ == io_.sourceSize) && position_ + n == filled_;
    FindMatches(position_, n);
    ParseChunk(position_, n);
    AddChunk(position_, n, lastChunk);
    if (lastChunk && last_ && blockCount_ == 0) wroteFinal = true;  // a stored final block
    position_ += n;
    if (error_ == 0) Refill();
  }
  if (error_ == 0) {
    if (blockCount_ != 0) {
      FlushBlock(last_);
    } else if (last_ && !wroteFinal) {
      PutBits(3, 3);  // an empty final block with the fixed codes: its end-of-block code is seven zero bits
      PutBits(0, 7);
    }
    if (!last_) {  // a sync point: an empty stored block
      PutBits(0, 3);
      AlignToByte();
      const uint8_t sync[4] = {0, 0, 0xFF, 0xFF};
      std::memcpy(out_ + outCount_, sync, 4);
      outCount_ += 4;
    }
    AlignToByte();
    WriteOut();
  }
  EncodeResult r;
  r.error = error_;
  r.crc = crc_;
  r.bytesRead = bytesRead_;
  r.bytesWritten = bytesOut_;
  r.flags = params_.flags;
  r.textFlag = textFlag_;
  return r;
}

EncodeResult Start(EncodeIo& io, int level, const uint8_t* dictionary, uint32_t dictionaryLength, bool last) {
  level = std::clamp(level, 1, 9);
  EncodeResult r;
  r.flags = kLevels[level].flags;
  if (io.memory == nullptr) {
    r.error = kErrNoMemory;
    return r;
  }
  if (dictionaryLength > kOptimalDictionary) {  // only its end is within reach
    dictionary += dictionaryLength - kOptimalDictionary;
    dictionaryLength = kOptimalDictionary;
  }
  OptimalDeflater deflater(io, level);
  deflater.SetPiece(dictionary, dictionaryLength, last);
  if (!deflater.Allocate()) {
    r.error = kErrNoMemory;
    return r;
  }
  return deflater.Run();
}

}  // namespace

EncodeResult DeflateOptimalMember(EncodeIo& io, int level) { return Start(io, level, nullptr, 0, true); }

EncodeResult DeflateOptimalPiece(EncodeIo& io, int level, const uint8_t* dictionary, uint32_t dictionaryLength,
                                 bool last) {
  return Start(io, level, dictionary, dictionaryLength, last);
}

}  // namespace csk
