// Preset answers for the modals: the services' dialogs answered without being shown, in the order queued;
// other dialogs run for real and driven by a function of the test, nested ones included; and every way a
// test's modals can go wrong failing at once, naming the dialog, instead of waiting.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

#include "driver_test_support.h"
#include "platform/files/dos_files.h"
#include "platform/window/message_box.h"
#include "support/ui/clean_start.h"
#include "support/ui/modal_presets.h"
#include "support/ui/test_app.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"

namespace csk::test {
namespace {

using Presets = CleanStart;

std::string CurrentDir() {
  std::string dir;
  DosGetCurrentDir(0, dir);
  return dir;
}

// Five numbered pages.
class PagesPrintout : public Printout {
 public:
  PagesPrintout() : Printout("PAGES.TXT") {}
  // Offers pages 1 to 5 with no range chosen beforehand, and asks for the print dialog, which is
  // what the queued Print preset answers.
  void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo, bool& wantDialog) override {
    minPage = 1, maxPage = 5, selFrom = selTo = 0, wantDialog = true;
  }
  bool HasPage(int page) override { return page <= 5; }
  // Notes the page number and draws nothing, so a test can see which pages were asked for and in
  // what order.
  void PrintPage(int page, const Rect&) override { printed.push_back(page); }
  std::vector<int> printed;
};

TEST_F(Presets, AnswerTheServicesDialogsInTheirOrderWithoutShowingThem) {
  WriteFile("C:\\DOCS\\A.TXT", "a");
  WriteFile("C:\\DOCS\\B.TXT", "b");
  // The presets form one queue across all kinds of modal, so the calls below must come in this
  // same order.
  Modals()
      .Message("Master list is empty!")
      .Query(true, "Replace A.TXT?")
      .Query(false)
      .Box(kIdRetry, "Disk full")
      .Open({true, "C:\\DOCS", {"A.TXT"}})
      .Open({true, "C:\\DOCS", {"a.txt", "B.TXT"}})
      .Save({false, {}, {}})
      .Print({true, 2, 3});
  // A value other than 0, so that both the 0 seen while the message was up and the return to 101
  // afterwards can be told apart.
  HelpMode = 101;
  const int shown = KitDialogCount();
  ShowMessage(nullptr, "Master list is empty!");
  EXPECT_EQ(LastKitDialog().helpModeWhileShown, 0);
  EXPECT_TRUE(AskYesNo(nullptr, "Replace A.TXT?"));
  // The second Query was queued without a text, so it accepts whatever question comes.
  EXPECT_FALSE(AskYesNo(nullptr, "Delete the marked files?"));
  // The three are one message and two queries; the message box comes after this check.
  EXPECT_EQ(KitDialogCount(), shown + 3) << "answered dialogs are recorded as shown ones are";
  EXPECT_EQ(HelpMode, 101);
  EXPECT_EQ(MessageBox(nullptr, "Disk full", "Caskell", kMbRetryCancel), kIdRetry);

  FileDialog open(nullptr, FileDialogKind::kOpen);
  EXPECT_EQ(open.Execute(), kIdOk);
  EXPECT_EQ(open.FileName(), "C:\\DOCS\\A.TXT");
  EXPECT_EQ(CurrentDir(), "C:\\DOCS") << "the opened directory is current, as the dialog makes it";
  FileDialog several(nullptr, FileDialogKind::kOpen);
  several.SetOptions(kOfnAllowMultiSelect);
  EXPECT_EQ(several.Execute(), kIdOk);
  // Several files come back as the directory and then the names, separated by spaces. The preset's
  // "a.txt" is returned as A.TXT, the name the file was written with.
  EXPECT_EQ(several.FileName(), "C:\\DOCS A.TXT B.TXT");
  FileDialog save(nullptr, FileDialogKind::kSave);
  // A name is set first so that the empty one after Cancel is seen to be a result and not the
  // starting value.
  save.SetFileName("OLD.ZIP");
  EXPECT_EQ(save.Execute(), kIdCancel);
  EXPECT_EQ(save.FileName(), "");

  PagesPrintout printout;
  Printer printer;
  EXPECT_TRUE(printer.Print(nullptr, printout));
  // The preset chose pages 2 to 3 out of the five.
  EXPECT_EQ(printout.printed, (std::vector<int>{2, 3}));
  EXPECT_TRUE(std::filesystem::exists(PrintFile()));
  EXPECT_TRUE(Modals().Unused().empty());
}

// A dialog whose "&Go" asks first.
class AskingDialog : public RecordingDialog {
 public:
  // Asks before closing. It records the click itself, because passing it on to RecordingDialog
  // would end the dialog without regard to the answer. True is returned for both answers: after No
  // the click is handled and the dialog stays open.
  bool OnCommand(int id, int code, intptr_t lParam) override {
    if (id == kGo && code == kBnClicked) {
      commands.emplace_back(id, code);
      if (AskYesNo(this, "Go on?")) EndDialog(kGo);
      return true;
    }
    return RecordingDialog::OnCommand(id, code, lParam);
  }
};

TEST_F(Presets, AFunctionDrivesADialogThatRunsForRealAndWhatItOpens) {
  WriteFile("C:\\DOCS\\A.TXT", "a");
  WriteFile("C:\\DOCS\\B.TXT", "b");
  // The open dialog further down lists the current directory, so this makes it show the two files
  // just written.
  ASSERT_EQ(DosChangeDir("C:\\DOCS"), kDosOk);
  std::string typed;
  Modals()
      .OnDialog("DRIVERDLG",
                [&typed](DialogDriver& d) {
                  // Seven characters, so the limit of 8 does not cut the name.
                  d.TypeInto(kName, "NEW.ZIP");
                  typed = d.Text(kName);
                  // The click opens a query while this function is still running; it is answered
                  // from the same queue, by the first of the two Query presets below.
                  d.Mnemonic('g');  // asks, and the answer is No: the dialog stays
                  d.Click(kGo);     // asks again: Yes
                })
      .Query(false, "Go on?")
      .Query(true, "Go on?")
      .OnDialog("MSGDLG",
                [](DialogDriver& d) {
                  EXPECT_TRUE(d.IsVisible(kMsgHandIcon)) << "the raised hand of a text with '!'";
                  EXPECT_FALSE(d.IsVisible(kMsgIcon));
                  d.Enter();
                })
      .OnDialog("CSKOPENDLG", [](DialogDriver& d) {
        EXPECT_EQ(d.Lines(kIdFileList), (std::vector<std::string>{"A.TXT", "B.TXT"}));
        d.DoubleClickLine(kIdFileList, 1);
      });
  AskingDialog dialog;
  EXPECT_EQ(dialog.Execute(), kGo);
  EXPECT_EQ(typed, "NEW.ZIP");
  // Both attempts count, the one answered No as well.
  EXPECT_EQ(dialog.Count(kGo, kBnClicked), 2);
  ShowMessage(nullptr, "Nothing to do!");
  FileDialog open(nullptr, FileDialogKind::kOpen);
  EXPECT_EQ(open.Execute(), kIdOk);
  EXPECT_EQ(open.FileName(), "C:\\DOCS\\B.TXT");
}

// Runs the step with the failures it reports caught; they are returned.
std::vector<std::string> Failures(const std::function<void()>& step) {
  ::testing::TestPartResultArray caught;
  {
    ::testing::ScopedFakeTestPartResultReporter intercept(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
    // Everything the step reports on this thread is caught, its own expectations included, so a
    // caller must look at the returned messages or the failures are lost.
    step();
  }
  std::vector<std::string> out;
  for (int i = 0; i < caught.size(); ++i) out.push_back(caught.GetTestPartResult(i).message());
  return out;
}

TEST_F(Presets, AModalWithoutItsPresetFailsAtOnceNamingItAndIsClosed) {
  struct Case {
    const char* name;
    std::function<void(ModalPresets&)> queue;
    // ShowMessage has no result, so the cases that use it return 0 and expect 0.
    std::function<int()> open;  // the modal's result
    int closedWith;
    const char* failure;
  };
  const Case cases[] = {
      {"a dialog, nothing queued", [](ModalPresets&) {}, []() { return RecordingDialog().Execute(); },
       kIdCancel, "unexpected modal dialog DRIVERDLG (\"Driver Test\"): no preset is queued; it is closed"},
      {"a dialog, another one's function queued",
       [](ModalPresets& m) { m.OnDialog("ZIPDLG", [](DialogDriver&) {}); },
       []() { return RecordingDialog().Execute(); }, kIdCancel,
       "the next preset is the modal dialog ZIPDLG (queued at"},
      {"a message where a query was queued", [](ModalPresets& m) { m.Query(true); },
       []() {
         ShowMessage(nullptr, "Done.");
         return 0;
       },
       0, "unexpected message dialog \"Done.\": the next preset is a query dialog answered Yes"},
      {"a query, nothing queued", [](ModalPresets&) {}, []() { return AskYesNo(nullptr, "Sure?") ? 1 : 0; },
       0, "unexpected query dialog \"Sure?\""},
      {"a message box", [](ModalPresets&) {},
       []() { return MessageBox(nullptr, "Stop?", "Caskell", kMbYesNo); }, kIdNo,
       "unexpected message box \"Caskell\": \"Stop?\""},
      {"an open dialog where a save dialog was queued",
       [](ModalPresets& m) {
         m.Save({true, {}, {"X.ZIP"}});
       },
       []() { return FileDialog(nullptr, FileDialogKind::kOpen).Execute(); }, kIdCancel,
       "unexpected open dialog CSKOPENDLG: the next preset is a save dialog"},
      {"a message of another text", [](ModalPresets& m) { m.Message("Master list is empty!"); },
       []() {
         ShowMessage(nullptr, "3 files deleted.");
         return 0;
       },
       0,
       "the message dialog \"3 files deleted.\" came where the preset expected the text \"Master list is "
       "empty!\""},
  };
  for (const Case& c : cases) {
    c.queue(Modals());
    // No case expects -1, so a modal that never returned a result cannot pass for a closed one.
    int result = -1;
    // The failure must also close the modal: a dialog left running would keep Execute from
    // returning, and the test would hang here.
    const std::vector<std::string> failures = Failures([&]() { result = c.open(); });
    ASSERT_EQ(failures.size(), 1u) << c.name;
    EXPECT_NE(failures[0].find(c.failure), std::string::npos) << c.name << ": " << failures[0];
    EXPECT_EQ(result, c.closedWith) << c.name;
    EXPECT_EQ(App().ActiveModal(), nullptr) << c.name;
    // A preset that did not match can still be in the queue, as the one for ZIPDLG; left there, it
    // would meet the modal of the next case.
    Modals().Clear();
  }
}

TEST_F(Presets, ADialogItsFunctionLeavesOpenFailsUnlessSomethingWaitsToCloseIt) {
  // The function fills in a field and returns without ending the dialog, and no task is waiting
  // that could.
  Modals().OnDialog("DRIVERDLG", [](DialogDriver& d) { d.SetText(kName, "HALF"); });
  RecordingDialog left;
  int result = -1;
  const std::vector<std::string> failures = Failures([&]() { result = left.Execute(); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(
      failures[0].find("DRIVERDLG (\"Driver Test\") is still open after its preset's function returned"),
      std::string::npos)
      << failures[0];
  EXPECT_EQ(result, kIdCancel);

  // A task the function leaves behind closes it later: nothing fails.
  Modals().OnDialog("DRIVERDLG", [](DialogDriver& d) {
    // The task runs after this function has returned, so it takes the window's address and makes a
    // new driver from it instead of holding on to d.
    Window* w = &d.Target();
    Later([w]() { DialogDriver(*w).Press(kGo); });
  });
  RecordingDialog later;
  EXPECT_EQ(later.Execute(), kGo);
}

TEST_F(Presets, PresetsNeverUsedFailTheTestNamingEach) {
  // Holds the number of the next line, where both presets are queued. The two lines must stay
  // together and the chain on one line, or the places named in the failure will not match.
  const int line = __LINE__ + 1;
  Modals().Message("Done.").Box(kIdOk);
  EXPECT_EQ(Modals().Unused().size(), 2u);
  const std::vector<std::string> failures = Failures([&]() { Modals().ExpectAllUsed(); });
  // Both unused presets are named in a single failure, so the two searches below look in the same
  // message.
  ASSERT_EQ(failures.size(), 1u);
  const std::string at = "presets_test.cpp:" + std::to_string(line);
  EXPECT_NE(failures[0].find("a message dialog saying \"Done.\" (queued at " + at + ")"), std::string::npos)
      << failures[0];
  // The 1 is the number of kIdOk, the answer queued for the box.
  EXPECT_NE(failures[0].find("a message box answered 1 (queued at " + at + ")"), std::string::npos)
      << failures[0];
  // Reporting also empties the queue, so the same presets are not left over to be reported again.
  EXPECT_TRUE(Modals().Unused().empty());
}

}  // namespace
}  // namespace csk::test
