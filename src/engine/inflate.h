// Inflate: decoder of deflated members (method 8).
#pragma once

#include <cstdint>

#include "engine/codec_io.h"

namespace csk {

// Decodes one deflated member from in to out until the end of the final block. Returns the member's result:
// 0, 8 (no memory), 9964 (damaged data), or the I/O / stop error carried by in.error or out.error.
uint16_t Inflate(DecodeInput& in, DecodeOutput& out, EngineMemory& memory);

}  // namespace csk
