// The "Transaction Log" window: a document window of the main window's client area that shows the log's
// lines under a header strip. The body scrolls in units of 8 pixels across and 15 down, and the header
// scrolls sideways with it. The window registers itself with the log while it is open, so that a new line
// shows at once. One log window exists at a time; the main window toggles it.
#pragma once

#include <string>

#include "app/transaction_log.h"
#include "platform/window/mdi_frame.h"

namespace csk {

constexpr const char* kLogWindowTitle = "Transaction Log";
// The first place of the window in the client area (the top is the frame's to choose).
constexpr int kLogWindowX = 1;
constexpr int kLogWindowWidth = 455;
constexpr int kLogWindowHeight = 180;
constexpr int kLogHeaderHeight = 20;
// Scrolling units of the body, in pixels, and its first range, in units.
constexpr int kLogUnitX = 8;
constexpr int kLogUnitY = 15;
constexpr int kLogFirstRangeX = 30;
constexpr int kLogFirstRangeY = 60;
// The header: four blanks, "Time", 25 blanks, "Description", one blank and 33 more.
constexpr const char* kLogHeaderText =
    "    Time                         Description                                  ";
constexpr const char* kNoTransactionsText = "     No transactions";  // after the time of day

class LogWindow;

// Whether the log window is open, and which it is while it exists.
struct LogWindowState {
  bool open = false;
  LogWindow* window = nullptr;
};

// The body: the lines, with both scroll bars.
class LogBody : public Window {
 public:
  LogBody(Window* parent, const TransactionLog& log);

  // Scroll positions, ranges and page sizes in units.
  int ScrollX() const { return posX_; }
  int ScrollY() const { return posY_; }
  int RangeX() const { return rangeX_; }
  int RangeY() const { return rangeY_; }
  int PageX() const { return pageX_; }
  int PageY() const { return pageY_; }
  // Scrolls to a position in units (kept within the ranges); the header follows sideways.
  void ScrollTo(int x, int y);
  // A line was added: the vertical range follows the number of lines, and the body shows it.
  void LineAdded();

  void SetupWindow() override;
  void OnSize(int width, int height) override;
  void OnScroll(ScrollBar bar, int code, int pos) override;
  void OnPaint(Canvas& canvas, const Rect& dirty) override;

  // The window whose drawing follows the body's sideways scrolling.
  void SetHeader(Window* header) { header_ = header; }

 private:
  void ApplyRanges();

  const TransactionLog& log_;
  Window* header_ = nullptr;
  int posX_ = 0;
  int posY_ = 0;
  int rangeX_ = kLogFirstRangeX;
  int rangeY_ = kLogFirstRangeY;
  int pageX_ = 0;
  int pageY_ = 0;
};

// The header strip over the body.
class LogHeader : public Window {
 public:
  LogHeader(Window* parent, const LogBody& body);
  void OnPaint(Canvas& canvas, const Rect& dirty) override;

 private:
  const LogBody& body_;
};

class LogWindow : public MdiChild {
 public:
  LogWindow(MdiFrame& frame, TransactionLog& log, LogWindowState& state);
  ~LogWindow() override;

  LogHeader& Header() { return header_; }
  LogBody& Body() { return body_; }

  void SetupWindow() override;
  void OnSize(int width, int height) override;
  void OnDestroy() override;

 protected:
  bool CreateControls() override;

 private:
  TransactionLog& log_;
  LogWindowState& state_;
  LogBody body_;
  LogHeader header_;
};

}  // namespace csk
