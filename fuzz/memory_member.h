// Members in memory for the harnesses: MemoryMember decodes compressed bytes (DecodeInput over a byte range
// read in blocks of a chosen size, DecodeOutput over the 8193-byte buffer with an optional sink);
// MemorySource gives a compressor a byte range as its source (in reads of at most maxRead bytes, when set)
// and collects what it writes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/codec_io.h"
#include "fuzz_check.h"

namespace csk::fuzz {

// The input block size a decoder harness takes from bits 4-5 of its settings byte.
inline uint32_t InputBlockOf(uint8_t settings) {
  static constexpr uint32_t kBlocks[] = {4096, 1, 7, 512};
  return kBlocks[(settings >> 4) & 3];
}

// A size in three little-endian bytes.
inline uint32_t Get24(const uint8_t* p) { return p[0] | p[1] << 8 | static_cast<uint32_t>(p[2]) << 16; }

class MemoryMember {
 public:
  MemoryMember(const uint8_t* bytes, uint32_t size, uint32_t blockSize, DecodeOutput::SinkFn sink = nullptr)
      : bytes_(bytes),
        size_(size),
        inBuffer_(blockSize),
        outBuffer_(kOutFlushSize),
        in(
            [this](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
              got = want < size_ - offset ? want : size_ - offset;
              if (got) std::memcpy(dst, bytes_ + offset, got);
              offset += got;
              return 0;
            },
            size, inBuffer_.data(), blockSize),
        out(std::move(sink), outBuffer_.data(), &in) {}

 private:
  const uint8_t* bytes_;
  uint32_t size_;
  std::vector<uint8_t> inBuffer_;
  std::vector<uint8_t> outBuffer_;

 public:
  uint32_t offset = 0;  // bytes handed to the decoder so far
  DecodeInput in;
  DecodeOutput out;
  EngineMemory memory;
};

class MemorySource {
 public:
  MemorySource(const uint8_t* bytes, size_t size) {
    io.sourceSize = static_cast<uint32_t>(size);
    io.memory = &memory;
    io.readSource = [this, bytes, size](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
      got = static_cast<uint32_t>(size - readPos < want ? size - readPos : want);
      if (maxRead != 0 && got > maxRead) got = maxRead;
      if (got) std::memcpy(dst, bytes + readPos, got);
      readPos += got;
      return 0;
    };
    io.writeOut = [this](const uint8_t* out, uint32_t n) -> uint16_t {
      stream.insert(stream.end(), out, out + n);
      return 0;
    };
  }
  MemorySource(const MemorySource&) = delete;
  MemorySource& operator=(const MemorySource&) = delete;

  // Installs a Progress call-back that stops the harness when a call goes back or past the total (level
  // names the case in the message).
  void CheckProgress(int level) {
    io.progress = [this, level](uint32_t done, uint32_t total) {
      CSK_FUZZ_CHECK(done >= lastDone && done <= total, "Progress(%u, %u) after Progress(%u, ...) at level %d",
                     done, total, lastDone, level);
      lastDone = done;
      return true;
    };
  }

  EngineMemory memory;
  EncodeIo io;
  std::vector<uint8_t> stream;  // what the compressor wrote
  size_t readPos = 0;
  uint32_t maxRead = 0;  // when not 0, a read delivers at most this many bytes
  uint32_t lastDone = 0;  // the last Progress value CheckProgress heard
};

// Decodes a whole stream from memory with decode(member) and returns what it produced; result gets the
// decoder's result.
template <class Decode>
std::vector<uint8_t> DecodeAll(const std::vector<uint8_t>& stream, Decode decode, uint16_t& result) {
  std::vector<uint8_t> back;
  MemoryMember m(stream.data(), static_cast<uint32_t>(stream.size()), kInBlockSize,
                 [&back](const uint8_t* bytes, uint32_t n, uint32_t) -> uint16_t {
                   back.insert(back.end(), bytes, bytes + n);
                   return 0;
                 });
  result = decode(m);
  if (m.out.count > 0) m.out.Flush();
  return back;
}

}  // namespace csk::fuzz
