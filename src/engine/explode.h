// Explode: decoder of imploded members (method 6).
#pragma once

#include <cstdint>

#include "engine/codec_io.h"

namespace csk {

// Decodes one imploded member. flags: the member's general-purpose flags (0x0002 8 KiB dictionary,
// 0x0004 literal tree). Stops when uncompressedSize bytes are produced or the input ends. Returns 0, 8, or the
// I/O / stop error carried by in.error or out.error; damaged data shows only in the CRC-32.
uint16_t Explode(DecodeInput& in, DecodeOutput& out, EngineMemory& memory, uint16_t flags,
                 uint64_t uncompressedSize);

}  // namespace csk
