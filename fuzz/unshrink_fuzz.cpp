// Fuzz harness for unshrink. Input: one byte of settings (bits 4-5: input block size), then the compressed
// data. Checks that decoding ends without touching memory outside its tables, and within the output that
// its codes can stand for.
#include <cstddef>
#include <cstdint>

#include "engine/unshrink.h"
#include "fuzz_check.h"
#include "memory_member.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t block = csk::fuzz::InputBlockOf(data[0]);
  const uint8_t* body = data + 1;
  const uint32_t bodySize = static_cast<uint32_t>(size - 1);

  csk::fuzz::MemoryMember m(body, bodySize, block);
  uint16_t error = csk::Unshrink(m.in, m.out, m.memory, 0);
  CSK_FUZZ_CHECK(error == 0, "Unshrink returned %u for %u bytes (blocks of %u)", error, bodySize, block);
  // Every code yields at most one string of the stack's length plus its first byte.
  const uint64_t most = (static_cast<uint64_t>(bodySize) * 8 / 9 + 1) * 8194;
  CSK_FUZZ_CHECK(m.out.total <= most, "Unshrink wrote %llu bytes from %u bytes of codes (at most %llu)",
                 static_cast<unsigned long long>(m.out.total), bodySize, static_cast<unsigned long long>(most));
  return 0;
}
