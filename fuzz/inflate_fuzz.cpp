// Fuzz harness for Inflate: the bytes after the first are a member's compressed data, decoded from memory.
// The first byte picks the input block size (bits 0-2) and a flush at which the sink fails (bits 3-4), so
// that block boundaries and output failures land everywhere. Any result but success, damage or the sink's
// own error is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const uint32_t kBlockSizes[8] = {1, 2, 3, 7, 16, 61, 4096, 0};  // 0: the whole input at once
  const uint8_t control = data[0];
  const uint8_t* stream = data + 1;
  const uint32_t length = static_cast<uint32_t>(size - 1);
  uint32_t blockSize = kBlockSizes[control & 7];
  if (blockSize == 0) blockSize = length == 0 ? 1 : length;
  const int failFlush = (control >> 3) & 3;  // 0: never
  constexpr uint16_t kSinkError = 101;

  uint32_t offset = 0;
  std::vector<uint8_t> inBuffer(blockSize);
  std::vector<uint8_t> outBuffer(csk::kOutFlushSize);
  csk::DecodeInput in(
      [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
        got = want < length - offset ? want : length - offset;
        std::memcpy(dst, stream + offset, got);
        offset += got;
        return 0;
      },
      length, inBuffer.data(), blockSize);
  int flushes = 0;
  uint64_t received = 0;
  csk::DecodeOutput out(
      [&](const uint8_t*, uint32_t n, uint32_t total) -> uint16_t {
        received += n;
        if (total != received) std::abort();
        return ++flushes == failFlush ? kSinkError : 0;
      },
      outBuffer.data(), &in);
  csk::EngineMemory memory;
  const uint16_t result = csk::Inflate(in, out, memory);
  if (offset > length) std::abort();
  if (result != 0 && result != csk::kErrBadData && !(failFlush != 0 && result == kSinkError)) std::abort();
  if (result == kSinkError && flushes != failFlush) std::abort();
  return 0;
}
