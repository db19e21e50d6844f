// The mark dialog's process-wide counters.
#include "marking/mark_counters.h"

namespace csk {

int MarkedCount = 0;
int32_t MarkedBytes = 0;

}  // namespace csk
