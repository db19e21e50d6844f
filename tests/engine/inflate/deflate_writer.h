// Test helpers for the inflate tests: a bit writer that lays out deflate streams field by field, canonical
// Huffman codes from code lengths, and a runner that decodes a stream from memory as the extraction driver
// would (input in blocks, output flushed every 8193 bytes through a recording sink).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/codec_io.h"
#include "engine/engine_memory.h"

namespace csk::test {

// Packs bits least significant first, as deflate streams do.
class BitWriter {
 public:
  // The low n bits of value, least significant bit first (header fields and extra bits).
  BitWriter& Bits(uint32_t value, unsigned n);
  // A Huffman code of n bits; codes are sent most significant bit first.
  BitWriter& Code(uint32_t code, unsigned n);
  // Pads with zero bits to the next byte boundary.
  BitWriter& Align();
  BitWriter& Byte(uint8_t b) { return Bits(b, 8); }
  std::vector<uint8_t> Finish();  // the bytes, the last one padded with zero bits

 private:
  std::vector<uint8_t> bytes_;
  uint64_t acc_ = 0;
  unsigned count_ = 0;
};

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

struct InflateRun {
  uint16_t result = 0;
  std::vector<uint8_t> output;     // every byte the sink received
  std::vector<uint32_t> flushes;   // size of each flush, in order
  std::vector<uint32_t> totals;    // the running total each flush reported
  uint32_t crc = 0;                // DecodeOutput's CRC register after the run (not complemented)
  uint64_t inputLeft = 0;          // compressed bytes never handed to the decoder
  int allocations = 0;             // engine allocations the run asked for
  uint32_t produced = 0;           // DecodeOutput's count of bytes handed to it
};

struct InflateOptions {
  uint32_t blockSize = kInBlockSize;  // input block size
  int failAllocation = 0;             // make the nth allocation fail (0: none)
  // Input: the read that starts at or after this offset fails with readError (0: never).
  uint32_t failReadAt = 0;
  uint16_t readError = 0;
  // Output: the sink answers sinkError from its nth call on (0: never).
  int failFlush = 0;
  uint16_t sinkError = 0;
};

// Decodes stream with Inflate; after success flushes the tail as the extraction driver does.
InflateRun RunInflate(const std::vector<uint8_t>& stream, const InflateOptions& options = {});

}  // namespace csk::test
