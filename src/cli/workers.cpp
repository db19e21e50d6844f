// How many threads csk's reading commands use by default: the cores the process may run on (its CPU
// affinity, which taskset and container limits narrow), at least one.
#include <sched.h>

#include "cli/command.h"

namespace csk::cli {

unsigned DefaultWorkers() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace csk::cli
