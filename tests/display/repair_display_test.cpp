// The repair program called from the unzip dialog in the real caskell on Xvfb, as a user calls it: the mark
// dialog from the menu, the damaged archive's folder typed into its name field, the archive clicked, Unzip,
// the destination typed, "Call PK&ZIPFIX" by its key. PKZIPFIX.EXE is found beside the program, writes
// PKFIXED.ZIP into the destination, and the message names it. The file on disk is checked.
// Screenshots: display_repair_dialog.png, display_repair_result.png.
#include <gtest/gtest.h>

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

using RepairOnDisplay = MarkingOnDisplay;

TEST_F(RepairOnDisplay, CallPkzipfixLeavesTheRepairedArchiveInTheDestination) {
  const std::filesystem::path d = DriveD();
  std::filesystem::create_directories(d / "DATA");
  std::filesystem::create_directories(d / "OUT");
  // Two members with garbage between them: the archive opens, its second member is not where the
  // directory says.
  ZipArchive archive;
  archive.members = {Stored("ONE.TXT", "first member\n"), Stored("DOCS/TWO.TXT", "second member\n")};
  Bytes bytes = BuildZip(archive);
  const Bytes garbage(200, 0x11);
  bytes.insert(bytes.begin() + LayoutOf(archive).localOffsets[1], garbage.begin(), garbage.end());
  WriteFile(d / "DATA" / "BAD.ZIP", bytes);
  ASSERT_NO_FATAL_FAILURE(StartWithDriveD());

  ASSERT_NO_FATAL_FAILURE(OpenMarkDialog());
  ASSERT_NO_FATAL_FAILURE(EnterInNameField(ToNameField::kShiftTab, {"d:\\DATA"}));
  const std::vector<int> rows = ShotFileRows("display_repair_mark.png");
  ASSERT_EQ(rows.size(), 1u) << "BAD.ZIP alone in the file list";
  ASSERT_TRUE(ClickFileRow(rows[0]));
  ASSERT_TRUE(session.Key("alt+u"));
  const auto unzip = session.FindWindow("^UnZIP D:.DATA.BAD\\.ZIP$");
  ASSERT_TRUE(unzip) << session.Output();
  ASSERT_TRUE(session.Key("ctrl+a"));
  ASSERT_TRUE(session.Type("d:\\OUT"));
  ASSERT_FALSE(session.Shot(*unzip, ScreenshotDir() / "display_repair_dialog.png").isNull());
  ASSERT_TRUE(session.Key("alt+z"));
  const auto message = session.FindWindow("^A Caskell Message$");
  ASSERT_TRUE(message) << session.Output();
  ASSERT_FALSE(session.Shot(*message, ScreenshotDir() / "display_repair_result.png").isNull());
  ASSERT_TRUE(session.Key("Return"));
  ASSERT_TRUE(session.WaitUntilGone(*message));

  // The repaired archive: both members, sound for an outside tool too; the damaged one as it was.
  const std::filesystem::path fixed = d / "OUT" / "PKFIXED.ZIP";
  ASSERT_TRUE(std::filesystem::exists(fixed)) << session.Output();
  EXPECT_NE(session.Output().find("2 members recovered into PKFIXED.ZIP, 0 lost."), std::string::npos)
      << session.Output();
  EXPECT_EQ(ReadFile(d / "DATA" / "BAD.ZIP"), bytes);
  if (HaveTool("unzip")) {
    EXPECT_EQ(UnzipTest(fixed), "");
  }
  EXPECT_EQ(UnzipMember(fixed, "DOCS/TWO.TXT"), ToBytes("second member\n"));

  ASSERT_TRUE(session.Focus(*unzip));
  ASSERT_TRUE(session.Key("Escape"));
  ASSERT_TRUE(session.WaitUntilGone(*unzip));
  ASSERT_NO_FATAL_FAILURE(CloseMarkDialog());
  EXPECT_EQ(ExitByKeys(), 0);
}

}  // namespace
}  // namespace csk::test
