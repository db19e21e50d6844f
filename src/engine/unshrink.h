// Unshrink: decoder of shrunk members (method 1).
#pragma once

#include <cstdint>

#include "engine/codec_io.h"

namespace csk {

// Decodes one shrunk member until the input ends (or uncompressedSize bytes are produced). Returns 0, 8, or
// the I/O / stop error carried by in.error or out.error.
uint16_t Unshrink(DecodeInput& in, DecodeOutput& out, EngineMemory& memory, uint32_t uncompressedSize);

}  // namespace csk
