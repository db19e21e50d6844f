// Deflate, the thorough compressor (method 8, RFC 1951): matches reach back the whole 32 KiB the format
// allows, and each stretch of the input is parsed for the fewest bits under the codes its block is likely to
// get, instead of taking matches by the lazy rule. Slower per byte than DeflateMember, and smaller.
//
// Its output depends on the source bytes and the level only (not on how reads return), so a member comes
// out the same on every thread and in every run.
#pragma once

#include <cstdint>

#include "engine/codec_io.h"

namespace csk {

// The farthest back a match of this compressor reaches: all that a piece needs of the data before it.
constexpr uint32_t kOptimalDictionary = 32768;

// Compresses the source of io at level 1 to 9 and writes the compressed stream through io.writeOut. The
// result's fields are those of DeflateMember.
EncodeResult DeflateOptimalMember(EncodeIo& io, int level);

// One piece of a member compressed apart, as DeflatePiece: dictionary holds the dictionaryLength bytes just
// before the piece (only the last kOptimalDictionary of them are used); a piece that is not the last ends
// with an empty stored block on a byte boundary.
EncodeResult DeflateOptimalPiece(EncodeIo& io, int level, const uint8_t* dictionary, uint32_t dictionaryLength,
                                 bool last);

// Code lengths of at most limit bits for the n symbols counted in freq, 0 for a symbol that does not occur;
// with two or more symbols in use the code is complete. (The block writer's, open to its tests.)
void OptimalCodeLengths(const uint32_t* freq, int n, int limit, uint8_t* lengths);

}  // namespace csk
