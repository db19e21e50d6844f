// Test helpers for the inflate tests: canonical Huffman codes from code lengths, and matches, dynamic block
// headers and symbols written with them through the shared bit writer.
#pragma once

#include <cstdint>
#include <vector>

#include "support/bit_stream.h"

namespace csk::test {

// A canonical Huffman code (RFC 1951, 3.2.2) built from code lengths; writes symbols with a BitWriter.
struct HuffmanCode {
  explicit HuffmanCode(std::vector<uint8_t> lengths);
  // Writes symbol's code; a symbol without a code is a mistake in the test itself.
  void Put(BitWriter& w, unsigned symbol) const;
  std::vector<uint8_t> lengths;
  std::vector<uint32_t> codes;
};

// The fixed literal/length code (288 symbols) and distance code (5 bits each; 30 and 31 take code space but
// are not valid distances).
HuffmanCode FixedLitCode();
HuffmanCode FixedDistCode();

// Writes a match (length 3..258, distance 1..32768) with the given codes, extra bits included.
void PutMatch(BitWriter& w, const HuffmanCode& lit, const HuffmanCode& dist, unsigned length, unsigned distance);

// Writes a dynamic block header (after the final bit and type 2) for these literal/length and distance code
// lengths, sent one by one with a code-length code that gives symbols 0..15 four bits each (no repeats).
void PutDynamicHeader(BitWriter& w, const std::vector<uint8_t>& litLengths, const std::vector<uint8_t>& distLengths);

// Writes literals and matches with one pair of codes and keeps the bytes they stand for, with the decoder's
// rule that a distance reaching before the first byte copies zeros.
struct SymbolWriter {
  SymbolWriter(BitWriter& w, const HuffmanCode& lit, const HuffmanCode& dist, std::vector<uint8_t>& expected)
      : w(w), lit(lit), dist(dist), expected(expected) {}
  void Literal(uint8_t b) {
    lit.Put(w, b);
    expected.push_back(b);
  }
  void Match(unsigned length, unsigned distance) {
    PutMatch(w, lit, dist, length, distance);
    for (unsigned i = 0; i < length; ++i) {
      size_t at = expected.size();
      expected.push_back(at >= distance ? expected[at - distance] : 0);
    }
  }
  void EndOfBlock() { lit.Put(w, 256); }
  BitWriter& w;
  const HuffmanCode& lit;
  const HuffmanCode& dist;
  std::vector<uint8_t>& expected;
};

}  // namespace csk::test
