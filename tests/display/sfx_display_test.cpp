// "Call ZIP2EXE" in the real caskell on Xvfb, as a user works it: the mark dialog from the menu, the
// archive's folder typed into its name field, the archive clicked, Unzip, a destination typed, Alt+2; the
// message "Result = D:\OUT\A.EXE" is answered and the program on disk is run and extracts the members.
// Screenshots: display_sfx_dialog.png, display_sfx_result.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "display/display_session.h"
#include "display/program_on_display.h"
#include "support/host_files.h"
#include "support/outside_tools.h"
#include "support/zip_builder.h"

namespace csk::test {
namespace {

using SfxOnDisplay = MarkingOnDisplay;

TEST_F(SfxOnDisplay, CallZip2ExeLeavesTheSelfExtractorInTheDestination) {
  const std::filesystem::path d = DriveD();
  std::filesystem::create_directories(d / "DATA");
  std::filesystem::create_directories(d / "OUT");
  ZipArchive archive;
  archive.members = {Stored("DOCS/ONE.TXT", "first member\n"), Stored("TWO.TXT", "second member\n")};
  WriteFile(d / "DATA" / "A.ZIP", BuildZip(archive));
  // ZIP2EXE.EXE lies beside caskell in the build folder; the search path leads there.
  const char* path = std::getenv("PATH");
  ASSERT_NO_FATAL_FAILURE(StartWithDriveD({{"PATH", std::string(CSK_BINARY_DIR) + ":" + (path ? path : "")}}));

  ASSERT_NO_FATAL_FAILURE(OpenMarkDialog());
  ASSERT_NO_FATAL_FAILURE(EnterInNameField(ToNameField::kShiftTab, {"d:\\DATA"}));
  const std::vector<int> rows = ShotFileRows("display_sfx_mark.png");
  ASSERT_EQ(rows.size(), 1u) << "A.ZIP alone in the file list";
  ASSERT_TRUE(ClickFileRow(rows[0]));
  ASSERT_TRUE(session.Key("alt+u"));
  const auto unzip = session.FindWindow("^UnZIP D:.DATA.A\\.ZIP$");
  ASSERT_TRUE(unzip) << session.Output();
  ASSERT_TRUE(session.Key("ctrl+a"));
  ASSERT_TRUE(session.Type("d:\\OUT"));
  ASSERT_FALSE(session.Shot(*unzip, ScreenshotDir() / "display_sfx_dialog.png").isNull());
  const std::vector<XWindow> known = session.Windows();
  ASSERT_TRUE(session.Key("alt+2"));
  const auto result = session.WaitForNewWindow(known);
  ASSERT_TRUE(result) << "the message with the result\n" << session.Output();
  ASSERT_FALSE(session.Shot(*result, ScreenshotDir() / "display_sfx_result.png").isNull());
  ASSERT_TRUE(session.Key("Return"));
  ASSERT_TRUE(session.WaitUntilGone(*result));

  const std::filesystem::path exe = d / "OUT" / "A.EXE";
  ASSERT_TRUE(std::filesystem::exists(exe));
  const ShellResult run = RunShell(d / "OUT", "./A.EXE -d X");
  EXPECT_EQ(run.exit, 0) << run.output;
  EXPECT_EQ(ReadText(d / "OUT" / "X" / "DOCS" / "ONE.TXT"), "first member\n");
  EXPECT_EQ(ReadText(d / "OUT" / "X" / "TWO.TXT"), "second member\n");

  ASSERT_TRUE(session.Focus(*unzip));
  ASSERT_TRUE(session.Key("Escape"));
  ASSERT_TRUE(session.WaitUntilGone(*unzip));
  ASSERT_NO_FATAL_FAILURE(CloseMarkDialog());
  EXPECT_EQ(ExitByKeys(), 0);
}

}  // namespace
}  // namespace csk::test
