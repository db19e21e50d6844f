// The zip dialog in the real caskell on Xvfb, as a user works it: three files marked in the mark dialog
// with the mouse, "&Zip" (Alt+Z) opens "Compress to ZIP File", deflate chosen with its mnemonic and a name
// typed into the clicked name field, Go (Alt+G), the status dialog with the summary, its "Okay" clicked, the dialog closed; the archive
// on disk is then tested with `unzip -t`. Screenshots: display_zip*.png.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "display/display_session.h"
#include "resources/ids/filedlg.h"
#include "resources/ids/statusdlg.h"
#include "resources/ids/zipdlg.h"
#include "resources/kit_resources.h"
#include "resources/marking_resources.h"
#include "resources/zip_resources.h"
#include "support/outside_tools.h"

namespace csk::test {
namespace {

constexpr int kPixelsPerUnit = 2;  // the system font's dialog units

QRect ControlRect(const ResourceSet& set, const char* dialog, int id) {
  for (const DialogTemplate& d : set.dialogs) {
    if (std::string(d.name) != dialog) continue;
    for (const ControlTemplate& c : d.controls) {
      if (c.id == id) {
        return QRect(c.x * kPixelsPerUnit, c.y * kPixelsPerUnit, c.cx * kPixelsPerUnit, c.cy * kPixelsPerUnit);
      }
    }
  }
  return QRect();
}

TEST(ZipOnDisplay, ThreeMarkedFilesZippedWithDeflate) {
  CSK_REQUIRE_TOOL("unzip");
  DisplaySession session;
  if (!session.Ready()) GTEST_SKIP() << "no X display for the test: " << session.Problem();
  const std::filesystem::path d = session.Root() / "d";
  std::filesystem::create_directories(d / "MARK");
  for (const auto& [name, size] : {std::pair{"ONE.TXT", 3000}, {"THREE.TXT", 5000}, {"TWO.TXT", 4000}}) {
    std::ofstream out(d / "MARK" / name);
    for (int i = 0; i < size / 20; ++i) out << "line " << i << " of " << name << "\n";
  }
  Launch launch;
  launch.env.push_back({"CSK_DRIVES", "C=" + session.DriveC().string() + ";D=" + d.string()});
  ASSERT_TRUE(session.Start(CSK_CASKELL_PATH, launch));
  const auto frame = session.FindWindow("^Caskell$");
  ASSERT_TRUE(frame) << session.Output();

  // Mark: D:\MARK typed into the name field, the three lines selected with a click and a Shift+click.
  ASSERT_TRUE(session.Focus(*frame));
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("m"));
  const auto mark = session.FindWindow("^Mark Files$");
  ASSERT_TRUE(mark) << session.Output();
  ASSERT_TRUE(session.Key("shift+Tab ctrl+a"));
  ASSERT_TRUE(session.Type("d:\\"));
  ASSERT_TRUE(session.Key("Return"));
  ASSERT_TRUE(session.Key("ctrl+a"));
  ASSERT_TRUE(session.Type("MARK"));
  ASSERT_TRUE(session.Key("Return"));
  const QImage listed = session.Shot(*mark, ScreenshotDir() / "display_zip_marking.png");
  ASSERT_FALSE(listed.isNull());
  const QRect files = ControlRect(MarkingResources(), "MARKDLG", kIdFileList);
  const auto rows = DarkBands(listed, files.adjusted(4, 2, -20, -2), Across::kRows, 1);
  ASSERT_EQ(rows.size(), 3u) << "lines of the file list";
  const int x = files.left() + 30;
  ASSERT_TRUE(session.Click(*mark, x, (rows[0].first + rows[0].second) / 2));
  const std::string shiftClick = "DISPLAY=" + session.Display() + " xdotool keydown shift mousemove --sync --window " +
                                 std::to_string(*mark) + " " + std::to_string(x) + " " +
                                 std::to_string((rows[2].first + rows[2].second) / 2) +
                                 " click 1 keyup shift >/dev/null 2>&1";
  ASSERT_EQ(std::system(shiftClick.c_str()), 0);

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

  ASSERT_TRUE(session.Focus(*mark));
  ASSERT_TRUE(session.Key("Escape"));
  ASSERT_TRUE(session.WaitUntilGone(*mark));
  ASSERT_TRUE(session.Focus(*frame));
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("x"));
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace csk::test
