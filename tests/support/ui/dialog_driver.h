// The dialog driver: a dialog (or any window) driven by control number, the way the dialogs' tests talk
// to it. Two kinds of calls: the layer's own calls, each followed by the notification a user's action would
// send the dialog (fast, for the dialog's logic), and real mouse and key events delivered as a user's are
// (clicks at a control's place, typing, mnemonics, Tab, Enter, Escape). Reading back is by number too.
// The driver is strict: a control that does not exist, is hidden, is disabled (for the fast calls) or is of
// a kind the action does not fit fails the test at the caller's line, and nothing happens.
#pragma once

#include <QWidget>
#include <source_location>
#include <string>
#include <vector>

#include "platform/window/control.h"
#include "platform/window/window.h"

namespace csk::test {

using Where = std::source_location;

class DialogDriver {
 public:
  explicit DialogDriver(Window& window) : window_(&window) {}

  Window& Target() const { return *window_; }
  // How failures name the window: a dialog's template and caption, another window's title.
  std::string Name() const;
  // The control with this number; the test fails when there is none (the handle then does nothing).
  Control Item(int id, Where where = Where::current()) const;

  // Reading back.
  std::string Text(int id, Where where = Where::current()) const;
  int Check(int id, Where where = Where::current()) const;  // kUnchecked, kChecked, kIndeterminate
  bool IsChecked(int id, Where where = Where::current()) const;
  bool IsEnabled(int id, Where where = Where::current()) const;
  bool IsVisible(int id, Where where = Where::current()) const;
  bool HasFocus(int id, Where where = Where::current()) const;
  int Focused() const;  // the number of the control that has the focus, 0 when none has it
  // The lines of a list or combo box, and the selected ones (a single-selection box: its selected line).
  std::vector<std::string> Lines(int id, Where where = Where::current()) const;
  std::vector<int> Selection(int id, Where where = Where::current()) const;
  std::vector<std::string> SelectedLines(int id, Where where = Where::current()) const;

  // The layer's calls with the user's notification.
  // A push or picture button: kBnClicked.
  void Press(int id, Where where = Where::current());
  // An edit or an editable combo box: the text (cut to the control's limit, as typing stops there), then
  // kEnChange or kCbnEditChange.
  void SetText(int id, const std::string& text, Where where = Where::current());
  // A check box: the state, and kBnClicked when it changed (a user's click toggles it).
  void SetCheck(int id, bool checked, Where where = Where::current());
  // A radio button: checked (the others of its group cleared), kBnClicked.
  void ChooseRadio(int id, Where where = Where::current());
  // A list or combo box: only this line selected (found by its exact text, without case), kLbnSelChange or
  // kCbnSelChange. SelectLines is for boxes of several lines; ActivateLine also gives kLbnDblClk.
  void SelectLine(int id, int index, Where where = Where::current());
  void SelectLine(int id, const std::string& text, Where where = Where::current());
  void SelectLines(int id, const std::vector<int>& indexes, Where where = Where::current());
  void ActivateLine(int id, int index, Where where = Where::current());

  // Real events. Clicks land at the control's centre (a check box's or radio's mark); a list's line is
  // scrolled into view first and clicked at its centre (in a combo box, in its opened list).
  void Click(int id, Qt::KeyboardModifiers mods = Qt::NoModifier, Where where = Where::current());
  void DoubleClick(int id, Where where = Where::current());
  void ClickLine(int id, int index, Qt::KeyboardModifiers mods = Qt::NoModifier,
                 Where where = Where::current());
  void DoubleClickLine(int id, int index, Where where = Where::current());
  // Clicks into the edit, selects all its text with the keys and types the text over it.
  void TypeInto(int id, const std::string& text, Where where = Where::current());
  // Keys to whatever has the focus in the window.
  void Type(const std::string& text, Where where = Where::current());
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, Where where = Where::current());
  void Mnemonic(char letter, Where where = Where::current());  // Alt and the letter
  void Tab(int times = 1, Where where = Where::current());
  void BackTab(int times = 1, Where where = Where::current());
  void Enter(Where where = Where::current());
  void Escape(Where where = Where::current());
  // The frame's Close (the system menu's Close).
  void Close(Where where = Where::current());

 private:
  // The control when it exists and a user could act on it (shown; enabled unless disabledOk); otherwise
  // the test fails with the action's name.
  Control Usable(int id, const char* action, bool disabledOk, const Where& where) const;
  // A line box with this line, for the action; otherwise the test fails.
  Control LineBox(int id, int index, const char* action, bool disabledOk, const Where& where) const;
  bool SelectOne(int id, int index, const Where& where);
  void Fail(const Where& where, const std::string& what) const;
  // The toolkit's top-level window of the window, made the active one as a user's keys need; nullptr (and
  // a failure) when the window does not exist.
  QWidget* Shown(const Where& where) const;

  Window* window_;
};

}  // namespace csk::test
