// Placeholder until the codec lands: refuses every member.
#include "engine/unshrink.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace csk {

uint16_t Unshrink(DecodeInput& in, DecodeOutput& out, EngineMemory& memory, uint32_t uncompressedSize) {
  return kErrUnsupported;
}

}  // namespace csk
