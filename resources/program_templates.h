// The dialog templates of the program's own dialogs (the kit's are in kit_resources.h).
#pragma once

#include <span>

#include "platform/window/resources.h"

namespace csk {

std::span<const DialogTemplate> ProgramDialogs();

}  // namespace csk
