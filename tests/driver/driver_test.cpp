// The dialog driver: its fast calls set a control and send the notification a user's action sends, its
// real events reach the controls as a user's do, and every action a user could not take fails the test at
// the caller's line.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

#include "driver_test_support.h"
#include "support/ui/clean_start.h"
#include "support/ui/dialog_driver.h"
#include "support/ui/test_app.h"

namespace csk::test {
namespace {

using Commands = std::vector<std::pair<int, int>>;

// A dialog shown modeless, with a driver over it.
struct Shown : ::testing::Test {
  // The dialog is pumped before the record is cleared, so notifications from filling and showing
  // it do not count as the test's own.
  void SetUp() override {
    App();
    ASSERT_TRUE(dialog.Create());
    dialog.Show(ShowState::kNormal);
    PumpAll();
    dialog.commands.clear();
  }
  void TearDown() override { dialog.Destroy(); }
  RecordingDialog dialog;
  // Declared after the dialog because members are built in the order of their declaration, and the
  // driver is bound to the dialog.
  DialogDriver driver{dialog};
};

TEST_F(Shown, FastCallsSetTheControlAndSendTheUsersNotificationOnce) {
  struct Case {
    const char* name;
    std::function<void(DialogDriver&)> act;
    std::function<void(DialogDriver&)> check;
    Commands sent;
  };
  // The cases run in order on one dialog and are not independent: the second check box case needs
  // the box the first one checked. The name edit takes 8 characters, so "LONGNAME.ZIP" is kept as
  // "LONGNAME".
  const Case cases[] = {
      {"an edit's text, cut to its limit",
       [](DialogDriver& d) { d.SetText(kName, "LONGNAME.ZIP"); },
       [](DialogDriver& d) { EXPECT_EQ(d.Text(kName), "LONGNAME"); },
       {{kName, kEnChange}}},
      {"a multi-line edit",
       [](DialogDriver& d) { d.SetText(kNotes, "a\r\nb"); },
       [](DialogDriver& d) { EXPECT_EQ(d.Text(kNotes), "a\r\nb"); },
       {{kNotes, kEnChange}}},
      {"an editable combo box",
       [](DialogDriver& d) { d.SetText(kPattern, "*.TXT"); },
       [](DialogDriver& d) { EXPECT_EQ(d.Text(kPattern), "*.TXT"); },
       {{kPattern, kCbnEditChange}}},
      {"a check box",
       [](DialogDriver& d) { d.SetCheck(kVerbose, true); },
       [](DialogDriver& d) { EXPECT_TRUE(d.IsChecked(kVerbose)); },
       {{kVerbose, kBnClicked}}},
      {"a check box already in that state: no click",
       [](DialogDriver& d) { d.SetCheck(kVerbose, true); },
       [](DialogDriver& d) { EXPECT_TRUE(d.IsChecked(kVerbose)); },
       {}},
      {"a radio clears the others of its group",
       [](DialogDriver& d) { d.ChooseRadio(kDeflate); },
       [](DialogDriver& d) {
         EXPECT_TRUE(d.IsChecked(kDeflate));
         // SetupWindow checks kStore, so this shows a real change and not a button that was clear
         // from the start.
         EXPECT_FALSE(d.IsChecked(kStore));
       },
       {{kDeflate, kBnClicked}}},
      {"a line of a single list",
       [](DialogDriver& d) { d.SelectLine(kFiles, 2); },
       [](DialogDriver& d) { EXPECT_EQ(d.SelectedLines(kFiles), std::vector<std::string>{"C.DAT"}); },
       {{kFiles, kLbnSelChange}}},
      {"a line by its text, in any case",
       [](DialogDriver& d) { d.SelectLine(kFiles, "d.zip"); },
       [](DialogDriver& d) { EXPECT_EQ(d.Selection(kFiles), std::vector<int>{3}); },
       {{kFiles, kLbnSelChange}}},
      {"several lines",
       [](DialogDriver& d) {
         // Lines count from 0, so 0, 4 and 8 are A.TXT, E.TXT and I.TXT. The three are chosen in
         // one call, which sends one notification.
         d.SelectLines(kPicks, {0, 4, 8});
       },
       [](DialogDriver& d) {
         EXPECT_EQ(d.SelectedLines(kPicks), (std::vector<std::string>{"A.TXT", "E.TXT", "I.TXT"}));
       },
       {{kPicks, kLbnSelChange}}},
      {"one line of an extended list drops the others",
       [](DialogDriver& d) {
         d.SelectLines(kRange, {1, 2});
         d.SelectLine(kRange, 5);
       },
       [](DialogDriver& d) { EXPECT_EQ(d.Selection(kRange), std::vector<int>{5}); },
       {{kRange, kLbnSelChange}, {kRange, kLbnSelChange}}},
      {"a line opened",
       [](DialogDriver& d) { d.ActivateLine(kFiles, 1); },
       [](DialogDriver& d) { EXPECT_EQ(d.Selection(kFiles), std::vector<int>{1}); },
       {{kFiles, kLbnSelChange}, {kFiles, kLbnDblClk}}},
      {"a combo box line",
       [](DialogDriver& d) { d.SelectLine(kLevel, "Three"); },
       [](DialogDriver& d) { EXPECT_EQ(d.Text(kLevel), "Three"); },
       {{kLevel, kCbnSelChange}}},
      {"a button",
       [](DialogDriver& d) { d.Press(kIdCancel); },
       [](DialogDriver&) {},
       {{kIdCancel, kBnClicked}}},
  };
  EXPECT_EQ(driver.Lines(kLevel), (std::vector<std::string>{"One", "Two", "Three"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, since the record is compared as a whole below.
    dialog.commands.clear();
    c.act(driver);
    c.check(driver);
    // Comparing the whole list catches an extra or missing notification and a wrong order: opening
    // a line must send the selection change before the double click.
    EXPECT_EQ(dialog.commands, c.sent);
  }
}

TEST_F(Shown, WhatAUserCouldNotDoFailsAtTheCallersLineAndDoesNothing) {
  struct Case {
    std::function<int(DialogDriver&)> act;  // returns the line of the call
    const char* message;
  };
  // One line each: the call and the line it reports must be the same.
  // clang-format off
  const Case cases[] = {
      {[](DialogDriver& d) { d.Press(999); return __LINE__; }, "DRIVERDLG (\"Driver Test\"): there is no control 999"},
      {[](DialogDriver& d) { d.Press(kLocked); return __LINE__; }, "control 121 (a push button) is disabled"},
      {[](DialogDriver& d) { d.Press(kHidden); return __LINE__; }, "control 122 (a push button) is hidden"},
      {[](DialogDriver& d) { d.Click(kHidden); return __LINE__; }, "is hidden: it cannot be clicked"},
      {[](DialogDriver& d) { d.Press(kVerbose); return __LINE__; }, "is a check box, not a button to press"},
      {[](DialogDriver& d) { d.SetText(kLabel, "x"); return __LINE__; }, "is a static text, not an edit"},
      {[](DialogDriver& d) { d.SetText(kLevel, "x"); return __LINE__; }, "is a combo box, not an edit"},
      {[](DialogDriver& d) { d.SetCheck(kStore, true); return __LINE__; }, "is a radio button, not a check box"},
      {[](DialogDriver& d) { d.ChooseRadio(kVerbose); return __LINE__; }, "not a radio button"},
      {[](DialogDriver& d) { d.SelectLine(kFiles, 9); return __LINE__; }, "the list 106 has no line 9 (it has 9)"},
      {[](DialogDriver& d) { d.SelectLine(kFiles, "Z.TXT"); return __LINE__; }, "has no line \"Z.TXT\""},
      {[](DialogDriver& d) { d.SelectLines(kFiles, {1, 2}); return __LINE__; }, "of one selected line at most"},
      {[](DialogDriver& d) { d.ClickLine(kName, 0); return __LINE__; }, "is an edit, not a list"},
      {[](DialogDriver& d) { d.DoubleClickLine(kLevel, 0); return __LINE__; }, "its lines are clicked once"},
  };
  // clang-format on
  for (const Case& c : cases) {
    dialog.commands.clear();
    ::testing::TestPartResultArray failures;
    int line = 0;
    {
      ::testing::ScopedFakeTestPartResultReporter intercept(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      // The call runs while the interceptor is in place, so the failure it reports is collected
      // and does not fail this test. The block ends the interception before the checks, whose own
      // failures must count.
      line = c.act(driver);
    }
    // Fatal, because the result at index 0 is read next and exists only if something was caught.
    ASSERT_EQ(failures.size(), 1) << c.message;
    const ::testing::TestPartResult& f = failures.GetTestPartResult(0);
    EXPECT_TRUE(f.nonfatally_failed());
    EXPECT_NE(std::string(f.message()).find(c.message), std::string::npos) << f.message();
    // The lambda returned the line it was written on, so a match means the driver reports the
    // place of the call and not a place in its own source.
    EXPECT_EQ(f.line_number(), line) << c.message;
    EXPECT_EQ(std::string(f.file_name()), __FILE__);
    EXPECT_TRUE(dialog.commands.empty()) << c.message;
  }
  // kStore is still checked as SetupWindow left it, and the label keeps its text: the refused
  // calls changed neither control.
  EXPECT_TRUE(driver.IsChecked(kStore));
  EXPECT_EQ(driver.Text(kLabel), "Label");
}

TEST_F(Shown, RealEventsTypeClickAndSelectAsAUserDoes) {
  driver.TypeInto(kName, "OLD");
  // The old text is there to be replaced. Keys arrive one by one and the edit stops at 8
  // characters, so the dot is the last to get in: "NEWNAME." is kept and "ZIP" is lost.
  driver.TypeInto(kName, "NEWNAME.ZIP");
  EXPECT_EQ(driver.Text(kName), "NEWNAME.") << "typed over, and stopped at the limit";
  EXPECT_TRUE(driver.HasFocus(kName));
  driver.TypeInto(kNotes, "one");
  // Puts the caret behind "one", so that the next keys, sent to the focused control, add to the
  // text.
  driver.Key(Qt::Key_End);
  driver.Type(" two");
  EXPECT_EQ(driver.Text(kNotes), "one two");

  driver.Click(kVerbose);
  EXPECT_TRUE(driver.IsChecked(kVerbose));
  EXPECT_EQ(dialog.Count(kVerbose, kBnClicked), 1);
  driver.Click(kDeflate);
  EXPECT_TRUE(driver.IsChecked(kDeflate));
  EXPECT_FALSE(driver.IsChecked(kStore));

  driver.ClickLine(kFiles, 8);
  EXPECT_EQ(driver.Selection(kFiles), std::vector<int>{8}) << "scrolled into view and clicked";
  driver.ClickLine(kPicks, 1);
  driver.ClickLine(kPicks, 3);
  driver.ClickLine(kPicks, 1);
  EXPECT_EQ(driver.Selection(kPicks), std::vector<int>{3}) << "each click toggles its line";
  driver.ClickLine(kRange, 2);
  driver.ClickLine(kRange, 5, Qt::ShiftModifier);
  driver.ClickLine(kRange, 4, Qt::ControlModifier);
  EXPECT_EQ(driver.Selection(kRange), (std::vector<int>{2, 3, 5}));
  driver.ClickLine(kLevel, 1);
  EXPECT_EQ(driver.Text(kLevel), "Two");
  EXPECT_EQ(dialog.Count(kLevel, kCbnSelChange), 1);

  // Drops what the clicks above recorded, so the count that follows belongs to the double click.
  dialog.commands.clear();
  driver.DoubleClickLine(kFiles, 0);
  EXPECT_EQ(dialog.Count(kFiles, kLbnDblClk), 1);
  // Unlike Press, which fails the test on this disabled button, Click sends the real mouse event
  // and leaves it to the button to ignore it.
  driver.Click(kLocked);
  EXPECT_EQ(dialog.Count(kLocked, kBnClicked), 0) << "a disabled button takes no click";
}

TEST_F(Shown, KeysMoveTheFocusAndMnemonicsReachTheirControls) {
  // The focus is set first so that the Tab steps are counted from a known control. The expected
  // stops follow the order of the template's controls.
  driver.Item(kName).Focus();
  driver.Tab();
  EXPECT_EQ(driver.Focused(), kNotes);
  driver.Tab();
  EXPECT_EQ(driver.Focused(), kVerbose);
  // Two steps back from kVerbose: over kNotes to kName.
  driver.BackTab(2);
  EXPECT_EQ(driver.Focused(), kName);
  driver.Mnemonic('v');
  EXPECT_TRUE(driver.IsChecked(kVerbose));
  // The letter is the one after the ampersand in "De&flate", not the first of the label.
  driver.Mnemonic('f');
  EXPECT_TRUE(driver.IsChecked(kDeflate));
  EXPECT_EQ(dialog.Count(kDeflate, kBnClicked), 1);
}

using ModalRun = CleanStart;

// Each case runs the dialog in its own modal loop and checks the number Execute returns.
// RecordingDialog handles only kGo itself; the other commands are left to Dialog, which gives
// kIdOk or kIdCancel.
TEST_F(ModalRun, KeysAndTheFramesCloseEndAModalDialogAsAUsersDo) {
  struct Case {
    const char* name;
    std::function<void(DialogDriver&)> drive;
    int result;
  };
  const Case cases[] = {
      {"Enter in an edit gives the default button",
       [](DialogDriver& d) {
         d.TypeInto(kName, "A.ZIP");
         d.Enter();
       },
       kIdOk},
      {"Enter on a focused button gives that button (Shift+Tab from the first control wraps to it)",
       [](DialogDriver& d) {
         EXPECT_EQ(d.Focused(), kName) << "the first Tab stop has the focus";
         // The template's last buttons are kGo, kLocked and kHidden. Going back from the first
         // control meets the last two first and must skip both.
         d.BackTab();
         EXPECT_EQ(d.Focused(), kGo) << "past the hidden and the disabled button";
         // The focused button wins over the default one: the result is kGo, where Enter in the
         // edit above gives kIdOk.
         d.Enter();
       },
       kGo},
      {"Escape", [](DialogDriver& d) { d.Escape(); }, kIdCancel},
      {"the frame's Close", [](DialogDriver& d) { d.Close(); }, kIdCancel},
      {"a click on Cancel", [](DialogDriver& d) { d.Click(kIdCancel); }, kIdCancel},
  };
  for (const Case& c : cases) {
    // Queued before Execute, which does not return until the dialog ends; the function does its
    // work from inside that loop.
    Modals().OnDialog("DRIVERDLG", c.drive);
    // A new dialog for each case, so that no text, focus or result is carried over.
    RecordingDialog dialog;
    EXPECT_EQ(dialog.Execute(), c.result) << c.name;
  }
}

}  // namespace
}  // namespace csk::test
