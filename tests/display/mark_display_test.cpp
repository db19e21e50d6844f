// The mark dialog in the real caskell on Xvfb, as a user works it: "&Mark File(s)" from the menu by keys,
// drive and directory changed by typing them into the name field, three files selected with the mouse
// (a click, a Shift+click and a Ctrl+click), the counters read, the files marked with Alt+A, the dialog
// closed and opened again, where "Files on list" shows the three. Screenshots: display_mark*.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "display/display_session.h"
#include "resources/ids/filedlg.h"
#include "resources/ids/markdlg.h"
#include "resources/marking_resources.h"

namespace csk::test {
namespace {

constexpr int kPixelsPerUnit = 2;  // the system font's dialog units

QRect ControlRect(int id) {
  for (const DialogTemplate& d : MarkingResources().dialogs) {
    if (std::string(d.name) != "MARKDLG") continue;
    for (const ControlTemplate& c : d.controls) {
      if (c.id == id) {
        return QRect(c.x * kPixelsPerUnit, c.y * kPixelsPerUnit, c.cx * kPixelsPerUnit,
                     c.cy * kPixelsPerUnit);
      }
    }
  }
  return QRect();
}

// xdotool with a key held around a click (Shift or Ctrl), on the session's display.
bool ClickWith(DisplaySession& session, XWindow w, const std::string& key, int x, int y) {
  const std::string command = "DISPLAY=" + session.Display() + " xdotool keydown " + key +
                              " mousemove --sync --window " + std::to_string(w) + " " + std::to_string(x) +
                              " " + std::to_string(y) + " click 1 keyup " + key + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(MarkOnDisplay, FilesSelectedWithTheMouseJoinTheMasterList) {
  DisplaySession session;
  if (!session.Ready()) GTEST_SKIP() << "no X display for the test: " << session.Problem();
  const std::filesystem::path d = session.Root() / "d";
  std::filesystem::create_directories(d / "MARK");
  for (const auto& [name, size] :
       {std::pair{"ONE.TXT", 1000}, {"TWO.TXT", 2000}, {"THREE.TXT", 3000}, {"FOUR.TXT", 4}}) {
    std::ofstream(d / "MARK" / name) << std::string(static_cast<size_t>(size), 'x');
  }
  Launch launch;
  launch.env.push_back({"CSK_DRIVES", "C=" + session.DriveC().string() + ";D=" + d.string()});
  ASSERT_TRUE(session.Start(CSK_CASKELL_PATH, launch));
  const auto frame = session.FindWindow("^Caskell$");
  ASSERT_TRUE(frame) << session.Output();

  ASSERT_TRUE(session.Focus(*frame));
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("m"));
  const auto mark = session.FindWindow("^Mark Files$");
  ASSERT_TRUE(mark) << session.Output();
  // The keyboard: the drive, then the directory, typed into the name field (which has the mask).
  // The file list has the focus; Shift+Tab goes back to the name field.
  ASSERT_TRUE(session.Key("shift+Tab ctrl+a"));
  ASSERT_TRUE(session.Type("d:\\"));
  ASSERT_TRUE(session.Key("Return"));
  ASSERT_TRUE(session.Key("ctrl+a"));
  ASSERT_TRUE(session.Type("MARK"));
  ASSERT_TRUE(session.Key("Return"));
  const QImage listed = session.Shot(*mark, ScreenshotDir() / "display_mark_listed.png");
  ASSERT_FALSE(listed.isNull());
  // FOUR, ONE, THREE, TWO: the text rows of the file list.
  const QRect files = ControlRect(kIdFileList);
  const auto rows = DarkBands(listed, files.adjusted(4, 2, -20, -2), Across::kRows, 1);
  ASSERT_EQ(rows.size(), 4u) << "lines of the file list";
  const auto rowY = [&](size_t i) { return (rows[i].first + rows[i].second) / 2; };
  const int x = files.left() + 30;
  // ONE, then THREE with Shift (ONE to THREE), then FOUR with Ctrl: ONE, THREE and FOUR are selected.
  ASSERT_TRUE(session.Click(*mark, x, rowY(1)));
  ASSERT_TRUE(ClickWith(session, *mark, "shift", x, rowY(2)));
  ASSERT_TRUE(ClickWith(session, *mark, "ctrl", x, rowY(0)));
  const QImage selected = session.Shot(*mark, ScreenshotDir() / "display_mark.png");
  ASSERT_FALSE(selected.isNull());
  const QRect markedFiles = ControlRect(kMarkMarkedFiles);
  const QRect listFiles = ControlRect(kMarkListFiles);
  const QImage three = selected.copy(markedFiles);
  EXPECT_FALSE(DarkBands(selected, markedFiles, Across::kColumns, 0).empty()) << "Marked Files shows a count";
  EXPECT_NE(selected.copy(listFiles), three.copy(0, 0, listFiles.width(), listFiles.height()))
      << "Files on list is still 0";

  // Alt+A marks them; Escape closes; the dialog opened again counts them on the list.
  ASSERT_TRUE(session.Key("alt+a"));
  ASSERT_TRUE(session.Key("Escape"));
  ASSERT_TRUE(session.WaitUntilGone(*mark));
  ASSERT_TRUE(session.Focus(*frame));
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("m"));
  const auto again = session.FindWindow("^Mark Files$");
  ASSERT_TRUE(again);
  const QImage reopened = session.Shot(*again, ScreenshotDir() / "display_mark_again.png");
  ASSERT_FALSE(reopened.isNull());
  // "3" in Files on list, drawn as "3" was drawn in Marked Files before (same place across, same font).
  EXPECT_EQ(reopened.copy(listFiles), three.copy(0, 0, listFiles.width(), listFiles.height()))
      << "Files on list shows the three marked files";
  ASSERT_TRUE(session.Key("Escape"));
  ASSERT_TRUE(session.WaitUntilGone(*again));
  ASSERT_TRUE(session.Focus(*frame));
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("x"));
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace csk::test
