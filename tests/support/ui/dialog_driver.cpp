// The dialog driver over the layer's control handles and the shared input helpers.
#include "support/ui/dialog_driver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QStyleOptionButton>
#include <algorithm>

#include "platform/window/dialog.h"
#include "support/ui/test_app.h"

namespace csk::test {
namespace {

// Each phrase carries its article, because callers splice it into sentences such as "control 5 (a
// check box)" and "control 5 is a check box, not a button to press".
const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kPushButton:
      return "a push button";
    case ControlKind::kOwnerButton:
      return "a picture button";
    case ControlKind::kCheckBox:
      return "a check box";
    case ControlKind::kRadioButton:
      return "a radio button";
    case ControlKind::kGroupBox:
      return "a group box";
    case ControlKind::kStatic:
      return "a static text";
    case ControlKind::kFrame:
      return "a frame";
    case ControlKind::kIcon:
      return "an icon";
    case ControlKind::kEdit:
      return "an edit";
    case ControlKind::kListBox:
      return "a list box";
    case ControlKind::kComboBox:
      return "a combo box";
    case ControlKind::kCustom:
      return "a control of a registered class";
  }
  // The switch has no default, so a compiler that warns about unhandled enumerators points here
  // when a kind is added; a value outside the enumerators ends up on this line.
  return "a control";
}

// The kinds Press accepts. Check boxes and radio buttons are left out: they carry a state, which
// SetCheck and ChooseRadio set before they notify.
bool IsButton(ControlKind k) { return k == ControlKind::kPushButton || k == ControlKind::kOwnerButton; }
bool IsLineBox(ControlKind k) { return k == ControlKind::kListBox || k == ControlKind::kComboBox; }
// Either style bit is enough. The answer decides which calls fit the box: SetSel and GetSelItems
// when several lines can be selected, SetCurSel and GetCurSel otherwise, which includes every
// combo box.
bool HoldsSeveral(const Control& c) {
  return c.Kind() == ControlKind::kListBox && (c.Impl()->style & (kLbsMultipleSel | kLbsExtendedSel)) != 0;
}
// The widget is asked, not the control's kind. For a widget that is no QComboBox the cast gives
// null and the answer is false, so callers need not check the kind first.
bool IsEditableCombo(const Control& c) {
  const auto* combo = qobject_cast<QComboBox*>(WidgetOf(c));
  return combo != nullptr && combo->isEditable();
}

// The notification of a fast call, sent as the control itself sends it.
void Notify(const Control& c, uint16_t code) { c.Impl()->Notify(code); }

// Where a click on the control lands: a check box's or radio button's mark, otherwise the centre.
QPoint ClickPoint(const Control& c) {
  // The point is in the widget's own coordinates. For a check box or radio button the style is
  // asked where the mark is, since the centre of a wide control can lie beyond its label, where a
  // click does not toggle it.
  QWidget* w = WidgetOf(c);
  if (c.Kind() != ControlKind::kCheckBox && c.Kind() != ControlKind::kRadioButton) return w->rect().center();
  QStyleOptionButton option;
  // Takes over the widget's rectangle, state and layout direction, so the mark is found on the
  // right side in a right-to-left layout too.
  option.initFrom(w);
  option.text = static_cast<QAbstractButton*>(w)->text();
  const auto element =
      c.Kind() == ControlKind::kCheckBox ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
  return w->style()->subElementRect(element, &option, w).center();
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::string DialogDriver::Name() const {
  // A dialog without a template name is named like any other window. With one the result reads
  // like ABOUTDLG ("About"), without one like window "About".
  if (const auto* d = dynamic_cast<const Dialog*>(window_); d != nullptr && !d->TemplateName().empty()) {
    return d->TemplateName() + " (" + Quoted(window_->Title()) + ")";
  }
  return "window " + Quoted(window_->Title());
}

void DialogDriver::Fail(const Where& where, const std::string& what) const {
  // ADD_FAILURE_AT records the failure and lets the test go on, so every caller has to return by
  // itself after Fail.
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << Name() << ": " << what;
}

// The default Where::current() is evaluated where the call is written. Calls from inside the
// driver must therefore hand on the where they received, or the failure would point into this file
// instead of at the test.
Control DialogDriver::Item(int id, Where where) const {
  Control c = window_->Item(id);
  if (!c.IsValid()) Fail(where, "there is no control " + std::to_string(id));
  return c;
}

// Checks existence, then visibility, then the enabled state, and reports the first that fails.
// Each failure gives an empty handle, so the caller needs a single IsValid test and adds no
// message of its own.
Control DialogDriver::Usable(int id, const char* action, bool disabledOk, const Where& where) const {
  Control c = Item(id, where);
  if (!c.IsValid()) return Control();
  const std::string what = "control " + std::to_string(id) + " (" + KindName(c.Kind()) + ")";
  if (!c.IsVisible()) {
    Fail(where, what + " is hidden: it cannot be " + action);
    return Control();
  }
  if (!disabledOk && !c.IsEnabled()) {
    Fail(where, what + " is disabled: it cannot be " + action);
    return Control();
  }
  return c;
}

// --- Reading back ---------------------------------------------------------------------------------------

std::string DialogDriver::Text(int id, Where where) const { return Item(id, where).GetText(); }
int DialogDriver::Check(int id, Where where) const { return Item(id, where).GetCheck(); }
// An indeterminate box counts as not checked here; Check tells the three states apart.
bool DialogDriver::IsChecked(int id, Where where) const { return Check(id, where) == kChecked; }
bool DialogDriver::IsEnabled(int id, Where where) const { return Item(id, where).IsEnabled(); }
bool DialogDriver::IsVisible(int id, Where where) const { return Item(id, where).IsVisible(); }
bool DialogDriver::HasFocus(int id, Where where) const { return Item(id, where).HasFocus(); }

// Asks the controls in the window's own order and stops at the first that has the focus. Focus on
// something that is not in that list gives 0 as well.
int DialogDriver::Focused() const {
  for (const auto& c : window_->Impl().controls) {
    if (Control(c.get()).HasFocus()) return c->id;
  }
  return 0;
}

std::vector<std::string> DialogDriver::Lines(int id, Where where) const {
  const Control c = Item(id, where);
  std::vector<std::string> out;
  for (int i = 0; i < c.GetCount(); ++i) out.push_back(c.GetItemText(i));
  return out;
}

// The result holds line indexes counted from 0. In a single-selection box GetCurSel gives a
// negative number when nothing is selected, which becomes an empty vector: 2 gives {2}, -1 gives
// {}.
std::vector<int> DialogDriver::Selection(int id, Where where) const {
  const Control c = Item(id, where);
  if (HoldsSeveral(c)) return c.GetSelItems();
  const int sel = c.GetCurSel();
  return sel >= 0 ? std::vector<int>{sel} : std::vector<int>{};
}

std::vector<std::string> DialogDriver::SelectedLines(int id, Where where) const {
  const Control c = Item(id, where);
  std::vector<std::string> out;
  for (int i : Selection(id, where)) out.push_back(c.GetItemText(i));
  return out;
}

// --- The layer's calls ----------------------------------------------------------------------------------

void DialogDriver::Press(int id, Where where) {
  // Disabled controls are refused because the notification is sent directly from here: no widget
  // stands in between that would swallow the click, as it does for a real mouse event.
  const Control c = Usable(id, "pressed", false, where);
  if (!c.IsValid()) return;
  if (!IsButton(c.Kind())) {
    Fail(where, "control " + std::to_string(id) + " is " + KindName(c.Kind()) + ", not a button to press");
    return;
  }
  Notify(c, kBnClicked);
}

void DialogDriver::SetText(int id, const std::string& text, Where where) {
  Control c = Usable(id, "typed into", false, where);
  if (!c.IsValid()) return;
  // Decides two things: whether the read-only style is looked at, and which notification ends the
  // call.
  const bool edit = c.Kind() == ControlKind::kEdit;
  if (!edit && !IsEditableCombo(c)) {
    Fail(where, "control " + std::to_string(id) + " is " + KindName(c.Kind()) + ", not an edit to type into");
    return;
  }
  if (edit && (c.Impl()->style & kEsReadOnly) != 0) {
    Fail(where, "the edit " + std::to_string(id) + " is read-only");
    return;
  }
  // A limit of 0 means no cut. With a limit of 5, "abcdefg" is set as "abcde"; a text of 5 or
  // fewer goes in whole.
  const size_t limit = c.TextLimit();
  ControlImpl* impl = c.Impl();
  // The write is done with the quiet flag up so that the dialog hears of the change once, from the
  // Notify below. The former value is put back, not false, so a flag that was already up stays up.
  const bool wasQuiet = impl->quiet;
  impl->quiet = true;
  c.SetText(limit > 0 && text.size() > limit ? text.substr(0, limit) : text);
  impl->quiet = wasQuiet;
  Notify(c, edit ? kEnChange : kCbnEditChange);
}

void DialogDriver::SetCheck(int id, bool checked, Where where) {
  Control c = Usable(id, "clicked", false, where);
  if (!c.IsValid()) return;
  if (c.Kind() != ControlKind::kCheckBox) {
    Fail(where, "control " + std::to_string(id) + " is " + KindName(c.Kind()) + ", not a check box");
    return;
  }
  const int state = checked ? kChecked : kUnchecked;
  // A box already in the wanted state needs no click, so no notification goes out. An
  // indeterminate box equals neither state and is therefore set and notified whichever one is
  // asked for.
  if (c.GetCheck() == state) return;
  c.SetCheck(state);
  Notify(c, kBnClicked);
}

void DialogDriver::ChooseRadio(int id, Where where) {
  Control c = Usable(id, "chosen", false, where);
  if (!c.IsValid()) return;
  if (c.Kind() != ControlKind::kRadioButton) {
    Fail(where, "control " + std::to_string(id) + " is " + KindName(c.Kind()) + ", not a radio button");
    return;
  }
  // The state is set before the notification so that a handler reading the group finds the new
  // choice. Unlike SetCheck there is no early return: choosing the button that is already chosen
  // notifies again.
  c.SetCheck(kChecked);
  Notify(c, kBnClicked);
}

// Adds the kind and the range to Usable's checks. The kind comes first because a line count means
// something for list and combo boxes alone. A box of three lines accepts 0 to 2, an empty one
// accepts no index.
Control DialogDriver::LineBox(int id, int index, const char* action, bool disabledOk,
                              const Where& where) const {
  const Control c = Usable(id, action, disabledOk, where);
  if (!c.IsValid()) return Control();
  if (!IsLineBox(c.Kind())) {
    Fail(where, "control " + std::to_string(id) + " is " + KindName(c.Kind()) + ", not a list");
    return Control();
  }
  if (index < 0 || index >= c.GetCount()) {
    Fail(where, "the list " + std::to_string(id) + " has no line " + std::to_string(index) + " (it has " +
                    std::to_string(c.GetCount()) + ")");
    return Control();
  }
  return c;
}

// The common part of both SelectLine calls and ActivateLine. False means that the failure has been
// reported and nothing was selected or notified.
bool DialogDriver::SelectOne(int id, int index, const Where& where) {
  Control c = LineBox(id, index, "selected in", false, where);
  if (!c.IsValid()) return false;
  if (HoldsSeveral(c)) {
    // Index -1 stands for all lines, so this clears the box first; without it the new line would
    // join the ones selected before.
    c.SetSel(-1, false);
    c.SetSel(index, true);
    c.SetCaretIndex(index);
  } else {
    c.SetCurSel(index);
  }
  Notify(c, c.Kind() == ControlKind::kListBox ? kLbnSelChange : kCbnSelChange);
  return true;
}

void DialogDriver::SelectLine(int id, int index, Where where) { SelectOne(id, index, where); }

void DialogDriver::SelectLine(int id, const std::string& text, Where where) {
  // Item is enough for the lookup, since SelectOne checks afterwards whether the box is visible,
  // enabled and of the right kind.
  const Control c = Item(id, where);
  if (!c.IsValid()) return;
  const int index = c.FindStringExact(text);
  if (index < 0) {
    Fail(where, "the list " + std::to_string(id) + " has no line " + Quoted(text));
    return;
  }
  SelectOne(id, index, where);
}

void DialogDriver::SelectLines(int id, const std::vector<int>& indexes, Where where) {
  Control c = Usable(id, "selected in", false, where);
  if (!c.IsValid()) return;
  if (!HoldsSeveral(c)) {
    Fail(where,
         "control " + std::to_string(id) + " is " + KindName(c.Kind()) + " of one selected line at most");
    return;
  }
  for (int i : indexes) {
    if (i < 0 || i >= c.GetCount()) {
      Fail(where, "the list " + std::to_string(id) + " has no line " + std::to_string(i));
      return;
    }
  }
  c.SetSel(-1, false);
  for (int i : indexes) c.SetSel(i, true);
  if (!indexes.empty()) c.SetCaretIndex(indexes.back());
  Notify(c, kLbnSelChange);
}

void DialogDriver::ActivateLine(int id, int index, Where where) {
  if (!SelectOne(id, index, where)) return;
  // The handler of the selection change has run by now, so the control is looked up again. The
  // order matches a user's double click, whose first press selects the line.
  const Control c = window_->Item(id);
  Notify(c, c.Kind() == ControlKind::kListBox ? kLbnDblClk : kCbnDblClk);
}

// --- Real events ----------------------------------------------------------------------------------------

QWidget* DialogDriver::Shown(const Where& where) const {
  QWidget* frame = window_->Exists() ? WidgetOf(*window_) : nullptr;
  if (frame == nullptr) {
    Fail(where, "the window does not exist");
    return nullptr;
  }
  QWidget* top = frame->window();
  // Activation is a request whose result arrives as events. They are processed here, before the
  // caller sends its input, because keys depend on the window being active and its focus being
  // set.
  if (QApplication::activeWindow() != top) {
    top->activateWindow();
    QCoreApplication::processEvents();
  }
  return top;
}

void DialogDriver::Click(int id, Qt::KeyboardModifiers mods, Where where) {
  // Disabled controls are let through: a real event goes to the widget, and the toolkit decides
  // what becomes of it.
  const Control c = Usable(id, "clicked", true, where);
  if (!c.IsValid()) return;
  // The test:: prefix is needed in the real-event methods: inside the class a plain Click names
  // the member and hides the helper of the same name.
  if (Shown(where) != nullptr) test::Click(WidgetOf(c), ClickPoint(c), mods);
}

void DialogDriver::DoubleClick(int id, Where where) {
  const Control c = Usable(id, "double-clicked", true, where);
  if (!c.IsValid()) return;
  if (Shown(where) != nullptr) test::DoubleClick(WidgetOf(c), ClickPoint(c));
}

void DialogDriver::ClickLine(int id, int index, Qt::KeyboardModifiers mods, Where where) {
  const Control c = LineBox(id, index, "clicked", true, where);
  if (!c.IsValid() || Shown(where) == nullptr) return;
  if (auto* combo = qobject_cast<QComboBox*>(WidgetOf(c))) {
    // The user opens the list, then clicks the line in it.
    if (!combo->view()->isVisible()) test::Click(combo);
    QAbstractItemView* view = combo->view();
    const QModelIndex line = view->model()->index(index, 0);
    // Scrolling has to come before visualRect, which gives the line's place in the viewport as it
    // is scrolled at that moment.
    view->scrollTo(line);
    test::Click(view->viewport(), view->visualRect(line).center(), mods);
    return;
  }
  auto* list = static_cast<QListWidget*>(WidgetOf(c));
  list->scrollToItem(list->item(index));
  test::Click(list, LineCentre(c, index), mods);
}

void DialogDriver::DoubleClickLine(int id, int index, Where where) {
  const Control c = LineBox(id, index, "double-clicked", true, where);
  if (!c.IsValid() || Shown(where) == nullptr) return;
  // LineBox accepts combo boxes too, so they are refused here: the first click on a line closes
  // the opened list and leaves nothing for a second one.
  if (c.Kind() != ControlKind::kListBox) {
    Fail(where, "control " + std::to_string(id) + " is a combo box: its lines are clicked once");
    return;
  }
  auto* list = static_cast<QListWidget*>(WidgetOf(c));
  list->scrollToItem(list->item(index));
  test::DoubleClick(list, LineCentre(c, index));
}

void DialogDriver::TypeInto(int id, const std::string& text, Where where) {
  const Control c = Usable(id, "typed into", true, where);
  if (!c.IsValid()) return;
  if (c.Kind() != ControlKind::kEdit && !IsEditableCombo(c)) {
    Fail(where, "control " + std::to_string(id) + " is " + KindName(c.Kind()) + ", not an edit to type into");
    return;
  }
  if (Shown(where) == nullptr) return;
  QWidget* w = WidgetOf(c);
  // The click gives the edit the focus that the following keys need.
  test::Click(w, ClickPoint(c));
  const bool multiline = c.Kind() == ControlKind::kEdit && (c.Impl()->style & kEsMultiline) != 0;
  // In a multiline edit Home and End alone stay within the caret's line; with Ctrl they reach the
  // ends of the whole text. Home followed by Shift and End then selects everything in either kind.
  const Qt::KeyboardModifiers jump = multiline ? Qt::ControlModifier : Qt::NoModifier;
  test::Key(w, Qt::Key_Home, jump);
  test::Key(w, Qt::Key_End, jump | Qt::ShiftModifier);
  // Typing replaces the selection, but an empty text types nothing, so Delete has to remove the
  // old text.
  if (text.empty()) {
    test::Key(w, Qt::Key_Delete);
  } else {
    test::Type(w, text);
  }
}

void DialogDriver::Type(const std::string& text, Where where) {
  if (QWidget* frame = Shown(where)) test::Type(frame, text);
}

// Mnemonic, Tab, BackTab, Enter and Escape come through here, so the window is checked and
// activated again for every single key.
void DialogDriver::Key(Qt::Key key, Qt::KeyboardModifiers mods, Where where) {
  if (QWidget* frame = Shown(where)) test::Key(frame, key, mods);
}

void DialogDriver::Mnemonic(char letter, Where where) {
  // Qt's codes for the letter keys are the upper-case ASCII codes: 'f' is 102, and 102 - 97 + 65
  // gives 70, which is Qt::Key_F. Digits and other characters pass unchanged.
  const char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
  Key(static_cast<Qt::Key>(upper), Qt::AltModifier, where);
}

void DialogDriver::Tab(int times, Where where) {
  for (int i = 0; i < times; ++i) Key(Qt::Key_Tab, Qt::NoModifier, where);
}

void DialogDriver::BackTab(int times, Where where) {
  // Qt delivers Shift and Tab as a key of its own, Key_Backtab, with the Shift modifier still set.
  for (int i = 0; i < times; ++i) Key(Qt::Key_Backtab, Qt::ShiftModifier, where);
}

void DialogDriver::Enter(Where where) { Key(Qt::Key_Return, Qt::NoModifier, where); }
void DialogDriver::Escape(Where where) { Key(Qt::Key_Escape, Qt::NoModifier, where); }

void DialogDriver::Close(Where where) {
  // Shown is not used, as closing needs no active window. QWidget::close sends a close event,
  // which the window can refuse.
  if (QWidget* frame = window_->Exists() ? WidgetOf(*window_) : nullptr) {
    frame->close();
    return;
  }
  Fail(where, "the window does not exist");
}

}  // namespace csk::test
