// Round trip for implode: compresses the input (its first two bytes also pick the lazy and chain limits)
// and expands the stream with the engine's explode; the same bytes must come back, and the size implode
// reported must be the size it wrote.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/explode.h"
#include "engine/implode.h"
#include "memory_member.h"

namespace {

// Every item stands for at least one source byte, so this many bytes keep the items in memory: the harness
// never makes a spill file in the current directory.
constexpr size_t kLargestInput = 14336;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kLargestInput) return 0;
  const uint16_t lazy = size > 0 ? data[0] % 10 : 4;
  const uint16_t chain = size > 1 ? data[1] % 12 : 4;

  csk::fuzz::MemorySource source(data, size);
  csk::EncodeResult r = csk::ImplodeMember(source.io, lazy, chain);
  Check(r.error == 0);
  Check(r.bytesRead == size);
  Check(r.bytesWritten == source.stream.size());
  Check(r.crc == csk::UpdateCrc(csk::kCrcPreset, data, size));

  uint16_t e = 0;
  std::vector<uint8_t> back = csk::fuzz::DecodeAll(
      source.stream,
      [&](csk::fuzz::MemoryMember& m) {
        return csk::Explode(m.in, m.out, m.memory, r.flags, static_cast<uint32_t>(size));
      },
      e);
  Check(e == 0);
  Check(back.size() == size && (size == 0 || std::memcmp(back.data(), data, size) == 0));
  return 0;
}
