// Helpers of the deflate compressor tests: running DeflateMember over memory with injected faults, sample
// inputs of their own kinds, and a token-level reader of deflate streams (to check block and match
// properties the output must have).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/memory_codec.h"
#include "support/sample_data.h"

namespace csk::test {

// Compresses input at level over memory buffers.
EncodeRun RunDeflate(const Bytes& input, int level, const EncodeFaults& faults = {});

// Deterministic sample inputs besides the shared random bytes and text.
Bytes Repetitive(size_t n);                // a short phrase repeated, with rare variations
Bytes MixedData(size_t n, uint32_t seed);  // runs of text, random bytes, zeros and structured records

// One decoded symbol of a deflate stream: a literal (length 0) or a match.
struct Token {
  uint16_t length = 0;
  uint16_t distance = 0;
  uint8_t literal = 0;
};

struct StreamBlock {
  int type = 0;  // 0 stored, 1 fixed codes, 2 dynamic codes
  bool final = false;
  size_t symbols = 0;  // literals and matches, without the end of block
  size_t inputBytes = 0;
  size_t bits = 0;  // the block's size in the stream, header to end-of-block code (stored: with padding)
  int longestLiteralCode = 0;
  int longestDistanceCode = 0;
  int longestCodeLengthCode = 0;
};

struct ParsedStream {
  bool ok = false;
  std::string error;
  Bytes data;
  std::vector<StreamBlock> blocks;
  std::vector<Token> tokens;
  size_t bytesUsed = 0;  // bytes of the stream up to the end of the final block
};

// Reads a raw deflate stream completely (an independent decoder written for the tests).
ParsedStream ParseDeflate(const Bytes& stream);

}  // namespace csk::test
