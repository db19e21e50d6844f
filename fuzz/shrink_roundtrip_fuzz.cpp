// Round trip for shrink: compresses the input and expands the stream with the engine's unshrink; the same
// bytes must come back and the reported size must be the size written. Until unshrink is built, only the
// compressor's own checks run.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/shrink.h"
#include "engine/unshrink.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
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
  csk::EncodeResult r = csk::ShrinkMember(io);
  Check(r.error == 0);
  Check(r.bytesRead == size);
  Check(r.bytesWritten == stream.size());
  Check(r.crc == csk::UpdateCrc(csk::kCrcPreset, data, size));
  Check(size != 0 || stream.empty());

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
  uint16_t e = csk::Unshrink(in, out, memory, static_cast<uint32_t>(size));
  if (e == csk::kErrUnsupported) return 0;  // unshrink not built yet
  if (out.count > 0) out.Flush();
  Check(e == 0);
  Check(back.size() == size && (size == 0 || std::memcmp(back.data(), data, size) == 0));
  return 0;
}
