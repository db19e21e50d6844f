// Shrink: compressor of members (method 1).
#pragma once

#include <cstdint>

#include "engine/codec_io.h"

namespace csk {

// Compresses the source of io with shrink (LZW, 9 to 13 bit codes, partial clearing).
EncodeResult ShrinkMember(EncodeIo& io);

}  // namespace csk
