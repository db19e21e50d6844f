// Fuzz harness for unshrink. Input: one byte of settings (bits 4-5: input block size), then the compressed
// data. Checks that decoding ends without touching memory outside its tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/unshrink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr uint32_t kBlocks[] = {4096, 1, 7, 512};
  const uint32_t block = kBlocks[(data[0] >> 4) & 3];
  const uint8_t* body = data + 1;
  const uint32_t bodySize = static_cast<uint32_t>(size - 1);

  size_t offset = 0;
  std::vector<uint8_t> inBuffer(block);
  csk::DecodeInput in(
      [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
        got = want < bodySize - offset ? want : static_cast<uint32_t>(bodySize - offset);
        std::memcpy(dst, body + offset, got);
        offset += got;
        return 0;
      },
      bodySize, inBuffer.data(), block);
  std::vector<uint8_t> outBuffer(csk::kOutFlushSize);
  csk::DecodeOutput out(nullptr, outBuffer.data(), &in);
  csk::EngineMemory memory;
  uint16_t error = csk::Unshrink(in, out, memory, 0);
  // Every code yields at most one string of the stack's length plus its first byte.
  if (error != 0 || out.total > (static_cast<uint64_t>(bodySize) * 8 / 9 + 1) * 8194) std::abort();
  return 0;
}
