// Copy, view, find and print in the real caskell on Xvfb, as a user works them: two files marked in the
// mark dialog with the mouse, "&Tools" for the copy, move and delete dialog, the destination typed into
// its field and "&Copy" to another drive (the copies checked byte for byte), then one copy opened with
// "&View", a word found with the Find dialog (Ctrl+S) and the file printed (Ctrl+P, the query and the
// print dialog answered with Enter) into the PDF file that CSK_PRINT_TO names, read back with pdftotext.
// Screenshots: display_tools_*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "display/display_session.h"
#include "display/program_on_display.h"
#include "resources/ids/copymovedlg.h"
#include "resources/ids/statusdlg.h"
#include "resources/kit_resources.h"
#include "resources/tool_resources.h"
#include "support/host_files.h"

namespace csk::test {
namespace {

// Polls the condition until it holds or the display timeout has passed.
bool Eventually(const std::function<bool()>& holds) {
  const auto end = std::chrono::steady_clock::now() + kDisplayTimeout;
  while (std::chrono::steady_clock::now() < end) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return holds();
}

std::string PdfText(const std::filesystem::path& pdf) {
  const std::filesystem::path text = pdf.parent_path() / "print.txt";
  const std::string command = "pdftotext -layout '" + pdf.string() + "' '" + text.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::string();
  return ReadText(text);
}

using ToolsOnDisplay = MarkingOnDisplay;

TEST_F(ToolsOnDisplay, TwoMarkedFilesCopiedToAnotherDriveThenViewedSearchedAndPrinted) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  const std::filesystem::path docs = session.DriveC() / "DOCS";
  const std::filesystem::path d = DriveD();
  std::filesystem::create_directories(docs);
  std::filesystem::create_directories(d / "OUT");
  std::string alpha;
  for (int n = 1; n <= 150; ++n) {
    alpha +=
        "Line " + std::to_string(n) + (n == 97 ? " where the quokka sleeps" : " of the alpha file") + "\r\n";
  }
  std::string beta;
  for (int b = 0; b < 4096; ++b) beta += static_cast<char>((b * 7) & 0xFF);
  std::ofstream(docs / "ALPHA.TXT", std::ios::binary) << alpha;
  std::ofstream(docs / "BETA.DAT", std::ios::binary) << beta;
  const std::filesystem::path pdf = session.Root() / "print.pdf";

  ASSERT_NO_FATAL_FAILURE(StartWithDriveD({{"CSK_PRINT_TO", pdf.string()}}));

  // The mark dialog in C:\DOCS; ALPHA.TXT clicked, BETA.DAT added with Shift.
  ASSERT_NO_FATAL_FAILURE(OpenMarkDialog());
  ASSERT_NO_FATAL_FAILURE(EnterInNameField(ToNameField::kClick, {"c:\\", "DOCS"}));
  const std::vector<int> rows = ShotFileRows("display_tools_mark.png");
  ASSERT_EQ(rows.size(), 2u) << "ALPHA.TXT and BETA.DAT in the file list";
  ASSERT_TRUE(ClickFileRow(rows[0]));
  ASSERT_TRUE(ClickFileRowWith("shift", rows[1]));

  // "&Tools": the copy, move and delete dialog with the two files; D:\OUT typed as the destination.
  ASSERT_TRUE(session.Key("alt+t"));
  const auto tools = session.FindWindow("^Copy, Move, or Delete Files$");
  ASSERT_TRUE(tools) << session.Output();
  ASSERT_TRUE(ClickControl(session, *tools, ToolResources(), "COPYMOVEDLG", kCopyDestDir));
  ASSERT_TRUE(session.Key("ctrl+a"));
  ASSERT_TRUE(session.Type("D:\\OUT"));
  ASSERT_FALSE(session.Shot(*tools, ScreenshotDir() / "display_tools_copy.png").isNull());
  ASSERT_TRUE(session.Key("alt+c"));
  const auto status = session.FindWindow("^COPYING FILES$");
  ASSERT_TRUE(status) << session.Output();
  ASSERT_TRUE(Eventually([&]() {
    return std::filesystem::exists(d / "OUT" / "BETA.DAT") && ReadText(d / "OUT" / "BETA.DAT") == beta;
  })) << "the second copy is complete";
  EXPECT_EQ(ReadText(d / "OUT" / "ALPHA.TXT"), alpha);
  EXPECT_EQ(ReadText(docs / "ALPHA.TXT"), alpha) << "a copy keeps its source";
  ASSERT_FALSE(session.Shot(*status, ScreenshotDir() / "display_tools_status.png").isNull());
  ASSERT_TRUE(ClickControl(session, *status, KitResources(), "STATUSDLG", kStatusOkay));
  ASSERT_TRUE(session.WaitUntilGone(*status));
  ASSERT_TRUE(ClickControl(session, *tools, ToolResources(), "COPYMOVEDLG", kCopyCancel));
  ASSERT_TRUE(session.WaitUntilGone(*tools));

  // The copy on D: in the text viewer through "&View".
  ASSERT_NO_FATAL_FAILURE(EnterInNameField(ToNameField::kClick, {"d:\\", "OUT"}));
  const std::vector<int> copies = ShotFileRows("display_tools_copies.png");
  ASSERT_EQ(copies.size(), 2u) << "the two copies in D:\\OUT";
  ASSERT_TRUE(ClickFileRow(copies[0]));
  ASSERT_TRUE(session.Key("alt+v"));
  const auto viewer = session.FindWindow("^Viewing: D:.OUT.ALPHA.TXT$");
  ASSERT_TRUE(viewer) << session.Output();
  const QImage opened = session.Shot(*viewer, ScreenshotDir() / "display_tools_viewer.png");
  ASSERT_FALSE(opened.isNull());

  // Ctrl+S: the Find dialog; the word typed and Enter.
  ASSERT_TRUE(session.Focus(*viewer));
  ASSERT_TRUE(session.Key("ctrl+s"));
  const auto find = session.FindWindow("^Find Text$");
  ASSERT_TRUE(find) << session.Output();
  ASSERT_TRUE(session.Type("quokka"));
  ASSERT_FALSE(session.Shot(*find, ScreenshotDir() / "display_tools_find.png").isNull());
  ASSERT_TRUE(session.Key("Return"));
  ASSERT_TRUE(session.WaitUntilGone(*find));
  const QImage found = session.Shot(*viewer, ScreenshotDir() / "display_tools_found.png");
  ASSERT_FALSE(found.isNull());
  EXPECT_NE(found, opened) << "the list moved to the line found";

  // Ctrl+P: "Is your printer on-line and ready" answered Yes, the print dialog with OK (all pages).
  ASSERT_TRUE(session.Focus(*viewer));
  ASSERT_TRUE(session.Key("ctrl+p"));
  const auto query = session.FindWindow("^A Caskell Query$");
  ASSERT_TRUE(query) << session.Output();
  ASSERT_TRUE(session.Key("Return"));
  const auto print = session.FindWindow("^Print$");
  ASSERT_TRUE(print) << session.Output();
  ASSERT_FALSE(session.Shot(*print, ScreenshotDir() / "display_tools_print.png").isNull());
  ASSERT_TRUE(session.Key("Return"));
  ASSERT_TRUE(session.WaitUntilGone(*print));
  std::string printed;
  ASSERT_TRUE(Eventually([&]() {
    printed = std::filesystem::exists(pdf) ? PdfText(pdf) : std::string();
    return printed.find("Line 150 of the alpha file") != std::string::npos;
  })) << "the PDF holds the file's last line:\n"
      << printed;
  EXPECT_NE(printed.find("Line 1 of the alpha file"), std::string::npos);
  EXPECT_NE(printed.find("Line 97 where the quokka sleeps"), std::string::npos);

  // e&Xit closes the viewer; the mark dialog and the program end.
  ASSERT_TRUE(session.Focus(*viewer));
  ASSERT_TRUE(session.Key("alt+x"));
  ASSERT_TRUE(session.WaitUntilGone(*viewer));
  ASSERT_NO_FATAL_FAILURE(CloseMarkDialog());
  EXPECT_EQ(ExitByKeys(), 0);
}

}  // namespace
}  // namespace csk::test
