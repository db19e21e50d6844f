// Inflate: decoder of deflated members (method 8), the compressed data format of RFC 1951.
// The decoder and its speed tricks are described at the top of inflate.cpp.
#pragma once

#include <cstdint>

#include "engine/codec_io.h"

namespace csk {

// Decodes one deflated member from in to out until the end of the final block (bits after it are ignored).
// Returns the member's result: 0; 8 when memory runs out; 9964 for damaged data, including data that ends
// before the final block does; the sink's error (out.error: a write error, or 2926 when Progress said stop)
// as soon as a flush fails; in.error when a read fails inside a block's data (a read failure inside a block
// header counts as damage, 9964). Every byte decoded before a failure has been handed to out. The last
// partial flush stays in out for the caller to flush after success.
uint16_t Inflate(DecodeInput& in, DecodeOutput& out, EngineMemory& memory);

}  // namespace csk
