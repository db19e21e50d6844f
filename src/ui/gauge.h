// The percentage gauge of the status dialog: a blue bar over light gray with a raised bevel, the
// percentage in yellow, and a scale with the labels 0, 25, 50, 75 and 100 below the bar.
#pragma once

#include "platform/window/canvas.h"

namespace csk {

// Draws the gauge for percent (0 to 100) on a control whose client area is w x h and lies at (x, y) of
// the canvas; the scale is drawn below that area.
void DrawGauge(Canvas& canvas, int x, int y, int w, int h, int percent, bool colorDisplay);

// The width of the blue part: percent x (w + 1) / 100.
int GaugeFill(int w, int percent);

}  // namespace csk
