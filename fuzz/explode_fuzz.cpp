// Fuzz harness for explode. Input: one byte of settings (bit 1: 8 KiB dictionary, bit 2: literal tree, bits
// 4-5: input block size), three bytes of uncompressed size (little-endian, at most 16 MiB), then the
// compressed data. Checks that decoding ends and never writes more than one token past the size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/explode.h"
#include "memory_member.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint16_t flags = data[0] & 0x06;
  const uint32_t block = csk::fuzz::InputBlockOf(data[0]);
  const uint32_t uncompressed = csk::fuzz::Get24(data + 1);
  const uint8_t* body = data + 4;
  const uint32_t bodySize = static_cast<uint32_t>(size - 4);

  csk::fuzz::MemoryMember m(body, bodySize, block);
  uint16_t error = csk::Explode(m.in, m.out, m.memory, flags, uncompressed);
  // The longest token writes 63 + 255 + 3 bytes.
  if (error != 0 || m.out.total > uncompressed + 321) std::abort();
  return 0;
}
