// Fuzz harness for unreduce. Input: one byte of settings (bits 0-1: factor - 1, bits 4-5: input block size),
// three bytes of uncompressed size (little-endian), then the compressed data. Checks that decoding ends and
// never writes more than one copy past the size.
#include <cstddef>
#include <cstdint>

#include "engine/unreduce.h"
#include "fuzz_check.h"
#include "memory_member.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int factor = (data[0] & 3) + 1;
  const uint32_t block = csk::fuzz::InputBlockOf(data[0]);
  const uint32_t uncompressed = csk::fuzz::Get24(data + 1);
  const uint8_t* body = data + 4;
  const uint32_t bodySize = static_cast<uint32_t>(size - 4);

  csk::fuzz::MemoryMember m(body, bodySize, block);
  uint16_t error = csk::Unreduce(m.in, m.out, m.memory, factor, uncompressed);
  CSK_FUZZ_CHECK(error == 0, "Unreduce returned %u for %u bytes (factor %d, blocks of %u, member of %u bytes)",
                 error, bodySize, factor, block, uncompressed);
  // The longest copy writes 127 + 255 + 3 bytes.
  CSK_FUZZ_CHECK(m.out.total <= uncompressed + 385,
                 "Unreduce wrote %llu bytes for a member of %u bytes (one copy of at most 385 may pass its end)",
                 static_cast<unsigned long long>(m.out.total), uncompressed);
  return 0;
}
