// Test helpers for the inflate tests: canonical codes and what is written with them.
#include "deflate_writer.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "support/deflate_format.h"

namespace csk::test {

// Builds canonical Huffman codes from code lengths and writes symbols, matches and dynamic block
// headers with them. The constructor assigns the codes that Put later sends, and the other writers
// go through Put. Lengths must be at most 15, and 0 means the symbol has no code.
HuffmanCode::HuffmanCode(std::vector<uint8_t> l) : lengths(std::move(l)), codes(lengths.size()) {
  unsigned count[16] = {};
  for (uint8_t len : lengths) ++count[len];
  count[0] = 0;
  unsigned next[16] = {};
  unsigned code = 0;
  for (unsigned len = 1; len < 16; ++len) {
    // First code of each length: lengths 1, 2, 2 give 0 for length 1 and 2 for length 2, so the
    // symbols get 0, 10 and 11 in binary.
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  for (size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  }
}

void HuffmanCode::Put(BitWriter& w, unsigned symbol) const {
  if (symbol >= lengths.size() || lengths[symbol] == 0) {
    std::fprintf(stderr, "test stream uses symbol %u, which has no code\n", symbol);
    std::abort();
  }
  w.Code(codes[symbol], lengths[symbol]);
}

HuffmanCode FixedLitCode() {
  std::vector<uint8_t> l(288);
  for (unsigned s = 0; s < 288; ++s) l[s] = FixedLiteralLength(s);
  return HuffmanCode(l);
}

HuffmanCode FixedDistCode() { return HuffmanCode(std::vector<uint8_t>(32, kFixedDistanceLength)); }

void PutMatch(BitWriter& w, const HuffmanCode& lit, const HuffmanCode& dist, unsigned length,
              unsigned distance) {
  assert(length >= 3 && length <= 258 && distance >= 1 && distance <= 32768);
  unsigned l = LengthIndexOf(length);  // 258 has its own symbol; 227..257 use 284 with 5 extra bits
  lit.Put(w, 257 + l);
  w.Bits(length - kLengthBase[l], kLengthExtra[l]);
  unsigned d = DistanceSymbolOf(distance);
  dist.Put(w, d);
  // Distance 300 has base 257, so 43 goes out in 7 extra bits.
  w.Bits(distance - kDistanceBase[d], kDistanceExtra[d]);
}

void PutDynamicHeader(BitWriter& w, const std::vector<uint8_t>& litLengths,
                      const std::vector<uint8_t>& distLengths) {
  // At least 257 lengths are needed, or the subtraction wraps.
  w.Bits(static_cast<uint32_t>(litLengths.size() - 257), 5);  // HLIT
  w.Bits(static_cast<uint32_t>(distLengths.size() - 1), 5);   // HDIST
  w.Bits(19 - 4, 4);                                          // HCLEN: all 19 code-length code lengths
  std::vector<uint8_t> pre(19, 0);
  for (unsigned s = 0; s < 16; ++s) pre[s] = 4;  // 16 symbols of 4 bits: a complete code
  for (unsigned i = 0; i < 19; ++i) w.Bits(pre[kCodeLengthOrder[i]], 3);
  HuffmanCode preCode(pre);
  // Both sets form one run of lengths, literals first. A length above 15 has no code here and
  // makes Put abort.
  for (uint8_t len : litLengths) preCode.Put(w, len);
  for (uint8_t len : distLengths) preCode.Put(w, len);
}

}  // namespace csk::test
