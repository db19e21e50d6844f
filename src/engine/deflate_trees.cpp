// Deflate block writer: symbol recording, Huffman tree construction with a length limit, block choice and the
// bit output of RFC 1951.
//
// A block's symbols are kept in two buffers: one 16-bit entry per symbol (a literal, or 256 + match length
// - 3) and one 16-bit distance - 1 per match. At the block's end the literal/length and distance trees are
// built from the frequencies, the code-length tree from the run-length coded lengths of those two, and the
// block is priced three ways (stored, fixed, dynamic); the cheapest is written. Ties go to stored, then to
// fixed; a block whose input has left the window cannot be stored. Prices are exact bit counts, so the
// member's compressed length is known without counting bytes. Tree building uses only the preallocated heap
// and depth arrays; a tie between equal frequencies goes to the shallower subtree, which keeps trees flat.
//
// The bit writer keeps pending bits at the low end of a 64-bit buffer and moves them out 32 at a time: the
// bytes are those of a writer that sends each value lowest bit first, whatever the width of its buffer.
#include "engine/deflate_trees.h"

#include <cstring>

#include "engine/engine_errors.h"

namespace csk {

constexpr uint8_t kDeflateLengthExtraBits[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t kDeflateDistanceExtraBits[kDistanceCodes] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,
                                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kDeflateCodeLengthExtraBits[kCodeLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                   0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr uint8_t kDeflateCodeLengthOrder[kCodeLengthCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                               11, 4,  12, 3, 13, 2, 14, 1, 15};

namespace {

constexpr const uint8_t (&kExtraLengthBits)[kLengthCodes] = kDeflateLengthExtraBits;
constexpr const uint8_t (&kExtraDistanceBits)[kDistanceCodes] = kDeflateDistanceExtraBits;
constexpr const uint8_t (&kExtraCodeLengthBits)[kCodeLengthCodes] = kDeflateCodeLengthExtraBits;
// The order in which the code lengths of the code-length alphabet are sent.
constexpr const uint8_t (&kCodeLengthOrder)[kCodeLengthCodes] = kDeflateCodeLengthOrder;
constexpr int kRepeatPrevious = 16;  // copy the previous length 3-6 times (2 extra bits)
constexpr int kRepeatZero3 = 17;     // 3-10 zero lengths (3 extra bits)
constexpr int kRepeatZero11 = 18;    // 11-138 zero lengths (7 extra bits)

static_assert(kHeapSize == 573);
constexpr uint32_t kOutSlack = 8;  // CompressBlock stores 8 bytes at a time at the fill count

constexpr unsigned ReverseBits(unsigned code, int length) {
  unsigned r = 0;
  for (int i = 0; i < length; ++i) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return r;
}

// The low length bits of code in reverse order, by bytes: the same as ReverseBits for codes below 2^16.
struct ByteReversal {
  uint8_t table[256];
};
constexpr ByteReversal MakeByteReversal() {
  ByteReversal r{};
  for (unsigned n = 0; n < 256; ++n) r.table[n] = static_cast<uint8_t>(ReverseBits(n, 8));
  return r;
}
constexpr ByteReversal kByteReversal = MakeByteReversal();
inline unsigned ReverseCode(unsigned code, int length) {
  unsigned reversed16 = static_cast<unsigned>(kByteReversal.table[code & 0xFF]) << 8 | kByteReversal.table[(code >> 8) & 0xFF];
  return reversed16 >> (16 - length);
}

constexpr DeflateConstTables MakeConstTables() {
  DeflateConstTables c{};
  // Length codes: each code covers 2^extra consecutive lengths; length 258 has a code of its own.
  int length = 0;
  for (int code = 0; code < kLengthCodes - 1; ++code) {
    c.baseLength[code] = static_cast<uint16_t>(length);
    for (int n = 0; n < (1 << kExtraLengthBits[code]); ++n) c.lengthCode[length++] = static_cast<uint8_t>(code);
  }
  c.baseLength[kLengthCodes - 1] = 255;
  c.lengthCode[255] = kLengthCodes - 1;

  // Distance codes: distances 1..256 are looked up directly, longer ones by (distance - 1) / 128.
  int dist = 0;
  for (int code = 0; code < 16; ++code) {
    c.baseDistance[code] = static_cast<uint16_t>(dist);
    for (int n = 0; n < (1 << kExtraDistanceBits[code]); ++n) c.distanceCode[dist++] = static_cast<uint8_t>(code);
  }
  dist >>= 7;
  for (int code = 16; code < kDistanceCodes; ++code) {
    c.baseDistance[code] = static_cast<uint16_t>(dist << 7);
    for (int n = 0; n < (1 << (kExtraDistanceBits[code] - 7)); ++n) {
      c.distanceCode[256 + dist++] = static_cast<uint8_t>(code);
    }
  }

  // The fixed literal/length code: lengths 8, 9, 7, 8 over 0-143, 144-255, 256-279, 280-287, made canonical.
  uint16_t count[kMaxCodeBits + 1] = {};
  for (int n = 0; n < kFixedLiteralSymbols; ++n) {
    int len = n <= 143 ? 8 : n <= 255 ? 9 : n <= 279 ? 7 : 8;
    c.fixedLiteralTree[n].len = static_cast<uint16_t>(len);
    ++count[len];
  }
  unsigned nextCode[kMaxCodeBits + 1] = {};
  unsigned code = 0;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    code = (code + count[bits - 1]) << 1;
    nextCode[bits] = code;
  }
  for (int n = 0; n < kFixedLiteralSymbols; ++n) {
    int len = c.fixedLiteralTree[n].len;
    c.fixedLiteralTree[n].code = static_cast<uint16_t>(ReverseBits(nextCode[len]++, len));
  }
  // The fixed distance code: five bits each.
  for (int n = 0; n < kDistanceCodes; ++n) {
    c.fixedDistanceTree[n].len = 5;
    c.fixedDistanceTree[n].code = static_cast<uint16_t>(ReverseBits(static_cast<unsigned>(n), 5));
  }
  return c;
}

constexpr DeflateConstTables kConstTables = MakeConstTables();
static_assert(kConstTables.lengthCode[255] == 28 && kConstTables.baseLength[27] == 224);
static_assert(kConstTables.distanceCode[256 + (16121 >> 7)] == 27 && kConstTables.baseDistance[29] == 24576);
static_assert(kConstTables.fixedLiteralTree[256].code == 0 && kConstTables.fixedLiteralTree[0].code == 0x0C);

}  // namespace

extern const DeflateConstTables kDeflateTables = kConstTables;

bool DeflateTrees::Allocate(EngineMemory& memory, uint32_t maxSymbols) {
  if (maxSymbols > kSymbolBufferSize) maxSymbols = kSymbolBufferSize;
  // Only the trees start zeroed; every other buffer is written before it is read.
  if (!tables_.Reset(memory, 1, true)) return false;
  if (!symbolBuffer_.Reset(memory, maxSymbols)) return false;
  if (!distanceBuffer_.Reset(memory, maxSymbols + 1, true)) return false;  // a spare entry for CompressBlock
  if (!outBuffer_.Reset(memory, kOutBufferSize + kOutSlack)) return false;
  t_ = tables_.get();
  symbols_ = symbolBuffer_.get();
  distances_ = distanceBuffer_.get();
  out_ = outBuffer_.get();
  return true;
}

void DeflateTrees::InitTrees(int level, const WriteFn* write) {
  level_ = level;
  write_ = write;
  compressedLength_ = 0;
  textFlag_ = 2;
  bitBuffer_ = 0;
  bitCount_ = 0;
  outCount_ = 0;
  bytesOut_ = 0;
  error_ = 0;

  c_ = &kConstTables;
  literalDesc_ = {t_->literalTree, c_->fixedLiteralTree, kExtraLengthBits, kEndOfBlock + 1, kLiteralSymbols,
                  kMaxCodeBits, 0};
  distanceDesc_ = {t_->distanceTree, c_->fixedDistanceTree, kExtraDistanceBits, 0, kDistanceCodes,
                   kMaxCodeBits, 0};
  codeLengthDesc_ = {t_->codeLengthTree, nullptr, kExtraCodeLengthBits, 0, kCodeLengthCodes,
                     kMaxCodeLengthBits, 0};

  StartBlock();
}

void DeflateTrees::StartBlock() {
  for (int n = 0; n < kLiteralSymbols; ++n) t_->literalTree[n].freq = 0;
  for (int n = 0; n < kDistanceCodes; ++n) t_->distanceTree[n].freq = 0;
  for (int n = 0; n < kCodeLengthCodes; ++n) t_->codeLengthTree[n].freq = 0;
  t_->literalTree[kEndOfBlock].freq = 1;
  optLength_ = 0;
  staticLength_ = 0;
  symbolCount_ = 0;
  matchCount_ = 0;
}

// The block is cut short when, at a multiple of 4096 symbols, it compresses well (a rough estimate below half
// its input) with few matches: the statistics are likely to change, and a fresh block adapts to them.
bool DeflateTrees::EarlyEnd(int32_t inputSize) const {
  uint64_t outLength = static_cast<uint64_t>(symbolCount_) * 8;
  for (int code = 0; code < kDistanceCodes; ++code) {
    outLength += static_cast<uint64_t>(t_->distanceTree[code].freq) * (5 + kExtraDistanceBits[code]);
  }
  outLength >>= 3;
  uint64_t inLength = static_cast<uint64_t>(inputSize < 0 ? 0 : inputSize);
  return matchCount_ < symbolCount_ / 2 && outLength < inLength / 2;
}

// Text unless bytes 0-6 and 128-255 are more than a quarter as frequent among the block's literals as 7-127.
void DeflateTrees::SetTextFlag() {
  uint16_t other = 0;
  uint16_t text = 0;
  int n = 0;
  for (; n < 7; ++n) other = static_cast<uint16_t>(other + t_->literalTree[n].freq);
  for (; n < 128; ++n) text = static_cast<uint16_t>(text + t_->literalTree[n].freq);
  for (; n < 256; ++n) other = static_cast<uint16_t>(other + t_->literalTree[n].freq);
  textFlag_ = other > (text >> 2) ? 0 : 1;
}

// Node a is smaller than node b when its frequency is lower, or equal and its depth no greater: that is,
// when its key (frequency << 8 | depth) is no greater. Heap entries carry their node's key above the node
// number; only the keys are compared.
namespace {
constexpr unsigned kNodeBits = 16;
static_assert(kHeapSize <= (1 << kNodeBits));
inline uint64_t HeapEntry(unsigned freq, unsigned depth, unsigned node) {
  return (static_cast<uint64_t>(freq) << 8 | depth) << kNodeBits | node;
}
inline unsigned EntryNode(uint64_t e) { return static_cast<unsigned>(e & ((1u << kNodeBits) - 1)); }
inline unsigned EntryDepth(uint64_t e) { return static_cast<unsigned>(e >> kNodeBits) & 0xFF; }
inline uint64_t EntryKey(uint64_t e) { return e >> kNodeBits; }
}  // namespace

//
// The slot after the last entry gets a key above any node's, so that a last entry without a sibling never
// loses to it and the children are compared without a bounds test, and without a branch. The slot is free:
// the stored nodes begin further up (after k merges of a tree of n leaves, heapLen is n - k and storeIndex
// 573 - 2k, n at most 286).
void DeflateTrees::SiftDown(int k) {
  uint64_t* heap = t_->heap;
  int heapLen = heapLen_;
  heap[heapLen + 1] = ~uint64_t{0};
  uint64_t v = heap[k];
  uint64_t vkey = EntryKey(v);
  int j = k << 1;
  while (j <= heapLen) {
    uint64_t left = heap[j];
    uint64_t right = heap[j + 1];
    uint64_t takeRight = EntryKey(right) <= EntryKey(left) ? 1 : 0;
    uint64_t mask = 0 - takeRight;
    uint64_t child = (right & mask) | (left & ~mask);
    if (vkey <= EntryKey(child)) break;
    heap[k] = child;
    k = j + static_cast<int>(takeRight);
    j = k << 1;
  }
  heap[k] = v;
}

// Takes the smallest entry off the heap (heapLen_ >= 2) and answers it. The heap's last entry refills the
// top and ends where SiftDown (1) would put it, found the other way round: first the path of the smaller
// children is followed to the bottom, each moved up one level (these are the children SiftDown picks, as
// moving the path up changes no pair of siblings below it), then the entry climbs back while its key is no
// greater than its parent's, moving those parents down again. Keys grow along the path, so the climb stops
// exactly where the sinking would have. The walk down has a trip count set by the heap's size and picks the
// children without a branch (which one is smaller is a coin toss for the predictor); the last entry is
// usually among the largest, so the climb is short.
uint64_t DeflateTrees::PopHeap() {
  uint64_t* heap = t_->heap;
  uint64_t top = heap[1];
  int heapLen = --heapLen_;
  uint64_t v = heap[heapLen + 1];
  uint64_t vkey = EntryKey(v);
  int k = 1;
  int j = 2;
  while (j < heapLen) {
    uint64_t left = heap[j];
    uint64_t right = heap[j + 1];
    uint64_t takeRight = EntryKey(right) <= EntryKey(left) ? 1 : 0;
    uint64_t mask = 0 - takeRight;
    heap[k] = (right & mask) | (left & ~mask);
    k = j + static_cast<int>(takeRight);
    j = k << 1;
  }
  if (j == heapLen) {  // a last parent with one child
    heap[k] = heap[j];
    k = j;
  }
  while (k > 1 && vkey <= EntryKey(heap[k >> 1])) {
    heap[k] = heap[k >> 1];
    k >>= 1;
  }
  heap[k] = v;
  return top;
}

// Builds the Huffman tree of desc from the block's frequencies, then its code lengths and codes. The heap
// occupies positions 1..heapLen_; finished nodes are stored downwards from the top, the root last, at
// storeIndex_.
void DeflateTrees::BuildTree(TreeDesc& desc) {
  TreeNode* tree = desc.tree;
  const TreeNode* fixedTree = desc.fixedTree;
  int elems = desc.elems;
  uint64_t* heap = t_->heap;
  int heapLen = 0;
  int maxCode = -1;
  int storeIndex = kHeapSize;
  heapLen_ = 0;

  for (int n = 0; n < elems; ++n) {
    if (tree[n].freq != 0) {
      heap[++heapLen] = HeapEntry(tree[n].freq, 0, static_cast<unsigned>(n));
      maxCode = n;
    } else {
      tree[n].len = 0;
    }
  }

  // Every used symbol needs a code of at least one bit: with fewer than two symbols, add some.
  while (heapLen < 2) {
    int node = maxCode < 2 ? ++maxCode : 0;
    heap[++heapLen] = HeapEntry(1, 0, static_cast<unsigned>(node));
    tree[node].freq = 1;
    --optLength_;
    if (fixedTree) staticLength_ -= fixedTree[node].len;
  }
  desc.maxCode = maxCode;

  heapLen_ = heapLen;
  for (int n = heapLen / 2; n >= 1; --n) SiftDown(n);

  int node = elems;
  do {
    uint64_t n = PopHeap();
    heapLen = heapLen_;
    uint64_t m = heap[1];
    heap[--storeIndex] = n;
    heap[--storeIndex] = m;
    unsigned nn = EntryNode(n);
    unsigned mm = EntryNode(m);
    unsigned dn = EntryDepth(n);
    unsigned dm = EntryDepth(m);
    tree[node].freq = static_cast<uint16_t>(tree[nn].freq + tree[mm].freq);
    tree[nn].dad = tree[mm].dad = static_cast<uint16_t>(node);
    heap[1] = HeapEntry(tree[node].freq, (dn >= dm ? dn : dm) + 1, static_cast<unsigned>(node));
    ++node;
    SiftDown(1);
  } while (heapLen >= 2);
  heap[--storeIndex] = heap[1];
  storeIndex_ = storeIndex;

  GenBitLengths(desc);
  GenCodes(tree, maxCode);
}

// Code lengths from the tree, limited to desc.maxLength; adds the block's cost in bits to optLength_ and
// staticLength_.
void DeflateTrees::GenBitLengths(TreeDesc& desc) {
  TreeNode* tree = desc.tree;
  const TreeNode* fixedTree = desc.fixedTree;
  const uint8_t* extra = desc.extraBits;
  int base = desc.extraBase;
  int maxCode = desc.maxCode;
  int maxLength = desc.maxLength;
  const uint64_t* heap = t_->heap;
  int storeIndex = storeIndex_;
  uint16_t* blCount = t_->blCount;
  int overflow = 0;

  for (int bits = 0; bits <= kMaxCodeBits; ++bits) blCount[bits] = 0;

  // Parents come before their children in the stored order, so each parent's length is known in time.
  tree[EntryNode(heap[storeIndex])].len = 0;
  for (int h = storeIndex + 1; h < kHeapSize; ++h) {
    int n = static_cast<int>(EntryNode(heap[h]));
    int bits = tree[tree[n].dad].len + 1;
    if (bits > maxLength) {
      bits = maxLength;
      ++overflow;
    }
    tree[n].len = static_cast<uint16_t>(bits);
    if (n > maxCode) continue;  // an inner node
    ++blCount[bits];
    int xbits = n >= base ? extra[n - base] : 0;
    int64_t f = tree[n].freq;
    optLength_ += f * (bits + xbits);
    if (fixedTree) staticLength_ += f * (fixedTree[n].len + xbits);
  }
  if (overflow == 0) return;

  // Codes deeper than the limit were cut to it; make the counts a complete code again by moving leaves down
  // from the deepest length below the limit, two limit-length codes per move.
  do {
    int bits = maxLength - 1;
    while (blCount[bits] == 0) --bits;
    --blCount[bits];
    blCount[bits + 1] = static_cast<uint16_t>(blCount[bits + 1] + 2);
    --blCount[maxLength];
    overflow -= 2;
  } while (overflow > 0);

  // Hand the lengths out again, the longest to the least frequent (the stored order's far end).
  int h = kHeapSize;
  for (int bits = maxLength; bits != 0; --bits) {
    int n = blCount[bits];
    while (n != 0) {
      int m = static_cast<int>(EntryNode(heap[--h]));
      if (m > maxCode) continue;
      if (tree[m].len != bits) {
        optLength_ += (static_cast<int64_t>(bits) - tree[m].len) * tree[m].freq;
        tree[m].len = static_cast<uint16_t>(bits);
      }
      --n;
    }
  }
}

// Canonical codes from the counts per length in blCount.
void DeflateTrees::GenCodes(TreeNode* tree, int maxCode) {
  uint16_t nextCode[kMaxCodeBits + 1];
  unsigned code = 0;
  nextCode[0] = 0;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    code = (code + t_->blCount[bits - 1]) << 1;
    nextCode[bits] = static_cast<uint16_t>(code);
  }
  for (int n = 0; n <= maxCode; ++n) {
    int len = tree[n].len;
    if (len == 0) continue;
    tree[n].code = static_cast<uint16_t>(ReverseCode(nextCode[len]++, len));
  }
}

namespace {

// The runs in which tree's lengths 0..maxCode are described with the code-length alphabet. run (kind, length,
// count, first) is called once per run, in order: kind is the symbol that codes it (kRepeatPrevious,
// kRepeatZero3, kRepeatZero11), or -1 for count lengths sent one by one; first tells that a repeat of a
// non-zero length starts a new length, which then goes out once itself before the repeat code. Reads the
// length after maxCode as the sentinel that ends the last run.
template <typename Run>
void ForEachLengthRun(const TreeNode* tree, int maxCode, Run run) {
  int prevLen = -1;
  int nextLen = tree[0].len;
  int count = 0;
  int maxCount = 7;
  int minCount = 4;
  if (nextLen == 0) {
    maxCount = 138;
    minCount = 3;
  }

  for (int n = 0; n <= maxCode; ++n) {
    int curLen = nextLen;
    nextLen = tree[n + 1].len;
    if (++count < maxCount && curLen == nextLen) continue;
    if (count < minCount) {
      run(-1, curLen, count, false);
    } else if (curLen != 0) {
      run(kRepeatPrevious, curLen, count, curLen != prevLen);
    } else if (count <= 10) {
      run(kRepeatZero3, curLen, count, false);
    } else {
      run(kRepeatZero11, curLen, count, false);
    }
    count = 0;
    prevLen = curLen;
    if (nextLen == 0) {
      maxCount = 138;
      minCount = 3;
    } else if (curLen == nextLen) {
      maxCount = 6;
      minCount = 3;
    } else {
      maxCount = 7;
      minCount = 4;
    }
  }
}

}  // namespace

// Counts the code-length symbols that describe tree's lengths 0..maxCode as runs. Leaves a sentinel length
// just after maxCode, which SendTree relies on.
void DeflateTrees::ScanTree(TreeNode* tree, int maxCode) {
  TreeNode* bl = t_->codeLengthTree;
  tree[maxCode + 1].len = 0xFFFF;
  ForEachLengthRun(tree, maxCode, [bl](int kind, int length, int count, bool first) {
    if (kind < 0) {
      bl[length].freq = static_cast<uint16_t>(bl[length].freq + count);
      return;
    }
    if (first) ++bl[length].freq;
    ++bl[kind].freq;
  });
}

// Sends tree's lengths 0..maxCode with the code-length codes, in the runs ScanTree counted.
void DeflateTrees::SendTree(const TreeNode* tree, int maxCode) {
  const TreeNode* bl = t_->codeLengthTree;
  ForEachLengthRun(tree, maxCode, [this, bl](int kind, int length, int count, bool first) {
    if (kind < 0) {
      do {
        SendCode(length, bl);
      } while (--count != 0);
      return;
    }
    if (first) {
      SendCode(length, bl);
      --count;
    }
    SendCode(kind, bl);
    if (kind == kRepeatPrevious) {
      SendBits(static_cast<uint32_t>(count - 3), 2);
    } else if (kind == kRepeatZero3) {
      SendBits(static_cast<uint32_t>(count - 3), 3);
    } else {
      SendBits(static_cast<uint32_t>(count - 11), 7);
    }
  });
}

// Builds the code-length tree; answers the index in kCodeLengthOrder of the last length to send (at least 3).
int DeflateTrees::BuildCodeLengthTree() {
  ScanTree(t_->literalTree, literalDesc_.maxCode);
  ScanTree(t_->distanceTree, distanceDesc_.maxCode);
  BuildTree(codeLengthDesc_);
  int lastIndex = kCodeLengthCodes - 1;
  for (; lastIndex > 3; --lastIndex) {
    if (t_->codeLengthTree[kCodeLengthOrder[lastIndex]].len != 0) break;
  }
  // Header: 5 + 5 + 4 bits of counts and 3 bits per code-length length.
  optLength_ += 3 * (lastIndex + 1) + 5 + 5 + 4;
  return lastIndex;
}

void DeflateTrees::SendAllTrees(int lcodes, int dcodes, int blcodes) {
  SendBits(static_cast<uint32_t>(lcodes - 257), 5);
  SendBits(static_cast<uint32_t>(dcodes - 1), 5);
  SendBits(static_cast<uint32_t>(blcodes - 4), 4);
  for (int rank = 0; rank < blcodes; ++rank) SendBits(t_->codeLengthTree[kCodeLengthOrder[rank]].len, 3);
  SendTree(t_->literalTree, lcodes - 1);
  SendTree(t_->distanceTree, dcodes - 1);
}

// Sends the block's symbols with the given codes, then the end-of-block code. A match goes out as two values:
// length code with its extra bits, then distance code with its extra bits (at most 20 and 28 bits).
void DeflateTrees::CompressBlock(const TreeNode* ltree, const TreeNode* dtree) {
  // Per symbol of the buffer, its code with the extra bits of a length, and their bit count: literals from
  // the tree, lengths with their length code (lengths whose code is unused in this block get a dummy entry;
  // the symbol just past the largest used one holds ScanTree's sentinel length). Per distance code, its
  // code and bit counts.
  uint32_t* const symbolBits = t_->symbolBits;
  uint8_t* const symbolBitCount = t_->symbolBitCount;
  for (unsigned n = 0; n < 256; ++n) {
    symbolBits[n] = ltree[n].code;
    symbolBitCount[n] = static_cast<uint8_t>(ltree[n].len <= kMaxCodeBits ? ltree[n].len : 0);
  }
  for (unsigned lc = 0; lc < 256; ++lc) {
    unsigned code = c_->lengthCode[lc];
    const TreeNode& node = ltree[code + kEndOfBlock + 1];
    unsigned len = node.len <= kMaxCodeBits ? node.len : 0;
    symbolBits[kMatchSymbol + lc] = node.code | ((lc - c_->baseLength[code]) << len);
    symbolBitCount[kMatchSymbol + lc] = static_cast<uint8_t>(len + kExtraLengthBits[code]);
  }
  uint16_t distanceBits[kDistanceCodes];
  uint8_t distanceCodeBits[kDistanceCodes];
  uint8_t distanceBitCount[kDistanceCodes];
  for (int code = 0; code < kDistanceCodes; ++code) {
    unsigned len = dtree[code].len <= kMaxCodeBits ? dtree[code].len : 0;
    distanceBits[code] = dtree[code].code;
    distanceCodeBits[code] = static_cast<uint8_t>(len);
    distanceBitCount[code] = static_cast<uint8_t>(len + kExtraDistanceBits[code]);
  }
  // The bit writer's state lives in locals here (stores into the output buffer could otherwise alias it).
  // Each symbol goes into the 64-bit buffer as one value: a match's length code and extra bits (at most 20)
  // joined with its distance code and extra bits (at most 28). Then every whole byte of the buffer is stored
  // with one 8-byte write (the output buffer has kOutSlack bytes beyond kOutBufferSize for it), leaving fewer
  // than 8 bits, so the buffer never holds more than 55.
  uint64_t buffer = bitBuffer_;
  unsigned count = bitCount_;
  uint32_t outCount = outCount_;
  uint8_t* const out = out_;
  bool failed = false;
  auto flush = [&] {
    std::memcpy(out + outCount, &buffer, 8);
    unsigned bytes = count >> 3;
    outCount += bytes;
    buffer >>= 8 * bytes;  // bytes < 8: count never reaches 64
    count &= 7;
    if (outCount + 4 > kOutBufferSize) {
      outCount_ = outCount;
      WriteOutBuffer();
      outCount = 0;
      failed = error_ != 0;
    }
  };
  flush();  // the bits left by the block header and the trees: up to 31

  // Literals and matches take one path: a literal's distance part is masked to nothing. (Which of the two
  // comes next is too irregular to predict.) The distance buffer has a spare entry, read after the last match.
  unsigned dx = 0;
  const unsigned symbolCount = error_ != 0 ? 0 : symbolCount_;
  const uint16_t* const distances = distances_;
  for (unsigned lx = 0; lx < symbolCount && !failed; ++lx) {
    unsigned sym = symbols_[lx];
    uint64_t value = symbolBits[sym];
    unsigned length = symbolBitCount[sym];
    unsigned isMatch = sym >> 8;  // symbols are below 512
    unsigned dist = distances[dx];
    dx += isMatch;
    unsigned code = c_->distanceCode[dist < 256 ? dist : 256 + (dist >> 7)];
    uint64_t distBits = distanceBits[code] | static_cast<uint64_t>(dist - c_->baseDistance[code])
                                                 << distanceCodeBits[code];
    uint64_t mask = 0 - static_cast<uint64_t>(isMatch);
    value |= (distBits & mask) << length;
    length += distanceBitCount[code] & static_cast<unsigned>(mask);
    buffer |= value << count;
    count += length;
    flush();
  }
  bitBuffer_ = buffer;
  bitCount_ = count;
  outCount_ = outCount;
  SendCode(kEndOfBlock, ltree);
}

uint64_t DeflateTrees::FlushBlock(const uint8_t* data, int32_t storedLength, bool last) {
  if (textFlag_ == 2) SetTextFlag();

  BuildTree(literalDesc_);
  BuildTree(distanceDesc_);
  int lastIndex = BuildCodeLengthTree();

  int64_t optBytes = (optLength_ + 3 + 7) >> 3;
  int64_t staticBytes = (staticLength_ + 3 + 7) >> 3;
  if (staticBytes <= optBytes) optBytes = staticBytes;

  unsigned lastBit = last ? 1 : 0;
  if (data != nullptr && static_cast<int64_t>(storedLength) + 4 <= optBytes) {
    SendBits(0 * 2 + lastBit, 3);
    compressedLength_ = ((compressedLength_ + 3 + 7) & ~uint64_t{7}) + (static_cast<uint64_t>(storedLength) + 4) * 8;
    SendStoredBlock(data, static_cast<uint32_t>(storedLength));
  } else if (staticBytes == optBytes) {
    SendBits(1 * 2 + lastBit, 3);
    CompressBlock(c_->fixedLiteralTree, c_->fixedDistanceTree);
    compressedLength_ += 3 + static_cast<uint64_t>(staticLength_);
  } else {
    SendBits(2 * 2 + lastBit, 3);
    SendAllTrees(literalDesc_.maxCode + 1, distanceDesc_.maxCode + 1, lastIndex + 1);
    CompressBlock(t_->literalTree, t_->distanceTree);
    compressedLength_ += 3 + static_cast<uint64_t>(optLength_);
  }
  StartBlock();
  if (last) {
    WindUp();
    compressedLength_ += 7;
  }
  return compressedLength_ >> 3;
}

uint64_t DeflateTrees::EndWithSyncPoint() {
  SendBits(0, 3);
  compressedLength_ = ((compressedLength_ + 3 + 7) & ~uint64_t{7}) + 4 * 8;
  SendStoredBlock(nullptr, 0);
  return compressedLength_ >> 3;
}

// Bit output. Invariant between calls: bitCount_ < 32, and out_ has room for at least 4 more bytes.

void DeflateTrees::EmitByte(uint8_t b) {
  out_[outCount_++] = b;
  if (outCount_ + 4 > kOutBufferSize) WriteOutBuffer();
}

void DeflateTrees::Write(const uint8_t* bytes, uint32_t n) {
  if (error_ != 0 || n == 0) return;
  uint16_t result = (*write_)(bytes, n);
  if (result != 0) {
    error_ = result;
    return;
  }
  bytesOut_ += n;
}

void DeflateTrees::WriteOutBuffer() {
  Write(out_, outCount_);
  outCount_ = 0;
}

void DeflateTrees::WindUp() {
  while (bitCount_ > 0) {
    EmitByte(static_cast<uint8_t>(bitBuffer_));
    bitBuffer_ >>= 8;
    bitCount_ = bitCount_ > 8 ? bitCount_ - 8 : 0;
  }
  bitBuffer_ = 0;
  WriteOutBuffer();
}

void DeflateTrees::SendStoredBlock(const uint8_t* data, uint32_t length) {
  WindUp();
  EmitByte(static_cast<uint8_t>(length));
  EmitByte(static_cast<uint8_t>(length >> 8));
  EmitByte(static_cast<uint8_t>(~length));
  EmitByte(static_cast<uint8_t>(~length >> 8));
  WriteOutBuffer();
  Write(data, length);
}

}  // namespace csk
