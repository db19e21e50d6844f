// The kit's process-wide values and its start and end.
#include "ui/kit_state.h"

#include "platform/window/resources.h"
#include "resources/kit_resources.h"

namespace csk {

int HelpMode = 100;
bool CancelRequested = false;
Control TabTarget;
bool DefaultTextFlag = true;
int LastHint = 0;

namespace {
bool gKitInstalled = false;
}  // namespace

void InitKit() {
  if (gKitInstalled) return;
  AddResources(KitResources());
  gKitInstalled = true;
}

void ReleaseKit() {
  if (!gKitInstalled) return;
  RemoveResources(KitResources());
  gKitInstalled = false;
}

}  // namespace csk
