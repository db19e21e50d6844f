// The process's refresh flags.
#include "marking/refresh_flags.h"

namespace csk {

ListRefreshFlags& RefreshFlags() {
  static ListRefreshFlags flags;
  return flags;
}

}  // namespace csk
