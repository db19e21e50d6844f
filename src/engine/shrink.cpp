// Placeholder until the codec lands: refuses every member.
#include "engine/shrink.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace csk {

EncodeResult ShrinkMember(EncodeIo& io) {
  EncodeResult r;
  r.error = kErrUnsupported;
  return r;
}

}  // namespace csk
