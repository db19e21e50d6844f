// Gauge drawing, in the gauge's client coordinates (left 0, top 0, right w, bottom h) moved to (x, y).
// Divisions truncate; the scale and labels lie below the control, on the dialog.
#include "ui/gauge.h"

#include <algorithm>
#include <string>

#include "ui/kit_colors.h"
#include "ui/panel.h"

namespace csk {

int GaugeFill(int w, int percent) { return percent * (w + 1) / 100; }

void DrawGauge(Canvas& c, int x, int y, int w, int h, int percent, bool colorDisplay) {
  percent = std::clamp(percent, 0, 100);
  const int left = 0;
  const int top = 0;
  const int right = w;
  const int bottom = h;
  const int span = right - left;
  const int f = GaugeFill(span, percent);
  c.Save();

  // The bar: gray after the filled part, blue up to it, both outlined in black.
  c.SelectPen(Pen{PenStyle::kSolid, 1, Rgb(0, 0, 0)});
  c.SelectBrush(StockBrush(StockObject::kLtGrayBrush));
  c.Rectangle(x + f, y + top, x + right, y + bottom);
  c.SelectBrush(BlueBrush());
  c.Rectangle(x + left, y + top, x + f, y + bottom);

  // The scale below the bar.
  const int scaleY = y + bottom + 5;
  c.MoveTo(x + left, scaleY);
  c.LineTo(x + right, scaleY);
  const auto tick = [&](int tx) {
    c.MoveTo(x + tx, scaleY);
    c.LineTo(x + tx, scaleY + 10);
  };
  tick(left);
  tick(right - 1);
  for (int i = 1; i <= 3; ++i) tick(left + span * i / 4);

  c.SetBkMode(BkMode::kTransparent);
  c.SetTextColor(Rgb(0, 0, 0));
  const int labelY = y + bottom + 14;
  c.TextOut(x + left - 3, labelY, "0");
  c.TextOut(x + left + span / 4 - 7, labelY, "25");
  c.TextOut(x + left + span / 2 - 7, labelY, "50");
  c.TextOut(x + right - span / 4 - 8, labelY, "75");
  c.TextOut(x + right - 12, labelY, "100");

  c.SetTextColor(Rgb(255, 255, 0));
  c.TextOut(x + left + span / 2 - 7, y + top + 9, std::to_string(percent) + "%");

  // The filled part stands out as a raised bevel from x = -1 to f.
  DrawPanel(c, x, y, f, h, PanelKind::kRaised, colorDisplay);
  c.Restore();
}

}  // namespace csk
