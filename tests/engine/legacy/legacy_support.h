// Test helpers for the explode, unshrink and unreduce decoders: run a decoder over bytes in memory, walk an
// archive's central directory, get the bytes an outside unzip gives for a member, and write bit streams
// least significant bit first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/codec_io.h"
#include "engine/engine_memory.h"

namespace csk::test {

using Bytes = std::vector<uint8_t>;

// How a run over memory reads its input.
struct FeedOptions {
  uint32_t blockSize = 4096;       // bytes per read of the member's data
  int64_t failAfter = -1;          // when >= 0: the read that would pass this many bytes fails
  uint16_t readError = 30;         // the I/O result of that failed read
  uint16_t sinkError = 0;          // when not 0: the first flush's sink returns this
};

struct Decoded {
  Bytes bytes;            // everything produced, flushed or not
  uint16_t error = 0;     // the decoder's return value
  uint32_t crc = 0;       // CRC-32 of the produced bytes (complemented, comparable with a stored CRC)
  bool endOfInput = false;
  int flushes = 0;        // calls of the sink
};

// Runs decoder over data as the extraction driver does: the decoder, then a last flush when it returned 0.
using DecoderFn = std::function<uint16_t(DecodeInput& in, DecodeOutput& out)>;
Decoded Run(const DecoderFn& decoder, const Bytes& data, const FeedOptions& options = {});

// Runs the decoder of method (1 shrunk, 2 to 5 reduced, 6 imploded) over data, as the extraction driver
// does: the decoder, then a last flush when it returned 0.
Decoded Decode(int method, uint16_t flags, const Bytes& data, uint32_t uncompressedSize,
               const FeedOptions& options = {}, EngineMemory* memory = nullptr);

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

Bytes ReadFile(const std::filesystem::path& path);
// Every member of the archive in directory order; empty when the archive cannot be walked.
std::vector<Member> ReadMembers(const Bytes& archive);

// True when an outside `unzip` can be run.
bool HaveUnzip();
// What `unzip -p` prints for the member named name (raw bytes), or nothing when it fails.
std::optional<Bytes> UnzipMember(const std::filesystem::path& archive, const std::string& name);
// What `unzip -p` prints for the whole archive: every member it can decode, in directory order.
std::optional<Bytes> UnzipAll(const std::filesystem::path& archive);

// Bits least significant first, the order in which the decoders read them.
class BitWriter {
 public:
  // The low n bits of value, its bit 0 first.
  BitWriter& Put(uint32_t value, unsigned n);
  // A code of n bits sent from its most significant bit down (how Shannon-Fano codes travel).
  BitWriter& PutCode(uint32_t code, unsigned n);
  // The bytes so far, the last one padded with 0 bits.
  Bytes Finish() const;

 private:
  Bytes bytes_;
  unsigned used_ = 0;  // bits used in the last byte (0 to 7; 0: start a new byte)
};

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
