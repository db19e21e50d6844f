// Controls by number, driven by real clicks and keys: list box selection modes and their notifications,
// edit limits, check and radio groups, combo boxes, owner-drawn buttons, show, enable and focus.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPlainTextEdit>

#include "window_test_support.h"

namespace csk::test {
namespace {

// A shown, modeless test dialog for the control tests.
class ControlsTest : public ::testing::Test {
 protected:
  // The dialog object is built with the fixture, before App() runs; only its window is made here.
  // A failed ASSERT in SetUp keeps the test body from running. GoogleTest builds a new fixture for
  // each test, so the recorded commands start empty.
  void SetUp() override {
    App();
    ASSERT_TRUE(dlg.Create());
    dlg.Show(ShowState::kNormal);
    PumpAll();
  }
  void Fill(int id, int n) {
    for (int i = 0; i < n; ++i) dlg.Item(id).AddString("line " + std::to_string(i));
  }
  // Counts the recorded commands that match both the control and the notification code; each
  // comparison adds 0 or 1.
  int CountCommands(int id, int code) const {
    int n = 0;
    for (const auto& c : dlg.commands) n += c.first == id && c.second == code;
    return n;
  }
  RecordingDialog dlg{nullptr};
};

// Clicks the same kind of lines in three lists: the single one keeps just the last line, the
// multiple one toggles each line clicked, and the extended one follows Shift and Ctrl.
TEST_F(ControlsTest, ListBoxSelectionModes) {
  for (int id : {kSingleList, kMultiList, kExtendedList}) Fill(id, 5);
  Control single = dlg.Item(kSingleList);
  Control multi = dlg.Item(kMultiList);
  Control extended = dlg.Item(kExtendedList);

  Click(WidgetOf(single), LineCentre(single, 1));
  Click(WidgetOf(single), LineCentre(single, 3));
  EXPECT_EQ(single.GetCurSel(), 3);
  EXPECT_EQ(single.GetSelCount(), 1);
  EXPECT_FALSE(single.GetSel(1));

  Click(WidgetOf(multi), LineCentre(multi, 0));
  Click(WidgetOf(multi), LineCentre(multi, 2));
  EXPECT_EQ(multi.GetSelItems(), (std::vector<int>{0, 2}));
  Click(WidgetOf(multi), LineCentre(multi, 0));  // a second click takes the line out again
  EXPECT_EQ(multi.GetSelItems(), std::vector<int>{2});
  // The caret stays on the line clicked last, even though that click deselected it.
  EXPECT_EQ(multi.GetCaretIndex(), 0);

  Click(WidgetOf(extended), LineCentre(extended, 1));
  Click(WidgetOf(extended), LineCentre(extended, 3), Qt::ShiftModifier);
  EXPECT_EQ(extended.GetSelItems(), (std::vector<int>{1, 2, 3}));
  Click(WidgetOf(extended), LineCentre(extended, 2), Qt::ControlModifier);
  EXPECT_EQ(extended.GetSelItems(), (std::vector<int>{1, 3}));
  Click(WidgetOf(extended), LineCentre(extended, 4));  // a plain click starts anew
  EXPECT_EQ(extended.GetSelItems(), std::vector<int>{4});
}

TEST_F(ControlsTest, ListBoxNotifiesUserActionsButNotCallsOfTheProgram) {
  Fill(kExtendedList, 4);
  Control list = dlg.Item(kExtendedList);
  list.SetSel(-1, true);
  list.SetSel(1, false);
  EXPECT_EQ(list.GetSelItems(), (std::vector<int>{0, 2, 3}));
  // Must be checked before the first click, since only the calls above may have had an effect so
  // far.
  EXPECT_EQ(CountCommands(kExtendedList, kLbnSelChange), 0);
  Click(WidgetOf(list), LineCentre(list, 1));
  EXPECT_GE(CountCommands(kExtendedList, kLbnSelChange), 1);
  EXPECT_EQ(CountCommands(kExtendedList, kLbnSetFocus), 1);
  DoubleClick(WidgetOf(list), LineCentre(list, 2));
  EXPECT_EQ(CountCommands(kExtendedList, kLbnDblClk), 1);
}

TEST_F(ControlsTest, ListBoxItemsSortingTopIndexAndErrors) {
  Control list = dlg.Item(kSingleList);
  // Starting at 100 gives every number three digits, so the order of the texts is the order in
  // which they were added.
  for (int i = 0; i < 30; ++i) list.AddString("item " + std::to_string(100 + i));
  list.SetTopIndex(12);
  EXPECT_EQ(list.GetTopIndex(), 12);
  // The result is the number of lines left, here 29 of 30. Valid indexes then end at 28, so
  // deleting 29 fails with -1.
  EXPECT_EQ(list.DeleteString(0), 29);
  EXPECT_EQ(list.DeleteString(29), -1);
  // An index past the end is refused and leaves no line selected.
  EXPECT_EQ(list.SetCurSel(40), -1);
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(list.GetItemText(99), "");
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);

  // A sorted list made in code places lines without regard to case.
  Control sorted = dlg.AddControl(ControlKind::kListBox, 150, "", MakeRect(200, 200, 80, 60), kLbsSort);
  // Comparing by character code would put "ALPHA2" before "Alpha", as 'L' comes before 'l'.
  // Without regard to case the shorter text comes first, and the exact search below ignores case
  // too.
  for (const char* s : {"beta", "Alpha", "gamma", "ALPHA2"}) sorted.AddString(s);
  EXPECT_EQ(sorted.GetItemText(0), "Alpha");
  EXPECT_EQ(sorted.GetItemText(1), "ALPHA2");
  EXPECT_EQ(sorted.GetItemText(3), "gamma");
  EXPECT_EQ(sorted.FindStringExact("GAMMA"), 3);
  EXPECT_EQ(sorted.FindStringExact("delta"), -1);
}

TEST_F(ControlsTest, EditsKeepTheirTextLimit) {
  Control edit = dlg.Item(kEdit);
  edit.SetTextLimit(5);
  edit.Focus();
  Type(WidgetOf(edit), "abcdefg");
  EXPECT_EQ(edit.GetText(), "abcde");

  // A multi-line edit counts a line end as two characters, as the platform's edit does.
  Control multi = dlg.Item(kMultiEdit);
  multi.SetTextLimit(6);
  // Two letters, the line end as two and two more letters make 6, which fills the limit exactly.
  multi.SetText("ab\r\ncd");
  EXPECT_EQ(multi.GetText(), "ab\r\ncd");
  auto* w = static_cast<QPlainTextEdit*>(WidgetOf(multi));
  // Typed characters go in at the cursor, and the texts expected below have them at the end.
  w->moveCursor(QTextCursor::End);
  multi.Focus();
  // Only the difference is compared, so beeps from before this point do not matter.
  const int beeps = BeepCount();
  Type(w, "x");
  EXPECT_EQ(multi.GetText(), "ab\r\ncd");
  EXPECT_EQ(BeepCount(), beeps + 1);
  // Raising the limit to 8 leaves room for exactly the two characters typed next.
  multi.SetTextLimit(8);
  Type(w, "xy");
  EXPECT_EQ(multi.GetText(), "ab\r\ncdxy");
}

TEST_F(ControlsTest, TextsPassAsWindows1252) {
  const std::string euroAndUmlaut = "\x80 \xE4";  // euro sign, a with diaeresis
  dlg.Item(kEdit).SetText(euroAndUmlaut);
  EXPECT_EQ(dlg.Item(kEdit).GetText(), euroAndUmlaut);
  // The Chinese character has no place in Windows-1252 and becomes a question mark, while the euro
  // sign and the umlaut become one byte each.
  EXPECT_EQ(FromQ(QString::fromUtf8("\xE2\x82\xAC \xC3\xA4 \xE4\xB8\xAD")), "\x80 \xE4 ?");
  EXPECT_EQ(ToQ(euroAndUmlaut), QString::fromUtf8("\xE2\x82\xAC \xC3\xA4"));
  // The ampersands that mark a shortcut or stand doubled must come back as they were set, not as
  // they are displayed.
  dlg.Item(kStaticText).SetText("Fish && &Chips");
  EXPECT_EQ(dlg.Item(kStaticText).GetText(), "Fish && &Chips");
}

TEST_F(ControlsTest, CheckBoxesAndRadioGroups) {
  Control check = dlg.Item(kCheck);
  // Aims near the left edge at half height, where the box of a check box sits, rather than at the
  // middle of a possibly wide control.
  Click(WidgetOf(check), QPoint(6, WidgetOf(check)->height() / 2));
  EXPECT_EQ(check.GetCheck(), kChecked);
  EXPECT_EQ(CountCommands(kCheck, kBnClicked), 1);
  check.SetCheck(kUnchecked);
  EXPECT_EQ(check.GetCheck(), kUnchecked);

  // Clicking B clears A because they share a group; clicking C afterwards leaves B checked.
  for (int id : {kRadioA, kRadioB, kRadioC}) {  // C is a group of its own
    Click(WidgetOf(dlg.Item(id)), QPoint(6, WidgetOf(dlg.Item(id))->height() / 2));
  }
  EXPECT_EQ(dlg.Item(kRadioA).GetCheck(), kUnchecked);
  EXPECT_EQ(dlg.Item(kRadioB).GetCheck(), kChecked);
  EXPECT_EQ(dlg.Item(kRadioC).GetCheck(), kChecked);
  // Clearing the checked button must work and leave the group with none checked. Qt on its own
  // ignores setChecked(false) on the checked button of an exclusive group.
  dlg.Item(kRadioB).SetCheck(kUnchecked);
  EXPECT_EQ(dlg.Item(kRadioB).GetCheck(), kUnchecked);
  dlg.Item(kRadioA).SetCheck(kChecked);
  EXPECT_EQ(dlg.Item(kRadioB).GetCheck(), kUnchecked);
}

TEST_F(ControlsTest, ComboBoxItemsAndSelection) {
  Control combo = dlg.Item(kCombo);
  combo.AddString("c:");
  combo.AddString("d:");
  // Adding lines must not select one, although a plain QComboBox makes the first item added to it
  // current.
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_EQ(combo.SetCurSel(1), 1);
  EXPECT_EQ(combo.GetText(), "d:");
  EXPECT_EQ(CountCommands(kCombo, kCbnSelChange), 0);
  combo.Focus();
  Key(WidgetOf(combo), Qt::Key_Up);
  EXPECT_EQ(combo.GetCurSel(), 0);
  EXPECT_EQ(CountCommands(kCombo, kCbnSelChange), 1);
}

TEST_F(ControlsTest, ShowEnableFocusMoveAndMissingItems) {
  Control edit = dlg.Item(kEdit);
  edit.Show(false);
  EXPECT_FALSE(edit.IsVisible());
  edit.Show(true);
  edit.Enable(false);
  EXPECT_FALSE(edit.IsEnabled());
  dlg.Item(kSevenButton).Enable(false);
  Click(WidgetOf(dlg.Item(kSevenButton)));
  EXPECT_EQ(CountCommands(kSevenButton, kBnClicked), 0);
  // The command of this button closes the dialog when it gets through, so a dialog that still
  // exists is further proof that the disabled button sent nothing.
  EXPECT_TRUE(dlg.Exists());
  dlg.Item(kCheck).Focus();
  PumpAll();
  EXPECT_TRUE(dlg.Item(kCheck).HasFocus());
  dlg.Item(kCheck).Move(MakeRect(5, 6, 70, 20));
  EXPECT_EQ(dlg.Item(kCheck).GetRect(), MakeRect(5, 6, 70, 20));
  // An unknown number yields a control that is not valid but can still be called: setting does
  // nothing, and reading gives an empty text, a count of 0 or a selection of -1.
  Control missing = dlg.Item(9999);
  EXPECT_FALSE(missing.IsValid());
  missing.SetText("x");
  EXPECT_EQ(missing.GetText(), "");
  EXPECT_EQ(missing.GetCount(), 0);
  EXPECT_EQ(missing.GetCurSel(), -1);
}

TEST_F(ControlsTest, OwnerDrawnButtonIsDrawnByItsOwnerWithItsState) {
  QWidget* button = WidgetOf(dlg.Item(kOwnerButton));
  // repaint() paints at once rather than through the event loop, so the draw request is already
  // recorded on the next line.
  button->repaint();
  ASSERT_FALSE(dlg.draws.empty());
  EXPECT_EQ(dlg.draws.back().id, kOwnerButton);
  EXPECT_EQ(dlg.draws.back().rect, Rect(0, 0, button->width(), button->height()));
  const QImage normal = button->grab().toImage();
  EXPECT_EQ(normal.pixelColor(2, 2), QColor(0, 0, 255));
  // Emptied so that the entry checked below can only come from a paint after the press.
  dlg.draws.clear();
  // Press and release are sent apart so that the button can be examined while held down: the owner
  // draws it blue at rest and red when selected. The click is counted after the release.
  Press(button, QPoint(4, 4));
  button->repaint();
  ASSERT_FALSE(dlg.draws.empty());
  EXPECT_TRUE(dlg.draws.back().state & kOdsSelected);
  EXPECT_EQ(button->grab().toImage().pixelColor(2, 2), QColor(255, 0, 0));
  Release(button, QPoint(4, 4));
  EXPECT_EQ(CountCommands(kOwnerButton, kBnClicked), 1);
}

}  // namespace
}  // namespace csk::test
