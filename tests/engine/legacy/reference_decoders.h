// Plain, step-by-step versions of the three old decoders, as the methods define them: every bit through
// DecodeInput::GetBits, every byte through PutByte, Shannon-Fano symbols by walking the sorted entries one
// bit at a time. The equivalence test holds the fast decoders to exactly their output, damaged input
// included.
#pragma once

#include <cstdint>

#include "engine/codec_io.h"

namespace csk::test {

void ReferenceExplode(DecodeInput& in, DecodeOutput& out, uint16_t flags, uint32_t uncompressedSize);
void ReferenceUnshrink(DecodeInput& in, DecodeOutput& out);
void ReferenceUnreduce(DecodeInput& in, DecodeOutput& out, int factor, uint32_t uncompressedSize);

}  // namespace csk::test
