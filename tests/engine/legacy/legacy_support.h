// Test helpers for the explode, unshrink and unreduce decoders: walk an archive's central directory, and
// write imploded, shrunk and reduced streams through the shared bit writer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/bit_stream.h"
#include "support/sample_data.h"

namespace csk::test {

// One member as the central directory describes it.
struct Member {
  std::string name;  // raw name bytes
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  Bytes data;  // the compressed data, located through the local header
};

// Every member of the archive in directory order; empty when the archive cannot be walked.
std::vector<Member> ReadMembers(const Bytes& archive);

// Imploded streams over flat trees: every literal 8 bits, every length and distance symbol 6 bits, so that
// symbol s of an n-symbol tree has the code n - 1 - s (the code assignment of a tree of equal lengths).
class ImplodeWriter {
 public:
  explicit ImplodeWriter(uint16_t flags);
  // The standard flat tree descriptions (literal tree only with flag 0x0004).
  ImplodeWriter& FlatTrees();
  ImplodeWriter& Literal(uint8_t byte);
  // A match; distance 1 to 4096 (8192 with flag 0x0002), length from the minimum match up to it + 318.
  ImplodeWriter& Match(uint32_t distance, uint32_t length);
  uint32_t MinimumMatch() const { return literalTree_ ? 3 : 2; }
  BitWriter bits;

 private:
  bool literalTree_;
  unsigned lowBits_;
};

// Shrunk streams: codes at the current code size.
class ShrinkWriter {
 public:
  ShrinkWriter& Code(unsigned code);
  ShrinkWriter& Codes(std::initializer_list<unsigned> codes);
  ShrinkWriter& Wider();         // 256, 1
  ShrinkWriter& PartialClear();  // 256, 2
  Bytes Finish() const { return bits.Finish(); }
  BitWriter bits;
  unsigned codeSize = 9;
};

// Reduced streams: follower sets, then bytes of the inner layer coded with the set of the byte before.
class ReduceWriter {
 public:
  // sets[v] is the follower set of byte v (all empty when not given). Writes them for 255 down to 0.
  explicit ReduceWriter(const std::vector<Bytes>& sets = {});
  // The inner byte c as a plain byte (8 bits after an empty set; a 1 bit and 8 bits otherwise).
  ReduceWriter& Plain(uint8_t c);
  // The inner byte at index i of the previous byte's set (a 0 bit and the index).
  ReduceWriter& Follower(unsigned index);
  ReduceWriter& Plains(const Bytes& bytes);
  Bytes Finish() const { return bits.Finish(); }
  BitWriter bits;

 private:
  std::vector<Bytes> sets_;
  uint8_t last_ = 0;
};

}  // namespace csk::test
