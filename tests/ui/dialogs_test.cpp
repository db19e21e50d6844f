// The message, query and status dialogs, run for real: modal runs are answered by clicks that a task
// makes once the dialog is up.
#include <gtest/gtest.h>

#include "ui/kit_state.h"
#include "ui/message_dialogs.h"
#include "ui/status_dialog.h"
#include "ui_test_support.h"

namespace csk {
namespace {

using test::App;
using test::Click;
using test::Later;

// The running modal kit dialog, or nullptr.
KitDialog* Running() { return dynamic_cast<KitDialog*>(App().ActiveModal()); }

// What the posted task saw while the dialog was up. The fields keep their defaults when no kit
// dialog was running, so a test checks ran before it trusts the rest; helpMode starts at -1
// because 0 is the value a shown dialog is expected to give.
struct Seen {
  bool ran = false;
  bool programIcon = false;
  bool handIcon = false;
  std::string text;
  std::string caption;
  int helpMode = -1;
};

// Looks at the running dialog, then presses its button with the mouse.
void InspectAndPress(Seen& seen, int button) {
  // The task runs inside the modal call that the test makes next, so InspectAndPress has to come
  // before ShowMessage or AskYesNo. It holds seen by reference, which must therefore live until
  // that call returns.
  Later([&seen, button]() {
    KitDialog* d = Running();
    // A failed assertion leaves only this lambda, not the test; ran then stays false.
    ASSERT_NE(d, nullptr);
    // The two templates number their icon and text controls differently, and only the message
    // dialog is asked for a hand icon.
    const bool query = d->TemplateName() == "QUERYDLG";
    seen.ran = true;
    seen.programIcon = d->Item(query ? kQueryIcon : kMsgIcon).IsVisible();
    seen.handIcon = !query && d->Item(kMsgHandIcon).IsVisible();
    seen.text = d->Item(query ? kQueryText : kMsgText).GetText();
    seen.caption = d->Title();
    // Read before the click, since the old value comes back once the dialog has ended.
    seen.helpMode = HelpMode;
    // The click comes last because it ends the modal run; everything needed from d has been copied
    // by then.
    Click(WidgetOf(d->Item(button)));
  });
}

TEST(MessageDialog, IconFollowsTheExclamationMarkAndHelpModeIsZeroMeanwhile) {
  App();
  struct Case {
    const char* text;
    bool hand;
  } cases[] = {{"Master list is empty!", true}, {"3 marked files deleted.", false}};
  for (const Case& c : cases) {
    // A value other than 0 lets the test see both the change to 0 and the return to 101.
    HelpMode = 101;
    Seen seen;
    InspectAndPress(seen, kMsgContinue);
    ShowMessage(nullptr, c.text);
    ASSERT_TRUE(seen.ran) << c.text;
    EXPECT_EQ(seen.handIcon, c.hand) << c.text;
    EXPECT_EQ(seen.programIcon, !c.hand) << c.text;
    EXPECT_EQ(seen.text, c.text);
    EXPECT_EQ(seen.caption, "A Caskell Message");
    EXPECT_EQ(seen.helpMode, 0);
    EXPECT_EQ(HelpMode, 101) << "given back afterwards";
    EXPECT_EQ(App().ActiveModal(), nullptr);
  }
}

TEST(MessageDialog, AboutTextChangesTheCaptionAndLongTextsAreCut) {
  App();
  Seen about;
  InspectAndPress(about, kMsgContinue);
  ShowMessage(nullptr, "Caskell 1.2\nTarnvel Software");
  EXPECT_EQ(about.caption, "About Caskell");

  // 300 characters go in and the text control holds the first 250.
  Seen longText;
  InspectAndPress(longText, kMsgContinue);
  ShowMessage(nullptr, std::string(300, 'x'));
  EXPECT_EQ(longText.text, std::string(250, 'x'));
}

TEST(QueryDialog, YesNoAndClosingTheWindow) {
  App();
  HelpMode = 104;
  Seen yes;
  InspectAndPress(yes, kQueryYes);
  EXPECT_TRUE(AskYesNo(nullptr, "Replace README.TXT?"));
  EXPECT_EQ(yes.caption, "A Caskell Query");
  EXPECT_EQ(yes.helpMode, 0);
  EXPECT_TRUE(yes.programIcon) << "the question mark icon";

  Seen no;
  InspectAndPress(no, kQueryNo);
  EXPECT_FALSE(AskYesNo(nullptr, "Replace README.TXT?"));

  // The frame's Close button counts as "No".
  Later([]() {
    // Closing the frame's widget sends no button command, so this run checks the path that ends
    // without an answer.
    ASSERT_NE(Running(), nullptr);
    WidgetOf(*Running())->close();
  });
  EXPECT_FALSE(AskYesNo(nullptr, "Replace README.TXT?"));
  EXPECT_EQ(HelpMode, 104);
}

TEST(QueryDialog, PresetAnswersAreTakenWithoutShowingAndRecorded) {
  App();
  // The count runs on through the whole process, so only the difference of 2 is compared.
  const int before = KitDialogCount();
  // Answers are used up in the order they were preset: Yes for the first query, No for the second.
  // No click is posted here, so a query that was really shown would wait for one.
  PresetDialogAnswer(kQueryYes);
  PresetDialogAnswer(kQueryNo);
  EXPECT_TRUE(AskYesNo(nullptr, "First?"));
  EXPECT_FALSE(AskYesNo(nullptr, "Second?"));
  EXPECT_EQ(KitDialogCount(), before + 2);
  const KitDialogRecord last = LastKitDialog();
  EXPECT_EQ(last.templateName, "QUERYDLG");
  EXPECT_EQ(last.text, "Second?");
  EXPECT_EQ(last.caption, "A Caskell Query");
  EXPECT_EQ(last.helpModeWhileShown, 0);
}

TEST(StatusDialog, AddLineKeepsTheLastEightLinesInViewAndSelectsTheLast) {
  App();
  StatusDialog status(nullptr, "Zipping");
  status.ShowStatus();
  Control list = status.List();
  // Eight lines fit, so the top index is the line count less 8: 20 lines give 12. The counts are
  // totals; added carries over, and the second step adds just one line.
  struct Step {
    int lines;
    int top;
  } steps[] = {{8, 0}, {9, 1}, {20, 12}};
  int added = 0;
  for (const Step& s : steps) {
    while (added < s.lines) status.AddLine("Line " + std::to_string(added++));
    EXPECT_EQ(list.GetTopIndex(), s.top) << s.lines << " lines";
    EXPECT_EQ(list.GetCurSel(), s.lines - 1);
  }
  status.HideStatus();
}

TEST(StatusDialog, ButtonsEndTheWaitingWithoutClosingAndCancelReachesTheOperation) {
  App();
  struct Case {
    int button;
    bool cancelled;
  } cases[] = {{kStatusOkay, false}, {kStatusCancel, true}};
  for (const Case& c : cases) {
    StatusDialog status(nullptr, "Testing");
    status.ShowStatus();
    // A flag already set would end the loop below before its first step.
    EXPECT_FALSE(CancelRequested);
    // The operation: a step per progress report, stopping once Cancel is seen at a call-back.
    int steps = 0;
    // The click is only posted here and gets its turn while ShowProgress handles messages.
    Later([&status, &c]() { Click(WidgetOf(status.Item(c.button))); });
    for (int p = 0; p <= 100 && !CancelRequested; p += 10, ++steps) status.ShowProgress(p);
    // For Cancel, the report at 0 lets the click in, steps becomes 1 and the loop ends before 10
    // is reported. Okay leaves the flag alone, so all of 0, 10 up to 100 are reported, which makes
    // 11.
    EXPECT_EQ(steps, c.cancelled ? 1 : 11) << "stopped at the next call-back after Cancel";
    // Either button ends the waiting, even one pressed while the operation still ran. The loop
    // below should thus have nothing to wait for, and its limit of 100 rounds keeps a failure from
    // hanging the test.
    EXPECT_FALSE(status.Waiting());
    // The driver's waiting loop.
    int rounds = 0;
    while (status.IsWaiting() && rounds++ < 100) status.PumpMessages();
    EXPECT_EQ(CancelRequested, c.cancelled);
    EXPECT_EQ(status.Cancelled(), c.cancelled);
    EXPECT_TRUE(status.Exists() && status.IsVisible()) << "only the driver hides it";
    status.HideStatus();
    EXPECT_FALSE(status.IsVisible());
  }
}

TEST(StatusDialog, AQueryMeanwhileLeavesTheSavedHelpModeAlone) {
  App();
  HelpMode = 102;
  {
    // HelpMode drops to 0 on construction, before the dialog is shown.
    StatusDialog status(nullptr, "Zipping");
    EXPECT_EQ(HelpMode, 0);
    status.ShowStatus();
    Seen seen;
    InspectAndPress(seen, kQueryYes);
    // The query opens while HelpMode is already 0, so 0 is what it must give back. The 102 belongs
    // to the status dialog and returns only with HideStatus.
    EXPECT_TRUE(AskYesNo(&status, "Replace it?"));
    EXPECT_EQ(HelpMode, 0);
    status.HideStatus();
    EXPECT_EQ(HelpMode, 102);
  }
  // The block has ended, so this also shows that the destructor does not disturb a value
  // HideStatus has already given back. In the next block the destructor alone has to do it.
  EXPECT_EQ(HelpMode, 102);
  {
    // A driver that never hides the dialog still gets HelpMode back.
    StatusDialog status(nullptr, "Copying");
  }
  EXPECT_EQ(HelpMode, 102);
}

TEST(StatusDialog, TitleReplacesTheCaptionCutTo79AndTheButtonsArePictures) {
  App();
  StatusDialog status(nullptr, std::string(90, 'T'));
  EXPECT_EQ(status.Title(), std::string(79, 'T'));
  for (int id : {kStatusOkay, kStatusCancel}) {
    ASSERT_NE(status.Button(id), nullptr);
    EXPECT_EQ(status.Item(id).GetRect().Width(), 63);
    EXPECT_EQ(status.Item(id).GetRect().Height(), 39);
  }
  // The summary has its own limit: 250 characters are cut to 200.
  status.SetSummary(std::string(250, 's'));
  EXPECT_EQ(status.Summary().GetText().size(), 200u);
}

TEST(StatusDialog, ShowProgressPaintsTheGaugeOnTheDialog) {
  App();
  StatusDialog status(nullptr, "Unzipping");
  status.ShowStatus();
  // The gauge is painted on the dialog's surface, not in a window of its own, so its rectangle
  // serves as the origin for points in the picture of the whole surface.
  const Rect g = status.Gauge().GetRect();
  status.ShowProgress(50);
  const QImage shot = test::Shot(SurfaceOf(status));
  // At 50 percent, the point a quarter of the way along lies in the filled half and the one at
  // three quarters in the empty half.
  EXPECT_EQ(test::PixelOf(shot, g.left + g.Width() / 4, g.top + g.Height() - 4), Rgb(0, 0, 255));
  EXPECT_EQ(test::PixelOf(shot, g.left + g.Width() * 3 / 4, g.top + g.Height() - 4), Rgb(192, 192, 192));
  EXPECT_EQ(test::PixelOf(shot, g.left + g.Width() / 2, g.bottom + 5), Rgb(0, 0, 0)) << "the scale line";
  status.HideStatus();
}

}  // namespace
}  // namespace csk
