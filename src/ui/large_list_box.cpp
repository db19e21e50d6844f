// The large list box.
#include "ui/large_list_box.h"

#include <algorithm>
#include <cstring>

#include "platform/window/application.h"

namespace csk {

// Draws and scrolls a list whose texts are fetched row by row while painting, so its size costs no
// memory. Keys, mouse and data transfer change the selection through SetCurrent, which scrolls the
// item into view, repaints and notifies the parent; the scroll bars move only top or hOffset and
// leave the selection alone. Items count from 1, and an empty list keeps current and top at 1. Row
// layout depends on height, hasHeader and rowHeight, so SetupWindow settles these before it sets
// the scroll ranges.
wsLgListBox::wsLgListBox(Window* parent, int id, int x, int y, int w, int h) : Window(parent) {
  WindowAttr& a = Attr();
  a.style = kWsChild | kWsVisible | kWsVScroll | kWsGroup | kWsTabStop;
  a.id = id;
  a.x = x;
  a.y = y;
  a.width = w;
  a.height = h;
  // Every pixel is painted by the rows: no erasing, so no flicker.
  SetBackground(Brush{BrushKind::kNull, Color{}, Bitmap()});
}

std::string wsLgListBox::GetItemText(int32_t) { return std::string(); }
std::string wsLgListBox::GetHeaderText() { return std::string(); }

void wsLgListBox::SetupWindow() {
  // Whether there is a header is decided here once; later paints fetch its text again but not its
  // presence.
  hasHeader = !GetHeaderText().empty();
  height = static_cast<int16_t>(ClientRect().Height());
  // The message reaches SetListFont, which measures rowHeight and visibleRows. It must come after
  // height and hasHeader are set and before SetVScrollRange compares count with visibleRows.
  SendMessage(kWmSetFont, reinterpret_cast<uintptr_t>(&font), 0);
  SetVScrollRange();
  SetVScrollPos();
  SetHScrollRange();
  SetHScrollPos();
}

bool wsLgListBox::OnMessage(const Message& m, intptr_t& result) {
  if (m.msg != kWmSetFont) return false;
  const auto* f = reinterpret_cast<const Font*>(m.wParam);
  SetListFont(f != nullptr ? *f : Font());
  result = 0;
  return true;
}

void wsLgListBox::SetListFont(const Font& f) {
  font = f;
  // Before the window exists the font is only stored; SetupWindow sends it again to have it
  // measured.
  if (!Exists()) return;
  MemoryImage scratch(1, 1);
  Canvas& c = scratch.GetCanvas();
  c.SelectFont(font.IsNull() ? GetFont() : font);
  // The 2 extra pixels leave one above the text, which OnPaint draws at the row's top + 1, and one
  // below.
  rowHeight = static_cast<int16_t>(c.GetTextMetrics().height + 2);
  ComputeVisibleRows();
}

void wsLgListBox::ComputeVisibleRows() {
  // No font has been measured yet, and dividing by a zero row height would fail.
  if (rowHeight <= 0) return;
  // With height 200, rows of 18 and a header: 200 / 18 = 11, less 1 gives 10 item rows. The
  // minimum of 1 keeps paging and scrolling workable in a tiny window.
  int rows = height / rowHeight;
  if (hasHeader) --rows;
  visibleRows = static_cast<int16_t>(std::max(rows, 1));
}

void wsLgListBox::OnSize(int, int h) {
  height = static_cast<int16_t>(h);
  ComputeVisibleRows();
}

void wsLgListBox::SetCount(int32_t n) {
  if (n < 0) n = kMaxLargeListCount;
  count = n;
  // A shorter list pulls current and top back to its last item, without notifying the parent.
  if (current > count) current = std::max(count, 1);
  if (top > count) top = std::max(count, 1);
  SetVScrollRange();
  SetVScrollPos();
}

void wsLgListBox::SetCurrent(int32_t n) {
  if (n <= 0) n = 1;
  if (n > count) n = std::max(count, 1);
  // Choosing the current item again does nothing, so the parent gets no repeated notification.
  if (n == current) return;
  current = n;
  // Before creation visibleRows is unmeasured, so top is left alone. Afterwards it moves just far
  // enough: with 10 rows and top 1, item 15 sets top to 15 - 9 = 6, showing 6 to 15.
  if (Exists()) {
    if (n < top) {
      top = n;
    } else if (n > top + visibleRows - 1) {
      top = std::max(n - (visibleRows - 1), 1);
    }
  }
  SetVScrollPos();
  Invalidate(false);
  // Sent last, so a parent that reads the list in its handler sees the new current and top.
  Notify(kLbnSelChange);
}

void wsLgListBox::SetTop(int32_t n) {
  // Out-of-range values are ignored, not clamped; OnScroll clamps line and page steps itself.
  if (n < 1 || n > count) return;
  top = n;
  SetVScrollPos();
  Invalidate(false);
}

void wsLgListBox::SetVScrollRange() {
  scale = 1;
  if (count < visibleRows) {
    vRange = 1;
  } else if (count <= 32767) {
    vRange = static_cast<int16_t>(count);
  } else {
    // Doubling the quotient keeps vRange within 16 bits: 100000 items give scale 6 and range
    // 16666, and 65535 items give scale 2 and range 32767.
    scale = (count / 32768) * 2;
    vRange = static_cast<int16_t>(count / scale);
  }
  if (HasScrollBar(ScrollBar::kVertical)) SetScrollRange(ScrollBar::kVertical, 1, vRange, false);
}

void wsLgListBox::SetVScrollPos() {
  if (HasScrollBar(ScrollBar::kVertical)) SetScrollPos(ScrollBar::kVertical, top / scale, true);
}

void wsLgListBox::SetHScrollRange() {
  if (HasScrollBar(ScrollBar::kHorizontal)) SetScrollRange(ScrollBar::kHorizontal, 0, hMax, false);
}

void wsLgListBox::SetHScrollPos() {
  if (HasScrollBar(ScrollBar::kHorizontal)) SetScrollPos(ScrollBar::kHorizontal, hOffset, true);
}

void wsLgListBox::Notify(uint16_t code) {
  if (Window* p = Parent())
    p->SendMessage(kWmCommand, MakeLong(static_cast<uint16_t>(Id()), code), reinterpret_cast<intptr_t>(this));
}

std::string wsLgListBox::Shifted(const std::string& text) const {
  const auto skip = static_cast<size_t>(hOffset);
  // Horizontal scrolling drops leading characters, not pixels. The length test matters because
  // substr throws when the offset lies past the end.
  return text.size() > skip ? text.substr(skip) : std::string();
}

void wsLgListBox::OnPaint(Canvas& c, const Rect&) {
  if (!font.IsNull()) c.SelectFont(font);
  // The parent may choose the colours, as for a list box of its own.
  c.SetTextColor(SysColor(kColorWindowText));
  c.SetBkColor(SysColor(kColorWindow));
  if (Window* p = Parent()) {
    p->SendMessage(kWmCtlColor, reinterpret_cast<uintptr_t>(&c),
                   static_cast<intptr_t>(MakeLong(0, kCtlColorListBox)));
  }
  // Read back after the parent's answer, since it may have changed the canvas colours.
  const Color normalText = c.TextColor();
  const Color normalBk = c.BkColor();
  const Color highText = SysColor(kColorHighlightText);
  const Color highBk = SysColor(kColorHighlight);
  const int width = ClientRect().Width();
  const int rh = std::max<int>(rowHeight, 1);
  c.SetBkMode(BkMode::kOpaque);
  const auto drawRow = [&](int screenRow, const std::string& text, Color fg, Color bg) {
    const Rect r{0, (screenRow - 1) * rh, width, screenRow * rh};
    c.SetTextColor(fg);
    c.SetBkColor(bg);
    c.ExtTextOut(0, r.top + 1, true, true, r, text);
  };
  int firstItemRow = 1;
  if (hasHeader) {
    drawRow(1, Shifted(GetHeaderText()), SysColor(kColorCaptionText), SysColor(kColorActiveCaption));
    c.SelectPen(StockPen(StockObject::kBlackPen));
    c.MoveTo(0, rh - 1);
    c.LineTo(width, rh - 1);
    firstItemRow = 2;
  }
  // One row more than fits is drawn blank to cover the strip left at the bottom, which nothing
  // else erases. The 64-bit n keeps top + i from overflowing near the largest count.
  for (int i = 1; i <= visibleRows + 1; ++i) {
    const int64_t n = int64_t{top} + i - 1;
    const bool shown = i <= visibleRows && n <= count;
    const bool highlighted = n == current && i <= visibleRows;
    const std::string text = shown ? Shifted(GetItemText(static_cast<int32_t>(n))) : std::string();
    drawRow(firstItemRow + i - 1, text, highlighted ? highText : normalText, highlighted ? highBk : normalBk);
  }
}

bool wsLgListBox::OnKeyDown(int vk, bool) {
  switch (vk) {
    case kVkLeft:
      if (hOffset > 0) {
        --hOffset;
        SetHScrollPos();
        Invalidate(false);
      }
      return true;
    case kVkRight:
      if (hOffset < hMax) {
        ++hOffset;
        SetHScrollPos();
        Invalidate(false);
      }
      return true;
    case kVkUp:
      SetCurrent(current - 1);
      return true;
    case kVkDown:
      // The test also keeps current + 1 from overflowing at the largest count.
      if (current < count) SetCurrent(current + 1);
      return true;
    case kVkHome:
      SetCurrent(1);
      return true;
    case kVkEnd:
      if (count > 0) SetCurrent(count);
      return true;
    case kVkPrior:
      if (count > 0) {
        // Paging keeps one item of the old page in view; with a single row that step would be 0,
        // so it becomes 1.
        const int32_t step = visibleRows == 1 ? 1 : visibleRows - 1;
        SetCurrent(std::max(current - step, 1));
      }
      return true;
    case kVkNext:
      if (count > 0) {
        const int32_t step = visibleRows == 1 ? 1 : visibleRows - 1;
        SetCurrent(static_cast<int32_t>(std::min<int64_t>(int64_t{current} + step, count)));
      }
      return true;
    default:
      return false;
  }
}

// Follows the held left button: the item under the pointer becomes current, and above or below the rows
// the list scrolls by one item per pass, handling one waiting message each time.
void wsLgListBox::Press() {
  SetCapture();
  capturing = true;
  do {
    const Point p = CursorPos();
    const int rh = std::max<int>(rowHeight, 1);
    const int firstY = hasHeader ? rh : 0;
    if (p.y < firstY) {
      SetCurrent(top - 1);
    } else if (p.y >= height) {
      // The item just below the last visible row is chosen, so SetCurrent scrolls by one: top 1
      // with 10 rows picks item 11 and top becomes 2.
      SetCurrent(static_cast<int32_t>(std::min<int64_t>(int64_t{top} + visibleRows, kMaxLargeListCount)));
    } else {
      // A header occupies row 0, hence the 1 taken off: with top 1 and rows of 18, y 40 gives 1 -
      // 1 + 2 = item 2.
      const int64_t n = int64_t{top} - (hasHeader ? 1 : 0) + p.y / rh;
      if (n != current && n <= count) SetCurrent(static_cast<int32_t>(n));
    }
    PumpOne();
  } while (IsMouseButtonDown(static_cast<int>(kMkLButton)) && Exists());
}

void wsLgListBox::OnMouse(const MouseEvent& e) {
  switch (e.msg) {
    case kWmLButtonDown:
    case kWmLButtonDblClk: {
      if (count == 0 || (hasHeader && e.y < rowHeight)) return;
      Press();
      // Sent after Press, so the clicked item is already current when the parent hears of the
      // double click.
      if (e.msg == kWmLButtonDblClk) Notify(kLbnDblClk);
      return;
    }
    case kWmLButtonUp:
      // Press takes the capture but does not release it; that happens here when the button-up
      // message is handled.
      if (capturing) {
        ReleaseCapture();
        capturing = false;
      }
      return;
    default:
      return;
  }
}

void wsLgListBox::OnScroll(ScrollBar bar, int code, int pos) {
  if (bar == ScrollBar::kHorizontal) {
    int h = hOffset;
    switch (code) {
      case kSbLineUp:
        h -= 1;
        break;
      case kSbLineDown:
        h += 1;
        break;
      case kSbPageUp:
        h -= 10;
        break;
      case kSbPageDown:
        h += 10;
        break;
      case kSbThumbPosition:
      case kSbThumbTrack:
        h = pos;
        break;
      default:
        return;
    }
    h = std::clamp<int>(h, 0, hMax);
    if (h != hOffset) {
      hOffset = static_cast<int16_t>(h);
      SetHScrollPos();
      Invalidate(false);
    }
    return;
  }
  int64_t t = top;
  switch (code) {
    case kSbLineUp:
      t = top - 1;
      break;
    case kSbLineDown:
      t = int64_t{top} + 1;
      break;
    case kSbPageUp:
      t = top - visibleRows;
      break;
    case kSbPageDown:
      t = int64_t{top} + visibleRows;
      break;
    case kSbThumbPosition:
    case kSbThumbTrack:
      // The end positions are special because scaling is inexact: with 100000 items, 16666 * 6 is
      // 99996 and would miss the end, and position 1 would give item 6. At the end, the last item
      // lands on the bottom row.
      if (pos == 1) {
        t = 1;
      } else if (pos == vRange) {
        t = count <= visibleRows ? 1 : count - (visibleRows - 1);
      } else {
        t = int64_t{pos} * scale;
      }
      SetTop(static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX)));
      return;
    default:
      return;
  }
  t = std::clamp<int64_t>(t, 1, std::max(count, 1));
  SetTop(static_cast<int32_t>(t));
}

void wsLgListBox::OnSetFocus() { Notify(kLbnSetFocus); }
void wsLgListBox::OnKillFocus() { Notify(kLbnKillFocus); }

size_t wsLgListBox::TransferData(void* buffer, Transfer direction) {
  // A null buffer only asks for the size.
  if (buffer == nullptr) return sizeof(int32_t);
  if (direction == Transfer::kGetData) {
    std::memcpy(buffer, &current, sizeof(int32_t));
  } else {
    int32_t n = 0;
    std::memcpy(&n, buffer, sizeof(int32_t));
    // Goes through SetCurrent, so a stored number outside the list is clamped and a change
    // notifies the parent.
    SetCurrent(n);
  }
  return sizeof(int32_t);
}

}  // namespace csk
