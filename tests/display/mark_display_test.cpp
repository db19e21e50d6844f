// The mark dialog in the real caskell on Xvfb, as a user works it: "&Mark File(s)" from the menu by keys,
// drive and directory changed by typing them into the name field, three files selected with the mouse
// (a click, a Shift+click and a Ctrl+click), the counters read, the files marked with Alt+A, the dialog
// closed and opened again, where "Files on list" shows the three. Screenshots: display_mark*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "display/display_session.h"
#include "display/program_on_display.h"
#include "resources/ids/markdlg.h"

namespace csk::test {
namespace {

using MarkOnDisplay = MarkingOnDisplay;

TEST_F(MarkOnDisplay, FilesSelectedWithTheMouseJoinTheMasterList) {
  std::filesystem::create_directories(DriveD() / "MARK");
  for (const auto& [name, size] :
       {std::pair{"ONE.TXT", 1000}, {"TWO.TXT", 2000}, {"THREE.TXT", 3000}, {"FOUR.TXT", 4}}) {
    std::ofstream(DriveD() / "MARK" / name) << std::string(static_cast<size_t>(size), 'x');
  }
  ASSERT_NO_FATAL_FAILURE(StartWithDriveD());

  ASSERT_NO_FATAL_FAILURE(OpenMarkDialog());
  // The keyboard: the drive, then the directory, typed into the name field (which has the mask).
  // The file list has the focus; Shift+Tab goes back to the name field.
  ASSERT_NO_FATAL_FAILURE(EnterInNameField(ToNameField::kShiftTab, {"d:\\", "MARK"}));
  // FOUR, ONE, THREE, TWO: the text rows of the file list.
  const std::vector<int> rows = ShotFileRows("display_mark_listed.png");
  ASSERT_EQ(rows.size(), 4u) << "lines of the file list";
  // ONE, then THREE with Shift (ONE to THREE), then FOUR with Ctrl: ONE, THREE and FOUR are selected.
  ASSERT_TRUE(ClickFileRow(rows[1]));
  ASSERT_TRUE(ClickFileRowWith("shift", rows[2]));
  ASSERT_TRUE(ClickFileRowWith("ctrl", rows[0]));
  const QImage selected = session.Shot(mark, ScreenshotDir() / "display_mark.png");
  ASSERT_FALSE(selected.isNull());
  const QRect markedFiles = MarkControlRect(kMarkMarkedFiles);
  const QRect listFiles = MarkControlRect(kMarkListFiles);
  const QImage three = selected.copy(markedFiles);
  EXPECT_FALSE(DarkBands(selected, markedFiles, Across::kColumns, 0).empty()) << "Marked Files shows a count";
  EXPECT_NE(selected.copy(listFiles), three.copy(0, 0, listFiles.width(), listFiles.height()))
      << "Files on list is still 0";

  // Alt+A marks them; Escape closes; the dialog opened again counts them on the list.
  ASSERT_TRUE(session.Key("alt+a"));
  ASSERT_NO_FATAL_FAILURE(CloseMarkDialog());
  ASSERT_NO_FATAL_FAILURE(OpenMarkDialog());
  const QImage reopened = session.Shot(mark, ScreenshotDir() / "display_mark_again.png");
  ASSERT_FALSE(reopened.isNull());
  // "3" in Files on list, drawn as "3" was drawn in Marked Files before (same place across, same font).
  EXPECT_EQ(reopened.copy(listFiles), three.copy(0, 0, listFiles.width(), listFiles.height()))
      << "Files on list shows the three marked files";
  ASSERT_NO_FATAL_FAILURE(CloseMarkDialog());
  EXPECT_EQ(ExitByKeys(), 0);
}

}  // namespace
}  // namespace csk::test
