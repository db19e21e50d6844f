// CRC-32 of ZIP members (ISO 3309 / ITU-T V.42: reflected polynomial 0xEDB88320).
// The register starts at all ones for each member; the stored CRC-32 is its complement after the last byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace csk {

constexpr uint32_t kCrcPreset = 0xFFFFFFFFu;

// Advances a CRC-32 register over n bytes (no pre- or post-complement: the register is kept as the
// extraction and writer state hold it).
uint32_t UpdateCrc(uint32_t crc, const uint8_t* bytes, size_t n);

// The register after A followed by B, from the register after A (crcA) and the register of B alone started
// from the preset (crcB), where B is lengthB bytes long: pieces of a member checked apart, joined.
uint32_t CombineCrc(uint32_t crcA, uint32_t crcB, uint64_t lengthB);

// The byte-at-a-time reference, register = table[(register ^ b) & 0xFF] ^ (register >> 8).
uint32_t UpdateCrcBytewise(uint32_t crc, const uint8_t* bytes, size_t n);

}  // namespace csk
