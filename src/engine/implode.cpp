// Placeholder until the codec lands: refuses every member.
#include "engine/implode.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace csk {

EncodeResult ImplodeMember(EncodeIo& io, uint16_t lazy, uint16_t chain) {
  EncodeResult r;
  r.error = kErrUnsupported;
  return r;
}

}  // namespace csk
