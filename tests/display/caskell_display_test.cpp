// The real caskell on Xvfb with real X input: the main window, its about box opened from the menu
// with Alt and the mnemonics and with the mouse, closed again, and the program ended through the menu.
// Screenshots go to build/screenshots (display_frame.png, display_menu.png, display_about.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "display/display_session.h"
#include "platform/window/resources.h"
#include "resources/kit_resources.h"
#include "resources/menus.h"
#include "ui/message_dialogs.h"

namespace csk::test {
namespace {

constexpr int kFrameWidth = 470;  // the main window's size until the settings give one
constexpr int kFrameHeight = 300;

// Pixels of a point (x, y) of the system font's dialog units: two pixels each way.
constexpr int kPixelsPerUnit = 2;

const ControlTemplate* MessageControl(int id) {
  for (const DialogTemplate& d : KitResources().dialogs) {
    if (std::string(d.name) != "MSGDLG") continue;
    for (const ControlTemplate& c : d.controls) {
      if (c.id == id) return &c;
    }
  }
  return nullptr;
}

QRect PixelRect(const ControlTemplate& c) {
  return QRect(c.x * kPixelsPerUnit, c.y * kPixelsPerUnit, c.cx * kPixelsPerUnit, c.cy * kPixelsPerUnit);
}

// The place of a command among the items of the main menu's first popup (separators not counted).
int FilesMenuRow(int command) {
  for (const MenuTemplate& m : ProgramMenus()) {
    if (std::string(m.name) != "MainMenu") continue;
    int row = 0;
    int popups = 0;
    for (const MenuItemTemplate& item : m.items) {
      if (item.level == 0) {
        ++popups;
        continue;
      }
      if (popups != 1 || (item.flags & kMenuSeparator)) continue;
      if (item.command == command) return row;
      ++row;
    }
  }
  return -1;
}

bool IsGray(const QImage& image, int x, int y, int level) {
  const QColor c = image.pixelColor(x, y);
  return c.red() == level && c.green() == level && c.blue() == level;
}

class CaskellOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!session.Ready()) GTEST_SKIP() << "no X display for the test: " << session.Problem();
    ASSERT_TRUE(session.Start(CSK_CASKELL_PATH));
    const auto found = session.FindWindow("^Caskell$");
    ASSERT_TRUE(found) << "the main window did not appear\n" << session.Output();
    frame = *found;
  }

  // The about box, once it shows: its text is the program's four lines, and it has the focus.
  XWindow ExpectAboutBox(const std::string& shot) {
    const auto about = session.FindWindow("^About Caskell$");
    EXPECT_TRUE(about) << "no about box";
    if (!about) return 0;
    const QImage image = session.Shot(*about, ScreenshotDir() / shot);
    EXPECT_FALSE(image.isNull());
    const ControlTemplate* text = MessageControl(kMsgText);
    EXPECT_NE(text, nullptr);
    if (!image.isNull() && text != nullptr) {
      EXPECT_EQ(DarkBands(image, PixelRect(*text), Across::kRows, 0).size(), 4u) << "lines of the about text";
    }
    return *about;
  }

  DisplaySession session;
  XWindow frame = 0;
};

TEST_F(CaskellOnDisplay, TheAboutBoxOpensByKeysAndByMouseAndTheMenusExitEndsTheProgram) {
  // The main window: the menu bar in the gray of the era, the white client area in the middle.
  const auto geometry = session.Geometry(frame);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, kFrameWidth);
  EXPECT_EQ(geometry->height, kFrameHeight);
  const QImage shot = session.Shot(frame, ScreenshotDir() / "display_frame.png");
  ASSERT_EQ(shot.size(), QSize(kFrameWidth, kFrameHeight));
  EXPECT_TRUE(IsGray(shot, kFrameWidth - 4, 4, 192));
  EXPECT_TRUE(IsGray(shot, kFrameWidth / 2, kFrameHeight / 2, 255));
  // The menu bar ends where the speed bar's darker gray begins.
  int barHeight = 4;
  while (barHeight < kFrameHeight && IsGray(shot, kFrameWidth - 4, barHeight, 192)) ++barHeight;
  ASSERT_GT(barHeight, 10);
  ASSERT_LT(barHeight, 40);

  // Keys: Alt+F drops the Files menu, A chooses "&About Caskell"; Escape closes the box.
  ASSERT_TRUE(session.Focus(frame));
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("a"));
  const XWindow byKeys = ExpectAboutBox("display_about.png");
  ASSERT_NE(byKeys, 0u);
  ASSERT_TRUE(session.Key("Escape"));
  ASSERT_TRUE(session.WaitUntilGone(byKeys));

  // The mouse: "&Files", the first word of the menu bar, then the About item's line of the menu.
  const auto words = DarkBands(shot, QRect(0, 0, kFrameWidth, barHeight), Across::kColumns, 5);
  ASSERT_GE(words.size(), 2u) << "Files and Help on the menu bar";
  const std::vector<XWindow> before = session.Windows();
  ASSERT_TRUE(session.Click(frame, (words[0].first + words[0].second) / 2, barHeight / 2));
  const auto menu = session.WaitForNewWindow(before);
  ASSERT_TRUE(menu) << "the Files menu did not drop down";
  const auto menuGeometry = session.Geometry(*menu);
  ASSERT_TRUE(menuGeometry);
  const QImage menuShot = session.Shot(*menu, ScreenshotDir() / "display_menu.png");
  ASSERT_FALSE(menuShot.isNull());
  const auto items =
      DarkBands(menuShot, QRect(4, 2, menuShot.width() - 8, menuShot.height() - 4), Across::kRows, 3);
  const int aboutRow = FilesMenuRow(kCmdAbout);
  ASSERT_EQ(items.size(), static_cast<size_t>(FilesMenuRow(kCmdExit) + 1)) << "one line of text per item";
  ASSERT_GE(aboutRow, 0);
  const auto& line = items[static_cast<size_t>(aboutRow)];
  ASSERT_TRUE(session.Click(*menu, menuShot.width() / 3, (line.first + line.second) / 2));
  const XWindow byMouse = ExpectAboutBox("display_about_by_mouse.png");
  ASSERT_NE(byMouse, 0u);
  // Closed with its Continue button.
  const ControlTemplate* button = MessageControl(kMsgContinue);
  ASSERT_NE(button, nullptr);
  const QRect continueRect = PixelRect(*button);
  ASSERT_TRUE(session.Click(byMouse, continueRect.center().x(), continueRect.center().y()));
  ASSERT_TRUE(session.WaitUntilGone(byMouse));
  EXPECT_TRUE(session.Running());

  // "e&Xit" ends the program, with exit code 0 and nothing said on the way.
  ASSERT_TRUE(session.Focus(frame));
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("x"));
  const auto code = session.WaitForExit();
  ASSERT_TRUE(code) << "the program did not end";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(session.Output(), "");
}

}  // namespace
}  // namespace csk::test
