// All of the program's resources as one set: dialog templates, menus, accelerators, bitmaps and icons.
// Start-up installs them once (InstallProgramResources) before any window is made.
#pragma once

#include "platform/window/resources.h"

namespace csk {

const ResourceSet& ProgramResources();
void InstallProgramResources();

}  // namespace csk
