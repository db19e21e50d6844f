// Placeholder until the codec lands: refuses every member.
#include "engine/deflate.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace csk {

EncodeResult DeflateMember(EncodeIo& io, int level) {
  EncodeResult r;
  r.error = kErrUnsupported;
  return r;
}

}  // namespace csk
