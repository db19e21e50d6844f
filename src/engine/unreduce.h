// Unreduce: decoder of reduced members (methods 2 to 5, compression factors 1 to 4).
#pragma once

#include <cstdint>

#include "engine/codec_io.h"

namespace csk {

// Decodes one reduced member; factor 1 to 4 (method - 1; a value outside is taken as the nearest of them).
// Stops when uncompressedSize bytes are produced or the input ends. Returns 0, 8, or the I/O / stop error
// carried by in.error or out.error; damaged data shows only in the CRC-32.
uint16_t Unreduce(DecodeInput& in, DecodeOutput& out, EngineMemory& memory, int factor, uint64_t uncompressedSize);

}  // namespace csk
