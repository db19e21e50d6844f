// Round trip for implode: compresses the input (its first two bytes also pick the lazy and chain limits)
// and expands the stream with the engine's explode; the same bytes must come back, and the size implode
// reported must be the size it wrote. Until explode is built, only the compressor's own checks run.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/explode.h"
#include "engine/implode.h"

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

  csk::EngineMemory memory;
  std::vector<uint8_t> stream;
  size_t readPos = 0;
  csk::EncodeIo io;
  io.sourceSize = static_cast<uint32_t>(size);
  io.memory = &memory;
  io.readSource = [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
    got = static_cast<uint32_t>(size - readPos < want ? size - readPos : want);
    if (got) std::memcpy(dst, data + readPos, got);
    readPos += got;
    return 0;
  };
  io.writeOut = [&](const uint8_t* bytes, uint32_t n) -> uint16_t {
    stream.insert(stream.end(), bytes, bytes + n);
    return 0;
  };
  csk::EncodeResult r = csk::ImplodeMember(io, lazy, chain);
  Check(r.error == 0);
  Check(r.bytesRead == size);
  Check(r.bytesWritten == stream.size());
  Check(r.crc == csk::UpdateCrc(csk::kCrcPreset, data, size));

  std::vector<uint8_t> back;
  size_t streamPos = 0;
  std::vector<uint8_t> inBuffer(csk::kInBlockSize);
  std::vector<uint8_t> outBuffer(csk::kOutFlushSize);
  csk::DecodeInput in(
      [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
        got = static_cast<uint32_t>(stream.size() - streamPos < want ? stream.size() - streamPos : want);
        if (got) std::memcpy(dst, stream.data() + streamPos, got);
        streamPos += got;
        return 0;
      },
      static_cast<uint32_t>(stream.size()), inBuffer.data(), csk::kInBlockSize);
  csk::DecodeOutput out(
      [&](const uint8_t* bytes, uint32_t n, uint32_t) -> uint16_t {
        back.insert(back.end(), bytes, bytes + n);
        return 0;
      },
      outBuffer.data(), &in);
  uint16_t e = csk::Explode(in, out, memory, r.flags, static_cast<uint32_t>(size));
  if (e == csk::kErrUnsupported) return 0;  // explode not built yet
  if (out.count > 0) out.Flush();
  Check(e == 0);
  Check(back.size() == size && (size == 0 || std::memcmp(back.data(), data, size) == 0));
  return 0;
}
