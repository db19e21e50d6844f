// Fuzz harness for the deflate compressor: compresses the input at a level taken from its first byte
// (whose high bits also choose short source reads), checks what the compressor reports about the member,
// and that the engine's Inflate gives the input back from the stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/crc32.h"
#include "engine/deflate.h"
#include "engine/engine_memory.h"
#include "engine/inflate.h"

namespace {

uint16_t InflateStream(const std::vector<uint8_t>& stream, std::vector<uint8_t>& out) {
  csk::EngineMemory memory;
  size_t pos = 0;
  std::vector<uint8_t> inBuf(csk::kInBlockSize);
  std::vector<uint8_t> outBuf(csk::kOutFlushSize);
  csk::DecodeInput in(
      [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
        size_t n = stream.size() - pos;
        if (n > want) n = want;
        if (n) std::memcpy(dst, stream.data() + pos, n);
        pos += n;
        got = static_cast<uint32_t>(n);
        return 0;
      },
      static_cast<uint32_t>(stream.size()), inBuf.data(), static_cast<uint32_t>(inBuf.size()));
  csk::DecodeOutput output(
      [&](const uint8_t* data, uint32_t n, uint32_t) -> uint16_t {
        out.insert(out.end(), data, data + n);
        return 0;
      },
      outBuf.data(), &in);
  uint16_t rc = csk::Inflate(in, output, memory);
  output.Flush();
  return rc != 0 ? rc : output.error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int level = 6;
  uint32_t maxRead = 0;
  if (size > 0) {
    level = data[0] % 9 + 1;
    if (data[0] >= 0xC0) maxRead = 1 + (data[0] & 0x3F) * 37u;
    ++data;
    --size;
  }

  csk::EngineMemory memory;
  size_t readPos = 0;
  std::vector<uint8_t> out;
  uint32_t lastDone = 0;
  csk::EncodeIo io;
  io.memory = &memory;
  io.sourceSize = static_cast<uint32_t>(size);
  io.readSource = [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
    size_t n = size - readPos;
    if (n > want) n = want;
    if (maxRead != 0 && n > maxRead) n = maxRead;
    if (n) std::memcpy(dst, data + readPos, n);
    readPos += n;
    got = static_cast<uint32_t>(n);
    return 0;
  };
  io.writeOut = [&](const uint8_t* bytes, uint32_t n) -> uint16_t {
    out.insert(out.end(), bytes, bytes + n);
    return 0;
  };
  io.progress = [&](uint32_t done, uint32_t total) {
    if (done < lastDone || done > total) std::abort();
    lastDone = done;
    return true;
  };

  csk::EncodeResult r = csk::DeflateMember(io, level);
  if (r.error != 0) std::abort();
  if (r.bytesRead != size) std::abort();
  if (r.bytesWritten != out.size()) std::abort();
  if (r.crc != csk::UpdateCrcBytewise(csk::kCrcPreset, data, size)) std::abort();

  std::vector<uint8_t> back;
  if (InflateStream(out, back) != 0) std::abort();
  if (back.size() != size || (size && std::memcmp(back.data(), data, size) != 0)) std::abort();
  return 0;
}
