// The kit's control classes: each makes its control for a template entry.
#include "ui/kit_classes.h"

#include <memory>

#include "platform/window/control_class.h"
#include "platform/window/resources.h"
#include "resources/ids/kit_classes.h"
#include "ui/dialog_kit.h"
#include "ui/large_list_box.h"
#include "ui/status_pane.h"

namespace csk {
namespace {

// Turns template entries into kit controls, once RegisterKitClasses has tied each class name to
// its maker function. List boxes and status panes are window objects handed over to the dialog,
// while gauges and overwrite fields start as ordinary controls that the dialog's kit then takes on
// by number. A maker returns false when its control could not be made.
bool MakeLargeListBox(Dialog& d, const ControlTemplate& e, const Rect& r) {
  auto list = std::make_unique<wsLgListBox>(&d, e.id, r.left, r.top, r.Width(), r.Height());
  return d.AdoptControlWindow(std::move(list), e, r) != nullptr;
}

bool MakeStatusPane(Dialog& d, const ControlTemplate& e, const Rect& r) {
  auto pane = std::make_unique<StatusPane>(&d, e.text != nullptr ? e.text : "");
  return d.AdoptControlWindow(std::move(pane), e, r) != nullptr;
}

bool MakeGauge(Dialog& d, const ControlTemplate& e, const Rect& r) {
  // The frame must exist first, since the kit finds it by number.
  if (!d.AddControl(ControlKind::kFrame, e.id, "", r, e.style).IsValid()) return false;
  DialogKit::Of(d).MakeGauge(e.id);
  return true;
}

bool MakeOverwriteField(Dialog& d, const ControlTemplate& e, const Rect& r) {
  if (!d.AddControl(ControlKind::kEdit, e.id, e.text != nullptr ? e.text : "", r, e.style).IsValid())
    return false;
  return DialogKit::Of(d).MakeOverwriteEdit(e.id, 0) != nullptr;
}

}  // namespace

void RegisterKitClasses() {
  RegisterControlClass(kLargeListBoxClass, MakeLargeListBox);
  RegisterControlClass(kStatusPaneClass, MakeStatusPane);
  RegisterControlClass(kGaugeClass, MakeGauge);
  RegisterControlClass(kOverwriteEditClass, MakeOverwriteField);
}

// Keep these names in step with RegisterKitClasses, or a class stays registered after release.
void UnregisterKitClasses() {
  for (const char* name : {kLargeListBoxClass, kStatusPaneClass, kGaugeClass, kOverwriteEditClass}) {
    UnregisterControlClass(name);
  }
}

}  // namespace csk
