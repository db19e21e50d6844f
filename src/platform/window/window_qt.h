// Inside the windowing layer: the toolkit objects behind the layer's handles. Only the layer's own
// sources (and its tests, which drive real widgets) include this; the public headers stay free of Qt.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QColor>
#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/files/ansi_text.h"
#include "platform/window/application.h"
#include "platform/window/canvas.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

class QAction;

namespace csk {

// Texts: 1252 bytes <-> QString.
QString ToQ(const std::string& ansi);
std::string FromQ(const QString& s);
inline QColor ToQ(Color c) { return QColor(c.r, c.g, c.b); }
inline Color FromQ(const QColor& c) {
  return Rgb(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}
inline QRect ToQ(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
inline Rect FromQ(const QRect& r) { return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
// "&Name" for the toolkit's mnemonics, "&&" for a literal ampersand: the same convention as ours.
QString MnemonicText(const std::string& ansi);
// The shown text of a static without mnemonic marks.
QString StripMnemonic(const std::string& ansi);

int VirtualKeyOf(int qtKey);
int AnsiCharOf(const QKeyEvent& e);

struct BitmapData {
  QImage image;
};
struct IconData {
  QImage image;
};
struct FontData {
  QFont font;
};

QFont ToQFont(const Font& font);  // the application's font for a null font
QBrush ToQBrush(const Brush& brush);

struct CanvasImpl {
  QPainter* painter = nullptr;
  std::unique_ptr<QPainter> owned;
  Pen pen = StockPen(StockObject::kBlackPen);
  Brush brush = StockBrush(StockObject::kWhiteBrush);
  Font font;
  Color text = Rgb(0, 0, 0);
  Color bk = Rgb(255, 255, 255);
  BkMode mode = BkMode::kOpaque;
  Point pos;
  int colors = 0;  // colours of the device; 0: the screen's
  struct Saved {
    Pen pen;
    Brush brush;
    Font font;
    Color text, bk;
    BkMode mode;
  };
  std::vector<Saved> saved;
};
std::unique_ptr<CanvasImpl> MakeCanvasImpl(QPainter* painter, const Font& defaultFont);

class Window;

// The client area of every window: paints, takes the mouse, keys and focus, and hands them to the Window.
class SurfaceWidget : public QWidget {
 public:
  SurfaceWidget(Window* owner, QWidget* parent);
  Window* owner = nullptr;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
};

// A top-level window's frame: the menu bar above the client area; the system Close goes to the Window.
class FrameWidget : public QWidget {
 public:
  FrameWidget(Window* owner, QWidget* parent, Qt::WindowFlags flags);
  Window* owner = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
};

struct ControlImpl {
  Window* owner = nullptr;
  int id = 0;
  ControlKind kind = ControlKind::kStatic;
  uint32_t style = 0;
  std::string text;  // the text as given (statics keep their mnemonic marks here)
  QPointer<QWidget> widget;
  size_t limit = 0;
  uint32_t wantKeys = 0;
  KeyFilter keyFilter;
  MouseFilter mouseFilter;
  bool quiet = false;  // set while the layer changes the control: no notifications
  bool hidden = false;
  Font font;
  void Notify(uint16_t code);
};

// What a window's host part (a dialog with its extensions, dialog.h) sees before the window's own
// handlers. Empty hooks do nothing.
struct WindowHooks {
  std::function<bool(const Message& m, intptr_t& result)> message;  // every message; true: handled
  std::function<void(Canvas& canvas, const Rect& dirty)> paint;     // after erasing, before OnPaint
  std::function<bool(const DrawItemInfo& info)> drawItem;           // before OnDrawItem; true: drawn
};

struct WindowImpl {
  Window* self = nullptr;
  WindowHooks hooks;
  QPointer<QWidget> frame;  // the toolkit's window: a FrameWidget, or the child window's container
  QPointer<SurfaceWidget> surface;
  QPointer<QMenuBar> menuBar;
  QPointer<QScrollBar> vbar;
  QPointer<QScrollBar> hbar;
  std::map<int, QAction*> menuCommands;
  std::vector<std::unique_ptr<ControlImpl>> controls;
  std::vector<Window*> children;  // child and owned windows, in creation order
  std::vector<QButtonGroup*> radioGroups;
  Brush background;
  bool backgroundSet = false;
  Font font;
  bool capture = false;
  bool acceptDrops = false;
  bool destroying = false;
  uint64_t serial = 0;
  QWidget* qtParentForNext = nullptr;  // toolkit parent of a top-level window about to be made
  bool modalFrame = false;             // made for a modal dialog
  QEventLoop* modalLoop = nullptr;     // the nested loop of a running modal dialog
  // The toolkit window that holds the frame with its own caption and border (a sub-window of a
  // multiple-document client), or null: then the frame is the window that is shown, placed and titled.
  QPointer<QWidget> holder;
  std::function<void()> onRelease;  // called once when the window is destroyed, for whoever holds it

  QWidget* Outer() const { return holder ? holder.data() : frame.data(); }
  ControlImpl* Find(int id) const;
  ControlImpl* FindByWidget(const QWidget* w) const;
  void BuildScrollBars();
  void LayoutChildFrame();
};

// The layer's window for a toolkit widget (walking up to the surface or frame it lies in).
Window* WindowOfWidget(const QWidget* w);
// The control for a toolkit widget (the widget itself or the control it is part of), or nullptr.
ControlImpl* ControlOfWidget(const QWidget* w);
// The toolkit window of a layer window (tests send real events to it).
QWidget* WidgetOf(Window& w);
QWidget* SurfaceOf(Window& w);
QWidget* WidgetOf(Control c);

// Live windows: posted messages and lookups check that their target still exists.
bool IsLiveWindow(const Window* w, uint64_t serial);
void RegisterWindow(Window* w);
void UnregisterWindow(Window* w);
std::vector<Window*> LiveWindows();

// Application internals used by the windows.
struct ApplicationImpl;
ApplicationImpl* AppImpl();
void PostToQueue(Window* target, const Message& m);
void NoteWindowDestroyed(Window* w);
int ModalDepthEnter(Window* dialog);
void ModalDepthLeave();

// Runs a nested loop until done() holds, with the pump's one-message limit lifted meanwhile.
void RunNestedLoop(QEventLoop& loop);

// Control factory (control.cpp).
ControlImpl* CreateControlWidget(Window* owner, ControlKind kind, int id, const std::string& text,
                                 const QRect& r, uint32_t style);

}  // namespace csk
