// Deflate, back half: the block writer. It records the literals and matches the match finder produces,
// decides where blocks end, builds each block's Huffman codes, chooses a stored, fixed-code or dynamic-code
// block, and writes the bit stream of RFC 1951 through an output buffer. It also makes the member's text test.
// Everything it needs is allocated once per member; nothing is allocated per block.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/engine_memory.h"

namespace csk {

constexpr int kLengthCodes = 29;         // length symbols 257..285
constexpr int kLiteralSymbols = 286;     // 0..255 literals, 256 end of block, 257..285 lengths
constexpr int kFixedLiteralSymbols = 288;  // the fixed code also defines 286 and 287
constexpr int kDistanceCodes = 30;
constexpr int kCodeLengthCodes = 19;
constexpr int kHeapSize = 2 * kLiteralSymbols + 1;  // 573: leaves and inner nodes of the largest tree
constexpr int kMaxCodeBits = 15;                    // longest literal/length or distance code
constexpr int kMaxCodeLengthBits = 7;               // longest code-length code
constexpr int kEndOfBlock = 256;
constexpr int kSymbolBufferSize = 16384;  // symbols one block can record (a block ends at one fewer)
constexpr int kDistanceBufferSize = 16384;
constexpr unsigned kMatchSymbol = 256;    // symbol buffer entries from here on are matches: 256 + length - 3
constexpr uint32_t kOutBufferSize = 8193;               // bit output is written out in pieces of this size

// One node of a code tree. Leaves are the symbols 0..elems-1, inner nodes are numbered upwards from elems.
struct TreeNode {
  uint16_t freq;  // frequency in the current block
  uint16_t code;  // the code, bit-reversed over len (the bit writer sends the lowest bit first)
  uint16_t dad;   // parent node while the tree is built
  uint16_t len;   // code length in bits; 0 for an unused symbol
};

// A dynamic tree with what its construction needs: the fixed twin (to price the block with fixed codes),
// the extra bits of its symbols and the length limit.
struct TreeDesc {
  TreeNode* tree;
  const TreeNode* fixedTree;  // nullptr for the code-length tree
  const uint8_t* extraBits;
  int extraBase;  // first symbol that has extra bits
  int elems;
  int maxLength;
  int maxCode;  // largest symbol with a non-zero frequency, found by the last build
};

// The tables every member shares: code lookups and the fixed codes of RFC 1951, made at compile time.
struct DeflateConstTables {
  uint8_t lengthCode[256];                // length - 3 -> length code (0..28)
  uint8_t distanceCode[512];              // distance - 1 below 256, then 256 + (distance - 1) / 128
  uint16_t baseLength[kLengthCodes];      // first length - 3 of each length code
  uint16_t baseDistance[kDistanceCodes];  // first distance - 1 of each distance code
  TreeNode fixedLiteralTree[kFixedLiteralSymbols];
  TreeNode fixedDistanceTree[kDistanceCodes];
};

// The tables above and the extra bits of RFC 1951's codes, shared with the thorough compressor
// (deflate_optimal.cpp).
extern const DeflateConstTables kDeflateTables;
extern const uint8_t kDeflateLengthExtraBits[kLengthCodes];
extern const uint8_t kDeflateDistanceExtraBits[kDistanceCodes];
extern const uint8_t kDeflateCodeLengthExtraBits[kCodeLengthCodes];
extern const uint8_t kDeflateCodeLengthOrder[kCodeLengthCodes];  // the order code-length lengths are sent in

// The tables of one member's block writer, in one block of memory.
struct TreeTables {
  TreeNode literalTree[kHeapSize];
  TreeNode distanceTree[2 * kDistanceCodes + 1];
  TreeNode codeLengthTree[2 * kCodeLengthCodes + 1];
  // 1-based min-heap at the low end; finished nodes are stored at the high end. Each entry is a node number
  // in the low 16 bits under its key, frequency << 8 | depth, which orders the heap: the comparisons that
  // sift an entry need no further loads.
  uint64_t heap[kHeapSize];
  uint16_t blCount[kMaxCodeBits + 1];  // codes per length
  // While a block is sent: per buffered symbol (a literal, or kMatchSymbol + length - 3), its code with the
  // extra bits of a length as one value, and the bit count.
  uint32_t symbolBits[512];
  uint8_t symbolBitCount[512];
};

class DeflateTrees {
 public:
  // Writes n bytes to the output archive; returns the I/O result (101 for a short write).
  using WriteFn = std::function<uint16_t(const uint8_t* bytes, uint32_t n)>;

  // Allocates the block buffers, the tables and the output buffer; the symbol and distance buffers hold
  // maxSymbols entries (at most kSymbolBufferSize; a member of n bytes never records more than n symbols in
  // a block). false: an allocation failed (what was allocated is released with the object).
  bool Allocate(EngineMemory& memory, uint32_t maxSymbols);

  // Sets the block writer up for a member and starts the first block. write must outlive the member.
  void InitTrees(int level, const WriteFn* write);

  // Record one symbol. inputSize is the number of input bytes the block covers so far (match finder's
  // position less the block's start). true: the block should end now.
  bool TallyLiteral(uint8_t c, int32_t inputSize) {
    symbols_[symbolCount_] = c;
    ++t_->literalTree[c].freq;
    return NextSymbol(inputSize);
  }
  bool TallyMatch(unsigned distance, unsigned length, int32_t inputSize) {
    unsigned dist = distance - 1;
    unsigned lc = length - 3;
    symbols_[symbolCount_] = static_cast<uint16_t>(kMatchSymbol + lc);
    distances_[matchCount_++] = static_cast<uint16_t>(dist);
    ++t_->literalTree[kEndOfBlock + 1 + c_->lengthCode[lc]].freq;
    ++t_->distanceTree[DistanceCode(dist)].freq;
    return NextSymbol(inputSize);
  }

  // Ends the block: data is its input (storedLength bytes) when it is still in the window, else nullptr.
  // Answers the compressed length of the member so far in bytes.
  uint64_t FlushBlock(const uint8_t* data, int32_t storedLength, bool last);
  // After a block that was not the last: an empty stored block, which ends the output on a byte boundary,
  // and every bit written out (a sync point). Answers the compressed length so far in bytes.
  uint64_t EndWithSyncPoint();

  uint16_t error() const { return error_; }
  // 1 text, 0 other data, 2 not yet decided (no block flushed).
  uint8_t textFlag() const { return textFlag_; }
  // Bytes handed to the write function so far.
  uint64_t bytesOut() const { return bytesOut_; }

 private:
  unsigned DistanceCode(unsigned dist) const {
    return dist < 256 ? c_->distanceCode[dist] : c_->distanceCode[256 + (dist >> 7)];
  }
  bool NextSymbol(int32_t inputSize) {
    ++symbolCount_;
    if (level_ > 2 && (symbolCount_ & 0xFFF) == 0 && EarlyEnd(inputSize)) return true;
    return symbolCount_ == kSymbolBufferSize - 1 || matchCount_ == kDistanceBufferSize;
  }
  bool EarlyEnd(int32_t inputSize) const;

  void StartBlock();
  void SetTextFlag();
  void BuildTree(TreeDesc& desc);
  void SiftDown(int k);
  uint64_t PopHeap();
  void GenBitLengths(TreeDesc& desc);
  void GenCodes(TreeNode* tree, int maxCode);
  void ScanTree(TreeNode* tree, int maxCode);
  void SendTree(const TreeNode* tree, int maxCode);
  int BuildCodeLengthTree();
  void SendAllTrees(int lcodes, int dcodes, int blcodes);
  void CompressBlock(const TreeNode* ltree, const TreeNode* dtree);

  // Bit writer.
  void SendBits(uint32_t value, unsigned length) {
    bitBuffer_ |= static_cast<uint64_t>(value) << bitCount_;
    bitCount_ += length;
    if (bitCount_ >= 32) EmitWord();
  }
  void SendCode(int symbol, const TreeNode* tree) { SendBits(tree[symbol].code, tree[symbol].len); }
  void EmitWord() {
    uint32_t w = static_cast<uint32_t>(bitBuffer_);
    uint8_t* o = out_ + outCount_;
    o[0] = static_cast<uint8_t>(w);
    o[1] = static_cast<uint8_t>(w >> 8);
    o[2] = static_cast<uint8_t>(w >> 16);
    o[3] = static_cast<uint8_t>(w >> 24);
    outCount_ += 4;
    bitBuffer_ >>= 32;
    bitCount_ -= 32;
    if (outCount_ + 4 > kOutBufferSize) WriteOutBuffer();
  }
  void EmitByte(uint8_t b);
  void WriteOutBuffer();
  void WindUp();
  void SendStoredBlock(const uint8_t* data, uint32_t length);
  void Write(const uint8_t* bytes, uint32_t n);

  EngineArray<TreeTables> tables_;
  // The block's symbols in order: a literal byte, or kMatchSymbol + length - 3 with its distance - 1 in the
  // distance buffer. (16-bit entries: the stores cannot alias the writer's own counters.)
  EngineArray<uint16_t> symbolBuffer_;
  EngineArray<uint16_t> distanceBuffer_;
  EngineArray<uint8_t> outBuffer_;

  TreeTables* t_ = nullptr;
  const DeflateConstTables* c_ = nullptr;
  uint16_t* symbols_ = nullptr;
  uint16_t* distances_ = nullptr;
  uint8_t* out_ = nullptr;

  TreeDesc literalDesc_{};
  TreeDesc distanceDesc_{};
  TreeDesc codeLengthDesc_{};

  int heapLen_ = 0;     // entries of the heap under construction
  int storeIndex_ = 0;  // where the root of the tree just built is stored
  int level_ = 0;
  unsigned symbolCount_ = 0;
  unsigned matchCount_ = 0;

  int64_t optLength_ = 0;     // bits of the block with its dynamic codes and their description
  int64_t staticLength_ = 0;  // bits of the block with the fixed codes
  uint64_t compressedLength_ = 0;  // bits written for the member so far (64 bits: members may pass 512 MB)
  uint8_t textFlag_ = 2;

  // Bits not yet in the output buffer sit at the low end of bitBuffer_; bitCount_ < 32 between calls.
  uint64_t bitBuffer_ = 0;
  unsigned bitCount_ = 0;
  uint32_t outCount_ = 0;
  uint64_t bytesOut_ = 0;
  const WriteFn* write_ = nullptr;
  uint16_t error_ = 0;
};

}  // namespace csk
