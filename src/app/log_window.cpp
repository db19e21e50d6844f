// The log window, its header strip and its scrolling body. The body keeps its scroll state in units:
// the range across is the body's width in units (w / 8) and the range down the number of lines and two;
// a page is the width in units across and the height less 20 pixels in lines of 15 pixels down. Drawing
// shifts by the position times the unit, so the header, shifted by the same pixels across, stays over
// its columns.
#include "app/log_window.h"

#include <algorithm>
#include <string_view>

#include "util/format.h"

namespace csk {

// The column widths add up to 78 characters; a header text of another length does not compile.
static_assert(std::string_view(kLogHeaderText).size() == 4 + 4 + 25 + 11 + 1 + 33);

// --- LogBody --------------------------------------------------------------------------------------------

LogBody::LogBody(Window* parent, const TransactionLog& log) : Window(parent), log_(log) {
  Attr().style = kWsChild | kWsVisible | kWsHScroll | kWsVScroll;
}

void LogBody::SetupWindow() { ApplyRanges(); }

// Brings both positions back into the current ranges, then hands ranges and positions to the bars.
// The range calls pass false and the position calls true, so each bar is redrawn once, with its
// final values. A negative range counts as 0 for the clamp.
void LogBody::ApplyRanges() {
  posX_ = std::clamp(posX_, 0, std::max(rangeX_, 0));
  posY_ = std::clamp(posY_, 0, std::max(rangeY_, 0));
  SetScrollRange(ScrollBar::kHorizontal, 0, rangeX_, false);
  SetScrollRange(ScrollBar::kVertical, 0, rangeY_, false);
  SetScrollPos(ScrollBar::kHorizontal, posX_, true);
  SetScrollPos(ScrollBar::kVertical, posY_, true);
}

void LogBody::OnSize(int width, int height) {
  rangeX_ = width / kLogUnitX;
  // Ten lines in the log give a range of 0 to 12.
  rangeY_ = static_cast<int>(log_.Count()) + 2;
  pageX_ = width / kLogUnitX;
  pageY_ = (height - kLogHeaderHeight) / kLogUnitY;
  ApplyRanges();
  Invalidate();
  if (header_ != nullptr) header_->Invalidate();
}

// Only the range down depends on the number of lines. The position is kept, so the view does not
// jump to the new line.
void LogBody::LineAdded() {
  rangeY_ = static_cast<int>(log_.Count()) + 2;
  ApplyRanges();
  Invalidate();
}

// Takes any target and clamps it, so callers need not check the ends. When the clamped position is
// the current one, nothing is repainted. The header is repainted only for a move across, as it
// does not move with the lines.
void LogBody::ScrollTo(int x, int y) {
  const int newX = std::clamp(x, 0, std::max(rangeX_, 0));
  const int newY = std::clamp(y, 0, std::max(rangeY_, 0));
  if (newX == posX_ && newY == posY_) return;
  const bool across = newX != posX_;
  posX_ = newX;
  posY_ = newY;
  SetScrollPos(ScrollBar::kHorizontal, posX_, true);
  SetScrollPos(ScrollBar::kVertical, posY_, true);
  Invalidate();
  if (across && header_ != nullptr) header_->Invalidate();
}

void LogBody::OnScroll(ScrollBar bar, int code, int pos) {
  const bool across = bar == ScrollBar::kHorizontal;
  const int at = across ? posX_ : posY_;
  // In a very small window the page can come out as 0 or less; at least 1 keeps the page commands
  // moving in the right direction.
  const int page = std::max(across ? pageX_ : pageY_, 1);
  const int range = across ? rangeX_ : rangeY_;
  int to = at;
  switch (code) {
    case kSbLineUp:
      to = at - 1;
      break;
    case kSbLineDown:
      to = at + 1;
      break;
    case kSbPageUp:
      to = at - page;
      // May go below 0, which ScrollTo corrects: from 3 with a page of 10 the target is -7 and
      // becomes 0.
      break;
    case kSbPageDown:
      to = at + page;
      break;
    case kSbThumbPosition:
    case kSbThumbTrack:
      to = pos;
      break;
    case kSbTop:
      to = 0;
      break;
    case kSbBottom:
      to = range;
      break;
    default:
      // Other codes leave the position alone.
      return;
  }
  if (across) {
    ScrollTo(to, posY_);
  } else {
    ScrollTo(posX_, to);
  }
}

void LogBody::OnPaint(Canvas& canvas, const Rect& dirty) {
  const int originX = posX_ * kLogUnitX;
  const int originY = posY_ * kLogUnitY;
  canvas.SetBkMode(BkMode::kTransparent);
  canvas.SetTextColor(Rgb(0, 0, 0));
  const size_t count = log_.Count();
  if (count == 0) {
    // This line is not in the log: it is made at each paint with the time of that moment, one unit
    // below the top.
    canvas.TextOut(1 - originX, kLogUnitY - originY,
                   FormatTime(kLogTimePicture, CurrentTime()) + kNoTransactionsText);
    return;
  }
  const TextMetrics tm = canvas.GetTextMetrics();
  // Lines are spaced by the font's height, while the scroll origin counts in kLogUnitY; at least 1
  // keeps the divisions below valid.
  const int step = std::max(tm.height + tm.externalLeading, 1);
  // Only the lines that reach into the area to paint.
  const size_t first = static_cast<size_t>(std::max(0, (dirty.top + originY) / step));
  const size_t last = std::min(count, static_cast<size_t>(std::max(0, (dirty.bottom + originY) / step + 1)));
  for (size_t i = first; i < last; ++i) {
    canvas.TextOut(1 - originX, static_cast<int>(i) * step - originY, log_.Line(i));
  }
}

// --- LogHeader ------------------------------------------------------------------------------------------

LogHeader::LogHeader(Window* parent, const LogBody& body) : Window(parent), body_(body) {
  Attr().style = kWsChild | kWsVisible | kWsBorder;
  SetBackground(SolidBrush(SysColor(kColorBtnFace)));
}

void LogHeader::OnPaint(Canvas& canvas, const Rect&) {
  canvas.SetBkMode(BkMode::kTransparent);
  canvas.SetTextColor(Rgb(0, 0, 0));
  // The same left edge and shift as the body's lines; changing one without the other would move
  // the titles off their columns.
  canvas.TextOut(1 - body_.ScrollX() * kLogUnitX, 1, kLogHeaderText);
}

// --- LogWindow ------------------------------------------------------------------------------------------

LogWindow::LogWindow(MdiFrame& frame, TransactionLog& log, LogWindowState& state)
    : MdiChild(frame, kLogWindowTitle), log_(log), state_(state), body_(this, log), header_(this, body_) {
  Attr().x = kLogWindowX;
  Attr().width = kLogWindowWidth;
  Attr().height = kLogWindowHeight;
  // Header and body refer to each other: the header gets the body in its constructor, the body
  // gets the header here, when both exist.
  body_.SetHeader(&header_);
}

// Destroyed here, while this class and its members are still alive, so that a call to OnDestroy
// still reaches the override below.
LogWindow::~LogWindow() { Destroy(); }

bool LogWindow::CreateControls() {
  if (!MdiChild::CreateControls()) return false;
  return header_.Create() && body_.Create();
}

void LogWindow::SetupWindow() {
  const Rect client = ClientRect();
  OnSize(client.Width(), client.Height());
  // The listener holds this window's pointer, so OnDestroy has to remove it before the window
  // goes.
  log_.SetListener([this](const LogLineAdded&) { body_.LineAdded(); });
  state_.open = true;
  state_.window = this;
}

void LogWindow::OnSize(int width, int height) {
  header_.Move(MakeRect(0, 0, width, kLogHeaderHeight));
  // A window lower than the header gives the body height 0, not a negative one.
  body_.Move(MakeRect(0, kLogHeaderHeight, width, std::max(height - kLogHeaderHeight, 0)));
}

void LogWindow::OnDestroy() {
  log_.SetListener(nullptr);
  // The shared state is cleared only while it names this window, so another window's entry stays.
  if (state_.window == this) {
    state_.open = false;
    state_.window = nullptr;
  }
}

}  // namespace csk
