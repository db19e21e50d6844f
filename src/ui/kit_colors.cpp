// Shared brushes and the control colour table.
#include "ui/kit_colors.h"

#include "resources/ids/filedlg.h"
#include "resources/kit_resources.h"
#include "ui/kit_state.h"

namespace csk {

bool ColorDisplay() { return ScreenColorCount() > 7; }

Brush PatternBrush() {
  InitKit();
  // Made again from the bitmap each time: a brush is a small shared value, and a test may install a
  // different LGRAY_BRUSH.
  return PatternBrush(LoadBitmap(kLgrayBrushBitmap));
}

Brush BlueBrush() { return SolidBrush(Rgb(0, 0, 255)); }

ControlColors ColorsForControl(ControlKind kind, int id) {
  const ControlColors gray{false, Rgb(0, 0, 0), Rgb(192, 192, 192)};
  switch (kind) {
    case ControlKind::kListBox:
      // The file dialogs' file types and directories keep the system's colours.
      if (id == kIdFileTypes || id == kIdDirList) return ControlColors{};
      return gray;
    case ControlKind::kPushButton:
    case ControlKind::kOwnerButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
    case ControlKind::kGroupBox:
    case ControlKind::kStatic:
    case ControlKind::kIcon:
      return gray;
    case ControlKind::kFrame:  // drawn as a panel, or as the platform's black frame
    case ControlKind::kEdit:
    case ControlKind::kComboBox:
    case ControlKind::kCustom:  // controls of their own drawing ask themselves (kWmCtlColor)
      return ControlColors{};
  }
  return ControlColors{};
}

}  // namespace csk
