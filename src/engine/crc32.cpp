// CRC-32, table driven. UpdateCrc works eight bytes at a time ("slicing by eight": table k gives the CRC of
// a byte followed by k zero bytes, so eight lookups replace eight dependent steps); UpdateCrcBytewise is the
// one-table reference it must agree with.
#include "engine/crc32.h"

#include <array>
#include <cstring>

namespace csk {
namespace {

using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i) {
    for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
  return t;
}
constexpr Tables kTables = MakeTables();

}  // namespace

uint32_t UpdateCrcBytewise(uint32_t crc, const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) crc = kTables[0][(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint32_t UpdateCrc(uint32_t crc, const uint8_t* bytes, size_t n) {
  // Eight bytes per step, read as two little-endian words (the register is reflected, low byte first).
  while (n >= 8) {
    uint8_t b[8];
    std::memcpy(b, bytes, 8);
    uint32_t lo = crc ^ (static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
          kTables[4][lo >> 24] ^ kTables[3][b[4]] ^ kTables[2][b[5]] ^ kTables[1][b[6]] ^ kTables[0][b[7]];
    bytes += 8;
    n -= 8;
  }
  return UpdateCrcBytewise(crc, bytes, n);
}

}  // namespace csk
