// Helpers of the deflate compressor tests: running DeflateMember over memory with injected faults, sample
// inputs, a token-level reader of deflate streams (to check block and match properties the output must have),
// and round-trip checks through Python's zlib and through the engine's own Inflate.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/codec_io.h"

namespace csk::test {

using Bytes = std::vector<uint8_t>;

struct DeflateRun {
  EncodeResult result;
  Bytes out;                                           // every byte passed to writeOut
  std::vector<std::pair<uint32_t, uint32_t>> progress;  // (done, total) of each Progress call
  int reads = 0;
  int writes = 0;
  int writesAfterFailure = 0;
  int readsAfterFailure = 0;
};

struct DeflateFaults {
  bool withProgress = true;
  int stopAtProgressCall = 0;  // this Progress call (1 = first) answers false
  int failRead = 0;            // this read (1 = first) fails with readError
  uint16_t readError = 5;
  int failWrite = 0;           // this write (1 = first) fails with 101
  uint32_t maxRead = 0;        // when not 0, reads deliver at most this many bytes
  int failAllocation = 0;      // this engine allocation (1 = first) fails
  int64_t sourceSize = -1;     // recorded size when not the input's length
};

// Compresses input at level over memory buffers.
DeflateRun RunDeflate(const Bytes& input, int level, const DeflateFaults& faults = {});

// Deterministic sample inputs.
Bytes RandomBytes(size_t n, uint32_t seed);
Bytes SampleText(size_t n, uint32_t seed);   // words and punctuation, in lines
Bytes Repetitive(size_t n);                  // a short phrase repeated, with rare variations
Bytes MixedData(size_t n, uint32_t seed);    // runs of text, random bytes, zeros and structured records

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

// Round trip through Python's zlib (raw deflate): each case is (name, original, compressed). Returns the
// names of the cases that failed, with a reason each; sets available to false when python3 is missing.
struct ZlibCase {
  std::string name;
  const Bytes* original;
  const Bytes* compressed;
};
std::vector<std::string> CheckWithPythonZlib(const std::vector<ZlibCase>& cases, bool& available);

// Inflates a whole stream with the engine's Inflate; returns its result code.
uint16_t InflateAll(const Bytes& stream, size_t expectedSize, Bytes& out);

}  // namespace csk::test
