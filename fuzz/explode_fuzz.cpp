// Fuzz harness for explode. Input: one byte of settings (bit 1: 8 KiB dictionary, bit 2: literal tree, bits
// 4-5: input block size), three bytes of uncompressed size (little-endian, at most 16 MiB), then the
// compressed data. Checks that decoding ends and never writes more than one token past the size.
#include <cstddef>
#include <cstdint>

#include "engine/explode.h"
#include "fuzz_check.h"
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
  CSK_FUZZ_CHECK(error == 0, "Explode returned %u for %u bytes (flags %u, blocks of %u, member of %u bytes)",
                 error, bodySize, flags, block, uncompressed);
  // The longest token writes 63 + 255 + 3 bytes.
  CSK_FUZZ_CHECK(m.out.total <= uncompressed + 321,
                 "Explode wrote %llu bytes for a member of %u bytes (one token of at most 321 may pass its end)",
                 static_cast<unsigned long long>(m.out.total), uncompressed);
  return 0;
}
