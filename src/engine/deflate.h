// Deflate: compressor of members (method 8), levels 1 to 9.
#pragma once

#include <cstdint>

#include "engine/codec_io.h"

namespace csk {

// Compresses the source of io at level 1 to 9 and writes the compressed stream through io.writeOut.
EncodeResult DeflateMember(EncodeIo& io, int level);

}  // namespace csk
