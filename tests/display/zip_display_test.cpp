// The zip dialog in the real caskell on Xvfb, as a user works it: three files marked in the mark dialog
// with the mouse, "&Zip" (Alt+Z) opens "Compress to ZIP File", deflate chosen with its mnemonic and a name
// typed into the clicked name field, Go (Alt+G), the status dialog with the summary, its "Okay" clicked, the
// dialog closed; the archive on disk is then tested with `unzip -t`. Screenshots: display_zip*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/display_session.h"
#include "display/program_on_display.h"
#include "resources/ids/statusdlg.h"
#include "resources/ids/zipdlg.h"
#include "resources/kit_resources.h"
#include "resources/zip_resources.h"
#include "support/outside_tools.h"

namespace csk::test {
namespace {

using ZipOnDisplay = MarkingOnDisplay;

TEST_F(ZipOnDisplay, ThreeMarkedFilesZippedWithDeflate) {
  CSK_REQUIRE_TOOL("unzip");
  const std::filesystem::path d = DriveD();
  std::filesystem::create_directories(d / "MARK");
  for (const auto& [name, size] : {std::pair{"ONE.TXT", 3000}, {"THREE.TXT", 5000}, {"TWO.TXT", 4000}}) {
    std::ofstream out(d / "MARK" / name);
    for (int i = 0; i < size / 20; ++i) out << "line " << i << " of " << name << "\n";
  }
  ASSERT_NO_FATAL_FAILURE(StartWithDriveD());

  // Mark: D:\MARK typed into the name field, the three lines selected with a click and a Shift+click.
  ASSERT_NO_FATAL_FAILURE(OpenMarkDialog());
  ASSERT_NO_FATAL_FAILURE(EnterInNameField(ToNameField::kShiftTab, {"d:\\", "MARK"}));
  const std::vector<int> rows = ShotFileRows("display_zip_marking.png");
  ASSERT_EQ(rows.size(), 3u) << "lines of the file list";
  ASSERT_TRUE(ClickFileRow(rows[0]));
  ASSERT_TRUE(ClickFileRowWith("shift", rows[2]));

  // Zip: the zip dialog opens over the mark dialog.
  ASSERT_TRUE(session.Key("alt+z"));
  const auto zip = session.FindWindow("^Compress to ZIP File$");
  ASSERT_TRUE(zip) << session.Output();
  ASSERT_TRUE(session.Key("alt+e"));  // d&Eflate
  const QRect name = ControlRect(ZipResources(), "ZIPDLG", kZipName);
  ASSERT_TRUE(session.Click(*zip, name.center().x(), name.center().y()));
  ASSERT_TRUE(session.Key("ctrl+a"));
  ASSERT_TRUE(session.Type("shown"));
  ASSERT_FALSE(session.Shot(*zip, ScreenshotDir() / "display_zip_dialog.png").isNull());
  ASSERT_TRUE(session.Key("alt+g"));
  const auto status = session.FindWindow("SHOWN\\.ZIP$");
  ASSERT_TRUE(status) << session.Output();
  ASSERT_FALSE(session.Shot(*status, ScreenshotDir() / "display_zip_status.png").isNull());
  // "Okay": the picture button of the status dialog's template, 63 x 39 pixels from its place.
  const QRect okay = ControlRect(KitResources(), "STATUSDLG", kStatusOkay);
  ASSERT_TRUE(session.Click(*status, okay.left() + 31, okay.top() + 19));
  ASSERT_TRUE(session.WaitUntilGone(*status));
  // The dialog stays open after the run; Escape closes it.
  ASSERT_TRUE(session.Focus(*zip));
  ASSERT_TRUE(session.Key("Escape"));
  ASSERT_TRUE(session.WaitUntilGone(*zip));

  const std::filesystem::path archive = d / "MARK" / "SHOWN.ZIP";
  ASSERT_TRUE(std::filesystem::exists(archive));
  EXPECT_EQ(UnzipTest(archive), "");
  ZipfileRead read = ReadWithZipfile(archive);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.members.size(), 3u);
  EXPECT_EQ(read.members[0].first, "ONE.TXT");

  ASSERT_NO_FATAL_FAILURE(CloseMarkDialog());
  EXPECT_EQ(ExitByKeys(), 0);
}

}  // namespace
}  // namespace csk::test
