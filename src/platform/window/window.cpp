// Windows over toolkit widgets. Every window has a frame (the toolkit's window, or the container of a
// child window) holding an optional menu bar, optional scroll bars and the surface: the client area,
// which paints and takes the mouse, keys and focus and hands them to the Window's handlers as messages.
// A document window of a multiple-document frame sits in a holder, the sub-window with its caption.
#include "platform/window/window.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QUrl>
#include <algorithm>

#include "platform/window/resources.h"
#include "platform/window/window_qt.h"

namespace csk {
namespace {

// The serial counter only goes up, so a window built at the address of a deleted one gets a
// different number. An address paired with its serial therefore names one particular window.
struct Registry {
  std::map<const Window*, uint64_t> live;
  uint64_t next = 1;
};

// The function-local static is built on first use, so a window constructed during static
// initialisation still finds a working registry.
Registry& Live() {
  static Registry registry;
  return registry;
}

// On a release the toolkit no longer counts the released button as down, so a left-button-up
// message arrives without kMkLButton.
uint32_t KeysOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  uint32_t k = 0;
  if (buttons & Qt::LeftButton) k |= kMkLButton;
  if (buttons & Qt::RightButton) k |= kMkRButton;
  if (mods & Qt::ShiftModifier) k |= kMkShift;
  if (mods & Qt::ControlModifier) k |= kMkControl;
  return k;
}

// Puts x in the low word and y in the high word. Going through int16_t keeps the bits of a
// negative coordinate: -5 becomes 0xFFFB. Values outside -32768..32767 wrap.
intptr_t PackPoint(int x, int y) {
  return static_cast<intptr_t>(MakeLong(static_cast<uint16_t>(static_cast<int16_t>(x)),
                                        static_cast<uint16_t>(static_cast<int16_t>(y))));
}

}  // namespace

// --- Registry -------------------------------------------------------------------------------------------

void RegisterWindow(Window* w) { Live().live[w] = Live().next++; }
void UnregisterWindow(Window* w) { Live().live.erase(w); }

// The pointer is only compared, not followed, so a stale one may be passed. The serial then tells
// the old window from a new one at the same address.
bool IsLiveWindow(const Window* w, uint64_t serial) {
  const auto it = Live().live.find(w);
  return it != Live().live.end() && it->second == serial;
}

// Returns a copy in address order, so a caller can loop while windows register or unregister
// without upsetting the map's iterators. An entry may be gone by the time a loop that runs
// handlers reaches it.
std::vector<Window*> LiveWindows() {
  std::vector<Window*> out;
  for (const auto& [w, serial] : Live().live) out.push_back(const_cast<Window*>(w));
  return out;
}

// Stops at the nearest surface or frame, even when its owner has already been cleared by Destroy.
// The result is then null rather than the window further up.
Window* WindowOfWidget(const QWidget* w) {
  for (; w != nullptr; w = w->parentWidget()) {
    if (auto* s = dynamic_cast<const SurfaceWidget*>(w)) return s->owner;
    if (auto* f = dynamic_cast<const FrameWidget*>(w)) return f->owner;
  }
  return nullptr;
}

// Climbs from the widget so that an inner part of a compound control still leads to the control's
// record. Meeting a surface or frame first means the widget belongs to the window itself, hence
// null.
ControlImpl* ControlOfWidget(const QWidget* w) {
  for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
    if (dynamic_cast<const SurfaceWidget*>(p) || dynamic_cast<const FrameWidget*>(p)) return nullptr;
    if (Window* owner = WindowOfWidget(p)) {
      if (ControlImpl* c = owner->Impl().FindByWidget(p)) return c;
    }
  }
  return nullptr;
}

QWidget* WidgetOf(Window& w) { return w.Impl().frame; }
QWidget* SurfaceOf(Window& w) { return w.Impl().surface; }

// --- Surface and frame ----------------------------------------------------------------------------------

SurfaceWidget::SurfaceWidget(Window* o, QWidget* parent) : QWidget(parent), owner(o) {
  // Without tracking, the toolkit reports moves only while a button is held, and handlers would
  // get no kWmMouseMove from plain hovering.
  setMouseTracking(true);
}

bool SurfaceWidget::event(QEvent* e) {
  Window* w = owner;
  // Destroy clears the owner but leaves the widget to be deleted later, so events can still arrive
  // in between. They get the toolkit's plain handling.
  if (w == nullptr) return QWidget::event(e);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      const bool right = me->button() == Qt::RightButton;
      uint32_t msg = kWmMouseMove;
      if (e->type() == QEvent::MouseButtonPress) msg = right ? kWmRButtonDown : kWmLButtonDown;
      if (e->type() == QEvent::MouseButtonRelease) msg = right ? kWmRButtonUp : kWmLButtonUp;
      if (e->type() == QEvent::MouseButtonDblClick) msg = right ? kWmRButtonDblClk : kWmLButtonDblClk;
      // The hit test goes out ahead of the move and its result is dropped. Dispatch has no case
      // for it, so only a message hook or OnMessage can act on it.
      if (msg == kWmMouseMove) w->Dispatch({kWmNcHitTest, 0, PackPoint(p.x(), p.y())});
      // Focus moves before the button message goes out, so in an active window the handler already
      // finds the surface focused.
      if (msg == kWmLButtonDown && focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
      w->Dispatch({msg, KeysOf(me->buttons(), me->modifiers()), PackPoint(p.x(), p.y())});
      return true;
    }
    case QEvent::KeyPress: {
      auto* ke = static_cast<QKeyEvent*>(e);
      const bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
      const int vk = VirtualKeyOf(ke->key());
      // Bit 30 marks an auto-repeated key; Dispatch turns it into the second argument of
      // OnKeyDown.
      const intptr_t repeat = ke->isAutoRepeat() ? 0x40000000 : 0;
      const bool consumed = vk != 0 && w->Dispatch({kWmKeyDown, static_cast<uintptr_t>(vk), repeat}) != 0;
      const int ch = AnsiCharOf(*ke);
      bool charConsumed = false;
      // The character follows the key-down even when that was consumed, and also for keys with no
      // virtual key code.
      if (ch >= 0) charConsumed = w->Dispatch({kWmChar, static_cast<uintptr_t>(ch), 0}) != 0;
      // An unused Tab goes back to the toolkit, which moves the focus to the next widget. Other
      // keys end here whether or not they were used, so they do not travel on to a parent widget.
      if (tab && !consumed && !charConsumed) return QWidget::event(e);
      return true;
    }
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(e);
      const int vk = VirtualKeyOf(ke->key());
      if (vk != 0) w->Dispatch({kWmKeyUp, static_cast<uintptr_t>(vk), 0});
      return true;
    }
    case QEvent::FocusIn:
      QWidget::event(e);
      w->Dispatch({kWmSetFocus, 0, 0});
      return true;
    case QEvent::FocusOut:
      QWidget::event(e);
      w->Dispatch({kWmKillFocus, 0, 0});
      return true;
    case QEvent::Resize: {
      // The toolkit handles the event first, so the handler runs once that part is done; the focus
      // cases above keep the same order.
      QWidget::event(e);
      const QSize s = static_cast<QResizeEvent*>(e)->size();
      // Width is the low word and height the high word: 800 by 600 travels as 0x02580320, and
      // Dispatch splits it again for OnSize.
      w->Dispatch({kWmSize, 0, static_cast<intptr_t>(MakeLong(static_cast<uint16_t>(s.width()),
                                                              static_cast<uint16_t>(s.height())))});
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* de = static_cast<QDropEvent*>(e);
      // The drag has to be accepted on entry, otherwise the toolkit does not deliver the drop. The
      // same test is repeated when the drop arrives.
      if (w->Impl().acceptDrops && de->mimeData()->hasUrls()) {
        de->acceptProposedAction();
        return true;
      }
      return QWidget::event(e);
    }
    case QEvent::Drop: {
      auto* de = static_cast<QDropEvent*>(e);
      if (!w->Impl().acceptDrops || !de->mimeData()->hasUrls()) return QWidget::event(e);
      std::vector<std::string> paths;
      for (const QUrl& url : de->mimeData()->urls()) {
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
      }
      de->acceptProposedAction();
      // A drop of nothing but non-local URLs is accepted yet sends no message, so OnDropFiles is
      // not called with an empty list from here.
      if (paths.empty()) return true;
      const QPoint p = de->position().toPoint();
      // The message carries the address of this local, so it must be dispatched at once and not
      // queued; a handler must not keep the pointer after returning.
      DropHandle drop(std::move(paths), Point{p.x(), p.y()});
      w->Dispatch({kWmDropFiles, reinterpret_cast<uintptr_t>(&drop), 0});
      return true;
    }
    default: break;
  }
  return QWidget::event(e);
}

// Paints in layers: background, then the paint hook, then OnPaint, so each can draw over the one
// before. The painter is declared before the canvas that uses it and so outlives it.
void SurfaceWidget::paintEvent(QPaintEvent* e) {
  Window* w = owner;
  if (w == nullptr) return;
  QPainter p(this);
  const WindowImpl& impl = w->Impl();
  // With a null brush nothing is filled, and the surface is marked opaque so the toolkit does not
  // erase it either. The hook and OnPaint must then cover the whole area themselves.
  if (impl.background.kind != BrushKind::kNull) p.fillRect(e->rect(), ToQBrush(impl.background));
  Canvas canvas(MakeCanvasImpl(&p, impl.font));
  if (impl.hooks.paint) impl.hooks.paint(canvas, FromQ(e->rect()));
  w->OnPaint(canvas, FromQ(e->rect()));
}

FrameWidget::FrameWidget(Window* o, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), owner(o) {}

void FrameWidget::closeEvent(QCloseEvent* e) {
  // Ignoring the event keeps the toolkit from hiding the window by itself. Whether it goes away is
  // decided by kWmClose, through OnClose and CanClose.
  e->ignore();
  if (owner != nullptr) owner->Dispatch({kWmClose, 0, 0});
}

void FrameWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Laying out again resizes the surface, and it is the surface's resize event that sends kWmSize.
  // Handlers thus get the client size, not the frame size.
  if (owner != nullptr) owner->Impl().LayoutChildFrame();
}

void FrameWidget::changeEvent(QEvent* e) { QWidget::changeEvent(e); }

// --- WindowImpl -----------------------------------------------------------------------------------------

ControlImpl* WindowImpl::Find(int id) const {
  // With duplicate ids the first match in the list wins. Records whose widget is gone are passed
  // over, so a later control with the same id can still be found.
  for (const auto& c : controls) {
    if (c->id == id && c->widget) return c.get();
  }
  return nullptr;
}

ControlImpl* WindowImpl::FindByWidget(const QWidget* w) const {
  for (const auto& c : controls) {
    if (c->widget == w) return c.get();
  }
  return nullptr;
}

// The menu bar takes the top, the scroll bars the right and bottom edges, and the surface what is
// left. For a 400 by 300 frame with a 20-pixel menu and both bars, the surface is 384 by 264 at
// (0, 20), the vertical bar starts at x 384 and the horizontal one at y 284. Sizes stop at zero
// when the frame is too small.
void WindowImpl::LayoutChildFrame() {
  if (!frame || !surface) return;
  const int w = frame->width();
  const int h = frame->height();
  int top = 0;
  if (menuBar) {
    top = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, w, top);
  }
  const int extent = 16;
  // isHidden looks at the bar's own state. isVisible would be false for both bars until the frame
  // is shown, and Create does its first layout before that.
  const bool v = vbar && !vbar->isHidden();
  const bool hz = hbar && !hbar->isHidden();
  const int cw = std::max(0, w - (v ? extent : 0));
  const int ch = std::max(0, h - top - (hz ? extent : 0));
  if (v) vbar->setGeometry(cw, top, extent, ch);
  if (hz) hbar->setGeometry(0, top + ch, cw, extent);
  surface->setGeometry(0, top, cw, ch);
}

namespace {

struct ScrollState {
  int min = 0;
  int max = 100;
  int pos = 0;
};

// Works only on bars that went through ConnectScrollBar; on others the property is empty and there
// is no state to return.
ScrollState& StateOf(QScrollBar* bar) {
  // The platform's range and position, kept beside the toolkit's (which moves by itself otherwise).
  auto* s = static_cast<ScrollState*>(bar->property("cskState").value<void*>());
  return *s;
}

// Turns the user's actions on the bar into scroll messages. The bar proposes a position, the
// handler decides, and only a call such as SetScrollPos makes it last. With the position at 10, a
// line down proposes 11; if the handler sets nothing, the bar goes back to 10.
void ConnectScrollBar(Window* owner, QScrollBar* bar, ScrollBar which) {
  auto* state = new ScrollState;
  bar->setProperty("cskState", QVariant::fromValue(static_cast<void*>(state)));
  // The state belongs to the bar and is freed with it, so anything that reads it after running a
  // handler must first check that the bar is still there.
  QObject::connect(bar, &QObject::destroyed, [state]() { delete state; });
  const uint32_t msg = which == ScrollBar::kVertical ? kWmVScroll : kWmHScroll;
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [owner, bar, msg, state](int action) {
    int code = -1;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = kSbLineDown; break;
      case QAbstractSlider::SliderSingleStepSub: code = kSbLineUp; break;
      case QAbstractSlider::SliderPageStepAdd: code = kSbPageDown; break;
      case QAbstractSlider::SliderPageStepSub: code = kSbPageUp; break;
      case QAbstractSlider::SliderToMinimum: code = kSbTop; break;
      case QAbstractSlider::SliderToMaximum: code = kSbBottom; break;
      case QAbstractSlider::SliderMove: code = kSbThumbTrack; break;
      default: break;
    }
    if (code < 0) return;
    // When this signal fires, the slider position already reflects the action but the bar's value
    // does not yet, so this reads where the user wants to go.
    const int proposed = bar->sliderPosition();
    QPointer<QScrollBar> guard(bar);
    owner->Dispatch({msg, static_cast<uintptr_t>(code), proposed});
    // Puts the bar back at the recorded position, which is the new one if the handler called
    // SetScrollPos. Thumb tracking is left out so that the thumb keeps following the mouse during
    // a drag.
    if (guard && code != kSbThumbTrack) bar->setSliderPosition(state->pos);
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [owner, bar, msg, state]() {
    QPointer<QScrollBar> guard(bar);
    owner->Dispatch({msg, static_cast<uintptr_t>(kSbThumbPosition), bar->sliderPosition()});
    // A finished drag sends two messages, the final position and then the end of scrolling. The
    // bar is checked after each, since either handler may tear it down.
    if (guard) owner->Dispatch({msg, static_cast<uintptr_t>(kSbEndScroll), 0});
    if (guard) {
      const QSignalBlocker block(bar);
      bar->setValue(state->pos);
    }
  });
}

}  // namespace

// The bars are children of the frame, not of the surface, so they lie outside the client area.
// They refuse focus so that clicking one leaves the keyboard focus where it was.
void WindowImpl::BuildScrollBars() {
  const uint32_t style = self->Attr().style;
  if (style & kWsVScroll) {
    vbar = new QScrollBar(Qt::Vertical, frame);
    vbar->setRange(0, 100);
    vbar->setFocusPolicy(Qt::NoFocus);
    ConnectScrollBar(self, vbar, ScrollBar::kVertical);
  }
  if (style & kWsHScroll) {
    hbar = new QScrollBar(Qt::Horizontal, frame);
    hbar->setRange(0, 100);
    hbar->setFocusPolicy(Qt::NoFocus);
    ConnectScrollBar(self, hbar, ScrollBar::kHorizontal);
  }
}

// --- Window ---------------------------------------------------------------------------------------------

Window::Window(Window* parent) : parent_(parent), impl_(std::make_unique<WindowImpl>()) {
  impl_->self = this;
  impl_->background = SolidBrush(SysColor(kColorWindow));
  RegisterWindow(this);
  // Keeps a copy of the number RegisterWindow has just assigned, so registration must come first.
  // IsLiveWindow compares against it.
  impl_->serial = Live().live[this];
  if (parent_ != nullptr) parent_->impl_->children.push_back(this);
}

Window::~Window() {
  // When Destroy runs from here, a derived class's part is already gone and its overrides are not
  // reached. A subclass that relies on its own OnDestroy must have Destroy called earlier.
  Destroy();
  // Child objects may outlive this one. Clearing their parent pointer keeps their destructors from
  // reaching into this window's freed list.
  for (Window* c : impl_->children) c->parent_ = nullptr;
  if (parent_ != nullptr) {
    auto& siblings = parent_->impl_->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  UnregisterWindow(this);
}

// The Window object and its widgets have separate lives: this is false before Create and again
// after Destroy, while the object itself remains usable.
bool Window::Exists() const { return impl_->frame != nullptr && impl_->surface != nullptr; }

// Builds the widgets in a fixed order: frame and surface, scroll bars, menu, geometry, controls,
// SetupWindow, and last of all showing. A second call on an existing window does nothing and
// returns true; a missing menu or failed controls undo everything and return false.
bool Window::Create() {
  if (Exists()) return true;
  WindowImpl& I = *impl_;
  // Destroy leaves the control records in place with null widgets, so creating the window again
  // has to start from empty lists.
  I.controls.clear();
  I.radioGroups.clear();
  I.menuCommands.clear();
  // A child nests in its parent's surface only if the parent has been created. Otherwise the
  // window is built as a top-level one, on qtParentForNext if that is set.
  const bool child = IsChildWindow() && parent_ != nullptr && parent_->Exists();
  QWidget* qparent = child ? static_cast<QWidget*>(parent_->impl_->surface) : I.qtParentForNext;
  Qt::WindowFlags flags = Qt::Widget;
  if (!child) {
    // With the customise hint the toolkit adds no decorations of its own, so the close, minimise
    // and maximise buttons appear only if the style bits below ask for them.
    flags = (qparent != nullptr ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (attr_.style & kWsSysMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if ((attr_.style & kWsThickFrame) && !(attr_.style & kWsChild)) {
      if (attr_.style & kWsMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
      if (attr_.style & kWsMaximizeBox) flags |= Qt::WindowMaximizeButtonHint;
    }
  }
  auto* frame = new FrameWidget(this, qparent, flags);
  I.frame = frame;
  I.surface = new SurfaceWidget(this, frame);
  if (!I.font.IsNull()) frame->setFont(ToQFont(I.font));
  if (I.background.kind == BrushKind::kNull) I.surface->setAttribute(Qt::WA_OpaquePaintEvent);
  frame->setWindowTitle(ToQ(attr_.title));
  if (child) {
    I.surface->setFocusPolicy((attr_.style & kWsTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    // Focus given to the frame is passed to the surface, the widget that turns keys into messages.
    frame->setFocusProxy(I.surface);
  } else {
    I.surface->setFocusPolicy(Qt::ClickFocus);
  }
  I.BuildScrollBars();
  // SetMenu only remembers the name while there is no frame, so this call must come after the
  // frame is assigned. An unknown menu name makes the whole creation fail.
  if (!attr_.menu.empty() && !SetMenu(attr_.menu)) {
    Destroy();
    return false;
  }
  // Geometry: child windows in the parent's client coordinates, top-level windows on the screen.
  QRect avail(0, 0, 800, 600);
  if (QScreen* screen = QGuiApplication::primaryScreen()) avail = screen->availableGeometry();
  // By default a child starts at the origin with no size, and a top-level window sits 24 pixels in
  // and takes three quarters of the screen. With 1920 by 1040 available at the origin, that is
  // 1440 by 780 at (24, 24).
  const int x = attr_.x == kUseDefault ? (child ? 0 : avail.x() + 24) : attr_.x;
  const int y = attr_.y == kUseDefault ? (child ? 0 : avail.y() + 24) : attr_.y;
  const int w = attr_.width == kUseDefault ? (child ? 0 : avail.width() * 3 / 4) : attr_.width;
  const int h = attr_.height == kUseDefault ? (child ? 0 : avail.height() * 3 / 4) : attr_.height;
  frame->setGeometry(x, y, std::max(w, 0), std::max(h, 0));
  // The toolkit holds back resize events until a widget is shown, so the layout is done by hand
  // here. CreateControls and SetupWindow then find a surface of the right size.
  I.LayoutChildFrame();
  if (I.acceptDrops) I.surface->setAcceptDrops(true);
  if (attr_.style & kWsDisabled) frame->setEnabled(false);
  if (!CreateControls()) {
    Destroy();
    return false;
  }
  SetupWindow();
  // SetupWindow may itself close the window, in which case there is nothing left to show.
  if (!Exists()) return false;
  // A held frame always shows inside its holder; the holder is what appears and disappears.
  if (I.holder) frame->show();
  if (attr_.style & kWsVisible) {
    if (child) {
      I.Outer()->show();
    } else {
      Show((attr_.style & kWsMaximize) ? ShowState::kMaximized : ShowState::kNormal);
    }
  }
  return true;
}

void Window::Destroy() {
  WindowImpl& I = *impl_;
  // The flag stops a handler that calls Destroy again from inside the teardown. Once the widgets
  // are gone, Exists makes further calls do nothing.
  if (!Exists() || I.destroying) return;
  I.destroying = true;
  // Sent while the widgets still exist, so the handler can still read controls and geometry.
  Dispatch({kWmDestroy, 0, 0});
  const std::vector<Window*> kids = I.children;
  for (Window* c : kids) {
    // Destroying one child may delete other Window objects, which take themselves off the list.
    // Each copied pointer is therefore looked up in the current list before it is used.
    if (std::find(I.children.begin(), I.children.end(), c) != I.children.end()) c->Destroy();
  }
  // Must happen while the surface pointer is still set, since ReleaseCapture uses it to let go of
  // the mouse.
  if (I.capture) ReleaseCapture();
  QWidget* frame = I.frame;
  QWidget* holder = I.holder;
  I.holder = nullptr;
  if (holder != nullptr) {
    holder->hide();
    holder->setParent(nullptr);
  }
  // The callback is moved out and cleared before it runs, so the window does not call it a second
  // time.
  if (std::function<void()> release = std::move(I.onRelease)) {
    I.onRelease = nullptr;
    release();
  }
  if (auto* f = dynamic_cast<FrameWidget*>(frame)) f->owner = nullptr;
  // The widgets live on until the event loop deletes them. With no owner, late events no longer
  // reach the window's handlers.
  if (I.surface) I.surface->owner = nullptr;
  for (auto& c : I.controls) {
    c->quiet = true;
    c->widget = nullptr;
  }
  I.frame = nullptr;
  I.surface = nullptr;
  I.menuBar = nullptr;
  I.vbar = nullptr;
  I.hbar = nullptr;
  I.menuCommands.clear();
  if (frame != nullptr) {
    frame->hide();
    frame->setParent(nullptr);
    // Destroy often runs inside an event of this very frame, for example closeEvent through
    // kWmClose and OnClose. Deleting it at once would pull the widget from under the code still
    // running.
    frame->deleteLater();
  }
  if (holder != nullptr) holder->deleteLater();
  I.destroying = false;
  // Comes last, when Exists is already false and the window could be created again.
  NoteWindowDestroyed(this);
}

// Every message passes the hook first, then OnMessage, then the built-in handlers below. The first
// of the two to return true ends the trip and supplies the result. For keys a nonzero result means
// consumed, which the surface uses to decide about Tab.
intptr_t Window::Dispatch(const Message& m) {
  intptr_t result = 0;
  if (impl_->hooks.message && impl_->hooks.message(m, result)) return result;
  if (OnMessage(m, result)) return result;
  switch (m.msg) {
    case kWmCommand: {
      // The low word carries the command id and the high word the notification code. Ids are cut
      // to 16 bits by the senders, so 70000 would arrive as 4464.
      const int id = LowWord(m.wParam);
      const int code = HighWord(m.wParam);
      if (!OnCommand(id, code, m.lParam)) DefaultCommand(id, code, m.lParam);
      return 0;
    }
    case kWmClose: OnClose(); return 0;
    case kWmDestroy: OnDestroy(); return 0;
    case kWmSize: OnSize(LowWord(static_cast<uintptr_t>(m.lParam)), HighWord(static_cast<uintptr_t>(m.lParam))); return 0;
    case kWmKeyDown: return OnKeyDown(static_cast<int>(m.wParam), (m.lParam & 0x40000000) != 0) ? 1 : 0;
    case kWmKeyUp: return OnKeyUp(static_cast<int>(m.wParam)) ? 1 : 0;
    case kWmChar: return OnChar(static_cast<int>(m.wParam)) ? 1 : 0;
    case kWmMouseMove:
    case kWmLButtonDown:
    case kWmLButtonUp:
    case kWmLButtonDblClk:
    case kWmRButtonDown:
    case kWmRButtonUp:
    case kWmRButtonDblClk: {
      const auto l = static_cast<uintptr_t>(m.lParam);
      // The casts to int16_t restore the sign. Without them a point 5 pixels left of the surface,
      // possible while the mouse is captured, would arrive as x 65531.
      OnMouse(MouseEvent{m.msg, static_cast<int16_t>(LowWord(l)), static_cast<int16_t>(HighWord(l)),
                         static_cast<uint32_t>(m.wParam)});
      return 0;
    }
    case kWmSetFocus: OnSetFocus(); return 0;
    case kWmKillFocus: OnKillFocus(); return 0;
    case kWmVScroll: OnScroll(ScrollBar::kVertical, static_cast<int>(m.wParam), static_cast<int>(m.lParam)); return 0;
    case kWmHScroll: OnScroll(ScrollBar::kHorizontal, static_cast<int>(m.wParam), static_cast<int>(m.lParam)); return 0;
    case kWmDropFiles:
      if (m.wParam != 0) OnDropFiles(*reinterpret_cast<DropHandle*>(m.wParam));
      return 0;
    case kWmSetText:
      // lParam is read as a pointer to text when the message is handled, so the string must still
      // exist then. Null leaves the title alone, and the result is 1 either way.
      if (m.lParam != 0) SetTitle(reinterpret_cast<const char*>(m.lParam));
      return 1;
    default: break;
  }
  return 0;
}

intptr_t Window::SendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  return Dispatch({msg, wParam, lParam});
}

void Window::PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  PostToQueue(this, {msg, wParam, lParam});
}

intptr_t Window::SendCommand(int id, intptr_t lParam) {
  return Dispatch({kWmCommand, MakeLong(static_cast<uint16_t>(id), 0), lParam});
}

void Window::PostCommand(int id, intptr_t lParam) {
  PostMessage(kWmCommand, MakeLong(static_cast<uint16_t>(id), 0), lParam);
}

void Window::CloseWindow() { Dispatch({kWmClose, 0, 0}); }

// Returning false passes the command on to DefaultCommand; returning true ends it here.
bool Window::OnCommand(int, int, intptr_t) { return false; }
void Window::DefaultCommand(int, int, intptr_t) {}
bool Window::OnMessage(const Message&, intptr_t&) { return false; }
void Window::OnPaint(Canvas&, const Rect&) {}
void Window::OnSize(int, int) {}
bool Window::OnKeyDown(int, bool) { return false; }
bool Window::OnKeyUp(int) { return false; }
bool Window::OnChar(int) { return false; }
void Window::OnMouse(const MouseEvent&) {}
void Window::OnScroll(ScrollBar, int, int) {}
void Window::OnDropFiles(DropHandle& drop) { drop.Release(); }
void Window::OnDrawItem(const DrawItemInfo&) {}

void Window::OnClose() {
  // If CanClose refuses, nothing has changed yet and the window simply stays open.
  if (CanClose()) Destroy();
}

void Window::Show(ShowState state) {
  QWidget* f = impl_->Outer();
  if (f == nullptr) return;
  // A held window (a document window of a frame) is shown, minimised and maximised inside its holder's
  // parent; its holder takes care of activation.
  const bool held = impl_->holder != nullptr;
  // A plain child inside its parent has no minimised or maximised form, so every state except hide
  // just makes it visible.
  if (IsChildWindow() && !held && f->parentWidget() != nullptr && !f->isWindow()) {
    f->setVisible(state != ShowState::kHide);
    return;
  }
  switch (state) {
    case ShowState::kHide: f->hide(); return;
    case ShowState::kNormal:
    case ShowState::kRestore:
      if (f->isMinimized() || f->isMaximized()) {
        f->showNormal();
      } else {
        f->show();
      }
      f->raise();
      if (!held) f->activateWindow();
      return;
    case ShowState::kMinimized: f->showMinimized(); return;
    case ShowState::kMaximized:
      f->showMaximized();
      if (!held) f->activateWindow();
      return;
    case ShowState::kShowNoActivate:
      // The attribute stays set for later calls. The normal and maximised states still activate a
      // window without a holder, because they ask for it explicitly.
      f->setAttribute(Qt::WA_ShowWithoutActivating);
      f->show();
      return;
  }
}

// Follows the toolkit's meaning: a child that is itself shown still reports false while its parent
// is hidden.
bool Window::IsVisible() const { return impl_->frame && impl_->Outer()->isVisible(); }
bool Window::IsMinimized() const { return impl_->frame && impl_->Outer()->isMinimized(); }
bool Window::IsMaximized() const { return impl_->frame && impl_->Outer()->isMaximized(); }

void Window::BringToTop() {
  if (!impl_->frame) return;
  impl_->Outer()->raise();
  if (!impl_->holder) impl_->frame->activateWindow();
}

void Window::Move(const Rect& r, bool repaint) {
  if (!impl_->frame) {
    // Before creation the rectangle is only stored, and Create uses it. Once the widgets exist
    // attr_ is not updated here, so a window destroyed and created again starts from the stored
    // values.
    attr_.x = r.left, attr_.y = r.top, attr_.width = r.Width(), attr_.height = r.Height();
    return;
  }
  impl_->Outer()->setGeometry(ToQ(r));
  if (repaint) impl_->surface->update();
}

Rect Window::WindowRect() const {
  if (!impl_->frame) return MakeRect(attr_.x, attr_.y, attr_.width, attr_.height);
  // This is the same geometry Move sets, without the title bar and borders of a top-level window,
  // so passing the result back to Move keeps the window in place.
  return FromQ(impl_->Outer()->geometry());
}

Rect Window::ClientRect() const {
  if (!impl_->surface) return Rect{};
  return Rect{0, 0, impl_->surface->width(), impl_->surface->height()};
}

void Window::Enable(bool enable) {
  // Has no effect before Create, where the kWsDisabled style bit sets the starting state.
  if (impl_->frame) impl_->frame->setEnabled(enable);
}
bool Window::IsEnabled() const { return impl_->frame && impl_->frame->isEnabled(); }

void Window::SetFocus() {
  if (!impl_->surface) return;
  // The toolkit gives keyboard focus only within the active window, so a top-level window is
  // activated first.
  if (!IsChildWindow()) impl_->frame->activateWindow();
  impl_->surface->setFocus(Qt::OtherFocusReason);
}

bool Window::HasFocus() const { return impl_->surface && impl_->surface->hasFocus(); }

void Window::SetFocusable(bool focusable) {
  if (!impl_->surface) return;
  if (!focusable) {
    // This also makes the surface's own click handling skip taking the focus.
    impl_->surface->setFocusPolicy(Qt::NoFocus);
  } else {
    impl_->surface->setFocusPolicy((attr_.style & kWsTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

void Window::SetTitle(const std::string& title) {
  attr_.title = title;
  if (impl_->frame) impl_->frame->setWindowTitle(ToQ(title));
  if (impl_->holder) impl_->holder->setWindowTitle(ToQ(title));
}

std::string Window::Title() const { return attr_.title; }

void Window::SetIcon(const Icon& icon) {
  // The icon is not remembered, so it has to be set while the window exists and set again after
  // another Create.
  if (impl_->frame && !icon.IsNull()) impl_->Outer()->setWindowIcon(QIcon(QPixmap::fromImage(icon.Data()->image)));
}

void Window::SetFont(const Font& font) {
  // Stored even without widgets, since Create applies it to the frame and each paint hands it to
  // the canvas.
  impl_->font = font;
  if (impl_->frame) impl_->frame->setFont(ToQFont(font));
}

Font Window::GetFont() const { return impl_->font; }

void Window::Invalidate(bool) {
  // Only schedules a paint, and several requests may be merged into one. Update, by contrast,
  // paints before it returns.
  if (impl_->surface) impl_->surface->update();
}

void Window::InvalidateRect(const Rect& r, bool) {
  if (impl_->surface) impl_->surface->update(ToQ(r));
}

void Window::Update() {
  if (impl_->surface && impl_->surface->isVisible()) impl_->surface->repaint();
}

void Window::SetBackground(const Brush& brush) {
  impl_->background = brush;
  impl_->backgroundSet = true;
  if (impl_->surface) {
    // Keeps the opaque mark in step with paintEvent, which skips the fill for a null brush.
    impl_->surface->setAttribute(Qt::WA_OpaquePaintEvent, brush.kind == BrushKind::kNull);
    impl_->surface->update();
  }
}

Control Window::Item(int id) { return Control(impl_->Find(id)); }

Control Window::AddControl(ControlKind kind, int id, const std::string& text, const Rect& r, uint32_t style) {
  if (!Exists()) return Control();
  return Control(CreateControlWidget(this, kind, id, text, ToQ(r), style));
}

Window* Window::ChildWindow(int id) const {
  for (Window* c : impl_->children) {
    // Only direct children are searched, and with equal ids the one added first is returned.
    if (c->IsChildWindow() && c->Id() == id) return c;
  }
  return nullptr;
}

std::vector<Window*> Window::Children() const { return impl_->children; }

namespace {
QScrollBar* BarOf(const WindowImpl& I, ScrollBar bar) {
  return bar == ScrollBar::kVertical ? I.vbar.data() : I.hbar.data();
}
}  // namespace

// Clamps the stored position into the new range: position 80 with a new maximum of 50 becomes 50.
// A maximum below the minimum is raised to it, which leaves nothing to scroll.
void Window::SetScrollRange(ScrollBar bar, int min, int max, bool redraw) {
  QScrollBar* b = BarOf(*impl_, bar);
  if (b == nullptr) return;
  ScrollState& s = StateOf(b);
  s.min = min;
  s.max = std::max(min, max);
  s.pos = std::clamp(s.pos, s.min, s.max);
  {
    const QSignalBlocker block(b);
    b->setRange(s.min, s.max);
    // A page is a tenth of the range but at least 1: a range of 250 gives 25, a range of 5 gives
    // 1.
    b->setPageStep(std::max(1, (s.max - s.min) / 10));
    b->setValue(s.pos);
  }
  // A bar with nothing to scroll is hidden and its strip goes to the surface. In a visible window
  // that resize can send kWmSize before this call returns.
  const bool hide = s.min >= s.max;
  if (b->isHidden() != hide) {
    b->setHidden(hide);
    impl_->LayoutChildFrame();
  }
  if (redraw) b->update();
}

void Window::GetScrollRange(ScrollBar bar, int& min, int& max) const {
  QScrollBar* b = BarOf(*impl_, bar);
  if (b == nullptr) {
    min = max = 0;
    return;
  }
  min = StateOf(b).min;
  max = StateOf(b).max;
}

void Window::SetScrollPos(ScrollBar bar, int pos, bool redraw) {
  QScrollBar* b = BarOf(*impl_, bar);
  if (b == nullptr) return;
  ScrollState& s = StateOf(b);
  // The clamped value goes into the stored state, which the bar returns to after each user action.
  // Setting only the toolkit's bar would be undone at the next one.
  s.pos = std::clamp(pos, s.min, s.max);
  const QSignalBlocker block(b);
  b->setValue(s.pos);
  if (redraw) b->update();
}

int Window::GetScrollPos(ScrollBar bar) const {
  QScrollBar* b = BarOf(*impl_, bar);
  return b == nullptr ? 0 : StateOf(b).pos;
}

bool Window::HasScrollBar(ScrollBar bar) const { return BarOf(*impl_, bar) != nullptr; }

void Window::SetCapture() {
  impl_->capture = true;
  // The toolkit can grab the mouse only for a visible widget, so on a hidden surface only the flag
  // is set.
  if (impl_->surface && impl_->surface->isVisible()) impl_->surface->grabMouse();
}

void Window::ReleaseCapture() {
  if (!impl_->capture) return;
  impl_->capture = false;
  if (impl_->surface) impl_->surface->releaseMouse();
}

bool Window::HasCapture() const { return impl_->capture; }

Point Window::CursorPos() const {
  if (!impl_->surface) return Point{};
  const QPoint p = impl_->surface->mapFromGlobal(QCursor::pos());
  // The point is relative to the surface and may be negative or beyond its size when the cursor is
  // elsewhere.
  return Point{p.x(), p.y()};
}

void Window::AcceptDropFiles(bool accept) {
  // The choice is kept, so it can be made before Create, which then applies it to the new surface.
  impl_->acceptDrops = accept;
  if (impl_->surface) impl_->surface->setAcceptDrops(accept);
}

bool Window::SetMenu(const std::string& menuName) {
  const MenuTemplate* t = FindMenuTemplate(menuName);
  // The name is checked before anything is touched, so an unknown one leaves the current menu in
  // place.
  if (t == nullptr) return false;
  attr_.menu = menuName;
  WindowImpl& I = *impl_;
  if (!I.frame) return true;
  delete I.menuBar.data();
  // Deleting the old bar takes its actions with it, so the pointers in this map must go too.
  I.menuCommands.clear();
  auto* bar = new QMenuBar(I.frame);
  I.menuBar = bar;
  std::vector<QMenu*> stack;
  for (const MenuItemTemplate& item : t->items) {
    // The stack holds the open popup of each level, and an item at level n keeps the first n.
    // After a popup at level 0 and another at level 1, a level 2 item goes into the second, and a
    // following level 1 item cuts the stack back to the first. The minimum keeps a skipped level
    // from padding the stack with null menus.
    stack.resize(std::min<size_t>(stack.size(), item.level));
    QMenu* parentMenu = item.level == 0 || stack.empty() ? nullptr : stack.back();
    if (item.flags & kMenuSeparator) {
      if (parentMenu) parentMenu->addSeparator();
      continue;
    }
    const QString text = ToQ(item.text ? item.text : "");
    if (item.flags & kMenuPopup) {
      QMenu* m = parentMenu ? parentMenu->addMenu(text) : bar->addMenu(text);
      m->setEnabled(!(item.flags & kMenuGrayed));
      stack.push_back(m);
      continue;
    }
    QAction* a = parentMenu ? parentMenu->addAction(text) : bar->addAction(text);
    a->setEnabled(!(item.flags & kMenuGrayed));
    if (item.flags & kMenuChecked) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    const int command = item.command;
    // If two items share a command, both send it, but the enable and check calls reach only the
    // later one.
    I.menuCommands[command] = a;
    QObject::connect(a, &QAction::triggered, bar, [this, command]() {
      Dispatch({kWmCommand, MakeLong(static_cast<uint16_t>(command), 0), 0});
    });
  }
  // A widget added to a frame that is already visible stays hidden until shown, as happens when
  // the menu is replaced at run time.
  bar->show();
  I.LayoutChildFrame();
  return true;
}

void Window::EnableMenuItem(int command, bool enable) {
  const auto it = impl_->menuCommands.find(command);
  if (it != impl_->menuCommands.end()) it->second->setEnabled(enable);
}

void Window::CheckMenuItem(int command, bool check) {
  const auto it = impl_->menuCommands.find(command);
  if (it == impl_->menuCommands.end()) return;
  // The toolkit ignores a check mark on an action that is not checkable, so this has to come
  // first.
  it->second->setCheckable(true);
  it->second->setChecked(check);
}

bool Window::IsMenuItemEnabled(int command) const {
  const auto it = impl_->menuCommands.find(command);
  return it != impl_->menuCommands.end() && it->second->isEnabled();
}

bool Window::IsMenuItemChecked(int command) const {
  const auto it = impl_->menuCommands.find(command);
  return it != impl_->menuCommands.end() && it->second->isChecked();
}

Window* FindTopWindow(const std::string& title) {
  // The title must match exactly; among equals the first in the registry's address order is
  // returned, not the topmost on screen.
  for (Window* w : LiveWindows()) {
    if (!w->IsChildWindow() && w->Exists() && w->Title() == title) return w;
  }
  return nullptr;
}

void BroadcastMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  // The list is taken once, so a window created by a handler during the loop does not get the
  // message.
  for (Window* w : LiveWindows()) {
    // A handler may destroy windows: each target is checked again before it is sent to.
    if (IsLiveWindow(w, w->Impl().serial) && !w->IsChildWindow() && w->Exists()) w->SendMessage(msg, wParam, lParam);
  }
}

bool IsMouseButtonDown(int virtualButton) {
  const Qt::MouseButtons b = QGuiApplication::mouseButtons();
  // Any value other than kMkRButton asks about the left button. The answer is the state from the
  // last event the toolkit processed, not a fresh reading of the device.
  if (virtualButton == static_cast<int>(kMkRButton)) return (b & Qt::RightButton) != 0;
  return (b & Qt::LeftButton) != 0;
}

}  // namespace csk
