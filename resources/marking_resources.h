// The templates of the marking part: the mark dialog MARKDLG and the destination directory dialog
// DESTDIRDLG, both extensions of the standard file dialogs (their standard controls keep the numbers of
// ids/filedlg.h). The dialogs install them on first use.
#pragma once

#include <string>

#include "platform/window/resources.h"

namespace csk {

const ResourceSet& MarkingResources();
// Installs the set unless a template of this name is found already (a test's stand-in, say); returns the
// name, for a dialog's constructor.
std::string InstallMarkingTemplates(const std::string& name);

}  // namespace csk
