// Implode: compressor of members (method 6).
//
// Format written: a sliding dictionary of 4096 bytes (sources below 5632 bytes) or 8192 bytes (flag 0x0002),
// literals, match lengths and match distances coded with Shannon-Fano trees whose descriptions precede the
// data. Two forms exist: two trees (lengths, distances; literals as 8 plain bits, matches of 2 or more) and
// three trees (flag 0x0004: literals coded too, matches of 3 or more). Every token starts with a flag bit
// (1 literal, 0 match); a match sends the low 6 or 7 distance bits, the distance tree's code of the rest, the
// length tree's code and, for length code 63, an 8-bit extra value. Bits go out least significant first.
//
// The trees precede the data but depend on the whole member, so the compressor runs in two passes. The first
// pass finds matches over a ring buffer with hash chains and stores 4-byte items (literals and matches) in
// 2048-byte blocks: a 57344-byte memory store first, then the spill file "{TPS}.$$$" in the current
// directory. It also counts the symbol frequencies of both forms, which gives the exact size of each form
// before anything is written; the smaller one is chosen. The second pass writes the tree descriptions and
// encodes the stored items.
//
// Matching: the ring holds 12288 positions plus a 320-byte mirror (positions 12288..12607 are copied to
// 0..319), so a comparison of up to 320 bytes never wraps. The first 320 positions start as zeros and are
// matched like data, which the expanding side reads as the zeros before the member's start. Chains are cut at
// dictionary size - 320 behind the current position: no match reaches farther, and none is longer than 320.
// A distance of 1 is never coded; a run of one byte becomes a literal followed by a match at distance 2.
#include "engine/implode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/files/dos_files.h"

namespace csk {
namespace {

constexpr uint32_t kLongestMatch = 320;                     // bytes; also the lookahead kept in the ring
constexpr uint32_t kRingSpan = 12288;                       // ring positions 0..12287
constexpr uint32_t kRingBytes = kRingSpan + kLongestMatch;  // plus the mirror: 12608 bytes
constexpr uint16_t kNoPosition = 12288;                     // chain entry meaning "none"
constexpr uint32_t kHashSize = 16384;                       // 14-bit hash
constexpr uint32_t kHashMask = kHashSize - 1;
// The chain links form one array: chainNext[0..12287], a dummy slot 12288 (written when a cut or an owner
// update names "none"), then chainHead[hash] at 12289 + hash. chainOwner[p] holds the index of the link that
// points at position p, so that cutting p off is one store.
constexpr uint32_t kHeadBase = kRingSpan + 1;
constexpr uint32_t kLinkCount = kHeadBase + kHashSize;
constexpr uint32_t kOwnerCount = kRingSpan + 1;

constexpr uint32_t kItemBytes = 4;
constexpr uint32_t kBlockItems = 512;
constexpr uint32_t kBlockBytes = kBlockItems * kItemBytes;  // 2048
constexpr uint32_t kMemoryStoreBytes = 57344;               // 28 item blocks, 14336 items
constexpr uint32_t kLargeDictionaryFrom = 5632;             // source bytes
constexpr uint32_t kReadBlock = 4096;
constexpr uint32_t kOutBufferBytes = 8193;
constexpr char kSpillName[] = "{TPS}.$$$";

// A read block may be written up to 320 + 4096 positions ahead of the current one; what it overwrites must
// lie beyond the largest dictionary's reach (8192 - 320 back).
static_assert(kRingSpan >= 8192 + kReadBlock, "ring too small for a read block ahead of the dictionary");
static_assert(kMemoryStoreBytes % kBlockBytes == 0, "a read-back block must not straddle store and file");
static_assert(kMemoryStoreBytes / kItemBytes == kImplodeInMemory, "at most one item per source byte");
static_assert(kRingSpan < 32768, "distances are stored as signed 16-bit values");

struct TreeNode {
  uint32_t freq;
  uint16_t code;  // sent lowest bit first
  uint8_t len;    // code length; 0 until assigned
  uint8_t sym;
};

int Pow2(int e) { return e < 0 ? 0 : (e > 30 ? (1 << 30) : (1 << e)); }
int FloorLog2(int x) {
  int r = 0;
  while (x >>= 1) ++r;
  return r;
}
int CeilLog2(int x) {
  int r = 0;
  while ((1 << r) < x) ++r;
  return r;
}
uint16_t Reverse16(uint16_t v) {
  uint16_t r = 0;
  for (int b = 0; b < 16; ++b)
    if (v & (1u << b)) r = static_cast<uint16_t>(r | (1u << (15 - b)));
  return r;
}

// Longest code length a left part may get on the all-zero path, by depth.
constexpr int kZeroPathLimit[17] = {8, 8, 8, 8, 12, 12, 14, 14, 16, 16, 16, 16, 16, 16, 16, 16, 16};

// Shannon-Fano split of nodes [i, i + n), sorted by falling frequency, with total frequency total. prefix
// holds the depth bits of the code so far from bit 15 down. Lengths stay within [minLen, maxLen] and never
// fall along the node order; the left part (the frequent nodes) gets the 1 branch. A part that cannot be
// split within the limits keeps length 0, which the description step rejects.
void SplitCodes(TreeNode* nodes, int i, int n, uint64_t total, uint16_t prefix, int depth, int minLen,
                int maxLen) {
  if (n <= 0) return;
  if (n == 1) {
    nodes[i].len = static_cast<uint8_t>(depth);
    nodes[i].code = Reverse16(prefix);
    return;
  }
  int limit = prefix != 0 ? maxLen : std::min(kZeroPathLimit[std::min(depth, 16)], maxLen);
  if (limit < minLen || maxLen < minLen) return;
  int leftMax = std::min(Pow2(limit - depth - 1), n / 2);
  int rightMax = std::min(Pow2(maxLen - depth - 1), n - 1);
  if (leftMax + rightMax < n) return;

  // First guess: take frequent nodes until about half the total is on the left.
  int k = 0;
  uint64_t leftTotal = 0;
  if (total == 0) {
    k = n / 2;
  } else {
    uint64_t half = total / 2;
    while (k < n / 2 && leftTotal <= half && nodes[i + k].freq > 0) leftTotal += nodes[i + k++].freq;
    if (k >= 2) {
      int64_t overshoot = static_cast<int64_t>(leftTotal) - static_cast<int64_t>(half);
      int64_t shortfall =
          static_cast<int64_t>(half) - (static_cast<int64_t>(leftTotal) - nodes[i + k - 1].freq);
      if (overshoot > shortfall) leftTotal -= nodes[i + --k].freq;
    }
  }
  int right = n - k;
  while (k > leftMax) {
    leftTotal -= nodes[i + --k].freq;
    ++right;
  }
  while (right > rightMax) {
    leftTotal += nodes[i + k++].freq;
    --right;
  }

  // The left part's longest code may not pass the shortest code the right part can still have.
  int newMin = std::max(depth + 1, minLen);
  int newMax = 0;
  for (;;) {
    newMax = std::min(std::max(depth + 1 + FloorLog2(right), newMin), limit);
    if (k > 1 && depth + 1 + CeilLog2(k) > newMax) {
      leftTotal -= nodes[i + --k].freq;
      ++right;
      continue;
    }
    break;
  }
  while (k < Pow2(minLen - depth - 1) && right > 1) {
    leftTotal += nodes[i + k++].freq;
    --right;
  }
  SplitCodes(nodes, i, k, leftTotal, static_cast<uint16_t>(prefix | (1u << (15 - depth))), depth + 1, newMin,
             newMax);
  SplitCodes(nodes, i + k, right, total - leftTotal, prefix, depth + 1, nodes[i + k - 1].len, maxLen);
}

// One Shannon-Fano tree: n nodes (256 literals or 64 lengths / distances), indexed by symbol once built.
struct Tree {
  TreeNode* nodes = nullptr;
  int n = 0;
  int maxLen = 16;
  int width = 6;         // bits of the symbol sent plainly: 8 literals, 6 otherwise
  bool literal = false;  // the symbol-255 rule applies
  uint8_t desc[257] = {};
  int descBytes = 0;
  int64_t saving = 0;  // bits saved against plain symbols, description included
};

// Builds the code for the frequencies freq[0..n). work: 512 bytes of scratch.
void BuildShannonFano(Tree& tree, const uint32_t* freq, uint16_t* work) {
  TreeNode* nodes = tree.nodes;
  const int n = tree.n;
  int front = 0;
  int back = n - 1;
  uint64_t total = 0;
  // Used symbols to the front (falling symbol order), unused ones to the back (rising symbol order).
  for (int s = n - 1; s >= 0; --s) {
    TreeNode node{freq[s], 0, 0, static_cast<uint8_t>(s)};
    if (freq[s] != 0) {
      nodes[front++] = node;
      total += freq[s];
    } else {
      nodes[back--] = node;
    }
  }
  std::sort(nodes, nodes + front, [](const TreeNode& a, const TreeNode& b) {
    return a.freq != b.freq ? a.freq > b.freq : a.sym > b.sym;
  });
  SplitCodes(nodes, 0, n, total, 0, 0, 1, tree.maxLen);

  // Symbol 255 must not have a literal code shorter than 10 bits: it trades places with the first node after
  // it that has 10 bits or more (or with the last node).
  if (tree.literal) {
    int at = 0;
    while (nodes[at].sym != 255) ++at;
    if (nodes[at].len < 10) {
      int to = n - 1;
      for (int j = at + 1; j < n; ++j) {
        if (nodes[j].len >= 10) {
          to = j;
          break;
        }
      }
      std::swap(nodes[at].sym, nodes[to].sym);
      std::swap(nodes[at].freq, nodes[to].freq);
    }
  }

  // Deal the symbols out again so that within each length they rise with the node order; the codes (which
  // fall along the node order) then are those the expanding side derives from the lengths alone.
  for (int j = 0; j < n; ++j) work[j] = static_cast<uint16_t>(nodes[j].len << 8 | nodes[j].sym);
  std::sort(work, work + n);
  for (int j = 0; j < n; ++j) nodes[j].sym = static_cast<uint8_t>(work[j] & 0xFF);
  for (int j = 0; j < n; ++j) {
    while (nodes[j].sym != j) std::swap(nodes[j], nodes[nodes[j].sym]);
  }
  for (int s = 0; s < n; ++s) nodes[s].freq = freq[s];
}

// The compressed description: a count byte (runs - 1), then one byte per run of at most 16 equal lengths,
// (run - 1) * 16 + (length - 1). Also works out the tree's saving.
uint16_t DescribeTree(Tree& tree) {
  int runs = 0;
  int s = 0;
  uint64_t total = 0;
  uint64_t coded = 0;
  while (s < tree.n) {
    int len = tree.nodes[s].len;
    if (len < 1 || len > 16) return kErrUnsupported;
    int run = 1;
    while (s + run < tree.n && run < 16 && tree.nodes[s + run].len == len) ++run;
    tree.desc[1 + runs++] = static_cast<uint8_t>((run - 1) * 16 + (len - 1));
    s += run;
  }
  tree.desc[0] = static_cast<uint8_t>(runs - 1);
  tree.descBytes = runs + 1;
  for (int j = 0; j < tree.n; ++j) {
    total += tree.nodes[j].freq;
    coded += static_cast<uint64_t>(tree.nodes[j].freq) * tree.nodes[j].len;
  }
  tree.saving = static_cast<int64_t>(total * tree.width) - static_cast<int64_t>(coded) - 8 * tree.descBytes;
  return 0;
}

uint16_t ReadFull(EncodeIo& io, uint8_t* dst, uint32_t want) {
  uint32_t have = 0;
  while (have < want) {
    uint32_t got = 0;
    uint16_t result = io.readSource(dst + have, want - have, got);
    if (got > want - have) got = want - have;
    have += got;
    if (result != 0) return result;
    if (got == 0) return kDosReadError;  // the source ended before its recorded size
  }
  return 0;
}


// Statistics tables, one zeroed block of 512 counters.
enum StatTable : uint32_t {
  kLiteralFreq = 0,      // 256: literal bytes, also both bytes of two-byte matches
  kLength2Freq = 256,    // 64: length codes of the two-tree form
  kDistance2Freq = 320,  // 64: distance codes of the two-tree form
  kLength3Freq = 384,    // 64: length codes of the three-tree form
  kDistance3Freq = 448,  // 64: distance codes of the three-tree form
  kStatCount = 512,
};

class Imploder {
 public:
  Imploder(EncodeIo& io, uint16_t lazy, uint16_t chain) : io_(io), lazy_(lazy), chainSetting_(chain) {}
  ~Imploder() {
    if (spillCreated_) {
      DosClose(spill_);
      DosDelete(kSpillName);
    }
  }

  EncodeResult Run();

 private:
  uint16_t Allocate();
  uint16_t FirstPass();
  void FirstBlockTest(const uint8_t* bytes, uint32_t n);
  uint16_t Feed(const uint8_t* bytes, uint32_t n);
  uint16_t Process(uint32_t n);
  void Search(uint32_t candidate, uint32_t& len, uint32_t& pos) const;
  uint16_t Decide(uint32_t p, uint32_t len, uint32_t dist);
  void CountTwoByte(uint32_t dist, uint8_t first, uint8_t second);
  void CountLonger(uint32_t dist, uint32_t len);
  void CountLiteral(uint8_t b) {
    ++literals_;
    ++stats_[kLiteralFreq + b];
  }
  uint16_t StoreItems(const uint8_t* bytes, uint32_t n);
  uint16_t Drain();
  uint16_t ChooseForm();
  uint16_t SecondPass();
  uint16_t Write(const uint8_t* bytes, uint32_t n);
  void PutBits(uint32_t value, unsigned n);
  void FlushBitBytes();
  uint16_t FinishBits();
  void EncodeItems(const uint8_t* items, uint32_t count);

  uint32_t LowDistanceCode(uint32_t dist) const { return ((dist - 1) >> lowBits_) & 63; }

  EncodeIo& io_;
  EngineMemory memoryFallback_;
  EngineMemory* memory_ = nullptr;
  EncodeResult result_;
  uint16_t lazy_;
  uint16_t chainSetting_;

  uint32_t dictSize_ = 4096;
  unsigned lowBits_ = 6;
  bool hasProgress_ = false;
  uint64_t progressDone_ = 0;
  uint64_t progressTotal_ = 0;

  EngineArray<uint32_t> stats_;
  EngineArray<uint16_t> work_;
  EngineArray<uint16_t> owner_;
  EngineArray<uint16_t> links_;
  EngineArray<uint8_t> ring_;
  EngineArray<uint8_t> store_;
  EngineArray<uint8_t> block_;
  EngineArray<uint8_t> readBuffer_;
  EngineArray<uint8_t> outBuffer_;
  EngineArray<TreeNode> treeNodes_[5];
  Tree literalTree_, length2Tree_, distance2Tree_, length3Tree_, distance3Tree_;

  // Matching state.
  uint32_t writePos_ = kLongestMatch;
  uint32_t ringPos_ = 0;
  uint32_t hash_ = 0;
  uint32_t minMatch_ = 0;  // 0 until the first block is seen, then 3 (text-like) or 2
  unsigned hashShift_ = 5;
  uint32_t chainLimit_ = 1;
  uint32_t maxMatch_ = kLongestMatch;
  int32_t nextDecision_ = static_cast<int32_t>(kLongestMatch);
  uint32_t pendingLength_ = 1;  // length of the deferred match in the current slot; 1 when none
  int32_t slot_ = -1;

  // Counts of the items.
  uint64_t literals_ = 0;
  uint64_t twoByte_ = 0;
  uint64_t longer_ = 0;

  // Item store.
  uint32_t memoryUsed_ = 0;
  uint64_t storedBytes_ = 0;
  DosFile spill_;
  bool spillCreated_ = false;

  // Chosen form and the bit writer.
  bool threeTrees_ = false;
  uint64_t predictedBytes_ = 0;
  uint64_t bitBuffer_ = 0;
  unsigned bitCount_ = 0;
  uint32_t outCount_ = 0;
  uint16_t writeError_ = 0;
};

EncodeResult Imploder::Run() {
  memory_ = io_.memory ? io_.memory : &memoryFallback_;
  if (io_.sourceSize >= kLargeDictionaryFrom) {
    dictSize_ = 8192;
    lowBits_ = 7;
  }
  hasProgress_ = static_cast<bool>(io_.progress);
  progressTotal_ = io_.sourceSize;

  uint16_t error = Allocate();
  if (error == 0) error = FirstPass();
  if (error == 0) error = Drain();
  if (error == 0) {
    result_.textFlag = minMatch_ == 3 ? 1 : 0;
    error = ChooseForm();
  }
  if (error == 0) error = SecondPass();
  result_.error = error;
  if (error == 0) {
    result_.bytesWritten = predictedBytes_;
    result_.flags = static_cast<uint16_t>((dictSize_ == 8192 ? 0x0002 : 0) | (threeTrees_ ? 0x0004 : 0));
  }
  return result_;
}

uint16_t Imploder::Allocate() {
  EngineMemory& m = *memory_;
  if (!stats_.Reset(m, kStatCount, true) || !work_.Reset(m, 256, true) || !owner_.Reset(m, kOwnerCount) ||
      !links_.Reset(m, kLinkCount) || !ring_.Reset(m, kRingBytes, true) ||
      !store_.Reset(m, kMemoryStoreBytes) || !block_.Reset(m, kBlockBytes, true) ||
      !readBuffer_.Reset(m, kReadBlock) || !outBuffer_.Reset(m, kOutBufferBytes)) {
    return kErrNoMemory;
  }
  std::fill(owner_.get(), owner_.get() + kOwnerCount, kNoPosition);
  std::fill(links_.get(), links_.get() + kLinkCount, kNoPosition);

  struct Shape {
    Tree* tree;
    int n, maxLen, width;
  };
  const Shape shapes[5] = {{&literalTree_, 256, 16, 8},
                           {&length2Tree_, 64, 16, 6},
                           {&distance2Tree_, 64, 8, 6},
                           {&length3Tree_, 64, 16, 6},
                           {&distance3Tree_, 64, 8, 6}};
  for (int t = 0; t < 5; ++t) {
    const Shape& s = shapes[t];
    if (!treeNodes_[t].Reset(m, static_cast<size_t>(s.n), true)) return kErrNoMemory;
    s.tree->nodes = treeNodes_[t].get();
    s.tree->n = s.n;
    s.tree->maxLen = s.maxLen;
    s.tree->width = s.width;
    s.tree->literal = t == 0;
    for (int j = 0; j < s.n; ++j) s.tree->nodes[j].sym = static_cast<uint8_t>(j);
  }
  return 0;
}

uint16_t Imploder::FirstPass() {
  while (result_.bytesRead < io_.sourceSize) {
    uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(kReadBlock, io_.sourceSize - result_.bytesRead));
    uint16_t error = ReadFull(io_, readBuffer_.get(), want);
    if (error != 0) return error;
    result_.bytesRead += want;
    if (hasProgress_) {
      progressDone_ += want;
      if (!io_.progress(progressDone_, progressTotal_)) return kErrUserStop;
    }
    result_.crc = UpdateCrc(result_.crc, readBuffer_.get(), want);
    error = Feed(readBuffer_.get(), want);
    if (error != 0) return error;
  }
  return 0;
}

// Binary-looking data (at least 100 of the first 501 bytes above 127 or below 7) gets two-byte hashing and
// a quarter of the chain limit; everything else is treated as text.
void Imploder::FirstBlockTest(const uint8_t* bytes, uint32_t n) {
  minMatch_ = 3;
  chainLimit_ = chainSetting_;
  if (n > 500) {
    uint32_t odd = 0;
    for (uint32_t j = 0; j < 501; ++j) odd += (bytes[j] > 127 || bytes[j] < 7) ? 1 : 0;
    if (odd >= 100) {
      minMatch_ = 2;
      chainLimit_ = chainSetting_ >> 2;
    }
  }
  // A limit of 0 would never stop the walk along a chain; it searches one candidate instead.
  if (chainLimit_ == 0) chainLimit_ = 1;
  hashShift_ = (minMatch_ + 13) / minMatch_;
}

uint16_t Imploder::Feed(const uint8_t* bytes, uint32_t n) {
  if (minMatch_ == 0) FirstBlockTest(bytes, n);
  uint8_t* ring = ring_.get();
  uint32_t first = std::min(n, kRingBytes - writePos_);
  std::memcpy(ring + writePos_, bytes, first);
  std::memcpy(ring + kLongestMatch, bytes + first, n - first);
  writePos_ += n;
  if (writePos_ > kRingSpan) {
    uint32_t end = std::min(writePos_, kRingBytes);
    std::memcpy(ring, ring + kRingSpan, end - kRingSpan);
  }
  if (writePos_ >= kRingBytes) writePos_ -= kRingSpan;
  return Process(n);
}

// On entry the ring holds valid bytes from ringPos_ up to maxMatch_ positions ahead (320 until the end of
// the input is drained); positions behind the cut are unreachable through the chains.
uint16_t Imploder::Process(uint32_t n) {
  const uint8_t* ring = ring_.get();
  uint16_t* links = links_.get();
  uint16_t* owner = owner_.get();
  const uint32_t cutOffset = kRingSpan - dictSize_ + kLongestMatch;
  for (; n > 0; --n) {
    const uint32_t p = ringPos_;
    hash_ = ((hash_ << hashShift_) ^ ring[p + minMatch_ - 1]) & kHashMask;
    const uint32_t head = kHeadBase + hash_;
    const uint16_t h = links[head];
    links[p] = h;
    owner[p] = static_cast<uint16_t>(head);
    links[head] = static_cast<uint16_t>(p);
    owner[h] = static_cast<uint16_t>(p);
    if (static_cast<int32_t>(p) == nextDecision_) {
      uint32_t len = 0;
      uint32_t pos = 0;
      if (h != kNoPosition) Search(h, len, pos);
      uint32_t dist = 0;
      if (len >= 2) dist = p >= pos ? p - pos : p + kRingSpan - pos;
      uint16_t error = Decide(p, len, dist);
      if (error != 0) return error;
    }
    uint32_t cut = p + cutOffset;
    if (cut >= kRingSpan) cut -= kRingSpan;
    links[owner[cut]] = kNoPosition;
    if (++ringPos_ == kRingSpan) {
      ringPos_ = 0;
      nextDecision_ -= static_cast<int32_t>(kRingSpan);
    }
  }
  return 0;
}

uint32_t CommonLength(const uint8_t* a, const uint8_t* b) {
  uint32_t n = 0;
  while (n + 8 <= kLongestMatch) {
    uint64_t x = 0;
    uint64_t y = 0;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) {
      uint64_t d = x ^ y;
      if constexpr (std::endian::native == std::endian::little)
        return n + static_cast<uint32_t>(__builtin_ctzll(d) >> 3);
      while (a[n] == b[n]) ++n;
      return n;
    }
    n += 8;
  }
  return n;
}

// Walks the chain from candidate looking for a match longer than the deferred one. Only candidates whose
// first two bytes and whose two bytes around the best length so far agree are compared and use up the budget.
void Imploder::Search(uint32_t candidate, uint32_t& len, uint32_t& pos) const {
  const uint8_t* ring = ring_.get();
  const uint16_t* links = links_.get();
  const uint8_t* here = ring + ringPos_;
  uint32_t best = pendingLength_;
  uint32_t bestPos = 0;
  uint32_t budget = chainLimit_;
  for (uint32_t c = candidate; c != kNoPosition; c = links[c]) {
    const uint8_t* there = ring + c;
    if (there[0] != here[0] || there[1] != here[1] || there[best - 1] != here[best - 1] ||
        there[best] != here[best])
      continue;
    uint32_t count = CommonLength(there, here);
    if (count > best) {
      best = count;
      bestPos = c;
      if (best >= maxMatch_) break;
    }
    if (--budget == 0) break;
  }
  if (best > pendingLength_) {
    len = best;
    pos = bestPos;
  }
}

void PutItem(uint8_t* item, int32_t head, uint8_t b2, uint8_t b3) {
  uint16_t v = static_cast<uint16_t>(head);
  item[0] = static_cast<uint8_t>(v);
  item[1] = static_cast<uint8_t>(v >> 8);
  item[2] = b2;
  item[3] = b3;
}

void Imploder::CountTwoByte(uint32_t dist, uint8_t first, uint8_t second) {
  ++twoByte_;
  ++stats_[kLiteralFreq + first];
  ++stats_[kLiteralFreq + second];
  ++stats_[kDistance2Freq + LowDistanceCode(dist)];
  ++stats_[kLength2Freq + 0];
}

void Imploder::CountLonger(uint32_t dist, uint32_t len) {
  ++longer_;
  ++stats_[kDistance3Freq + LowDistanceCode(dist)];
  ++stats_[kLength3Freq + std::min<uint32_t>(len - 3, 63)];
}

// Decides the item at position p (p may be one past ringPos_ for the distance-1 rule) given the match found
// there (len 0 or 1: none).
uint16_t Imploder::Decide(uint32_t p, uint32_t len, uint32_t dist) {
  const uint8_t* ring = ring_.get();
  if (len > maxMatch_) len = maxMatch_;
  if (len >= 2 && dist == 1) {
    if (pendingLength_ > 1) {
      len = 1;
    } else {
      uint16_t error = Decide(p, 0, 0);
      if (error != 0) return error;
      return Decide(p + 1, len - 1, 2);
    }
  }

  if (pendingLength_ > 1) {
    uint8_t* item = block_.get() + static_cast<uint32_t>(slot_) * kItemBytes;
    uint32_t pendingDist = static_cast<uint32_t>(item[0] | item[1] << 8);
    if (pendingLength_ >= len) {
      if (pendingLength_ == 2) {
        PutItem(item, -static_cast<int32_t>(pendingDist), item[2], ring[p]);
        CountTwoByte(pendingDist, item[2], item[3]);
      } else {
        PutItem(item, static_cast<int32_t>(pendingDist), static_cast<uint8_t>(pendingLength_),
                static_cast<uint8_t>(pendingLength_ >> 8));
        CountLonger(pendingDist, pendingLength_);
      }
      nextDecision_ = static_cast<int32_t>(p + pendingLength_ - 1);
      pendingLength_ = 1;
      return 0;
    }
    PutItem(item, 0, item[2], 0);
    CountLiteral(item[2]);
    pendingLength_ = 1;
  }

  if (++slot_ == static_cast<int32_t>(kBlockItems)) {
    uint16_t error = StoreItems(block_.get(), kBlockBytes);
    if (error != 0) return error;
    slot_ = 0;
  }
  uint8_t* item = block_.get() + static_cast<uint32_t>(slot_) * kItemBytes;
  if (len >= 2 && len <= lazy_) {
    PutItem(item, static_cast<int32_t>(dist), ring[p], 0);
    pendingLength_ = len;
    nextDecision_ = static_cast<int32_t>(p + 1);
  } else if (len == 2) {
    // Without deferral (a lazy limit below 2) a two-byte match is final at once, in its two-byte form.
    PutItem(item, -static_cast<int32_t>(dist), ring[p], ring[p + 1]);
    CountTwoByte(dist, ring[p], ring[p + 1]);
    nextDecision_ = static_cast<int32_t>(p + 2);
  } else if (len > 2) {
    PutItem(item, static_cast<int32_t>(dist), static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8));
    CountLonger(dist, len);
    nextDecision_ = static_cast<int32_t>(p + len);
  } else {
    PutItem(item, 0, ring[p], 0);
    CountLiteral(ring[p]);
    nextDecision_ = static_cast<int32_t>(p + 1);
  }
  return 0;
}

uint16_t Imploder::StoreItems(const uint8_t* bytes, uint32_t n) {
  uint32_t toMemory = std::min(n, kMemoryStoreBytes - memoryUsed_);
  std::memcpy(store_.get() + memoryUsed_, bytes, toMemory);
  memoryUsed_ += toMemory;
  if (toMemory < n) {
    if (!spillCreated_) {
      uint16_t error = DosCreate(kSpillName, spill_);
      if (error != 0) return error;
      spillCreated_ = true;
    }
    uint32_t written = 0;
    uint16_t error = DosWrite(spill_, bytes + toMemory, n - toMemory, written);
    if (error != 0) return error;
    if (written != n - toMemory) return kDosWriteError;
  }
  storedBytes_ += n;
  if (hasProgress_) progressTotal_ += n;
  return 0;
}

uint16_t Imploder::Drain() {
  if (result_.bytesRead > 0) {
    while (maxMatch_ > 0) {
      uint16_t error = Process(1);
      if (error != 0) return error;
      --maxMatch_;
    }
  }
  if (slot_ >= 0) return StoreItems(block_.get(), static_cast<uint32_t>(slot_ + 1) * kItemBytes);
  return 0;
}

uint16_t Imploder::ChooseForm() {
  uint32_t* stats = stats_.get();
  // Fold the three-tree statistics into the two-tree ones: a match of length L has length code L - 2 there
  // and L - 3 here; code 63 carries an 8-bit extra value in both.
  for (int k = 0; k < 63; ++k) {
    stats[kDistance2Freq + k] += stats[kDistance3Freq + k];
    stats[kLength2Freq + k + 1] += stats[kLength3Freq + k];
  }
  stats[kDistance2Freq + 63] += stats[kDistance3Freq + 63];
  stats[kLength2Freq + 63] += stats[kLength3Freq + 63];

  struct Job {
    Tree* tree;
    uint32_t table;
  };
  const Job jobs[5] = {{&literalTree_, kLiteralFreq},
                       {&length2Tree_, kLength2Freq},
                       {&distance2Tree_, kDistance2Freq},
                       {&length3Tree_, kLength3Freq},
                       {&distance3Tree_, kDistance3Freq}};
  for (const Job& job : jobs) {
    BuildShannonFano(*job.tree, stats + job.table, work_.get());
    uint16_t error = DescribeTree(*job.tree);
    if (error != 0) return error;
  }

  const int64_t L = static_cast<int64_t>(literals_);
  const int64_t T = static_cast<int64_t>(twoByte_);
  const int64_t M = static_cast<int64_t>(longer_);
  const int64_t b = lowBits_;
  const int64_t extra2 = stats[kLength2Freq + 63];
  const int64_t extra3 = stats[kLength3Freq + 63];
  int64_t twoBits = (L + T + M) + 8 * L + 6 * (T + M) - length2Tree_.saving + 8 * extra2 + (b + 6) * (T + M) -
                    distance2Tree_.saving;
  int64_t threeBits = (2 * T + L + M) + 8 * (2 * T + L) - literalTree_.saving + 6 * M - length3Tree_.saving +
                      8 * extra3 + (b + 6) * M - distance3Tree_.saving;
  int64_t twoBytes = (twoBits + 7) >> 3;
  int64_t threeBytes = (threeBits + 7) >> 3;
  if (literalTree_.nodes[255].len < 10) threeBytes = twoBytes;
  threeTrees_ = twoBytes > threeBytes;
  predictedBytes_ = static_cast<uint64_t>(threeTrees_ ? threeBytes : twoBytes);
  for (int t = threeTrees_ ? 1 : 3; t < (threeTrees_ ? 3 : 5); ++t) treeNodes_[t].Free();
  if (!threeTrees_) treeNodes_[0].Free();
  return 0;
}

uint16_t Imploder::Write(const uint8_t* bytes, uint32_t n) {
  if (n == 0) return 0;
  return io_.writeOut(bytes, n);
}

void Imploder::PutBits(uint32_t value, unsigned n) {
  bitBuffer_ |= static_cast<uint64_t>(value) << bitCount_;
  bitCount_ += n;
  if (bitCount_ >= 32) FlushBitBytes();
}

// Moves the whole bytes of the bit buffer to the output buffer, writing it out when full.
void Imploder::FlushBitBytes() {
  uint8_t* out = outBuffer_.get();
  while (bitCount_ >= 8) {
    if (outCount_ == kOutBufferBytes) {
      if (writeError_ == 0) writeError_ = Write(out, outCount_);
      outCount_ = 0;
    }
    out[outCount_++] = static_cast<uint8_t>(bitBuffer_);
    bitBuffer_ >>= 8;
    bitCount_ -= 8;
  }
}

uint16_t Imploder::FinishBits() {
  if (bitCount_ % 8 != 0) bitCount_ += 8 - bitCount_ % 8;  // the last byte's high bits stay 0
  FlushBitBytes();
  if (writeError_ == 0) writeError_ = Write(outBuffer_.get(), outCount_);
  outCount_ = 0;
  return writeError_;
}

// On entry the chosen trees are built and indexed by symbol; items hold count 4-byte records.
void Imploder::EncodeItems(const uint8_t* items, uint32_t count) {
  const Tree& lengths = threeTrees_ ? length3Tree_ : length2Tree_;
  const Tree& distances = threeTrees_ ? distance3Tree_ : distance2Tree_;
  const TreeNode* lit = threeTrees_ ? literalTree_.nodes : nullptr;
  const uint32_t shortest = threeTrees_ ? 3 : 2;
  const uint32_t lowMask = (1u << (lowBits_ + 1)) - 1;
  auto literal = [&](uint8_t byte) {
    if (lit)
      PutBits(1u | static_cast<uint32_t>(lit[byte].code) << 1, lit[byte].len + 1u);
    else
      PutBits(1u | static_cast<uint32_t>(byte) << 1, 9);
  };
  for (uint32_t j = 0; j < count; ++j) {
    const uint8_t* item = items + j * kItemBytes;
    int16_t head = static_cast<int16_t>(static_cast<uint16_t>(item[0] | item[1] << 8));
    if (head == 0) {
      literal(item[2]);
      continue;
    }
    uint32_t dist = static_cast<uint32_t>(head > 0 ? head : -head);
    uint32_t len = head > 0 ? static_cast<uint32_t>(item[2] | item[3] << 8) : 2;
    if (len < shortest) {
      literal(item[2]);
      literal(item[3]);
      continue;
    }
    uint32_t d = dist - 1;
    PutBits((d << 1) & lowMask, lowBits_ + 1);
    const TreeNode& dn = distances.nodes[d >> lowBits_];
    PutBits(dn.code, dn.len);
    uint32_t c = len - shortest;
    if (c < 63) {
      PutBits(lengths.nodes[c].code, lengths.nodes[c].len);
    } else {
      PutBits(lengths.nodes[63].code, lengths.nodes[63].len);
      PutBits(c - 63, 8);
    }
  }
}

uint16_t Imploder::SecondPass() {
  if (threeTrees_) {
    uint16_t error = Write(literalTree_.desc, static_cast<uint32_t>(literalTree_.descBytes));
    if (error != 0) return error;
  }
  const Tree& lengths = threeTrees_ ? length3Tree_ : length2Tree_;
  const Tree& distances = threeTrees_ ? distance3Tree_ : distance2Tree_;
  uint16_t error = Write(lengths.desc, static_cast<uint32_t>(lengths.descBytes));
  if (error == 0) error = Write(distances.desc, static_cast<uint32_t>(distances.descBytes));
  if (error != 0) return error;

  if (spillCreated_) {
    DosClose(spill_);
    error = DosOpen(kSpillName, DosAccess::kReadOnly, spill_);
    if (error != 0) return error;
  }
  for (uint64_t offset = 0; offset < storedBytes_;) {
    uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(kBlockBytes, storedBytes_ - offset));
    const uint8_t* items = nullptr;
    if (offset < memoryUsed_) {
      items = store_.get() + offset;
    } else {
      uint32_t got = 0;
      error = DosRead(spill_, block_.get(), chunk, got);
      if (error != 0) return error;
      if (got != chunk) return kDosReadError;
      items = block_.get();
    }
    offset += chunk;
    if (hasProgress_) {
      progressDone_ += chunk;
      if (!io_.progress(progressDone_, progressTotal_)) return kErrUserStop;
    }
    EncodeItems(items, chunk / kItemBytes);
    if (writeError_ != 0) return writeError_;
  }
  return FinishBits();
}

}  // namespace

EncodeResult ImplodeMember(EncodeIo& io, uint16_t lazy, uint16_t chain) {
  Imploder imploder(io, lazy, chain);
  return imploder.Run();
}

}  // namespace csk
