// Fuzz harness for the deflate compressor: compresses the input at a level taken from its first byte
// (whose high bits also choose short source reads), checks what the compressor reports about the member,
// and that the engine's Inflate gives the input back from the stream.
#include <cstdint>
#include <vector>

#include "engine/crc32.h"
#include "engine/deflate.h"
#include "engine/inflate.h"
#include "fuzz_check.h"
#include "memory_member.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int level = 6;
  uint32_t maxRead = 0;
  if (size > 0) {
    level = data[0] % 9 + 1;
    if (data[0] >= 0xC0) maxRead = 1 + (data[0] & 0x3F) * 37u;
    ++data;
    --size;
  }

  csk::fuzz::MemorySource source(data, size);
  source.maxRead = maxRead;
  source.CheckProgress(level);

  csk::EncodeResult r = csk::DeflateMember(source.io, level);
  CSK_FUZZ_CHECK(r.error == 0, "DeflateMember returned %u for %zu bytes at level %d (reads of at most %u)",
                 r.error, size, level, maxRead);
  CSK_FUZZ_CHECK(r.bytesRead == size, "DeflateMember read %llu of %zu bytes at level %d", static_cast<unsigned long long>(r.bytesRead), size,
                 level);
  CSK_FUZZ_CHECK(r.bytesWritten == source.stream.size(),
                 "DeflateMember reports %llu bytes written but wrote %zu at level %d",
                 static_cast<unsigned long long>(r.bytesWritten),
                 source.stream.size(), level);
  const uint32_t crc = csk::UpdateCrcBytewise(csk::kCrcPreset, data, size);
  CSK_FUZZ_CHECK(r.crc == crc, "DeflateMember reports CRC register %08x for %zu bytes, which have %08x", r.crc,
                 size, crc);

  uint16_t error = 0;
  std::vector<uint8_t> back = csk::fuzz::DecodeAll(
      source.stream, [](csk::fuzz::MemoryMember& m) { return csk::Inflate(m.in, m.out, m.memory); }, error);
  CSK_FUZZ_CHECK(error == 0, "Inflate returned %u for the %zu-byte stream of %zu bytes at level %d", error,
                 source.stream.size(), size, level);
  CSK_FUZZ_CHECK(back.size() == size, "Inflate gave %zu bytes back of %zu at level %d", back.size(), size,
                 level);
  const size_t at = csk::fuzz::FirstDifference(back.data(), data, size);
  CSK_FUZZ_CHECK(at == size, "Inflate gave byte %zu back as %u instead of %u (%zu bytes at level %d)", at,
                 back[at], data[at], size, level);
  return 0;
}
