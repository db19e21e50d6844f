// The templates of the archive operations that read archives: the archive viewer VIEWDLG and the unzip
// dialog UNZIPDLG. The dialogs install them on first use.
#pragma once

#include <string>

#include "platform/window/resources.h"

namespace csk {

const ResourceSet& UnzipViewResources();
// Installs the set unless a template of this name is found already (a test's stand-in, say); returns the
// name, for a dialog's constructor.
std::string InstallUnzipViewTemplates(const std::string& name);

}  // namespace csk
