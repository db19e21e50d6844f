// The engine's codecs over bytes in memory (see the header).
#include "support/memory_codec.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/explode.h"
#include "engine/inflate.h"
#include "engine/unreduce.h"
#include "engine/unshrink.h"

namespace csk::test {

// Codecs run here against byte vectors, with callbacks in place of files that also record calls
// and inject failures. For decoding, RunDecoder feeds the stream in, gathers each flush into the
// run and finishes the last buffer itself; DecodeMember picks the decoder by method number. For
// encoding, MemoryEncoder wires an EncodeIo to its own source, output and counters, and RunEncoder
// moves the results out once the encoder returns.
DecodeRun RunDecoder(const DecoderFn& decoder, const Bytes& stream, const DecodeOptions& options) {
  DecodeRun run;
  size_t offset = 0;
  Bytes inBuffer(options.blockSize);
  DecodeInput in(
      [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
        got = 0;
        size_t n = std::min<size_t>(want, stream.size() - offset);
        // A read that would cross the limit fails whole and delivers nothing: with failReadPast
        // 100 and offset 96, 4 bytes pass but 8 fail. A negative limit turns this off.
        if (options.failReadPast >= 0 && offset + n > static_cast<size_t>(options.failReadPast)) {
          return options.readError;
        }
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(offset), n, dst);
        offset += n;
        got = static_cast<uint32_t>(n);
        return 0;
      },
      static_cast<uint32_t>(stream.size()), inBuffer.data(), options.blockSize);
  Bytes outBuffer(kOutFlushSize);
  DecodeOutput out(
      [&](const uint8_t* bytes, uint32_t n, uint32_t total) -> uint16_t {
        run.bytes.insert(run.bytes.end(), bytes, bytes + n);
        run.flushes.push_back(n);
        run.totals.push_back(total);
        // The chunk is recorded before the verdict, so a failing flush still shows in bytes,
        // flushes and totals. Every flush from number failFlush on fails.
        bool failing = options.failFlush != 0 && static_cast<int>(run.flushes.size()) >= options.failFlush;
        return failing ? options.sinkError : 0;
      },
      outBuffer.data(), &in);
  EngineMemory memory;
  if (options.failAllocation != 0) memory.FailAllocation(options.failAllocation);

  run.error = decoder(in, out, memory);
  if (run.error == 0) {
    // What the driver does next: the last partial buffer.
    if (out.count > 0) out.Flush();
    // Taken from out because the last flush can fail after the decoder has returned 0.
    run.error = out.error;
  } else {
    // The unflushed tail stays visible to tests that look at the bytes of a failed run.
    run.bytes.insert(run.bytes.end(), outBuffer.begin(), outBuffer.begin() + out.count);
  }
  // CRC-32 ends with a complement, applied here to the running value.
  run.crc = ~out.crc;
  run.endOfInput = in.endOfInput;
  run.inputLeft = in.Remaining();
  run.produced = out.total;
  run.allocations = memory.Counted();
  return run;
}

DecodeRun DecodeMember(uint16_t method, uint16_t flags, const Bytes& stream, uint32_t uncompressedSize,
                       const DecodeOptions& options) {
  return RunDecoder(
      [&](DecodeInput& in, DecodeOutput& out, EngineMemory& memory) -> uint16_t {
        if (method == 1) return Unshrink(in, out, memory, uncompressedSize);
        // Methods 2 to 5 are passed on as 1 to 4.
        if (method >= 2 && method <= 5) return Unreduce(in, out, memory, method - 1, uncompressedSize);
        if (method == 6) return Explode(in, out, memory, flags, uncompressedSize);
        // No size is passed: a deflate stream marks its own last block.
        if (method == 8) return Inflate(in, out, memory);
        ADD_FAILURE() << "no decoder for method " << method;
        return 0xFFFF;
      },
      stream, options);
}

// The callbacks capture this, so the encoder must stay at one address while io is in use.
MemoryEncoder::MemoryEncoder(Bytes data, const EncodeFaults& f) : faults(f), source(std::move(data)) {
  if (faults.failAllocation > 0) memory.FailAllocation(faults.failAllocation);
  io.memory = &memory;
  // The size told to the encoder can differ from what readSource delivers, as when a source
  // changes after it was measured.
  io.sourceSize = faults.sourceSize >= 0 ? static_cast<uint32_t>(faults.sourceSize)
                                         : static_cast<uint32_t>(source.size());
  io.readSource = [this](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
    ++reads;
    if (failed_) ++readsAfterFailure;
    got = 0;
    // failRead hits one call, counted from 1; failReadAt hits each read that starts at or past
    // that position, so a read starting below it may still run across.
    if (faults.failRead == reads ||
        (faults.failReadAt >= 0 && readPos_ >= static_cast<size_t>(faults.failReadAt))) {
      failed_ = true;
      return faults.readError;
    }
    size_t end =
        faults.endAt >= 0 ? std::min(source.size(), static_cast<size_t>(faults.endAt)) : source.size();
    // At or past the end n is 0: the read succeeds with got 0, which is how the source ends.
    size_t n = readPos_ < end ? end - readPos_ : 0;
    n = std::min<size_t>(n, want);
    if (faults.maxRead != 0) n = std::min<size_t>(n, faults.maxRead);
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(readPos_), n, dst);
    readPos_ += n;
    got = static_cast<uint32_t>(n);
    return 0;
  };
  io.writeOut = [this](const uint8_t* bytes, uint32_t n) -> uint16_t {
    ++writes;
    if (failed_) ++writesAfterFailure;
    // Only this one call fails, and its bytes are not added to out; later writes succeed but count
    // in writesAfterFailure.
    if (faults.failWrite == writes) {
      failed_ = true;
      return 101;
    }
    out.insert(out.end(), bytes, bytes + n);
    return 0;
  };
  if (faults.withProgress) {
    io.progress = [this](uint32_t done, uint32_t total) {
      progress.emplace_back(done, total);
      // Progress calls after a failure share the read counter, so 0 there means neither callback
      // was used again.
      if (failed_) ++readsAfterFailure;
      // The current call is already in the list, so 1 stops at the first report.
      if (faults.stopAtProgress == static_cast<int>(progress.size())) {
        failed_ = true;
        return false;
      }
      return true;
    };
  }
}

EncodeRun RunEncoder(const std::function<EncodeResult(EncodeIo& io)>& encode, const Bytes& input,
                     const EncodeFaults& faults) {
  MemoryEncoder m(input, faults);
  EncodeRun run;
  run.result = encode(m.io);
  run.out = std::move(m.out);
  run.progress = std::move(m.progress);
  run.reads = m.reads;
  run.writes = m.writes;
  run.readsAfterFailure = m.readsAfterFailure;
  run.writesAfterFailure = m.writesAfterFailure;
  return run;
}

}  // namespace csk::test
