// The real caskell's main window on Xvfb with real X input: the log window opened with the mouse from the
// speed bar, help opened with F1 in the Files menu and a link of the topic followed with the mouse, the
// settings editor opened and closed by keys, and the program ended with the menu's "e&Xit" by keys, with
// exit code 0. Screenshots go to build/screenshots (display_main_window.png, display_main_log.png,
// display_help.png, display_help_link.png, display_settings_editor.png).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "app/log_window.h"
#include "app/main_window.h"
#include "display/display_session.h"
#include "resources/ids/inidlg.h"
#include "resources/program_templates.h"

namespace csk::test {
namespace {

bool IsGray(const QImage& image, int x, int y, int level) {
  const QColor c = image.pixelColor(x, y);
  return c.red() == level && c.green() == level && c.blue() == level;
}

// The left end of the first run of at least eight pixels of the colour in the region, scanning rows from
// the top: a link's underline.
std::optional<QPoint> FindUnderline(const QImage& image, const QRect& region, QColor color) {
  const QRect r = region.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    int run = 0;
    for (int x = r.left(); x <= r.right(); ++x) {
      run = image.pixelColor(x, y) == color ? run + 1 : 0;
      if (run == 8) return QPoint(x - 7, y);
    }
  }
  return std::nullopt;
}

// The speed bar's button of a command: its centre in the main window, below a menu bar that high.
QPoint SpeedButtonCentre(int command, int menuBarHeight) {
  int x = 2;
  for (const SpeedButtonDef& b : kSpeedButtons) {
    x += b.gap;
    // The bar stands at y = -1 of the client area and has a border of one pixel.
    if (b.command == command) return QPoint(1 + x + 63 / 2, menuBarHeight - 1 + 1 + 2 + 39 / 2);
    x += 63 + 2;
  }
  return QPoint(-1, -1);
}

// The settings editor's Cancel button, placed at its template's point (two pixels a unit) at 63 x 39.
QPoint CancelButtonCentre() {
  for (const DialogTemplate& d : ProgramDialogs()) {
    if (std::string(d.name) != "INIDLG") continue;
    for (const ControlTemplate& c : d.controls) {
      if (c.id == kIniCancel) return QPoint(c.x * 2 + 63 / 2, c.y * 2 + 39 / 2);
    }
  }
  return QPoint(-1, -1);
}

class MainWindowOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!session.Ready()) GTEST_SKIP() << "no X display for the test: " << session.Problem();
    ASSERT_TRUE(session.Start(CSK_CASKELL_PATH));
    const auto found = session.FindWindow("^Caskell$");
    ASSERT_TRUE(found) << "the main window did not appear\n" << session.Output();
    frame = *found;
  }

  // Shots of the window until the test holds (the program paints in its own time); the last shot.
  QImage ShotUntil(XWindow w, const std::string& png, const std::function<bool(const QImage&)>& holds) {
    QImage image;
    for (int i = 0; i < 50; ++i) {
      image = session.Shot(w, ScreenshotDir() / png);
      if (!image.isNull() && holds(image)) break;
    }
    return image;
  }

  DisplaySession session;
  XWindow frame = 0;
};

TEST_F(MainWindowOnDisplay, TheLogWindowOpensFromTheSpeedBarHelpFollowsALinkAndExitEndsTheProgram) {
  const QImage start = session.Shot(frame, ScreenshotDir() / "display_main_window.png");
  ASSERT_FALSE(start.isNull());
  // The menu bar in light gray; the speed bar in dark gray below it.
  int menuBar = 4;
  while (menuBar < start.height() && IsGray(start, start.width() - 4, menuBar, 192)) ++menuBar;
  ASSERT_GT(menuBar, 10);
  ASSERT_LT(menuBar, 40);

  // The log button of the speed bar, clicked: the log window's caption shows in the client area.
  const QPoint log = SpeedButtonCentre(kCmdToggleLog, menuBar);
  ASSERT_TRUE(session.Click(frame, log.x(), log.y()));
  const int captionY = menuBar + 44 + 8;  // the client area starts below the speed bar
  const auto captionShown = [&](const QImage& image) {
    const QColor c = image.pixelColor(kLogWindowX + kLogWindowWidth / 3, captionY);
    return c.blue() > 100 && c.red() < 80 && c.green() < 80;
  };
  const QImage withLog = ShotUntil(frame, "display_main_log.png", captionShown);
  ASSERT_TRUE(captionShown(withLog)) << "no log window caption in the client area";
  EXPECT_TRUE(IsGray(withLog, kLogWindowX + kLogWindowWidth + 10, captionY, 255))
      << "the log window is 455 wide";

  // F1 in the Files menu: help at the main window's topic.
  ASSERT_TRUE(session.Focus(frame));
  const std::vector<XWindow> before = session.Windows();
  ASSERT_TRUE(session.Key("alt+f"));
  const auto menu = session.WaitForNewWindow(before);
  ASSERT_TRUE(menu) << "the Files menu did not drop down";
  ASSERT_TRUE(session.Key("F1"));
  const auto help = session.FindWindow("^Caskell Help$");
  ASSERT_TRUE(help) << "F1 in the menu opened no help\n" << session.Output();
  ASSERT_TRUE(session.Key("Escape"));
  ASSERT_TRUE(session.WaitUntilGone(*menu)) << "the menu stayed open";
  const QColor link(0, 128, 0);
  const auto linkIn = [&](const QImage& image) {
    return FindUnderline(image, QRect(0, 70, image.width(), image.height() - 70), link);
  };
  const QImage topic =
      ShotUntil(*help, "display_help.png", [&](const QImage& image) { return linkIn(image).has_value(); });
  const auto at = linkIn(topic);
  ASSERT_TRUE(at) << "no link in the help topic";
  // The link's text stands just above its underline.
  ASSERT_TRUE(session.Click(*help, at->x() + 4, at->y() - 5));
  const QRect title(0, 30, topic.width(), 34);
  const QImage followed = ShotUntil(*help, "display_help_link.png", [&](const QImage& image) {
    return image.size() == topic.size() && image.copy(title) != topic.copy(title);
  });
  ASSERT_EQ(followed.size(), topic.size());
  EXPECT_NE(followed.copy(title), topic.copy(title)) << "the link led to no other topic";

  // The settings editor by keys, closed with its Cancel button (its text field keeps Escape).
  ASSERT_TRUE(session.Focus(frame));
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("e"));
  const auto editor = session.FindWindow("^Editing CSK.INI$");
  ASSERT_TRUE(editor) << "no settings editor";
  EXPECT_FALSE(session.Shot(*editor, ScreenshotDir() / "display_settings_editor.png").isNull());
  const QPoint cancel = CancelButtonCentre();
  ASSERT_TRUE(session.Click(*editor, cancel.x(), cancel.y()));
  ASSERT_TRUE(session.WaitUntilGone(*editor));

  // "e&Xit" by keys ends the program, with exit code 0.
  ASSERT_TRUE(session.Focus(frame));
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("x"));
  const auto code = session.WaitForExit();
  ASSERT_TRUE(code) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

}  // namespace
}  // namespace csk::test
