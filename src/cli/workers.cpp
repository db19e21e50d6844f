// How many threads csk's reading commands use by default: the cores the process may run on (its CPU
// affinity, which taskset and container limits narrow).
#include "cli/command.h"
#include "engine/extract.h"

namespace csk::cli {

unsigned DefaultWorkers() { return AvailableCores(); }

}  // namespace csk::cli
