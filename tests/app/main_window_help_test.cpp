// Help from the main window: the context of each part of the program, help asked for by the speed bar
// and the menu, and F1 pressed in a dialog or a menu (through the message filter) while F1 in the main
// window itself does nothing. The help layer records the last request.
#include <gtest/gtest.h>

#include "main_window_fixture.h"
#include "platform/window/dialog.h"
#include "resources/ids/querydlg.h"
#include "ui/kit_state.h"

namespace csk::test {
namespace {

using HelpTest = MainWindowTest;

TEST_F(HelpTest, EachPartOpensItsOwnContext) {
  MainWindow& main = Open();
  const std::pair<int, int> modes[] = {{100, 125}, {101, 235}, {102, 370}, {103, 310},
                                       {104, 395}, {105, 130}, {0, 125},   {7, 125}};
  for (const auto& [mode, context] : modes) {
    HelpMode = mode;
    const int before = LastHelpRequest().count;
    main.SendMessage(kWmHelpForMode);
    EXPECT_EQ(LastHelpRequest().count, before + 1) << mode;
    EXPECT_EQ(LastHelpRequest().context, context) << mode;
    EXPECT_EQ(LastHelpRequest().path, kHelpPath);
  }
  EXPECT_EQ(GetHelpViewerState().context, 125) << "the help file's topic is shown";
}

TEST_F(HelpTest, TheSpeedBarAndTheMenuAskForHelpAtTheMainWindowsContext) {
  MainWindow& main = Open();
  Click(WidgetOf(main.Bar().Item(kCmdHelp)));
  EXPECT_EQ(LastHelpRequest().context, 125);
  CloseHelp();
  const int before = LastHelpRequest().count;
  main.SendCommand(kCmdHelpContents);
  EXPECT_EQ(LastHelpRequest().count, before + 1);
  EXPECT_EQ(GetHelpViewerState().title, "The Main Window");
}

TEST_F(HelpTest, F1InADialogOpensHelpAtTheActivePartsContext) {
  MainWindow& main = Open();
  int context = -1;
  Modals().OnDialog("QUERYDLG", [&](DialogDriver& d) {
    const int before = LastHelpRequest().count;
    d.Key(Qt::Key_F1);
    PumpAll();  // the filter posts the request
    EXPECT_EQ(LastHelpRequest().count, before + 1);
    context = LastHelpRequest().context;
    d.Press(kQueryNo);
  });
  // A dialog of the mark dialog's part: HelpMode 101 while it runs.
  HelpMode = 101;
  Dialog dialog(&main, "QUERYDLG");
  dialog.Execute();
  EXPECT_EQ(context, 235);
}

TEST_F(HelpTest, F1InAMenuOpensHelpAndF1InTheMainWindowItselfDoesNothing) {
  MainWindow& main = Open();
  const int before = LastHelpRequest().count;
  Key(WidgetOf(main), Qt::Key_F1);
  PumpAll();
  EXPECT_EQ(LastHelpRequest().count, before);

  ASSERT_TRUE(DropFilesMenu(main));
  Key(OpenPopup(), Qt::Key_F1);
  if (OpenPopup() != nullptr) OpenPopup()->close();
  PumpAll();
  EXPECT_EQ(LastHelpRequest().count, before + 1);
  EXPECT_EQ(LastHelpRequest().context, 125);
}

TEST_F(HelpTest, TheFilterGoesWithTheMainWindow) {
  MainWindow& main = Open();
  main.Destroy();
  const int before = LastHelpRequest().count;
  Modals().OnDialog("QUERYDLG", [&](DialogDriver& d) {
    d.Key(Qt::Key_F1);
    PumpAll();
    d.Press(kQueryNo);
  });
  Dialog dialog(nullptr, "QUERYDLG");
  dialog.Execute();
  EXPECT_EQ(LastHelpRequest().count, before);
}

}  // namespace
}  // namespace csk::test
