// Explode: decoder of imploded members (method 6).
//
// Format: the member starts with two or three Shannon-Fano trees, each sent as run-length coded bit
// lengths: the literal tree (256 symbols, present with flag 0x0004), then the length tree and the distance
// tree (64 symbols each). Then come tokens until the member's size is reached or its data runs out: a 1
// bit and a literal (coded with the literal tree, or 8 plain bits), or a 0 bit and a match: 6 plain low
// bits of the distance (7 with flag 0x0002, the 8192-byte dictionary), its high part from the distance
// tree, then the length from the length tree (symbol 63 adds 8 plain bits) plus the minimum match (3 with
// a literal tree, else 2). Matches copy from the output buffer, where output byte t lies at t mod 8193;
// positions before the member's first byte read as 0. A token is always decoded and written whole, so a
// damaged member may overshoot its size by one match; the CRC-32 then tells.
//
// Codes: the trees assign codes as the format defines them (longest codes get the smallest values), kept
// bit-reversed so that they compare with bits in stream order. The defining decode walks the sorted
// entries one bit at a time; a first-level table indexed by the next kFastBits bits gives the same
// symbol and the same number of bits for every bit pattern, including the damaged ones, and the longer
// codes fall back to the same walk over a peeked window. A pattern that matches no code decodes as
// symbol 0 after as many bits as the tree's longest code: the walk has then run out of entries.
//
// Tree descriptions that define fewer lengths than the tree has symbols (the format asks for exactly 256 or
// 64) leave the remaining symbols absent: they get no code and are never decoded. Code bytes that would
// define symbols past the last one are read and ignored.
#include "engine/explode.h"

#include "engine/legacy_codec_io.h"

namespace csk {
namespace {

constexpr unsigned kFastBits = 10;  // width of the first-level decode table
constexpr unsigned kMaxCodeBits = 16;

struct ShannonFanoTree {
  struct Entry {
    uint16_t code;  // bit-reversed: the first bit of the code is bit 0
    uint8_t value;
    uint8_t bitLength;  // 1 to 16
  };
  unsigned symbolCount;
  unsigned entryCount;    // symbols that have a bit length, sorted by bit length then value
  unsigned longest;       // longest bit length among them
  unsigned fastBits;      // index width of fast[]: min(longest, kFastBits), at least 1
  unsigned firstLong;     // first entry longer than fastBits
  unsigned noMatchBits;   // bits a pattern that matches no code consumes
  Entry entries[256];
  // value | bitLength << 8 for each pattern of fastBits bits; 0 when the walk needs more bits.
  uint16_t fast[1u << kFastBits];
};

uint16_t Reverse16(uint16_t v) {
  v = static_cast<uint16_t>(((v >> 1) & 0x5555) | ((v & 0x5555) << 1));
  v = static_cast<uint16_t>(((v >> 2) & 0x3333) | ((v & 0x3333) << 2));
  v = static_cast<uint16_t>(((v >> 4) & 0x0F0F) | ((v & 0x0F0F) << 4));
  return static_cast<uint16_t>((v >> 8) | (v << 8));
}

void BuildFastTable(ShannonFanoTree& tree) {
  const unsigned size = 1u << tree.fastBits;
  for (unsigned p = 0; p < size; ++p) tree.fast[p] = 0;
  tree.firstLong = tree.entryCount;
  // In sorted order the first code that fits a pattern is the one the walk finds, so earlier entries
  // keep their slots. A code with bits above its length (a damaged, over-full tree) matches nothing.
  for (unsigned i = 0; i < tree.entryCount; ++i) {
    const ShannonFanoTree::Entry& e = tree.entries[i];
    if (e.bitLength > tree.fastBits) {
      tree.firstLong = i;
      break;
    }
    if (e.code >> e.bitLength) continue;
    const auto slot = static_cast<uint16_t>(e.value | e.bitLength << 8);
    for (unsigned p = e.code; p < size; p += 1u << e.bitLength) {
      if (tree.fast[p] == 0) tree.fast[p] = slot;
    }
  }
  if (tree.longest <= tree.fastBits) {
    const auto none = static_cast<uint16_t>(tree.noMatchBits << 8);
    for (unsigned p = 0; p < size; ++p) {
      if (tree.fast[p] == 0) tree.fast[p] = none;
    }
  }
}

// ReadTree: the bit lengths, their sort and the codes.
void ReadTree(LsbBitReader& bits, ShannonFanoTree& tree, unsigned symbolCount) {
  uint8_t lengths[256] = {};
  tree.symbolCount = symbolCount;
  tree.longest = 0;
  unsigned codeBytes = bits.Bits(8) + 1;
  unsigned symbol = 0;
  for (unsigned i = 0; i < codeBytes; ++i) {
    unsigned byte = bits.Bits(8);
    unsigned count = (byte >> 4) + 1;
    unsigned length = (byte & 0x0F) + 1;
    if (symbol >= symbolCount) continue;
    for (unsigned k = 0; k < count && symbol < symbolCount; ++k) lengths[symbol++] = static_cast<uint8_t>(length);
    if (length > tree.longest) tree.longest = length;
  }

  // The entries sorted by bit length, ties by symbol. Every (length, symbol) key is unique, so this order
  // is the one any sort by that key gives (a gap-halving exchange sort included); counting the lengths
  // gets it in one pass instead of repeated exchange passes over up to 256 entries per tree.
  unsigned count[kMaxCodeBits + 1] = {};
  for (unsigned s = 0; s < symbolCount; ++s) ++count[lengths[s]];
  unsigned next[kMaxCodeBits + 1] = {};
  tree.entryCount = 0;
  for (unsigned l = 1; l <= kMaxCodeBits; ++l) {
    next[l] = tree.entryCount;
    tree.entryCount += count[l];
  }
  for (unsigned s = 0; s < symbolCount; ++s) {
    if (lengths[s] == 0) continue;  // absent
    tree.entries[next[lengths[s]]++] = {0, static_cast<uint8_t>(s), lengths[s]};
  }

  // From the longest code to the shortest: the code grows by the increment of the length before it.
  uint16_t code = 0;
  uint32_t increment = 0;
  unsigned lastLength = 0;
  for (unsigned i = tree.entryCount; i-- > 0;) {
    ShannonFanoTree::Entry& e = tree.entries[i];
    code = static_cast<uint16_t>(code + increment);
    if (e.bitLength != lastLength) {
      lastLength = e.bitLength;
      increment = 1u << (kMaxCodeBits - lastLength);
    }
    e.code = Reverse16(code);
  }

  tree.noMatchBits = tree.longest > 0 ? tree.longest : 1;  // the walk takes at least one bit
  tree.fastBits = tree.noMatchBits < kFastBits ? tree.noMatchBits : kFastBits;
  BuildFastTable(tree);
}

// DecodeSymbol. On entry the reader shows at least kMaxCodeBits bits (or all that remain).
uint8_t DecodeSymbol(LsbBitReader& bits, const ShannonFanoTree& tree) {
  const uint16_t slot = tree.fast[bits.Peek(tree.fastBits)];
  if (slot != 0) {
    bits.Skip(slot >> 8);
    return static_cast<uint8_t>(slot);
  }
  // Longer than the table: the first longer entry, in sorted order, whose code fits.
  const uint32_t window = bits.Peek(kMaxCodeBits);
  for (unsigned i = tree.firstLong; i < tree.entryCount; ++i) {
    const ShannonFanoTree::Entry& e = tree.entries[i];
    if ((window & ((1u << e.bitLength) - 1)) == e.code) {
      bits.Skip(e.bitLength);
      return e.value;
    }
  }
  bits.Skip(tree.noMatchBits);
  return 0;
}

}  // namespace

uint16_t Explode(DecodeInput& in, DecodeOutput& out, EngineMemory& memory, uint16_t flags,
                 uint64_t uncompressedSize) {
  const bool literalTree = (flags & 0x0004) != 0;
  const unsigned distanceLowBits = (flags & 0x0002) ? 7 : 6;
  const uint32_t minimumMatch = literalTree ? 3 : 2;

  EngineArray<ShannonFanoTree> trees(memory, literalTree ? 3 : 2);
  if (!trees) return kErrNoMemory;
  ShannonFanoTree& lengthTree = trees[0];
  ShannonFanoTree& distanceTree = trees[1];

  LsbBitReader bits(in);
  if (literalTree) ReadTree(bits, trees[2], 256);
  ReadTree(bits, lengthTree, 64);
  ReadTree(bits, distanceTree, 64);

  // Each pass decodes one whole token. The longest one (a match: 1 + 7 plain bits, two codes of at most
  // 16 bits, 8 extra length bits) fits in one Ensure.
  static_assert(1 + 7 + 2 * kMaxCodeBits + 8 <= LsbBitReader::kMaxEnsure, "a token fits the bit window");
  while (!bits.PastEnd() && out.total < uncompressedSize && !out.Failed()) {
    bits.Ensure(LsbBitReader::kMaxEnsure);
    const bool literal = bits.Peek(1) != 0;
    bits.Skip(1);
    if (literal) {
      uint8_t byte;
      if (literalTree) {
        byte = DecodeSymbol(bits, trees[2]);
      } else {
        byte = static_cast<uint8_t>(bits.Peek(8));
        bits.Skip(8);
      }
      out.PutByte(byte);
      continue;
    }
    uint32_t distance = bits.Peek(distanceLowBits);
    bits.Skip(distanceLowBits);
    distance += (static_cast<uint32_t>(DecodeSymbol(bits, distanceTree)) << distanceLowBits) + 1;
    uint32_t length = DecodeSymbol(bits, lengthTree);
    if (length == 63) {
      length += bits.Peek(8);
      bits.Skip(8);
    }
    CopyFromHistory(out, distance, length + minimumMatch);
  }
  bits.Finish();
  return in.error != 0 ? in.error : out.error;
}

}  // namespace csk
