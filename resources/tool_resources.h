// The templates of the program's tools: the text viewer's Find dialog FINDDLG and the copy, move and
// delete dialog COPYMOVEDLG. Their dialogs install them on first use (InstallToolResources), so that they
// work in the program and in tests alike.
#pragma once

#include "platform/window/resources.h"

namespace csk {

const ResourceSet& ToolResources();
// Installs the set once; later calls do nothing.
void InstallToolResources();

}  // namespace csk
