// The kit's control classes for dialog templates (their names in resources/ids/kit_classes.h):
//   kLargeListBoxClass   a wsLgListBox child window; a dialog that supplies the texts binds its own
//                        subclass for the number beforehand (Dialog::BindControlWindow)
//   kStatusPaneClass     a StatusPane child window; the template's text is its default text
//   kGaugeClass          a frame that the dialog's kit shows as the percentage gauge on a raised panel
//                        (DialogKit::SetGauge), its scale below it on the dialog
//   kOverwriteEditClass  an edit that the dialog's kit makes an overwrite field (no length limit until
//                        MakeOverwriteEdit gives one)
// The gauge and the overwrite field attach the kit to a dialog that has none.
#pragma once

namespace csk {

// Called by InitKit and ReleaseKit.
void RegisterKitClasses();
void UnregisterKitClasses();

}  // namespace csk
