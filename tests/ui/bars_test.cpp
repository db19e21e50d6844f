// The speed bar and the status pane on a main window: button places, hints, commands on release, the
// pane's texts and drawing.
#include <gtest/gtest.h>

#include <vector>

#include "ui/kit_state.h"
#include "ui/speed_bar.h"
#include "ui/status_pane.h"
#include "ui_test_support.h"

namespace csk {
namespace {

class MainWindow : public Window {
 public:
  MainWindow() : Window(nullptr) {
    Attr().title = "Bars";
    Attr().x = 10;
    Attr().y = 10;
    Attr().width = 520;
    Attr().height = 200;
  }
  bool OnCommand(int id, int code, intptr_t) override {
    commands.emplace_back(id, code);
    return true;
  }
  std::vector<std::pair<int, int>> commands;
};

// Kept apart from MainWindow so that a click passed on can be told from the command sent on
// release. It is never created as a window; the bar only gets its address.
class ClickTarget : public Window {
 public:
  ClickTarget() : Window(nullptr) {}
  bool OnCommand(int id, int, intptr_t) override {
    clicks.push_back(id);
    return true;
  }
  std::vector<int> clicks;
};

// Builds the main window with the pane and a bar of six buttons for each test. The bar reports to
// three places that the tests watch: hints go to the pane, commands to main.commands and clicks to
// target.clicks.
struct Bars : ::testing::Test {
  void SetUp() override {
    test::App();
    ASSERT_TRUE(main.Create());
    main.Show(ShowState::kNormal);
    ASSERT_TRUE(pane.Create());
    ASSERT_TRUE(bar.Create());
    bar.SetClickTarget([this]() { return &target; });
    // gap is extra space before a button. Buttons otherwise stand 65 apart (63 wide and 2
    // between), so 108 lands at 197 + 65 + 55 = 317 and 109 at 317 + 65 + 5 = 387.
    struct Button {
      int command, face;
      const char* hint;
      int gap;
    } buttons[] = {{111, 1413, "Select files for Zip, etc.", 0},
                   {107, 1414, "Copy, move, or delete marked files.", 0},
                   {106, 1404, "Clear all marks (tags) from files.", 0},
                   {110, 1410, "View contents of log window", 0},
                   {108, 1408, "Activate CSK help system.", 55},
                   {109, 1409, "Halt CSK.", 5}};
    for (const Button& b : buttons) ASSERT_TRUE(AddSpeedButton(bar, b.command, b.face, b.hint, b.gap));
    // Done after the buttons are added, because the height comes from BarHeight(), which they
    // determine.
    bar.Move(MakeRect(0, -1, 521, bar.BarHeight()));
    pane.Move(MakeRect(-1, 160, 260, pane.PaneHeight() + 1));
    // Both are globals that outlive the fixture. A LastHint left from an earlier test could match
    // the first button pointed at and keep its hint from being set.
    LastHint = 0;
    DefaultTextFlag = true;
  }
  QWidget* Button(int command) { return WidgetOf(bar.Item(command)); }
  // Members are constructed in declaration order and before SetUp runs, so this one must stay
  // above the windows.
  struct AppFirst {
    AppFirst() { test::App(); }
  } appFirst;  // the panes need the application
  MainWindow main;
  ClickTarget target;
  // The pane takes main's address and the bar takes both, so this order also makes them go away
  // before the windows they refer to.
  StatusPane pane{&main, "Caskell, the archive manager"};
  SpeedBar bar{&main, &pane};
};

TEST_F(Bars, ButtonsStandInARowAndSetTheBarsHeight) {
  const int expected[] = {2, 67, 132, 197, 317, 387};
  const int commands[] = {111, 107, 106, 110, 108, 109};
  for (int i = 0; i < 6; ++i) {
    const Rect r = bar.Item(commands[i]).GetRect();
    EXPECT_EQ(r.left, expected[i]) << commands[i];
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.Width(), 63);
    EXPECT_EQ(r.Height(), 39);
  }
  EXPECT_EQ(bar.BarHeight(), 45);
  // A refused button must leave nothing behind, so its number then finds no valid item.
  EXPECT_FALSE(AddSpeedButton(bar, 120, 9999, "No face", 0)) << "a face that cannot be loaded";
  EXPECT_FALSE(bar.Item(120).IsValid());
}

TEST_F(Bars, HintChangesOncePerButton) {
  test::MoveMouse(Button(111), QPoint(10, 10));
  EXPECT_EQ(pane.ShownText(), "Select files for Zip, etc.");
  EXPECT_FALSE(DefaultTextFlag);
  EXPECT_EQ(LastHint, 111);
  // A foreign text makes a repeated hint visible; without it the pane would read the same whether
  // or not the second move set the hint again.
  SetPaneText(pane, "something else");
  test::MoveMouse(Button(111), QPoint(20, 12));
  EXPECT_EQ(pane.ShownText(), "something else") << "the same button does not set its hint again";
  test::MoveMouse(Button(107), QPoint(10, 10));
  EXPECT_EQ(pane.ShownText(), "Copy, move, or delete marked files.");
  EXPECT_EQ(LastHint, 107);
}

TEST_F(Bars, CommandGoesToTheMainWindowOnReleaseAlsoOutsideTheButton) {
  test::MoveMouse(Button(110), QPoint(10, 10));
  test::Press(Button(110));
  EXPECT_EQ(pane.ShownText(), pane.DefaultText()) << "pressing empties the hint";
  EXPECT_TRUE(main.commands.empty()) << "nothing before the release";
  // The point is relative to the button, which is only 63 wide. The button still gets the release
  // because it holds the mouse since the press.
  test::Release(Button(110), QPoint(200, 30));  // far outside the button
  ASSERT_EQ(main.commands.size(), 1u);
  EXPECT_EQ(main.commands[0].first, 110);
  EXPECT_TRUE(target.clicks.empty()) << "released outside: no click";

  // Press and release on the same button reach both receivers: the main window's count goes from 1
  // to 2, and the target gets its first click.
  test::Click(Button(109));
  ASSERT_EQ(main.commands.size(), 2u);
  EXPECT_EQ(main.commands[1].first, 109);
  EXPECT_EQ(target.clicks, std::vector<int>{109}) << "a click is passed on to the click target";
}

TEST_F(Bars, BarNeverTakesTheFocus) {
  test::Click(Button(106));
  EXPECT_FALSE(bar.Item(106).HasFocus());
  EXPECT_FALSE(bar.HasFocus());
}

// Covers the two limits, 80 characters for a text and 60 for the default. A null text counts as
// empty and brings the default back, and a kWmSetText message sets the text as SetPaneText does.
TEST_F(Bars, PaneShowsItsDefaultWhileEmptyAndCutsTexts) {
  EXPECT_EQ(pane.ShownText(), "Caskell, the archive manager");
  SetPaneText(pane, std::string(100, 'a'));
  EXPECT_EQ(pane.CurrentText(), std::string(80, 'a'));
  SetPaneText(pane, nullptr);
  EXPECT_EQ(pane.ShownText(), pane.DefaultText());
  pane.SendMessage(kWmSetText, 0, reinterpret_cast<intptr_t>("C:\\WORK"));
  EXPECT_EQ(pane.ShownText(), "C:\\WORK");
  StatusPane longDefault(&main, std::string(70, 'd'));
  EXPECT_EQ(longDefault.DefaultText(), std::string(60, 'd'));
}

TEST_F(Bars, PaneIsSunkenAndClipsItsText) {
  // The text has to run past the right edge, or finding no ink there would prove nothing; 80
  // characters is the longest the pane keeps.
  SetPaneText(pane, std::string(80, 'W'));
  const QImage shot = test::Shot(SurfaceOf(pane));
  const Rect c = pane.ClientRect();
  const Rect inner{c.left + 4, c.top + 2, c.right - 4, c.bottom - 3};
  // Grey on the left and top with white on the right and bottom makes the sunken look. The points
  // lie a few pixels along each edge, away from the corners where the two colours meet.
  EXPECT_EQ(test::PixelOf(shot, inner.left, inner.top + 3), Rgb(128, 128, 128));
  EXPECT_EQ(test::PixelOf(shot, inner.left + 5, inner.top), Rgb(128, 128, 128));
  EXPECT_EQ(test::PixelOf(shot, inner.right, inner.top + 3), Rgb(255, 255, 255));
  EXPECT_EQ(test::PixelOf(shot, inner.left + 5, inner.bottom), Rgb(255, 255, 255));
  int inkInside = 0;
  int inkPastClip = 0;
  for (int y = inner.top + 1; y < inner.bottom; ++y) {
    // Each comparison adds 0 or 1, so the sums count dark pixels. The edge colours, 128 and 255,
    // are not below 64, which lets the second count run across the right edge without taking it
    // for ink.
    for (int x = inner.left + 1; x < inner.right - 2; ++x) inkInside += test::PixelOf(shot, x, y).r < 64;
    for (int x = inner.right - 2; x < c.right; ++x) inkPastClip += test::PixelOf(shot, x, y).r < 64;
  }
  EXPECT_GT(inkInside, 50);
  EXPECT_EQ(inkPastClip, 0) << "text is clipped 2 pixels before the inner right edge";
}

}  // namespace
}  // namespace csk
