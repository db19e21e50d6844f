// The text viewer window on a real file: its title, menu and list, the status line as the list's header,
// the Find dialog and Next with their selection rules, the keys typed in the list, and ViewTextFile's
// wait, which ends only when the caller's own viewer is gone.
#include "viewer/text_viewer.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/help.h"
#include "platform/window/window_qt.h"
#include "resources/ids/finddlg.h"
#include "resources/menus.h"
#include "tool_fixture.h"
#include "viewer/find_dialog.h"

namespace csk {
namespace {

class TextViewerTest : public test::ToolFixture {
 protected:
  // A file of `count` lines "line N", with "target" on the lines listed.
  void WriteLines(int count, const std::vector<int>& targets) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
      bytes += "line " + std::to_string(n);
      for (int t : targets) {
        if (t == n) bytes += " holds the Target";
      }
      bytes += "\r\n";
    }
    Write(C() / "view.txt", bytes);
  }
  TextViewer& Open() {
    viewer = std::make_unique<TextViewer>(nullptr, "C:\\VIEW.TXT");
    EXPECT_TRUE(viewer->Create());
    viewer->Show(ShowState::kNormal);
    viewer->List().SetCurrent(1);
    PumpAll();
    return *viewer;
  }
  // Answers the Find dialog that the next modal loop runs: the text and the two flags, then Ok (or
  // Cancel).
  void AnswerFind(const std::string& text, bool caseSensitive, bool fromTop, bool ok = true) {
    test::WhenLoopRuns([=, this]() {
      auto* dialog = dynamic_cast<FindDialog*>(test::ToolApp().ActiveModal());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->Item(kFindText).TextLimit(), kMaxFindText);
      dialog->Item(kFindText).SetText(text);
      dialog->Item(kFindCaseSensitive).SetCheck(caseSensitive ? kChecked : kUnchecked);
      dialog->Item(kFindFromTop).SetCheck(fromTop ? kChecked : kUnchecked);
      dialog->SendCommand(ok ? kFindOk : kFindCancel);
      ++answered;
    });
  }
  void Type(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(SurfaceOf(viewer->List()), key, mods);
  }
  std::unique_ptr<TextViewer> viewer;
  int answered = 0;
};

TEST_F(TextViewerTest, OpensWithTitleMenuAndTheLinesInTheList) {
  WriteLines(3, {});
  TextViewer& v = Open();
  EXPECT_EQ(v.Title(), "Viewing: C:\\VIEW.TXT");
  EXPECT_TRUE(v.IsMenuItemEnabled(kCmdViewerFind));
  TextLineBox& list = v.List();
  EXPECT_EQ(list.Id(), kViewerList);
  EXPECT_TRUE(list.HasScrollBar(ScrollBar::kHorizontal));
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.GetItemText(2), "line 2");
  EXPECT_TRUE(list.hasHeader);
  EXPECT_EQ(list.GetHeaderText().substr(0, 24), "Line number: 1          ");
  // The list fills the client area, and the focus passes on to it.
  EXPECT_EQ(list.WindowRect().Width(), v.ClientRect().Width());
  EXPECT_TRUE(list.HasFocus());
  list.SetCurrent(2);
  EXPECT_NE(list.GetHeaderText().find("start: 8 "), std::string::npos);
}

TEST_F(TextViewerTest, AFileThatCannotBeOpenedGivesAnEmptyList) {
  viewer = std::make_unique<TextViewer>(nullptr, "C:\\NOTHERE.TXT");
  ASSERT_TRUE(viewer->Create());
  EXPECT_EQ(viewer->List().count, 0);
  EXPECT_TRUE(viewer->List().hasHeader);
}

TEST_F(TextViewerTest, FindFromTheTopSelectsTheLineAsTheSixthRow) {
  WriteLines(100, {3, 40, 70});
  TextViewer& v = Open();
  AnswerFind("target", false, true);
  v.Find();
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(v.List().GetCurrent(), 3);
  EXPECT_EQ(v.List().top, 1);
  EXPECT_EQ(v.SearchText(), "TARGET");
  v.List().SetCurrent(30);
  AnswerFind("target", false, true);
  v.Find();
  EXPECT_EQ(v.List().GetCurrent(), 3);  // from the top again
  AnswerFind("target", false, false);
  v.List().SetCurrent(40);
  v.Find();  // from the current line itself
  EXPECT_EQ(v.List().GetCurrent(), 40);
  EXPECT_EQ(v.List().top, 35);
  v.Next();
  EXPECT_EQ(v.List().GetCurrent(), 70);
  EXPECT_EQ(v.List().top, 65);
  const int beeps = BeepCount();
  v.Next();  // nothing after line 70
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(v.List().GetCurrent(), 70);
}

TEST_F(TextViewerTest, CaseSensitiveEmptyAndCancelledSearches) {
  WriteLines(10, {5});
  TextViewer& v = Open();
  const int beeps = BeepCount();
  AnswerFind("target", true, true);
  v.Find();  // "Target" is not "target"
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(v.List().GetCurrent(), 1);
  AnswerFind("Target", true, true);
  v.Find();
  EXPECT_EQ(v.List().GetCurrent(), 5);
  // Cancel changes nothing.
  AnswerFind("line", true, true, false);
  v.Find();
  EXPECT_EQ(v.List().GetCurrent(), 5);
  EXPECT_EQ(BeepCount(), beeps + 1);
  // An empty text beeps on Find; Next with an empty text does nothing at all.
  AnswerFind("", false, true);
  v.Find();
  EXPECT_EQ(BeepCount(), beeps + 2);
  v.Next();
  EXPECT_EQ(BeepCount(), beeps + 2);
  EXPECT_EQ(v.List().GetCurrent(), 5);
}

TEST_F(TextViewerTest, NextOnTheLastLineBeeps) {
  WriteLines(4, {1, 4});
  TextViewer& v = Open();
  AnswerFind("target", false, true);
  v.Find();
  v.Next();
  ASSERT_EQ(v.List().GetCurrent(), 4);
  const int beeps = BeepCount();
  v.Next();
  EXPECT_EQ(BeepCount(), beeps + 1);
}

TEST_F(TextViewerTest, CtrlKeysInTheListRunFindNextAndPrint) {
  WriteLines(20, {2, 12});
  TextViewer& v = Open();
  Type(Qt::Key_S, Qt::ControlModifier);
  AnswerFind("target", false, true);
  PumpAll();
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(v.List().GetCurrent(), 2);
  Type(Qt::Key_L, Qt::ControlModifier);
  PumpAll();
  EXPECT_EQ(v.List().GetCurrent(), 12);
  // Ctrl+P asks whether the printer is ready; No ends it there.
  PresetDialogAnswer(kIdCancel);
  const int dialogs = KitDialogCount();
  Type(Qt::Key_P, Qt::ControlModifier);
  PumpAll();
  EXPECT_EQ(KitDialogCount(), dialogs + 1);
  EXPECT_EQ(LastKitDialog().text, "Is your printer on-line and ready");
  // The list's own keys still work, and the characters did not move the selection.
  Type(Qt::Key_Home);
  EXPECT_EQ(v.List().GetCurrent(), 1);
}

TEST_F(TextViewerTest, F1InTheListAndTheHelpCommandOpenHelpAtTheViewersContext) {
  WriteLines(20, {});
  TextViewer& v = Open();
  v.List().SetCurrent(7);
  const int savedHelpMode = HelpMode;
  HelpMode = 101;  // the viewer's help does not follow the part that opened it
  const int before = LastHelpRequest().count;
  Type(Qt::Key_F1);
  PumpAll();
  EXPECT_EQ(LastHelpRequest().count, before + 1);
  EXPECT_EQ(LastHelpRequest().context, kViewerHelpContext);
  EXPECT_EQ(v.List().GetCurrent(), 7) << "F1 leaves the list where it was";
  v.SendCommand(kCmdViewerHelp);
  PumpAll();
  EXPECT_EQ(LastHelpRequest().count, before + 2);
  EXPECT_EQ(LastHelpRequest().context, 190);
  CloseHelp();
  HelpMode = savedHelpMode;
}

TEST_F(TextViewerTest, EachWaitEndsWhenItsOwnViewerIsGone) {
  WriteLines(2, {});
  Write(C() / "other.txt", "other\n");
  std::vector<std::string> events;
  test::WhenLoopRuns([&]() {
    events.push_back("outer open");
    test::WhenLoopRuns([&]() {
      // The first viewer closes while the second is still open: the second wait goes on.
      FindTopWindow("Viewing: C:\\VIEW.TXT")->CloseWindow();
      events.push_back("outer closed");
      test::WhenLoopRuns([&]() {
        events.push_back(FindTopWindow("Viewing: C:\\OTHER.TXT") != nullptr ? "inner still open" : "inner gone");
        FindTopWindow("Viewing: C:\\OTHER.TXT")->CloseWindow();
      });
    });
    ViewTextFile(nullptr, "C:\\OTHER.TXT");
    events.push_back("inner returned");
  });
  ViewTextFile(nullptr, "C:\\VIEW.TXT");
  events.push_back("outer returned");
  EXPECT_EQ(events, (std::vector<std::string>{"outer open", "outer closed", "inner still open", "inner returned",
                                              "outer returned"}));
  EXPECT_EQ(FindTopWindow("Viewing: C:\\VIEW.TXT"), nullptr);
}

TEST_F(TextViewerTest, FindSettingsAreResetForEachViewer) {
  WriteLines(3, {2});
  ProgramFindSettings() = {true, false, "left over"};
  TextViewer& v = Open();
  EXPECT_EQ(ProgramFindSettings().text, "");
  EXPECT_FALSE(ProgramFindSettings().caseSensitive);
  EXPECT_TRUE(ProgramFindSettings().fromTheTop);
  v.Next();  // nothing to find again
  EXPECT_EQ(v.List().GetCurrent(), 1);
}

}  // namespace
}  // namespace csk
