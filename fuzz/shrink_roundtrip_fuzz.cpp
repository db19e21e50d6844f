// Round trip for shrink: compresses the input and expands the stream with the engine's unshrink; the same
// bytes must come back and the reported size must be the size written.
#include <cstdint>
#include <vector>

#include "engine/shrink.h"
#include "engine/unshrink.h"
#include "fuzz_check.h"
#include "memory_member.h"

// Compresses one input with ShrinkMember into the stream of MemorySource, then has DecodeAll
// expand it with Unshrink and compares the result with the input. The encoder's error, counts and
// CRC are checked before decoding, so a wrong report stops the run ahead of any round-trip
// failure. The whole input is data; no byte is taken for settings.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An input of exactly 1 MiB (1048576 bytes) still runs; the bound also keeps the casts of size
  // to 32 bits exact.
  if (size > (1u << 20)) return 0;
  csk::fuzz::MemorySource source(data, size);
  csk::EncodeResult r = csk::ShrinkMember(source.io);
  CSK_FUZZ_CHECK(r.error == 0, "ShrinkMember returned %u for %zu bytes", r.error, size);
  CSK_FUZZ_CHECK(r.bytesRead == size, "ShrinkMember read %llu of %zu bytes", static_cast<unsigned long long>(r.bytesRead), size);
  CSK_FUZZ_CHECK(r.bytesWritten == source.stream.size(), "ShrinkMember reports %llu bytes written but wrote %zu",
                 static_cast<unsigned long long>(r.bytesWritten), source.stream.size());
  const uint32_t crc = csk::UpdateCrc(csk::kCrcPreset, data, size);
  CSK_FUZZ_CHECK(r.crc == crc, "ShrinkMember reports CRC register %08x for %zu bytes, which have %08x", r.crc,
                 size, crc);
  CSK_FUZZ_CHECK(size != 0 || source.stream.empty(), "ShrinkMember wrote %zu bytes for an empty source",
                 source.stream.size());
  uint16_t e = 0;
  std::vector<uint8_t> back = csk::fuzz::DecodeAll(
      source.stream,
      [&](csk::fuzz::MemoryMember& m) {
        return csk::Unshrink(m.in, m.out, m.memory, static_cast<uint32_t>(size));
      },
      e);
  CSK_FUZZ_CHECK(e == 0, "Unshrink returned %u for the %zu-byte stream of %zu bytes", e, source.stream.size(),
                 size);
  CSK_FUZZ_CHECK(back.size() == size, "Unshrink gave %zu bytes back of %zu", back.size(), size);
  // The sizes are known to be equal here, so comparing size bytes stays inside both buffers.
  const size_t at = csk::fuzz::FirstDifference(back.data(), data, size);
  CSK_FUZZ_CHECK(at == size, "Unshrink gave byte %zu back as %u instead of %u (%zu bytes)", at, back[at],
                 data[at], size);
  return 0;
}
