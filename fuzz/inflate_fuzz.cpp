// Fuzz harness for Inflate: the bytes after the first are a member's compressed data, decoded from memory.
// The first byte picks the input block size (bits 0-2) and a flush at which the sink fails (bits 3-4), so
// that block boundaries and output failures land everywhere. Any result but success, damage or the sink's
// own error is a finding.
#include <cstdint>

#include "engine/inflate.h"
#include "fuzz_check.h"
#include "memory_member.h"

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

  int flushes = 0;
  uint64_t received = 0;
  csk::fuzz::MemoryMember m(stream, length, blockSize, [&](const uint8_t*, uint32_t n, uint32_t total) -> uint16_t {
    received += n;
    CSK_FUZZ_CHECK(total == received, "flush %d reports %u bytes in all, but the sink has received %llu",
                   flushes + 1, total, static_cast<unsigned long long>(received));
    return ++flushes == failFlush ? kSinkError : 0;
  });
  const uint16_t result = csk::Inflate(m.in, m.out, m.memory);
  CSK_FUZZ_CHECK(m.offset <= length, "Inflate was handed %u bytes of a %u-byte stream", m.offset, length);
  CSK_FUZZ_CHECK(result == 0 || result == csk::kErrBadData || (failFlush != 0 && result == kSinkError),
                 "Inflate returned %u for a %u-byte stream read in blocks of %u (the sink fails at flush %d)",
                 result, length, blockSize, failFlush);
  CSK_FUZZ_CHECK(result != kSinkError || flushes == failFlush,
                 "Inflate returned the sink's error %u after %d flushes; the sink failed only at flush %d",
                 result, flushes, failFlush);
  return 0;
}
