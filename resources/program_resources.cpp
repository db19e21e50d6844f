// The program's resource set, gathered from the tables of each resource file.
#include "resources/program_resources.h"

#include "resources/menus.h"
#include "resources/program_templates.h"

namespace csk {

const ResourceSet& ProgramResources() {
  static const ResourceSet set = {ProgramDialogs(), ProgramMenus(), ProgramAccelerators(), {}, {}};
  return set;
}

void InstallProgramResources() { AddResources(ProgramResources()); }

}  // namespace csk
