// The fixtures of the display tests that start the real program. ProgramOnDisplay starts it with no more
// than the session's clean environment and finds its main window before the test (skipped where there is
// no X display). MarkingOnDisplay leaves the start to the test, which first makes its files in the folder
// of drive D:, and takes the mark dialog's steps as a user does: opened from the menu by keys, a directory
// typed into its name field, rows of its file list found on a shot and clicked. Both end the program the
// way a user ends it, with "e&Xit" from the Files menu by keys.
#pragma once

#include <gtest/gtest.h>

#include <QRect>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/display_session.h"
#include "platform/window/resources.h"

namespace csk::test {

// A control's place in its dialog's client area, in pixels (two a dialog unit, the system font's), from
// the dialog's template in the set; an empty rectangle when the set has no such control.
QRect ControlRect(const ResourceSet& set, const char* dialog, int id);
// A click at the middle of that control in the dialog's window.
bool ClickControl(DisplaySession& session, XWindow w, const ResourceSet& set, const char* dialog, int id);
// The same of the mark dialog's template (MARKDLG).
QRect MarkControlRect(int id);

class ProgramOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!session.Ready()) GTEST_SKIP() << "no X display for the test: " << session.Problem();
    StartProgram();
  }

  // Starts the program with launch and finds its main window as frame.
  void StartProgram(const Launch& launch = {});
  // Alt+F, X to the main window; the program's exit code once it has ended (nullopt: it did not end, or
  // the keys could not be given).
  std::optional<int> ExitByKeys();

  DisplaySession session;
  XWindow frame = 0;
};

// How the mark dialog's name field gets the focus: Shift+Tab from the file list (which has the focus
// when the dialog opens), or a click on the field.
enum class ToNameField { kShiftTab, kClick };

class MarkingOnDisplay : public ProgramOnDisplay {
 protected:
  // Only the check for a display: the test makes its files, then calls StartWithDriveD.
  void SetUp() override {
    if (!session.Ready()) GTEST_SKIP() << "no X display for the test: " << session.Problem();
  }

  // The host folder of drive D: (made by the test).
  std::filesystem::path DriveD() const { return session.Root() / "d"; }
  // Starts the program with C: and D: over DriveD() in its drive map, and env besides.
  void StartWithDriveD(const std::vector<std::pair<std::string, std::string>>& env = {});
  // "&Mark File(s)" from the Files menu by keys; the dialog's window becomes mark.
  void OpenMarkDialog();
  // Gives the name field the focus, then types each entry over what the field holds, with Return: a
  // drive ("d:\\"), a directory of it ("MARK") or both ("d:\\DATA"), each listed by the dialog.
  void EnterInNameField(ToNameField how, const std::vector<std::string>& entries);
  // A shot of the mark dialog as ScreenshotDir() / png; the middle of each text row of its file list
  // (none when the shot could not be taken, which fails the test).
  std::vector<int> ShotFileRows(const std::string& png);
  // A click on the file list at the row of that middle: plain, or with a key held ("shift", "ctrl").
  bool ClickFileRow(int y);
  bool ClickFileRowWith(const std::string& key, int y);
  // Escape to the mark dialog, and the wait until it has gone.
  void CloseMarkDialog();

  XWindow mark = 0;
};

}  // namespace csk::test
