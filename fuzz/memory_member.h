// A member's compressed bytes decoded from memory, for the decoder harnesses: DecodeInput over a byte range
// read in blocks of a chosen size, and DecodeOutput over the 8193-byte buffer with an optional sink.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/codec_io.h"

namespace csk::fuzz {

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

}  // namespace csk::fuzz
