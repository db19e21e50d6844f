// The engine's codecs run over bytes in memory as the archive driver runs them over files. A decoder reads
// a member's compressed bytes in blocks through DecodeInput and writes through DecodeOutput, whose flushes
// of 8193 bytes a recording sink receives; an encoder reads its source and writes its stream through
// EncodeIo. Each run can fail a read, a flush or write, an allocation or a Progress call at a chosen point.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/codec_io.h"
#include "engine/engine_memory.h"
#include "support/sample_data.h"

namespace csk::test {

// ---- decoders ----

struct DecodeOptions {
  uint32_t blockSize = kInBlockSize;  // bytes asked for by each read of the compressed data
  int64_t failReadPast = -1;          // when >= 0: the read that would pass this many bytes fails
  uint16_t readError = 30;            // the I/O result of that read
  int failFlush = 0;                  // from this call of the sink on (1: the first), it answers sinkError
  uint16_t sinkError = 101;
  int failAllocation = 0;  // this engine allocation (1: the first) fails
};

struct DecodeRun {
  uint16_t error = 0;             // the decoder's result, or the last flush's after the decoder's success
  Bytes bytes;                    // what the sink received, then what a failed run left unflushed
  std::vector<uint32_t> flushes;  // bytes in each call of the sink, in order
  std::vector<uint32_t> totals;   // the running total each call of the sink reported
  uint32_t crc = 0;               // CRC-32 of the flushed bytes, finished (comparable with a stored one)
  bool endOfInput = false;        // the decoder asked for a byte after the data was used up
  uint64_t inputLeft = 0;         // compressed bytes never handed to the decoder
  uint32_t produced = 0;          // bytes DecodeOutput was handed
  int allocations = 0;            // engine allocations the run asked for
};

using DecoderFn = std::function<uint16_t(DecodeInput& in, DecodeOutput& out, EngineMemory& memory)>;

// Runs decoder over stream as the extraction driver does: the decoder, then, when it succeeded, the last
// flush of what is still waiting.
DecodeRun RunDecoder(const DecoderFn& decoder, const Bytes& stream, const DecodeOptions& options = {});

// Runs the engine's decoder of a ZIP method (1 shrunk, 2 to 5 reduced, 6 imploded with the general-purpose
// flags, 8 deflated) over a member's compressed bytes.
DecodeRun DecodeMember(uint16_t method, uint16_t flags, const Bytes& stream, uint32_t uncompressedSize,
                       const DecodeOptions& options = {});

// ---- encoders ----

struct EncodeFaults {
  uint32_t maxRead = 0;     // when not 0, a read delivers at most this many bytes (a slow device)
  int failRead = 0;         // this read (1: the first) fails with readError
  int64_t failReadAt = -1;  // a read that starts at or after this source offset fails with readError
  uint16_t readError = 100;
  int64_t endAt = -1;        // the source delivers nothing from this offset on
  int64_t sourceSize = -1;   // the size the encoder is told, when not the source's length
  int failWrite = 0;         // this write (1: the first) stores nothing and fails with 101
  bool withProgress = true;  // a Progress call-back that records each call is installed
  int stopAtProgress = 0;    // this Progress call (1: the first) answers false
  int failAllocation = 0;    // this engine allocation (1: the first) fails
};

// An encoder's source and stream in memory. Not copyable: io refers to it. The read, write and Progress
// faults are looked at on each call, so a test may change them after construction; sourceSize,
// withProgress and failAllocation take effect at construction.
class MemoryEncoder {
 public:
  explicit MemoryEncoder(Bytes source, const EncodeFaults& faults = {});
  MemoryEncoder(const MemoryEncoder&) = delete;
  MemoryEncoder& operator=(const MemoryEncoder&) = delete;

  EncodeFaults faults;
  EngineMemory memory;
  EncodeIo io;
  Bytes source;
  Bytes out;                                            // every byte written
  std::vector<std::pair<uint32_t, uint32_t>> progress;  // (done, total) of each Progress call
  int reads = 0;
  int writes = 0;
  int readsAfterFailure = 0;   // reads and Progress calls after a fault was given
  int writesAfterFailure = 0;  // writes after a fault was given

 private:
  size_t readPos_ = 0;
  bool failed_ = false;
};

struct EncodeRun {
  EncodeResult result;
  Bytes out;
  std::vector<std::pair<uint32_t, uint32_t>> progress;
  int reads = 0;
  int writes = 0;
  int readsAfterFailure = 0;
  int writesAfterFailure = 0;
};

// Runs encode (an engine encoder over io) over input in memory with the given faults.
EncodeRun RunEncoder(const std::function<EncodeResult(EncodeIo& io)>& encode, const Bytes& input,
                     const EncodeFaults& faults = {});

}  // namespace csk::test
