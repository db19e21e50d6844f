// Controls by number: a Control is a light handle on one control of a window or dialog (found with
// Window::Item). Every call on a handle whose control does not exist does nothing and returns the neutral
// value (empty text, 0, -1 for indexes), as the platform does for a missing item. List and combo boxes
// share the item calls; list boxes may allow one line, several lines toggled by clicks (kLbsMultipleSel)
// or an extended selection with shift and control (kLbsExtendedSel). Changes made through these calls do
// not send notifications to the owner; only the user's actions do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/canvas.h"
#include "platform/window/win_types.h"

namespace csk {

struct ControlImpl;
class Window;

// What a control asks to receive of the dialog's keys (otherwise Enter, Escape and Tab belong to the
// dialog).
constexpr uint32_t kWantArrows = 0x0001;
constexpr uint32_t kWantTab = 0x0002;
constexpr uint32_t kWantAllKeys = 0x0004;

// A key seen by a control's key filter before the control: msg is kWmKeyDown (code = virtual key) or
// kWmChar (code = the typed ANSI character); shift tells whether Shift was held (Shift+Tab walks back).
struct KeyMessage {
  uint32_t msg = 0;
  int code = 0;
  bool shift = false;
};
using KeyFilter = std::function<bool(const KeyMessage& key)>;  // true: consumed

// A mouse message seen by a control's mouse filter before the control: kWmMouseMove, kWmLButtonDown,
// kWmLButtonUp or kWmLButtonDblClk, at a point of the control's own area. While a button is held the
// control keeps the mouse, so the release comes here also when the pointer has left the control.
struct MouseMessage {
  uint32_t msg = 0;
  int x = 0;
  int y = 0;
};
using MouseFilter = std::function<bool(const MouseMessage& mouse)>;  // true: consumed

class Control {
 public:
  Control() = default;
  explicit Control(ControlImpl* impl) : impl_(impl) {}
  bool IsValid() const;
  int Id() const;
  ControlKind Kind() const;
  Window* Owner() const;

  std::string GetText() const;  // an edit's text with "\r\n" line ends; a combo box's edit or shown text
  void SetText(const std::string& text);
  void SetTextLimit(size_t maxChars);  // edits and editable combo boxes; 0 lifts the limit
  size_t TextLimit() const;

  int GetCheck() const;  // kUnchecked, kChecked, kIndeterminate
  void SetCheck(int state);

  void Show(bool show);
  bool IsVisible() const;  // shown (as far as the control itself is concerned)
  void Enable(bool enable);
  bool IsEnabled() const;
  void Focus();
  bool HasFocus() const;
  void Move(const Rect& r, bool repaint = true);  // pixels in the owner's client area
  Rect GetRect() const;
  void Invalidate();
  void SetFont(const Font& font);
  Font GetFont() const;
  // Text and background colours (statics, buttons, lists, edits).
  void SetColors(Color text, Color background);

  // List and combo boxes. Indexes count from 0; -1 means none (or error).
  int AddString(const std::string& text);  // sorted boxes insert in order; returns the index
  int InsertString(int index, const std::string& text);  // -1 appends
  int DeleteString(int index);                           // the count left, or -1
  void ResetContent();
  int GetCount() const;
  std::string GetItemText(int index) const;
  int FindStringExact(const std::string& text, int after = -1) const;  // ignoring case; -1 when absent
  int GetCurSel() const;  // single selection: the selected line; several: the caret line
  int SetCurSel(int index);  // single selection and combo boxes; -1 clears; returns -1 on a bad index
  bool GetSel(int index) const;
  void SetSel(int index, bool select);  // several lines; index -1 means every line
  int GetSelCount() const;
  std::vector<int> GetSelItems() const;
  int GetCaretIndex() const;
  void SetCaretIndex(int index);
  int GetTopIndex() const;
  void SetTopIndex(int index);

  // Edits.
  void GetSelection(int& start, int& end) const;
  void SetSelection(int start, int end);  // end -1: to the end of the text
  void ReplaceSelection(const std::string& text);
  void SetReadOnly(bool readOnly);
  void SetCaretWidth(int pixels);  // the caret's width while the edit has the focus

  // Keyboard: what the control wants of the dialog's keys, and a filter that sees its keys first.
  void SetWantKeys(uint32_t want);
  void SetKeyFilter(KeyFilter filter);
  // Mouse: a filter that sees the control's mouse messages first; whether a click may give it the focus.
  void SetMouseFilter(MouseFilter filter);
  void SetFocusable(bool focusable);

  ControlImpl* Impl() const { return impl_; }

 private:
  ControlImpl* impl_ = nullptr;
};

}  // namespace csk
