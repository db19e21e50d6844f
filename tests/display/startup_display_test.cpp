// Start-up of the real caskell on Xvfb: a second copy brings the running copy's window to the top (over a
// window that covered it) and ends with 0 without a window of its own; Windows 3.0 and a missing CSK.INI
// are refused with their system message boxes, no main window shows, and the process ends with 0 once
// the box is answered. Screenshots go to build/screenshots (startup_*.png).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <filesystem>
#include <string>

#include "display/display_session.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const QColor kCoverColor(200, 30, 30);

bool HasColor(const QImage& image, int x, int y, const QColor& color) {
  return image.valid(x, y) && image.pixelColor(x, y) == color;
}

// Screen shots until the point shows the colour, or the timeout.
bool WaitForScreenColor(DisplaySession& session, int x, int y, const QColor& color, const fs::path& png) {
  const auto deadline = Clock::now() + kDisplayTimeout;
  while (Clock::now() < deadline) {
    if (HasColor(session.ScreenShot(png), x, y, color)) return true;
  }
  return false;
}

class StartupOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!session.Ready()) GTEST_SKIP() << "no X display for the test: " << session.Problem();
  }

  // Every window the program shows is a message box: none of them is the 470 x 300 main window.
  void ExpectOnlyTheBox(XWindow box) {
    for (XWindow w : session.Windows()) {
      EXPECT_EQ(w, box) << "another window: " << session.Title(w);
    }
    const auto g = session.Geometry(box);
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->width == 470 && g->height == 300) << "the main window, not a box";
  }

  // The box is answered with Enter; the program ends with 0 and shows nothing else on the way.
  void AnswerAndExpectTheEnd(XWindow box) {
    ASSERT_TRUE(session.Focus(box));
    ASSERT_TRUE(session.Key("Return"));
    const auto code = session.WaitForExit();
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_EQ(*code, 0);
  }

  DisplaySession session;
};

TEST_F(StartupOnDisplay, ASecondCopyBringsTheRunningCopyToTheTopAndEndsWithZero) {
  ASSERT_TRUE(session.Start(CSK_CASKELL_PATH));
  const auto frame = session.FindWindow("^Caskell$");
  ASSERT_TRUE(frame) << "the main window did not appear\n" << session.Output();
  const auto g = session.Geometry(*frame);
  ASSERT_TRUE(g);
  // A point of the white client area left of where the running copy's dialogs appear.
  const int probeX = g->x + 20;
  const int probeY = g->y + g->height / 2;

  // Another program's window over the main window.
  QImage cover(g->x + g->width + 100, g->y + g->height + 100, QImage::Format_RGB32);
  cover.fill(kCoverColor);
  const fs::path coverPng = session.Root() / "cover.png";
  ASSERT_TRUE(cover.save(QString::fromStdString(coverPng.string()), "PNG"));
  ASSERT_GE(session.StartOther({"display", "-geometry", "+0+0", "-title", "Cover", coverPng.string()}), 0);
  ASSERT_TRUE(session.FindAnyWindow("^Cover$")) << "the covering window did not appear\n" << session.OtherOutput(0);
  ASSERT_TRUE(WaitForScreenColor(session, probeX, probeY, kCoverColor, ScreenshotDir() / "startup_covered.png"))
      << "the main window is not covered";

  // The second copy, with a file for the running copy.
  const int second = session.StartOther({CSK_CASKELL_PATH, "C:\\ARCHIVE.ZIP"});
  ASSERT_GE(second, 0);
  const auto code = session.WaitForOtherExit(second);
  ASSERT_TRUE(code) << "the second copy did not end\n" << session.OtherOutput(second);
  EXPECT_EQ(*code, 0);

  // The running copy took the file: its mark dialog opened. Closing it shows the client area again.
  const auto mark = session.FindWindow("^Mark Files$");
  EXPECT_TRUE(mark) << "the running copy did not take the file";
  if (mark) {
    EXPECT_TRUE(session.Key("Escape"));
  }
  // The running copy's window is on top again: its white client area shows where the cover was.
  EXPECT_TRUE(WaitForScreenColor(session, probeX, probeY, QColor(255, 255, 255),
                                 ScreenshotDir() / "startup_raised.png"))
      << "the running copy's window was not brought to the top";
  EXPECT_TRUE(session.FindAnyWindow("^Cover$", std::chrono::milliseconds(0))) << "the cover is still shown";
  EXPECT_TRUE(session.Running());
}

TEST_F(StartupOnDisplay, Windows30IsRefusedWithTheLanternMothBoxAndNoMainWindow) {
  ASSERT_TRUE(session.Start(CSK_CASKELL_PATH, Launch{{}, {{"CSK_WINVER", "3.0"}}, {}}));
  const auto box = session.FindWindow("^Lantern Moth$");
  ASSERT_TRUE(box) << "no box\n" << session.Output();
  EXPECT_FALSE(session.Shot(*box, ScreenshotDir() / "startup_windows30.png").isNull());
  ExpectOnlyTheBox(*box);
  AnswerAndExpectTheEnd(*box);
}

TEST_F(StartupOnDisplay, WithoutCskIniBesideTheProgramItSaysSoAndEnds) {
  // A copy of the program in a folder of its own, where a directory stands in the place of CSK.INI.
  const fs::path folder = session.DriveC() / "PROG";
  fs::create_directories(folder / "CSK.INI");
  const fs::path program = folder / "caskell";
  std::error_code ec;
  fs::create_hard_link(CSK_CASKELL_PATH, program, ec);
  if (ec) fs::copy_file(CSK_CASKELL_PATH, program, ec);
  ASSERT_FALSE(ec) << ec.message();

  ASSERT_TRUE(session.Start(program));
  const auto box = session.FindWindow("^Caskell$");
  ASSERT_TRUE(box) << "no box\n" << session.Output();
  EXPECT_FALSE(session.Shot(*box, ScreenshotDir() / "startup_no_ini.png").isNull());
  ExpectOnlyTheBox(*box);
  AnswerAndExpectTheEnd(*box);
}

}  // namespace
}  // namespace csk::test
