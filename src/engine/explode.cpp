// Placeholder until the codec lands: refuses every member.
#include "engine/explode.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace csk {

uint16_t Explode(DecodeInput& in, DecodeOutput& out, EngineMemory& memory, uint16_t flags,
                 uint32_t uncompressedSize) {
  return kErrUnsupported;
}

}  // namespace csk
