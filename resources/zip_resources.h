// The zip dialog's template ZIPDLG. The dialog installs it on first use.
#pragma once

#include <string>

#include "platform/window/resources.h"

namespace csk {

const ResourceSet& ZipResources();
// Installs the set unless a template of this name is found already (a test's stand-in, say); returns the
// name, for the dialog's constructor.
std::string InstallZipTemplates(const std::string& name);

}  // namespace csk
