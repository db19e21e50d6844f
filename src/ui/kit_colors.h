// The dialogs' shared look: the colour-display test, the light-gray pattern brush of every dialog's
// background, the pure blue brush of the gauge, and the colours each kind of control is given.
#pragma once

#include "platform/window/canvas.h"
#include "platform/window/win_types.h"

namespace csk {

// The screen shows more than 7 colours (else panels and bevels are drawn as black outlines).
bool ColorDisplay();
// The brush made from the 8 x 8 bitmap LGRAY_BRUSH (an overload of the layer's PatternBrush(bitmap)).
Brush PatternBrush();
// Solid pure blue.
Brush BlueBrush();

// What a dialog answers when one of its controls asks for colours.
struct ControlColors {
  bool systemDefault = true;  // leave the control as the system draws it
  Color text{};
  Color background{};
};
ControlColors ColorsForControl(ControlKind kind, int id);

}  // namespace csk
