// The names of the kit's control classes, for templates that place them (ControlKind::kCustom): the
// large list box, the status pane, the percentage gauge and the overwrite-capable text field. The kit
// registers them at its start.
#pragma once

namespace csk {

inline constexpr char kLargeListBoxClass[] = "wsLgListBox";
inline constexpr char kStatusPaneClass[] = "StatusWindow";
inline constexpr char kGaugeClass[] = "Gauge";
inline constexpr char kOverwriteEditClass[] = "OverwriteEdit";

}  // namespace csk
