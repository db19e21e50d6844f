// The status pane.
#include "ui/status_pane.h"

#include "platform/window/fonts.h"

namespace csk {

// Paints a one-line strip of text and keeps the current text apart from the default. SetPaneText
// and the set-text message both end in SetText, which cuts and stores the text and asks for a
// repaint; OnPaint then draws what ShownText picks. The font made in the constructor serves both
// the drawing and PaneHeight.
StatusPane::StatusPane(Window* owner, const std::string& defaultText)
    : Window(owner), defaultText_(defaultText.substr(0, kMaxPaneDefaultText)) {
  Attr().style = kWsChild | kWsVisible | kWsBorder;
  // A bold copy of the variable-width text font.
  FontSpec face;
  face.height = -12;
  face.weight = 700;
  face.pitchAndFamily = kVariablePitch;
  face.faceName = StockFont(StockObject::kAnsiVarFont).FaceName();
  font_ = CreateFontFrom(face);
  SetBackground(SolidBrush(Rgb(192, 192, 192)));
}

int StatusPane::PaneHeight() const {
  // A one-pixel image is enough, as the canvas only measures the font; a character height of 16
  // gives a pane of 24.
  MemoryImage scratch(1, 1);
  Canvas& c = scratch.GetCanvas();
  c.SelectFont(font_);
  return c.GetTextMetrics().height + 8;
}

void StatusPane::SetText(const std::string& text) {
  text_ = text.substr(0, kMaxPaneText);
  Invalidate();
}

void StatusPane::OnPaint(Canvas& c, const Rect&) {
  const Rect client = ClientRect();
  const Rect inner{client.left + 4, client.top + 2, client.right - 4, client.bottom - 3};
  // A sunken outline: gray up the left and along the top, white down the right and along the bottom.
  c.SelectPen(Pen{PenStyle::kSolid, 1, Rgb(128, 128, 128)});
  c.MoveTo(inner.left, inner.bottom);
  c.LineTo(inner.left, inner.top);
  c.LineTo(inner.right, inner.top);
  c.SelectPen(Pen{PenStyle::kSolid, 1, Rgb(255, 255, 255)});
  c.LineTo(inner.right, inner.bottom);
  c.LineTo(inner.left, inner.bottom);
  c.Save();
  // Keeps long text off the right edge; Save and Restore confine the clip to the text.
  c.IntersectClipRect(Rect{inner.left, inner.top, inner.right - 2, inner.bottom});
  c.SelectFont(font_);
  c.SetBkMode(BkMode::kTransparent);
  c.SetTextColor(Rgb(0, 0, 0));
  c.TextOut(8, 3, ShownText());
  c.Restore();
}

bool StatusPane::OnMessage(const Message& m, intptr_t& result) {
  if (m.msg != kWmSetText) return false;
  SetPaneText(*this, reinterpret_cast<const char*>(m.lParam));
  result = 1;
  return true;
}

// Building a std::string from a null pointer is undefined, hence the empty text.
void SetPaneText(StatusPane& pane, const char* text) { pane.SetText(text != nullptr ? text : ""); }
void SetPaneText(StatusPane& pane, const std::string& text) { pane.SetText(text); }

}  // namespace csk
