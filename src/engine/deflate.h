// Deflate: compressor of members (method 8), levels 1 to 9.
#pragma once

#include <cstdint>

#include "engine/codec_io.h"

namespace csk {

// Compresses the source of io at level 1 to 9 and writes the compressed stream through io.writeOut.
EncodeResult DeflateMember(EncodeIo& io, int level);

// The farthest back a match reaches lies within this many bytes: all that a block needs of the data before it.
constexpr uint32_t kDeflateDictionary = 16384;

// One piece of a member that is cut into pieces compressed apart, which joined make one deflate stream. The
// source of io is the piece; dictionary holds the dictionaryLength bytes just before it in the member (at
// most kDeflateDictionary; 0 for the first piece), which matches may reach into. A piece that is not the
// last ends with an empty stored block, so that it ends on a byte boundary and the next piece's bits start
// on one; the last piece carries the final block.
EncodeResult DeflatePiece(EncodeIo& io, int level, const uint8_t* dictionary, uint32_t dictionaryLength,
                          bool last);

}  // namespace csk
