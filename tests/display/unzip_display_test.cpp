// The archive viewer and the unzip run in the real caskell on Xvfb, as a user works them: the mark dialog
// from the menu, the archive's folder typed into its name field, the archive clicked and viewed, two
// members tagged with the keys and unzipped into a folder typed into the unzip dialog, the status
// dialog's "Okay", then the archive tested from the mark dialog's Unzip. The files on disk are checked.
// Screenshots: display_viewer.png, display_unzip*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/display_session.h"
#include "display/program_on_display.h"
#include "support/host_files.h"
#include "support/zip_builder.h"

namespace csk::test {
namespace {

using UnzipOnDisplay = MarkingOnDisplay;

TEST_F(UnzipOnDisplay, TwoTaggedMembersAreUnzippedAndTheArchiveIsTested) {
  const std::filesystem::path d = DriveD();
  std::filesystem::create_directories(d / "DATA");
  std::filesystem::create_directories(d / "OUT");
  ZipArchive archive;
  archive.members = {Stored("DOCS/ONE.TXT", "first member\n"), Stored("TWO.TXT", "second member\n"),
                     Stored("THREE.TXT", "third member\n")};
  WriteFile(d / "DATA" / "A.ZIP", BuildZip(archive));
  ASSERT_NO_FATAL_FAILURE(StartWithDriveD());

  // The mark dialog on D:\DATA, typed into its name field.
  ASSERT_NO_FATAL_FAILURE(OpenMarkDialog());
  ASSERT_NO_FATAL_FAILURE(EnterInNameField(ToNameField::kShiftTab, {"d:\\DATA"}));
  const std::vector<int> rows = ShotFileRows("display_unzip_mark.png");
  ASSERT_EQ(rows.size(), 1u) << "A.ZIP alone in the file list";
  ASSERT_TRUE(ClickFileRow(rows[0]));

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
  EXPECT_EQ(ReadText(d / "OUT" / "ONE.TXT"), "first member\n");
  EXPECT_EQ(ReadText(d / "OUT" / "TWO.TXT"), "second member\n");
  EXPECT_FALSE(std::filesystem::exists(d / "OUT" / "THREE.TXT")) << "not tagged";

  // Back in the viewer: Escape closes it; the mark dialog's Unzip tests the archive.
  ASSERT_TRUE(session.Focus(*viewer));
  ASSERT_TRUE(session.Key("Escape"));
  ASSERT_TRUE(session.WaitUntilGone(*viewer));
  ASSERT_TRUE(session.Focus(mark));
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

  ASSERT_NO_FATAL_FAILURE(CloseMarkDialog());
  EXPECT_EQ(ExitByKeys(), 0);
}

}  // namespace
}  // namespace csk::test
