// Implode: compressor of members (method 6).
#pragma once

#include <cstdint>

#include "engine/codec_io.h"

namespace csk {

// Compresses the source of io with implode; lazy and chain are the implode lazy limit and chain limit.
EncodeResult ImplodeMember(EncodeIo& io, uint16_t lazy, uint16_t chain);

// A source of at most this many bytes is imploded in memory alone; a larger one may keep its matches in a
// work file of the file services.
constexpr uint64_t kImplodeInMemory = 14336;

}  // namespace csk
