// Command 414 of the main window opens the copy, move and delete dialog over the master list: a copy
// of two marked files to another drive writes its log line into the main window's log, and a move
// empties the master list; a move started from the mark dialog's "&Tools" makes the mark dialog list its
// directory anew.
#include <gtest/gtest.h>

#include "app/main_window_fixture.h"
#include "files/copy_move_dialog.h"
#include "resources/ids/buttons.h"
#include "resources/ids/copymovedlg.h"
#include "resources/ids/filedlg.h"
#include "resources/ids/mainwin.h"
#include "resources/ids/markdlg.h"
#include "resources/ids/statusdlg.h"
#include "support/host_files.h"
#include "ui/kit_state.h"
#include "ui/status_dialog.h"
#include "util/delay.h"

namespace csk::test {
namespace {

// Drives the tools command and the mark dialog's tools button end to end over real files. Each
// test writes its files, opens the main window and gives Modals() a driver for each dialog before
// sending the command, because the command returns only after those dialogs have closed. While a
// copy or move runs, a posted task waits for the status dialog and confirms it. Ticks come from
// the fixture and advance with each reading, not with the clock.
class ToolsCommandTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The first reading gives 100 and the next 200, so code that waits on ticks needs no real time
    // to pass.
    SetTickSource([this]() { return tick_ += 100; });
  }
  void TearDown() override {
    // The installed lambda holds a pointer to this fixture, so it has to go before the fixture
    // does.
    SetTickSource({});
    MainWindowTest::TearDown();
  }
  // Presses "Okay" in the status dialog once it is there.
  void OkayWhenShown(const std::string& title) {
    App().Post([this, title]() {
      auto* status = dynamic_cast<StatusDialog*>(FindTopWindow(title));
      // A missing window and one of another class both end here: the task posts itself again and
      // looks once more later. It captures the title by value because it runs after the caller's
      // string may be gone.
      if (status == nullptr) return OkayWhenShown(title);
      status->SendCommand(kStatusOkay);
    });
  }
  uint32_t tick_ = 0;
};

TEST_F(ToolsCommandTest, CopiesAndMovesTheMasterListsFiles) {
  WriteFile("C:\\DATA\\A.TXT", "alpha");
  WriteFile("C:\\DATA\\B.TXT", "beta");
  WriteFile("D:\\OUT\\KEEP", "");
  Program().settings.destDir = "D:\\OUT";
  MainWindow& main = Open();
  ASSERT_EQ(AddMarkedFile(main.Marked(), "C:\\DATA", "A.TXT"), InsertResult::kInserted);
  ASSERT_EQ(AddMarkedFile(main.Marked(), "C:\\DATA", "B.TXT"), InsertResult::kInserted);
  Modals().OnDialog("COPYMOVEDLG", [&](DialogDriver& d) {
    EXPECT_EQ(HelpMode, kCopyMoveHelpMode);
    EXPECT_EQ(d.Lines(kCopyList).size(), 2u);
    // 5 bytes of "alpha" and 4 of "beta".
    EXPECT_EQ(d.Text(kCopyTotals), "9 bytes in 2 files");
    // Posted before the press, since Press returns only when the copy is over, too late to confirm
    // its status dialog.
    OkayWhenShown("COPYING FILES");
    d.Press(kCopyCopy);
    OkayWhenShown("MOVING FILES");
    d.Press(kCopyMove);
    EXPECT_TRUE(d.Lines(kCopyList).empty());
    d.Press(kCopyCancel);
  });
  main.SendCommand(kCmdToolsDialog);
  Modals().ExpectAllUsed();
  EXPECT_EQ(HelpMode, 100);
  EXPECT_EQ(main.Marked().Count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\DATA\\A.TXT")));
  EXPECT_TRUE(std::filesystem::exists(Host("D:\\OUT\\B.TXT")));
  const TransactionLog& log = main.Log();
  // Guards the index below: Count() - 2 is unsigned and would wrap around on a shorter log.
  ASSERT_GE(log.Count(), 3u);
  // The copy's line is last but one because the move logged after it; 18 characters precede the
  // message.
  EXPECT_EQ(log.Line(log.Count() - 2).substr(18), "Copied 2 files to D:\\OUT");
  EXPECT_EQ(LastLogMessage(), "Moved 2 files to D:\\OUT");
}

TEST_F(ToolsCommandTest, AMoveFromTheMarkDialogListsItsDirectoryAnew) {
  WriteFile("C:\\DATA\\A.TXT", "alpha");
  WriteFile("C:\\DATA\\B.TXT", "beta");
  WriteFile("C:\\DATA\\C.TXT", "gamma");
  WriteFile("D:\\OUT\\KEEP", "");
  MainWindow& main = Open();
  ASSERT_EQ(DosChangeDir("C:\\DATA"), kDosOk);
  using Lines = std::vector<std::string>;
  Modals().OnDialog("MARKDLG", [&](DialogDriver& d) {
    ASSERT_EQ(d.Lines(kIdFileList), (Lines{"A.TXT", "B.TXT", "C.TXT"}));
    d.SelectLines(kIdFileList, {0, 1});
    // The COPYMOVEDLG driver registered below runs inside this press, so the list read next is
    // already the new one.
    d.Press(kBtnTools);
    EXPECT_EQ(d.Lines(kIdFileList), (Lines{"C.TXT"})) << "the moved files are gone from the list";
    EXPECT_EQ(d.Text(kMarkListFiles), "0");
    EXPECT_TRUE(d.SelectedLines(kIdFileList).empty());
    d.Press(kBtnFileCancel);
  });
  Modals().OnDialog("COPYMOVEDLG", [&](DialogDriver& d) {
    EXPECT_EQ(d.Lines(kCopyList).size(), 2u);
    // This test sets no settings.destDir, so the destination is typed in.
    d.SetText(kCopyDestDir, "D:\\OUT");
    OkayWhenShown("MOVING FILES");
    d.Press(kCopyMove);
    d.Press(kCopyCancel);
  });
  main.SendCommand(kCmdMarkFiles);
  Modals().ExpectAllUsed();
  EXPECT_TRUE(std::filesystem::exists(Host("D:\\OUT\\A.TXT")));
  EXPECT_TRUE(std::filesystem::exists(Host("C:\\DATA\\C.TXT")));
}

TEST_F(ToolsCommandTest, ACopyFromTheMarkDialogLeavesItsListAsItWas) {
  WriteFile("C:\\DATA\\A.TXT", "alpha");
  WriteFile("C:\\DATA\\B.TXT", "beta");
  WriteFile("D:\\OUT\\KEEP", "");
  MainWindow& main = Open();
  ASSERT_EQ(DosChangeDir("C:\\DATA"), kDosOk);
  Modals().OnDialog("MARKDLG", [&](DialogDriver& d) {
    d.SelectLines(kIdFileList, {0});
    d.Press(kBtnTools);
    EXPECT_EQ(d.Lines(kIdFileList).size(), 2u);
    EXPECT_EQ(d.Text(kMarkListFiles), "1") << "a copy keeps the master list";
    d.Press(kBtnFileCancel);
  });
  Modals().OnDialog("COPYMOVEDLG", [&](DialogDriver& d) {
    d.SetText(kCopyDestDir, "D:\\OUT");
    OkayWhenShown("COPYING FILES");
    d.Press(kCopyCopy);
    d.Press(kCopyCancel);
  });
  main.SendCommand(kCmdMarkFiles);
  Modals().ExpectAllUsed();
  EXPECT_EQ(ReadText(Host("D:\\OUT\\A.TXT")), "alpha");
}

}  // namespace
}  // namespace csk::test
