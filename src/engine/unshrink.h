// Unshrink: decoder of shrunk members (method 1).
#pragma once

#include <cstdint>

#include "engine/codec_io.h"

namespace csk {

// Decodes one shrunk member until its compressed data ends; uncompressedSize does not stop it (the CRC-32
// comparison judges the result). Returns 0, 8, or the I/O / stop error carried by in.error or out.error;
// damaged data shows only in the CRC-32.
uint16_t Unshrink(DecodeInput& in, DecodeOutput& out, EngineMemory& memory, uint64_t uncompressedSize);

}  // namespace csk
