// The reading commands of csk: l (list), t (test) and x (extract), over the engine's directory reader and
// extraction.
#pragma once

#include <vector>

#include "cli/command.h"

namespace csk::cli {

const std::vector<Command>& ReadCommands();

}  // namespace csk::cli
