// The archive viewer's member list.
#include "operations/view_list.h"

#include <algorithm>

namespace csk {

// Keeps one tag byte per line beside the base list's caret and turns keys and clicks into tag
// changes. Lines are 0-based here while the inherited current and top count from 1, so the code
// converts at each crossing. Caret keys and plain or Shift clicks go through MoveCaret; Space and
// Control clicks go through SetTag. tagged_ must match the set bytes, so whatever writes tags_
// also updates it. Reset sizes the tags and has to run before lines can be tagged.
ViewList::ViewList(Window* parent, int id, LineSource lineOf)
    : wsLgListBox(parent, id, 0, 0, 0, 0), lineOf_(std::move(lineOf)) {}

// The tags get their new size before SetCount, so from there on there is one tag per line. Changed
// is not called here, so the caller refreshes whatever depends on the caret or tags.
void ViewList::Reset(int32_t lines) {
  tags_.assign(static_cast<size_t>(std::max(lines, 0)), 0);
  tagged_ = 0;
  anchor_ = 0;
  current = 1;
  top = 1;
  SetCount(lines);
  Invalidate(false);
}

// The base list passes a 1-based number; without a line source the row is blank.
std::string ViewList::GetItemText(int32_t n) { return lineOf_ ? lineOf_(n - 1) : std::string(); }

bool ViewList::IsTagged(int32_t line) const {
  return line >= 0 && line < static_cast<int32_t>(tags_.size()) && tags_[static_cast<size_t>(line)] != 0;
}

void ViewList::SetTag(int32_t line, bool on) {
  // A line already in the wanted state returns early, which keeps tagged_ exact and sends the
  // parent nothing.
  if (line < 0 || line >= static_cast<int32_t>(tags_.size()) || IsTagged(line) == on) return;
  tags_[static_cast<size_t>(line)] = on ? 1 : 0;
  tagged_ += on ? 1 : -1;
  Invalidate(false);
  Changed();
}

void ViewList::TagAll() {
  std::fill(tags_.begin(), tags_.end(), uint8_t{1});
  tagged_ = static_cast<int32_t>(tags_.size());
  Invalidate(false);
  Changed();
}

void ViewList::ClearTags() {
  std::fill(tags_.begin(), tags_.end(), uint8_t{0});
  tagged_ = 0;
  Invalidate(false);
  Changed();
}

void ViewList::TagOnly(const std::vector<int32_t>& lines) {
  std::fill(tags_.begin(), tags_.end(), uint8_t{0});
  tagged_ = 0;
  for (int32_t line : lines) {
    // Skipping lines already tagged keeps duplicates out of the count: 2, 2, 5 in a ten-line list
    // gives two tagged.
    if (line < 0 || line >= static_cast<int32_t>(tags_.size()) || tags_[static_cast<size_t>(line)]) continue;
    tags_[static_cast<size_t>(line)] = 1;
    ++tagged_;
  }
  // The anchor moves too, so a later Shift move extends from this line. An empty vector clears the
  // tags but leaves caret and anchor.
  if (!lines.empty()) {
    anchor_ = lines.back();
    SetCurrent(lines.back() + 1);
  }
  Invalidate(false);
  Changed();
}

std::vector<int32_t> ViewList::TaggedLines() const {
  std::vector<int32_t> lines;
  lines.reserve(static_cast<size_t>(tagged_));
  for (size_t i = 0; i < tags_.size(); ++i) {
    if (tags_[i]) lines.push_back(static_cast<int32_t>(i));
  }
  return lines;
}

void ViewList::SetCaret(int32_t line) { SetCurrent(line + 1); }

void ViewList::Changed() {
  // SendMessage returns only after the parent has handled the notification, so callers finish
  // updating caret, tags and count first.
  if (Window* p = Parent()) {
    p->SendMessage(kWmCommand, MakeLong(static_cast<uint16_t>(Id()), kLbnSelChange),
                   reinterpret_cast<intptr_t>(this));
  }
}

// Replaces the tags with one range, given in either order: 7 to 3 tags five lines. On an empty
// list the upper bound becomes -1 and the count 0. Notifying is left to the caller.
void ViewList::TagRange(int32_t from, int32_t to) {
  if (from > to) std::swap(from, to);
  std::fill(tags_.begin(), tags_.end(), uint8_t{0});
  from = std::max(from, 0);
  to = std::min(to, static_cast<int32_t>(tags_.size()) - 1);
  for (int32_t i = from; i <= to; ++i) tags_[static_cast<size_t>(i)] = 1;
  tagged_ = std::max(to - from + 1, 0);
}

void ViewList::MoveCaret(int32_t line, bool extend, bool keep) {
  if (count == 0) return;
  line = std::clamp(line, 0, count - 1);
  // Extending wins over keeping and leaves the anchor in place, so repeated Shift moves can grow
  // or shrink the same range.
  if (extend) {
    TagRange(anchor_, line);
  } else if (!keep) {
    std::fill(tags_.begin(), tags_.end(), uint8_t{0});
    tags_[static_cast<size_t>(line)] = 1;
    tagged_ = 1;
    anchor_ = line;
  }
  SetCurrent(line + 1);
  Invalidate(false);
  Changed();
}

void ViewList::OnPaint(Canvas& c, const Rect&) {
  if (!font.IsNull()) c.SelectFont(font);
  c.SetTextColor(SysColor(kColorWindowText));
  c.SetBkColor(SysColor(kColorWindow));
  // The parent may change the canvas colours while handling this message, so the normal colours
  // are read back only afterwards.
  if (Window* p = Parent()) {
    p->SendMessage(kWmCtlColor, reinterpret_cast<uintptr_t>(&c),
                   static_cast<intptr_t>(MakeLong(0, kCtlColorListBox)));
  }
  const Color normalText = c.TextColor();
  const Color normalBk = c.BkColor();
  const int width = ClientRect().Width();
  const int rh = std::max<int>(rowHeight, 1);
  c.SetBkMode(BkMode::kOpaque);
  // One row past the visible ones is painted blank, which clears a partly visible strip at the
  // bottom.
  for (int i = 1; i <= visibleRows + 1; ++i) {
    const int64_t n = int64_t{top} + i - 1;
    const bool shown = i <= visibleRows && n <= count;
    const bool tagged = shown && IsTagged(static_cast<int32_t>(n - 1));
    std::string text = shown ? GetItemText(static_cast<int32_t>(n)) : std::string();
    text = text.size() > static_cast<size_t>(hOffset) ? text.substr(static_cast<size_t>(hOffset))
                                                      : std::string();
    const Rect r{0, (i - 1) * rh, width, i * rh};
    c.SetTextColor(tagged ? SysColor(kColorHighlightText) : normalText);
    c.SetBkColor(tagged ? SysColor(kColorHighlight) : normalBk);
    c.ExtTextOut(0, r.top + 1, true, true, r, text);
    if (shown && n == current)
      c.FrameRect(r, SolidBrush(tagged ? SysColor(kColorHighlightText) : normalText));
  }
}

bool ViewList::OnKeyDown(int vk, bool repeat) {
  const int32_t caret = current - 1;
  // A page is one row less than the view, so a line of context remains, but at least one so the
  // caret still moves.
  const int32_t page = visibleRows <= 1 ? 1 : visibleRows - 1;
  switch (vk) {
    case kVkShift:
      shiftDown_ = true;
      return true;
    case kVkControl:
      controlDown_ = true;
      return true;
    case kVkSpace:
      if (count > 0) {
        anchor_ = caret;
        SetTag(caret, !IsTagged(caret));
      }
      return true;
    case kVkUp:
      MoveCaret(caret - 1, shiftDown_, controlDown_);
      return true;
    case kVkDown:
      MoveCaret(caret + 1, shiftDown_, controlDown_);
      return true;
    case kVkHome:
      MoveCaret(0, shiftDown_, controlDown_);
      return true;
    case kVkEnd:
      MoveCaret(count - 1, shiftDown_, controlDown_);
      return true;
    case kVkPrior:
      MoveCaret(caret - page, shiftDown_, controlDown_);
      return true;
    case kVkNext:
      MoveCaret(caret + page, shiftDown_, controlDown_);
      return true;
    default:
      return wsLgListBox::OnKeyDown(vk, repeat);
  }
}

bool ViewList::OnKeyUp(int vk) {
  if (vk == kVkShift) shiftDown_ = false;
  if (vk == kVkControl) controlDown_ = false;
  return false;
}

void ViewList::OnMouse(const MouseEvent& e) {
  if (e.msg != kWmLButtonDown && e.msg != kWmLButtonDblClk) {
    wsLgListBox::OnMouse(e);
    return;
  }
  SetFocus();
  if (count == 0) return;
  const int rh = std::max<int>(rowHeight, 1);
  const int64_t line = int64_t{top} - 1 + e.y / rh;
  if (line < 0 || line >= count) return;
  const auto n = static_cast<int32_t>(line);
  if (e.keys & kMkShift) {
    MoveCaret(n, true, false);
  } else if (e.keys & kMkControl) {
    // Anchor and caret are set before the toggle because SetTag notifies the parent, which may
    // then read the caret.
    anchor_ = n;
    SetCurrent(n + 1);
    SetTag(n, !IsTagged(n));
  } else {
    MoveCaret(n, false, false);
  }
  // Sent after the click's own selection, so the parent finds the double-clicked line as the
  // caret.
  if (e.msg == kWmLButtonDblClk && Parent() != nullptr) {
    Parent()->SendMessage(kWmCommand, MakeLong(static_cast<uint16_t>(Id()), kLbnDblClk),
                          reinterpret_cast<intptr_t>(this));
  }
}

}  // namespace csk
