// Placeholder until the codec lands: refuses every member.
#include "engine/inflate.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace csk {

uint16_t Inflate(DecodeInput& in, DecodeOutput& out, EngineMemory& memory) {
  return kErrUnsupported;
}

}  // namespace csk
