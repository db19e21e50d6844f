// Unaligned little-endian loads of 4 and 8 bytes, for the engine's codecs and its CRC-32 (the hosts the
// engine is built for are little-endian; the codecs that rely on it say so with a static_assert).
#pragma once

#include <cstdint>
#include <cstring>

namespace csk {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

}  // namespace csk
