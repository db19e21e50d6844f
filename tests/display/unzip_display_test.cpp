// The archive viewer and the unzip run in the real caskell on Xvfb, as a user works them: the mark dialog
// from the menu, the archive's folder typed into its name field, the archive clicked and viewed, two
// members tagged with the keys and unzipped into a folder typed into the unzip dialog, the status
// dialog's "Okay", then the archive tested from the mark dialog's Unzip. The files on disk are checked.
// Screenshots: display_viewer.png, display_unzip*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "display/display_session.h"
#include "resources/ids/filedlg.h"
#include "resources/marking_resources.h"
#include "support/zip_builder.h"

namespace csk::test {
namespace {

constexpr int kPixelsPerUnit = 2;  // the system font's dialog units

QRect MarkControlRect(int id) {
  for (const DialogTemplate& d : MarkingResources().dialogs) {
    if (std::string(d.name) != "MARKDLG") continue;
    for (const ControlTemplate& c : d.controls) {
      if (c.id == id)
        return QRect(c.x * kPixelsPerUnit, c.y * kPixelsPerUnit, c.cx * kPixelsPerUnit,
                     c.cy * kPixelsPerUnit);
    }
  }
  return QRect();
}

std::string ReadHost(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(UnzipOnDisplay, TwoTaggedMembersAreUnzippedAndTheArchiveIsTested) {
  DisplaySession session;
  if (!session.Ready()) GTEST_SKIP() << "no X display for the test: " << session.Problem();
  const std::filesystem::path d = session.Root() / "d";
  std::filesystem::create_directories(d / "DATA");
  std::filesystem::create_directories(d / "OUT");
  ZipArchive archive;
  archive.members = {Stored("DOCS/ONE.TXT", "first member\n"), Stored("TWO.TXT", "second member\n"),
                     Stored("THREE.TXT", "third member\n")};
  const Bytes zip = BuildZip(archive);
  std::ofstream(d / "DATA" / "A.ZIP", std::ios::binary)
      .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
  Launch launch;
  launch.env.push_back({"CSK_DRIVES", "C=" + session.DriveC().string() + ";D=" + d.string()});
  ASSERT_TRUE(session.Start(CSK_CASKELL_PATH, launch));
  const auto frame = session.FindWindow("^Caskell$");
  ASSERT_TRUE(frame) << session.Output();

  // The mark dialog on D:\DATA, typed into its name field.
  ASSERT_TRUE(session.Focus(*frame));
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("m"));
  const auto mark = session.FindWindow("^Mark Files$");
  ASSERT_TRUE(mark) << session.Output();
  ASSERT_TRUE(session.Key("shift+Tab ctrl+a"));
  ASSERT_TRUE(session.Type("d:\\DATA"));
  ASSERT_TRUE(session.Key("Return"));
  const QImage listed = session.Shot(*mark, ScreenshotDir() / "display_unzip_mark.png");
  ASSERT_FALSE(listed.isNull());
  const QRect files = MarkControlRect(kIdFileList);
  const auto rows = DarkBands(listed, files.adjusted(4, 2, -20, -2), Across::kRows, 1);
  ASSERT_EQ(rows.size(), 1u) << "A.ZIP alone in the file list";
  ASSERT_TRUE(session.Click(*mark, files.left() + 30, (rows[0].first + rows[0].second) / 2));

  // View: the archive viewer. Space tags the first line, Shift+Down the second too; UnZip.
  ASSERT_TRUE(session.Key("alt+v"));
  const auto viewer = session.FindWindow("^D:.DATA.A\\.ZIP$");
  ASSERT_TRUE(viewer) << session.Output();
  ASSERT_TRUE(session.Key("space"));
  ASSERT_TRUE(session.Key("shift+Down"));
  ASSERT_FALSE(session.Shot(*viewer, ScreenshotDir() / "display_viewer.png").isNull());
  ASSERT_TRUE(session.Key("alt+u"));
  const auto unzip = session.FindWindow("^UnZIP D:.DATA.A\\.ZIP$");
  ASSERT_TRUE(unzip) << session.Output();
  ASSERT_TRUE(session.Key("ctrl+a"));
  ASSERT_TRUE(session.Type("d:\\OUT"));
  ASSERT_FALSE(session.Shot(*unzip, ScreenshotDir() / "display_unzip_dialog.png").isNull());
  const std::vector<XWindow> known = session.Windows();
  ASSERT_TRUE(session.Key("alt+g"));
  ASSERT_TRUE(session.WaitUntilGone(*unzip));
  const auto status = session.WaitForNewWindow(known);
  ASSERT_TRUE(status) << "the status dialog";
  ASSERT_FALSE(session.Shot(*status, ScreenshotDir() / "display_unzip_status.png").isNull());
  ASSERT_TRUE(session.Key("Return"));  // "Okay"
  ASSERT_TRUE(session.WaitUntilGone(*status));
  EXPECT_EQ(ReadHost(d / "OUT" / "ONE.TXT"), "first member\n");
  EXPECT_EQ(ReadHost(d / "OUT" / "TWO.TXT"), "second member\n");
  EXPECT_FALSE(std::filesystem::exists(d / "OUT" / "THREE.TXT")) << "not tagged";

  // Back in the viewer: Escape closes it; the mark dialog's Unzip tests the archive.
  ASSERT_TRUE(session.Focus(*viewer));
  ASSERT_TRUE(session.Key("Escape"));
  ASSERT_TRUE(session.WaitUntilGone(*viewer));
  ASSERT_TRUE(session.Focus(*mark));
  ASSERT_TRUE(session.Key("alt+u"));
  const auto tester = session.FindWindow("^UnZIP D:.DATA.A\\.ZIP$");
  ASSERT_TRUE(tester) << session.Output();
  const std::vector<XWindow> before = session.Windows();
  ASSERT_TRUE(session.Key("alt+t"));
  ASSERT_TRUE(session.WaitUntilGone(*tester));
  const auto testStatus = session.WaitForNewWindow(before);
  ASSERT_TRUE(testStatus) << "the status dialog of the test";
  ASSERT_FALSE(session.Shot(*testStatus, ScreenshotDir() / "display_unzip_test.png").isNull());
  ASSERT_TRUE(session.Key("Return"));
  ASSERT_TRUE(session.WaitUntilGone(*testStatus));
  EXPECT_FALSE(std::filesystem::exists(d / "DATA" / "THREE.TXT")) << "a test writes nothing";
  EXPECT_FALSE(std::filesystem::exists(d / "OUT" / "THREE.TXT"));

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
