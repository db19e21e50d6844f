// Panel edges. Each edge is a filled rectangle (left, top, width, height) relative to the panel's client
// area, painted with the stock white, gray or black brush.
#include "ui/panel.h"

namespace csk {
namespace {

void Fill(Canvas& c, int ox, int oy, int x, int y, int w, int h, StockObject brush) {
  if (w <= 0 || h <= 0) return;
  c.FillRect(MakeRect(ox + x, oy + y, w, h), StockBrush(brush));
}

}  // namespace

void DrawPanel(Canvas& c, int x, int y, int W, int H, PanelKind kind, bool colorDisplay) {
  constexpr StockObject kWhite = StockObject::kWhiteBrush;
  constexpr StockObject kGray = StockObject::kGrayBrush;
  constexpr StockObject kBlack = StockObject::kBlackBrush;
  if (!colorDisplay) {
    Fill(c, x, y, 0, 0, W, 1, kBlack);
    Fill(c, x, y, 0, 0, 1, H, kBlack);
    Fill(c, x, y, 1, H - 1, W - 1, 1, kBlack);
    Fill(c, x, y, W - 1, 1, 1, H - 1, kBlack);
    return;
  }
  switch (kind) {
    case PanelKind::kRaised:
      Fill(c, x, y, -1, -1, W + 2, 2, kWhite);
      Fill(c, x, y, -1, 1, 2, H, kWhite);
      Fill(c, x, y, 1, H - 1, W, 1, kGray);
      Fill(c, x, y, 0, H, W + 1, 1, kGray);
      Fill(c, x, y, -1, H + 1, W + 2, 1, kGray);
      for (int i = 0; i < 3; ++i) Fill(c, x, y, W + i - 2, 1 - i, 1, H + i - 2, kGray);
      return;
    case PanelKind::kSunken:
      Fill(c, x, y, -1, -1, W + 1, 3, kGray);
      Fill(c, x, y, -1, 0, 3, H, kGray);
      Fill(c, x, y, 1, H - 1, W - 1, 1, kWhite);
      Fill(c, x, y, 0, H, W - 1, 1, kWhite);
      Fill(c, x, y, W - 1, 1, 1, H, kWhite);
      Fill(c, x, y, W, 0, 1, H + 1, kWhite);
      return;
  }
}

}  // namespace csk
