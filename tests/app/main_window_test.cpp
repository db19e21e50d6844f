// The main window: made from the process-wide values, its children laid out as the layout rules give them
// (at a width of 401 too), hints of the speed bar and the banner coming back, its commands (those of
// dialogs still to come say so), clearing the marks, the about box, dropped files, help at the context of
// the active part (F1 in dialogs and menus included) and the command-line file.
#include <gtest/gtest.h>

#include <cstring>

#include "app/program_dialogs.h"
#include "main_window_fixture.h"
#include "marking/mark_counters.h"
#include "platform/files/dos_files.h"
#include "platform/window/dialog.h"
#include "resources/ids/buttons.h"
#include "resources/ids/filedlg.h"
#include "resources/ids/msgdlg.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"

namespace csk::test {
namespace {

std::string CurrentDir() {
  std::string dir;
  DosGetCurrentDir(0, dir);
  return dir;
}

TEST_F(MainWindowTest, IsMadeFromTheProgramsValues) {
  Program().settings.winX = 30;
  Program().settings.winY = 40;
  Program().settings.winW = 500;
  Program().settings.winH = 320;
  Program().currentDir = "C:\\DATA";
  WriteFile("C:\\DATA\\A.TXT", "a");
  MainWindow& main = Open();
  EXPECT_EQ(main.Title(), "Caskell");
  const Rect r = main.WindowRect();
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.Width(), 500);
  EXPECT_EQ(r.Height(), 320);
  EXPECT_EQ(CurrentDir(), "C:\\DATA");
  ASSERT_EQ(main.Log().Count(), 1u);
  EXPECT_EQ(LastLogMessage(), "Started Caskell");
  EXPECT_EQ(main.LeftPane().ShownText(), kBannerText);
  EXPECT_EQ(main.RightPane().ShownText(), "C:\\DATA");
  EXPECT_EQ(main.Marked().Count(), 0u);
  EXPECT_EQ(MainWindow::Instance(), &main);
  AddLogLine("Zipped 2 files");  // the other parts' way to the log
  EXPECT_EQ(LastLogMessage(), "Zipped 2 files");
  // The list font from the font file beside the program.
  EXPECT_TRUE(Program().fontAdded);
  EXPECT_EQ(Program().listFont.FaceName(), "HelvFixed9");
  EXPECT_FALSE(Program().oemFont.IsNull());
  main.Destroy();
  EXPECT_FALSE(Program().fontAdded) << "the font file goes with the window";
  EXPECT_TRUE(Program().listFont.IsNull());
}

TEST_F(MainWindowTest, WithoutTheFontFileTheListFontIsAFixedPitchSubstitute) {
  Program().fontPath = "C:\\CSK\\NONE.FON";
  Open();
  EXPECT_FALSE(Program().fontAdded);
  ASSERT_FALSE(Program().listFont.IsNull());
  MemoryImage image(100, 20);
  Canvas& c = image.GetCanvas();
  c.SelectFont(Program().listFont);
  EXPECT_NE(Program().listFont.FaceName(), "HelvFixed9");
  EXPECT_EQ(c.GetTextExtent("iiii").cx, c.GetTextExtent("WWWW").cx);
}

TEST(MainLayout, FollowsTheRulesAtAWidthOf401) {
  const MainLayout l = LayOutMainWindow(401, 300, 22, 22, 45);
  EXPECT_EQ(l.leftPane, MakeRect(-1, 278, 200, 23));
  EXPECT_EQ(l.rightPane, MakeRect(199, 278, 201, 23));
  EXPECT_EQ(l.speedBar, MakeRect(0, -1, 402, 45));
  EXPECT_EQ(l.client, MakeRect(0, 44, 401, 300 - 22 - 44 + 1));
  // Panes of another height: the right pane's height is its own, the client's uses both.
  const MainLayout m = LayOutMainWindow(400, 200, 20, 24, 45);
  EXPECT_EQ(m.rightPane, MakeRect(199, 180, 201, 25));
  EXPECT_EQ(m.client.Height(), 200 - 20 - 48 + 1);
}

TEST_F(MainWindowTest, LaysOutItsChildrenWhenItIsResized) {
  MainWindow& main = Open();
  const Rect before = main.WindowRect();
  main.Move(MakeRect(before.left, before.top, 401, 300));
  PumpAll();
  const Rect client = main.ClientRect();
  ASSERT_EQ(client.Width(), 401);
  const int h = client.Height();
  const int hL = main.LeftPane().PaneHeight();
  const int hR = main.RightPane().PaneHeight();
  EXPECT_EQ(main.LeftPane().WindowRect(), MakeRect(-1, h - hL, 200, hL + 1));
  EXPECT_EQ(main.RightPane().WindowRect(), MakeRect(199, h - hL, 201, hR + 1));
  EXPECT_EQ(main.Bar().BarHeight(), 45);
  EXPECT_EQ(main.Bar().WindowRect(), MakeRect(0, -1, 402, 45));
  EXPECT_EQ(main.Client().WindowRect(), MakeRect(0, 44, 401, h - hL - 2 * hR + 1));
}

TEST_F(MainWindowTest, SpeedBarButtonsShowTheirHintsAndTheEmptyClientAreaBringsTheBannerBack) {
  MainWindow& main = Open();
  for (const SpeedButtonDef& b : kSpeedButtons) {
    QWidget* button = WidgetOf(main.Bar().Item(b.command));
    ASSERT_NE(button, nullptr) << b.command;
    MoveMouse(button, QPoint(10, 10));
    EXPECT_EQ(main.LeftPane().ShownText(), b.hint);
    EXPECT_FALSE(DefaultTextFlag);
    EXPECT_EQ(LastHint, b.command);
  }
  const int placed[] = {2, 67, 132, 197, 317, 387};
  for (size_t i = 0; i < std::size(kSpeedButtons); ++i) {
    EXPECT_EQ(main.Bar().Item(kSpeedButtons[i].command).GetRect().left, placed[i]);
  }
  MoveMouse(SurfaceOf(main.Client()), QPoint(200, 100));
  EXPECT_EQ(main.LeftPane().ShownText(), kBannerText);
  EXPECT_TRUE(DefaultTextFlag);
  EXPECT_EQ(LastHint, 0);
}

TEST_F(MainWindowTest, Message2025PutsTheBannerBackOnlyWhileTheFlagIsOff) {
  MainWindow& main = Open();
  SetPaneText(main.LeftPane(), "another text");
  DefaultTextFlag = true;
  main.SendMessage(kWmShowBanner);
  EXPECT_EQ(main.LeftPane().ShownText(), "another text");
  DefaultTextFlag = false;
  main.SendMessage(kWmShowBanner, 7, 9);
  EXPECT_EQ(main.LeftPane().ShownText(), kBannerText);
  EXPECT_TRUE(DefaultTextFlag);
}

TEST_F(MainWindowTest, Message2026ShowsCurrentDirInTheRightPane) {
  MainWindow& main = Open();
  EXPECT_EQ(main.RightPane().ShownText(), "C:\\");
  Program().currentDir = "C:\\ARCHIVES";
  main.SendMessage(kWmShowCurrentDir);
  EXPECT_EQ(main.RightPane().ShownText(), "C:\\ARCHIVES");
}

TEST_F(MainWindowTest, CommandsOpenTheirDialogsOrSayTheyAreNotAvailable) {
  struct Case {
    int command;
    const char* dialog;         // the template that opens
    const char* message;        // the message dialog's text, for dialogs still to come
    const char* mask;           // the mark dialog's initial name
    const char* hintWhileOpen;  // the left pane while the dialog runs
    int close = kBtnFileCancel;  // the button that closes a dialog other than the message
  };
  const Case cases[] = {
      {kCmdMarkFiles, "MARKDLG", nullptr, "*.*", kMarkHint},
      {kCmdZipMarked, "MARKDLG", nullptr, "*.*", kBannerText},
      {kCmdUnzipFile, "MARKDLG", nullptr, "*.ZIP", kMarkHint},
      {kCmdTools, "MARKDLG", nullptr, "*.*", kBannerText},
      {kCmdSelectFiles, "MARKDLG", nullptr, "*.*", kBannerText},
      {kCmdZipDialog, "ZIPDLG", nullptr, nullptr, kBannerText, kBtnCancel},
      {kCmdDestination, "DESTDIRDLG", nullptr, nullptr, kDestinationHint},
  };
  WriteFile("C:\\DATA\\A.TXT", "a");
  Program().settings.destDir = "D:\\OUT";
  MainWindow& main = Open();
  ASSERT_EQ(DosChangeDir("C:\\DATA"), kDosOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const bool marks = c.mask != nullptr;
    MarkedBytes = 77;
    Modals().OnDialog(c.dialog, [&](DialogDriver& d) {
      if (c.message != nullptr) {
        EXPECT_EQ(d.Text(kMsgText), c.message);
      }
      if (marks) {
        EXPECT_EQ(d.Text(kIdFileNameEdit), c.mask);
      }
      EXPECT_EQ(main.LeftPane().ShownText(), c.hintWhileOpen);
      EXPECT_EQ(main.IsMarkDialogOpen(), marks);
      d.Press(c.message != nullptr ? kMsgContinue : c.close);
    });
    main.SendCommand(c.command);
    Modals().ExpectAllUsed();
    EXPECT_EQ(HelpMode, 100);
    EXPECT_EQ(main.LeftPane().ShownText(), kBannerText);
    EXPECT_TRUE(DefaultTextFlag);
    EXPECT_FALSE(main.IsMarkDialogOpen());
    EXPECT_EQ(CurrentDir(), "C:\\DATA");
    if (marks) {
      EXPECT_EQ(Program().currentDir, "C:\\DATA");
      EXPECT_EQ(main.RightPane().ShownText(), "C:\\DATA");
    }
  }
  EXPECT_EQ(Program().settings.destDir, "C:\\DATA") << "the destination dialog closed in C:\\DATA";
}

TEST_F(MainWindowTest, CommandsWithoutADialogDoWhatTheySay) {
  RecordingMainWindow& main = Open();
  const int shown = KitDialogCount();
  const int helps = LastHelpRequest().count;
  // Enter in the main window gives 701, which does nothing; 104 does nothing either.
  Key(WidgetOf(main), Qt::Key_Return);
  main.SendCommand(kCmdNothing);
  PumpAll();
  EXPECT_EQ(main.commands, (std::vector<int>{kCmdEnterKey, kCmdNothing}));
  EXPECT_EQ(KitDialogCount(), shown);
  EXPECT_EQ(LastHelpRequest().count, helps);
  EXPECT_EQ(main.Log().Count(), 1u);

  Modals().Message(kNoHelpFileText);
  main.SendCommand(kCmdNoHelpFile);
  Modals().ExpectAllUsed();

  // Commands of no handler go to the frame: the document list's first item activates the log window.
  main.SendCommand(kCmdLogWindow);
  ASSERT_TRUE(main.LogState().open);
  main.SendCommand(kMdiFirstChild);
  EXPECT_EQ(main.ActiveChild(), main.LogState().window);
  main.SendCommand(kCmdLogWindow);
  PumpAll();

  // e&Xit posts the close: the window goes once the message is handled.
  main.SendCommand(kCmdExit);
  EXPECT_TRUE(main.Exists());
  PumpAll();
  EXPECT_FALSE(main.Exists());
}

TEST_F(MainWindowTest, ClearingTheMarksSaysHowManyWereClearedAndLogsIt) {
  WriteFile("C:\\DATA\\A.TXT", "aaaa");
  WriteFile("C:\\DATA\\B.TXT", "bb");
  struct Case {
    int command;
    int entries;
    const char* text;
  };
  // The menu's "&Clear Marks" (105) clears them as the speed bar's button (106) does.
  const Case cases[] = {{kCmdClearMarks, 0, "0 marked files cleared."},
                        {kCmdClearMarks, 2, "2 marked files cleared."},
                        {kCmdClearMarksMenu, 1, "1 marked files cleared."}};
  MainWindow& main = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* files[] = {"C:\\DATA\\A.TXT", "C:\\DATA\\B.TXT"};
    for (int i = 0; i < c.entries; ++i) AddMarkedFile(main.Marked(), "C:\\DATA", files[i] + 8);
    ASSERT_EQ(main.Marked().Count(), static_cast<size_t>(c.entries));
    MarkedCount = 5;
    MarkedBytes = 6;
    Program().currentDir = "C:\\DATA";
    Modals().Message(c.text);
    main.SendCommand(c.command);
    Modals().ExpectAllUsed();
    EXPECT_EQ(LastKitDialog().helpModeWhileShown, 0);
    EXPECT_EQ(HelpMode, 100);
    EXPECT_EQ(main.Marked().Count(), 0u);
    EXPECT_EQ(main.Marked().ListBytes(), 0);
    EXPECT_EQ(MarkedCount, 0);
    EXPECT_EQ(MarkedBytes, 0);
    EXPECT_EQ(main.RightPane().ShownText(), "C:\\DATA");
    EXPECT_EQ(LastLogMessage(), c.text);
  }
}

TEST_F(MainWindowTest, TheAboutBoxIsLoggedAndShownUnderItsOwnCaption) {
  MainWindow& main = Open();
  std::string logged;
  Modals().OnDialog("MSGDLG", [&](DialogDriver& d) {
    logged = LastLogMessage();
    EXPECT_EQ(d.Text(kMsgText), kAboutText);
    EXPECT_EQ(d.Target().Title(), "About Caskell");
    EXPECT_TRUE(d.IsVisible(kMsgIcon)) << "the program's icon, not the raised hand";
    d.Press(kMsgContinue);
  });
  ChooseFilesItem(main, Qt::Key_A);
  Modals().ExpectAllUsed();
  EXPECT_EQ(logged, "Activated the CSK \"About\" window.");
}

}  // namespace
}  // namespace csk::test
