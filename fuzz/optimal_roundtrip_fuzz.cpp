// Fuzz harness for the thorough deflate compressor: compresses the input at a level taken from its first
// byte (whose high bits also choose short source reads), whole or, when the second byte is odd, in pieces of
// a size it gives, each primed with the bytes before it; checks what the compressor reports and that the
// engine's Inflate gives the input back from the (joined) stream.
#include <cstdint>
#include <vector>

#include "engine/crc32.h"
#include "engine/deflate_optimal.h"
#include "engine/inflate.h"
#include "fuzz_check.h"
#include "memory_member.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int level = 6;
  uint32_t maxRead = 0;
  size_t pieceSize = 0;  // 0: one member
  if (size >= 2) {
    level = data[0] % 9 + 1;
    if (data[0] >= 0xC0) maxRead = 1 + (data[0] & 0x3F) * 37u;
    if (data[1] & 1) pieceSize = 1 + data[1] * 131u;
    data += 2;
    size -= 2;
  }

  std::vector<uint8_t> stream;
  uint32_t crc = csk::kCrcPreset;
  const size_t step = pieceSize == 0 ? (size == 0 ? 1 : size) : pieceSize;
  for (size_t at = 0; at < size || at == 0; at += step) {
    const size_t n = size - at < step ? size - at : step;
    const bool last = at + n >= size;
    csk::fuzz::MemorySource source(data + at, n);
    source.maxRead = maxRead;
    source.CheckProgress(level);
    csk::EncodeResult r = pieceSize == 0 ? csk::DeflateOptimalMember(source.io, level)
                                         : csk::DeflateOptimalPiece(source.io, level, data, static_cast<uint32_t>(at), last);
    CSK_FUZZ_CHECK(r.error == 0, "the thorough compressor returned %u for %zu bytes at %zu, level %d", r.error, n, at,
                   level);
    CSK_FUZZ_CHECK(r.bytesRead == n, "it read %llu of %zu bytes at level %d",
                   static_cast<unsigned long long>(r.bytesRead), n, level);
    CSK_FUZZ_CHECK(r.bytesWritten == source.stream.size(), "it reports %llu bytes written but wrote %zu at level %d",
                   static_cast<unsigned long long>(r.bytesWritten), source.stream.size(), level);
    crc = at == 0 ? r.crc : csk::CombineCrc(crc, r.crc, n);
    stream.insert(stream.end(), source.stream.begin(), source.stream.end());
    if (size == 0) break;
  }
  const uint32_t expected = csk::UpdateCrcBytewise(csk::kCrcPreset, data, size);
  CSK_FUZZ_CHECK(crc == expected, "the CRC register is %08x for %zu bytes, which have %08x", crc, size, expected);

  uint16_t error = 0;
  std::vector<uint8_t> back = csk::fuzz::DecodeAll(
      stream, [](csk::fuzz::MemoryMember& m) { return csk::Inflate(m.in, m.out, m.memory); }, error);
  CSK_FUZZ_CHECK(error == 0, "Inflate returned %u for the %zu-byte stream of %zu bytes at level %d", error,
                 stream.size(), size, level);
  CSK_FUZZ_CHECK(back.size() == size, "Inflate gave %zu bytes back of %zu at level %d", back.size(), size, level);
  const size_t at = csk::fuzz::FirstDifference(back.data(), data, size);
  CSK_FUZZ_CHECK(at == size, "Inflate gave byte %zu back as %u instead of %u (%zu bytes at level %d)", at, back[at],
                 data[at], size, level);
  return 0;
}
