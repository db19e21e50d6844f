// Round trip for shrink: compresses the input and expands the stream with the engine's unshrink; the same
// bytes must come back and the reported size must be the size written.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/shrink.h"
#include "engine/unshrink.h"
#include "memory_member.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  csk::fuzz::MemorySource source(data, size);
  csk::EncodeResult r = csk::ShrinkMember(source.io);
  Check(r.error == 0);
  Check(r.bytesRead == size);
  Check(r.bytesWritten == source.stream.size());
  Check(r.crc == csk::UpdateCrc(csk::kCrcPreset, data, size));
  Check(size != 0 || source.stream.empty());
  uint16_t e = 0;
  std::vector<uint8_t> back = csk::fuzz::DecodeAll(
      source.stream,
      [&](csk::fuzz::MemoryMember& m) {
        return csk::Unshrink(m.in, m.out, m.memory, static_cast<uint32_t>(size));
      },
      e);
  Check(e == 0);
  Check(back.size() == size && (size == 0 || std::memcmp(back.data(), data, size) == 0));
  return 0;
}
