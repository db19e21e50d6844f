// The kit's process-wide values and its start and end.
#include "ui/kit_state.h"

#include "platform/window/resources.h"
#include "resources/kit_resources.h"
#include "ui/kit_classes.h"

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
  RegisterKitClasses();
  gKitInstalled = true;
}

void ReleaseKit() {
  if (!gKitInstalled) return;
  RemoveResources(KitResources());
  UnregisterKitClasses();
  gKitInstalled = false;
}

}  // namespace csk
