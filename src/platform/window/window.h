// Windows as objects. A Window is created from its attributes (title, style, position, size, menu),
// owns its controls and child windows, and receives what happens to it through virtual handlers: command,
// message, paint, size, key, char, mouse, focus, scroll, drop, draw-item, close and destroy. Messages are
// sent (handled before SendMessage returns) or posted (queued and handled later, in order). Top-level
// windows are owned by their parent window; child windows (kWsChild) live inside their parent's client
// area. Handlers run on the one program thread, inside whichever message loop is running.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/canvas.h"
#include "platform/window/win_types.h"

namespace csk {

class Control;
struct WindowImpl;

// A position or size of kUseDefault lets the layer choose.
constexpr int kUseDefault = INT32_MIN;

struct WindowAttr {
  std::string title;
  uint32_t style = kWsOverlapped | kWsCaption | kWsSysMenu | kWsThickFrame;
  int x = kUseDefault;
  int y = kUseDefault;
  int width = kUseDefault;
  int height = kUseDefault;
  std::string menu;  // name of a menu resource, or empty
  int id = 0;        // the control number of a child window
};

// A mouse message: kWmMouseMove, kWmLButtonDown, kWmLButtonUp, kWmLButtonDblClk, kWmRButton...;
// position in client coordinates; keys holds kMk... bits.
struct MouseEvent {
  uint32_t msg = 0;
  int x = 0;
  int y = 0;
  uint32_t keys = 0;
};

// Files dropped on a window that accepts them: count, each full DOS path (through the drive map), then
// release. It holds the host paths as the platform delivered them.
class DropHandle {
 public:
  explicit DropHandle(std::vector<std::string> hostPaths, Point at = {})
      : paths_(std::move(hostPaths)), at_(at) {}
  int Count() const { return static_cast<int>(paths_.size()); }
  // The DOS path of a dropped file cut to maxLength; empty for a bad index or a path outside every drive.
  std::string Name(int index, size_t maxLength = 79) const;
  Point Where() const { return at_; }
  void Release() { released_ = true; }
  bool IsReleased() const { return released_; }

 private:
  std::vector<std::string> paths_;
  Point at_;
  bool released_ = false;
};

// Owner-drawn controls. Actions and states of a draw-item request.
constexpr uint32_t kOdaDrawEntire = 0x0001;
constexpr uint32_t kOdaSelect = 0x0002;
constexpr uint32_t kOdaFocus = 0x0004;
constexpr uint32_t kOdsSelected = 0x0001;
constexpr uint32_t kOdsDisabled = 0x0004;
constexpr uint32_t kOdsFocus = 0x0010;

struct DrawItemInfo {
  int id = 0;
  ControlKind kind = ControlKind::kOwnerButton;
  uint32_t action = kOdaDrawEntire;
  uint32_t state = 0;
  Rect rect;               // the control's client rectangle
  Canvas* canvas = nullptr;
};

class Window {
 public:
  explicit Window(Window* parent);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Attributes take effect at Create (title and geometry can also be changed later).
  WindowAttr& Attr() { return attr_; }
  const WindowAttr& Attr() const { return attr_; }

  // Makes the platform window, its menu and controls, calls SetupWindow and shows the window when the
  // style has kWsVisible. False when it cannot be made (a missing template or menu).
  virtual bool Create();
  // Destroys the platform window with its child and owned windows (OnDestroy first); the object stays and
  // can be created again.
  void Destroy();
  bool Exists() const;
  Window* Parent() const { return parent_; }
  bool IsChildWindow() const { return (attr_.style & kWsChild) != 0; }
  int Id() const { return attr_.id; }

  // The window procedure: OnMessage sees every message first; what it leaves goes to the handler of the
  // message's kind.
  intptr_t Dispatch(const Message& m);
  intptr_t SendMessage(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
  void PostMessage(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
  // kWmCommand with the command number in the low word of the word parameter, notification code 0.
  intptr_t SendCommand(int id, intptr_t lParam = 0);
  void PostCommand(int id, intptr_t lParam = 0);
  // Asks the window to close (kWmClose): by default it is destroyed when CanClose agrees.
  void CloseWindow();

  // Handlers. The defaults do nothing, except where said.
  virtual void SetupWindow() {}
  // A command (menu, accelerator, control notification). True when handled; otherwise DefaultCommand.
  virtual bool OnCommand(int id, int notifyCode, intptr_t lParam);
  virtual void DefaultCommand(int id, int notifyCode, intptr_t lParam);
  // Every message first; true when handled, with the result in result.
  virtual bool OnMessage(const Message& m, intptr_t& result);
  virtual void OnPaint(Canvas& canvas, const Rect& dirty);
  virtual void OnSize(int width, int height);
  virtual bool OnKeyDown(int virtualKey, bool repeat);  // true: consumed
  virtual bool OnKeyUp(int virtualKey);
  virtual bool OnChar(int ansiChar);
  virtual void OnMouse(const MouseEvent& e);
  virtual void OnSetFocus() {}
  virtual void OnKillFocus() {}
  virtual void OnScroll(ScrollBar bar, int code, int pos);
  virtual void OnDropFiles(DropHandle& drop);
  virtual void OnDrawItem(const DrawItemInfo& info);
  virtual bool CanClose() { return true; }
  virtual void OnClose();  // default: Destroy when CanClose
  virtual void OnDestroy() {}

  // Showing and placing.
  void Show(ShowState state);
  bool IsVisible() const;
  bool IsMinimized() const;
  bool IsMaximized() const;
  void BringToTop();
  // Child windows: in the parent's client coordinates; top-level windows: on the screen.
  void Move(const Rect& r, bool repaint = true);
  Rect WindowRect() const;
  Rect ClientRect() const;  // (0, 0, client width, client height)
  void Enable(bool enable);
  bool IsEnabled() const;
  void SetFocus();
  bool HasFocus() const;  // this window itself (not one of its controls) has the keyboard focus
  // False: neither a click nor Tab gives this window's client area the focus (bars that never keep it).
  void SetFocusable(bool focusable);
  void SetTitle(const std::string& title);
  std::string Title() const;
  void SetIcon(const Icon& icon);  // the icon of a top-level window
  void SetFont(const Font& font);  // the font of the window and of controls made after it
  Font GetFont() const;

  // Painting. A null brush as background leaves the erasing to the paint handler.
  void Invalidate(bool erase = true);
  void InvalidateRect(const Rect& r, bool erase = true);
  void Update();  // paints what is invalid now
  void SetBackground(const Brush& brush);

  // Controls and child windows by number.
  Control Item(int id);
  // A control made in code; r in pixels of the client area.
  Control AddControl(ControlKind kind, int id, const std::string& text, const Rect& r, uint32_t style);
  Window* ChildWindow(int id) const;
  std::vector<Window*> Children() const;

  // Scroll bars of a window made with kWsVScroll or kWsHScroll. A range whose ends are equal hides the bar.
  void SetScrollRange(ScrollBar bar, int min, int max, bool redraw);
  void GetScrollRange(ScrollBar bar, int& min, int& max) const;
  void SetScrollPos(ScrollBar bar, int pos, bool redraw);
  int GetScrollPos(ScrollBar bar) const;
  bool HasScrollBar(ScrollBar bar) const;

  // The mouse: capture, position, buttons (the state now, ahead of waiting messages).
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const;
  Point CursorPos() const;  // the mouse position in client coordinates

  void AcceptDropFiles(bool accept);

  // The window's menu bar.
  bool SetMenu(const std::string& menuName);
  void EnableMenuItem(int command, bool enable);
  void CheckMenuItem(int command, bool check);
  bool IsMenuItemEnabled(int command) const;
  bool IsMenuItemChecked(int command) const;

  WindowImpl& Impl() { return *impl_; }
  const WindowImpl& Impl() const { return *impl_; }

 protected:
  // Made before SetupWindow by Create; a dialog builds its template's controls here.
  virtual bool CreateControls() { return true; }

 private:
  friend struct WindowImpl;
  Window* parent_;
  WindowAttr attr_;
  std::unique_ptr<WindowImpl> impl_;
};

// The top-level window of the program whose title is exactly this text; nullptr when there is none.
Window* FindTopWindow(const std::string& title);

// Sends the message to every top-level window of the program (a font-change notice, for example).
void BroadcastMessage(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);

// The left or right mouse button is down now.
bool IsMouseButtonDown(int virtualButton);  // kMkLButton or kMkRButton

}  // namespace csk
