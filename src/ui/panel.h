// Raised and sunken 3-D panels: edges drawn around a rectangle of a dialog, partly outside it, in white
// and gray on colour screens and as a black outline on screens of fewer colours.
#pragma once

#include "platform/window/canvas.h"

namespace csk {

enum class PanelKind : uint8_t { kSunken, kRaised };

// Draws the edges of a panel whose client area has the size w x h and lies at (x, y) of the canvas.
void DrawPanel(Canvas& canvas, int x, int y, int w, int h, PanelKind kind, bool colorDisplay);

}  // namespace csk
