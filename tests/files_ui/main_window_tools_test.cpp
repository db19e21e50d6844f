// Command 414 of the main window opens the copy, move and delete dialog over the master list: a copy
// of two marked files to another drive writes its log line into the main window's log, and a move
// empties the master list.
#include <gtest/gtest.h>

#include "app/main_window_fixture.h"
#include "files/copy_move_dialog.h"
#include "resources/ids/mainwin.h"
#include "resources/ids/statusdlg.h"
#include "ui/kit_state.h"
#include "ui/status_dialog.h"
#include "util/delay.h"

namespace csk::test {
namespace {

class ToolsCommandTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    SetTickSource([this]() { return tick_ += 100; });
  }
  void TearDown() override {
    SetTickSource({});
    MainWindowTest::TearDown();
  }
  // Presses "Okay" in the status dialog once it is there.
  void OkayWhenShown(const std::string& title) {
    App().Post([this, title]() {
      auto* status = dynamic_cast<StatusDialog*>(FindTopWindow(title));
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
    EXPECT_EQ(d.Text(kCopyTotals), "9 bytes in 2 files");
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
  ASSERT_GE(log.Count(), 3u);
  EXPECT_EQ(log.Line(log.Count() - 2).substr(18), "Copied 2 files to D:\\OUT");
  EXPECT_EQ(LastLogMessage(), "Moved 2 files to D:\\OUT");
}

}  // namespace
}  // namespace csk::test
