// Round trip for implode: compresses the input (its first two bytes also pick the lazy and chain limits)
// and expands the stream with the engine's explode; the same bytes must come back, and the size implode
// reported must be the size it wrote.
#include <cstdint>
#include <vector>

#include "engine/explode.h"
#include "engine/implode.h"
#include "fuzz_check.h"
#include "memory_member.h"

namespace {

// Every item stands for at least one source byte, so this many bytes keep the items in memory: the harness
// never makes a spill file in the current directory.
constexpr size_t kLargestInput = 14336;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kLargestInput) return 0;
  const uint16_t lazy = size > 0 ? data[0] % 10 : 4;
  const uint16_t chain = size > 1 ? data[1] % 12 : 4;

  csk::fuzz::MemorySource source(data, size);
  csk::EncodeResult r = csk::ImplodeMember(source.io, lazy, chain);
  CSK_FUZZ_CHECK(r.error == 0, "ImplodeMember returned %u for %zu bytes (lazy %u, chain %u)", r.error, size,
                 lazy, chain);
  CSK_FUZZ_CHECK(r.bytesRead == size, "ImplodeMember read %llu of %zu bytes", static_cast<unsigned long long>(r.bytesRead), size);
  CSK_FUZZ_CHECK(r.bytesWritten == source.stream.size(), "ImplodeMember reports %llu bytes written but wrote %zu",
                 static_cast<unsigned long long>(r.bytesWritten), source.stream.size());
  const uint32_t crc = csk::UpdateCrc(csk::kCrcPreset, data, size);
  CSK_FUZZ_CHECK(r.crc == crc, "ImplodeMember reports CRC register %08x for %zu bytes, which have %08x", r.crc,
                 size, crc);

  uint16_t e = 0;
  std::vector<uint8_t> back = csk::fuzz::DecodeAll(
      source.stream,
      [&](csk::fuzz::MemoryMember& m) {
        return csk::Explode(m.in, m.out, m.memory, r.flags, static_cast<uint32_t>(size));
      },
      e);
  CSK_FUZZ_CHECK(e == 0, "Explode returned %u for the %zu-byte stream of %zu bytes (flags %u)", e,
                 source.stream.size(), size, r.flags);
  CSK_FUZZ_CHECK(back.size() == size, "Explode gave %zu bytes back of %zu (flags %u)", back.size(), size,
                 r.flags);
  const size_t at = csk::fuzz::FirstDifference(back.data(), data, size);
  CSK_FUZZ_CHECK(at == size, "Explode gave byte %zu back as %u instead of %u (%zu bytes, flags %u)", at,
                 back[at], data[at], size, r.flags);
  return 0;
}
