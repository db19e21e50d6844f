// The small interfaces between the archive driver and the codecs.
// Decoders read a member's compressed bytes through DecodeInput and write what they produce through
// DecodeOutput; encoders read the source file and write the archive through EncodeIo. The driver (the
// extractor or the writer) owns the files, the call-backs and the result codes; a codec only sees bytes.
//
// Decoder side, the extraction state in brief:
//   - DecodeInput holds the member's compressed bytes not yet consumed: the bytes [next, end) of the current
//     block, then bytesLeft bytes still in the archive. Blocks are read on demand. endOfInput is set when a
//     byte is asked for after the data is used up, or after a read error (then error holds the I/O result).
//   - DecodeOutput collects produced bytes; every time it holds kOutFlushSize (8193) bytes it is flushed:
//     CRC-32 over the bytes, then the sink (write the output file unless testing, then Progress). A flush
//     that fails stores the error and stops the input, so that the decoder soon meets endOfInput.
//     Byte t of a member (counted from 0) is flushed in the flush number t / 8193, which fixes the
//     progress cadence whatever a decoder's inner buffering.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>

#include "engine/crc32.h"
#include "engine/engine_errors.h"
#include "engine/engine_memory.h"

namespace csk {

constexpr uint32_t kInBlockSize = 4096;   // archive reads for a member's compressed data
constexpr uint32_t kOutFlushSize = 8193;  // output buffer and history window of extraction

class DecodeInput {
 public:
  // Reads up to want bytes of the member's data from the archive into dst; got is what arrived. Returns
  // the I/O result (0 on success).
  using ReadFn = std::function<uint16_t(uint8_t* dst, uint32_t want, uint32_t& got)>;

  // buffer/capacity: the block buffer (at least kInBlockSize bytes is usual; a larger one only means
  // fewer reads). compressedSize: the member's compressed size.
  DecodeInput(ReadFn read, uint64_t compressedSize, uint8_t* buffer, uint32_t capacity)
      : read_(std::move(read)), buffer_(buffer), capacity_(capacity), bytesLeft(compressedSize) {}

  // Loads the next block into [next, end). Returns false, and sets endOfInput, when no byte remains or the
  // read failed. Only call it when next == end.
  bool Refill();

  // The driver's byte source: the next byte, landing in bitByte. At the end the bit byte keeps its value
  // and endOfInput is set.
  uint8_t ReadByte() {
    if (next < end || Refill()) bitByte = *next++;
    return bitByte;
  }

  // n bits (1 to 16), least significant bit first, as the driver's GetBits delivers them.
  uint32_t GetBits(unsigned n);

  // Stops further input (an output failure ends decoding this way).
  void Stop() {
    bytesLeft = 0;
    next = end;
  }

  // Compressed bytes not yet handed to the decoder: the rest of the block plus what is still in the archive.
  uint64_t Remaining() const { return static_cast<uint64_t>(end - next) + bytesLeft; }

  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;
  uint8_t bitByte = 0;
  uint8_t bitsLeft = 0;
  bool endOfInput = false;
  uint16_t error = 0;  // I/O result of the failed read, if any

 private:
  ReadFn read_;
  uint8_t* buffer_;
  uint32_t capacity_;

 public:
  uint64_t bytesLeft;  // member bytes still in the archive
};

class DecodeOutput {
 public:
  // Receives each flushed block: writes it (unless testing) and reports progress with total, the bytes
  // produced so far. Returns 0, an I/O result, or 2926 when Progress answered false.
  using SinkFn = std::function<uint16_t(const uint8_t* data, uint32_t n, uint64_t total)>;

  // buffer: kOutFlushSize bytes.
  DecodeOutput(SinkFn sink, uint8_t* buffer, DecodeInput* input = nullptr)
      : sink_(std::move(sink)), buffer_(buffer), input_(input) {}

  void PutByte(uint8_t b) {
    buffer_[count++] = b;
    ++total;
    if (count == kOutFlushSize) Flush();
  }
  void Put(const uint8_t* bytes, uint32_t n);

  // FlushOutput: CRC-32 and the sink over the waiting bytes. Does nothing once an error is stored.
  void Flush();

  // The buffer, where byte t of the member lies at index t mod 8193 until it is overwritten.
  const uint8_t* Buffer() const { return buffer_; }

  bool Failed() const { return error != 0; }

  uint32_t count = 0;        // bytes waiting in the buffer (outCount)
  uint64_t total = 0;        // bytes produced for the member (outTotal)
  uint32_t crc = kCrcPreset; // CRC-32 register over the flushed bytes
  uint16_t error = 0;

 private:
  SinkFn sink_;
  uint8_t* buffer_;
  DecodeInput* input_;
};

// Encoder services, set up by the writer for one member. The source is read from its start.
struct EncodeIo {
  // Reads up to want bytes from the source's current position; got is what arrived (0 at the end).
  // Returns the I/O result.
  std::function<uint16_t(uint8_t* dst, uint32_t want, uint32_t& got)> readSource;
  // Writes n bytes to the output archive (WriteOut); returns the I/O result (101 for a short write).
  std::function<uint16_t(const uint8_t* bytes, uint32_t n)> writeOut;
  // Progress (done, total); empty when no Progress call-back is installed. false: stop with 2926.
  std::function<bool(uint64_t done, uint64_t total)> progress;
  uint64_t sourceSize = 0;
  EngineMemory* memory = nullptr;
};

// What an encoder hands back to the writer.
struct EncodeResult {
  uint16_t error = 0;           // 0, 8, 2926, or an I/O result
  uint32_t crc = kCrcPreset;    // CRC-32 register over the source bytes read (not complemented)
  uint64_t bytesRead = 0;       // source bytes consumed
  uint64_t bytesWritten = 0;    // compressed bytes written through writeOut
  uint16_t flags = 0;           // general-purpose flag bits (implode, deflate)
  uint8_t textFlag = 0;         // 1 when the data was judged to be text
};

}  // namespace csk
