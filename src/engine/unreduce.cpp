// Placeholder until the codec lands: refuses every member.
#include "engine/unreduce.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace csk {

uint16_t Unreduce(DecodeInput& in, DecodeOutput& out, EngineMemory& memory, int factor, uint32_t uncompressedSize) {
  return kErrUnsupported;
}

}  // namespace csk
