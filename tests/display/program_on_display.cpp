// The fixtures of the display tests that start the real program (see the header). Every step asserts as
// it goes; a test calls the steps that return nothing through ASSERT_NO_FATAL_FAILURE.
#include "display/program_on_display.h"

#include "resources/ids/filedlg.h"
#include "resources/marking_resources.h"

namespace csk::test {
namespace {

constexpr int kPixelsPerUnit = 2;  // the system font's dialog units
// Where a click on the file list lands across: on the names, left of the scroll bar.
constexpr int kFileListClickX = 30;

}  // namespace

// Takes the first control with that id in a dialog whose name matches exactly, and scales all four
// template numbers: a control at x 10 with cx 50 gives left 20 and width 100.
QRect ControlRect(const ResourceSet& set, const char* dialog, int id) {
  for (const DialogTemplate& d : set.dialogs) {
    if (std::string(d.name) != dialog) continue;
    for (const ControlTemplate& c : d.controls) {
      if (c.id == id) {
        return QRect(c.x * kPixelsPerUnit, c.y * kPixelsPerUnit, c.cx * kPixelsPerUnit,
                     c.cy * kPixelsPerUnit);
      }
    }
  }
  return QRect();
}

bool ClickControl(DisplaySession& session, XWindow w, const ResourceSet& set, const char* dialog, int id) {
  const QRect r = ControlRect(set, dialog, id);
  // A control missing from the template gives a null rectangle, so the step returns false without
  // clicking at a meaningless point.
  return !r.isNull() && session.Click(w, r.center().x(), r.center().y());
}

QRect MarkControlRect(int id) { return ControlRect(MarkingResources(), "MARKDLG", id); }

void ProgramOnDisplay::StartProgram(const Launch& launch) {
  ASSERT_TRUE(session.Start(CSK_CASKELL_PATH, launch));
  // The anchors keep out longer titles such as "Caskell Help".
  const auto found = session.FindWindow("^Caskell$");
  ASSERT_TRUE(found) << "the main window did not appear\n" << session.Output();
  frame = *found;
}

std::optional<int> ProgramOnDisplay::ExitByKeys() {
  // The order matters: keys go to the window with the focus, and each step runs only if the one
  // before it succeeded, so X is not sent when Alt+F failed.
  const bool keyed = session.Focus(frame) && session.Key("alt+f") && session.Key("x");
  // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function and
  // this one returns a value.
  EXPECT_TRUE(keyed) << "e&Xit could not be chosen by keys";
  if (!keyed) return std::nullopt;
  return session.WaitForExit();
}

void MarkingOnDisplay::StartWithDriveD(const std::vector<std::pair<std::string, std::string>>& env) {
  Launch launch;
  launch.env.push_back({"CSK_DRIVES", "C=" + session.DriveC().string() + ";D=" + DriveD().string()});
  launch.env.insert(launch.env.end(), env.begin(), env.end());
  StartProgram(launch);
}

void MarkingOnDisplay::OpenMarkDialog() {
  ASSERT_TRUE(session.Focus(frame));
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("m"));
  const auto found = session.FindWindow("^Mark Files$");
  ASSERT_TRUE(found) << "the mark dialog did not appear\n" << session.Output();
  // The later steps click, shoot and close through this handle, so each opening must set it anew;
  // closing the dialog does not clear it.
  mark = *found;
}

void MarkingOnDisplay::EnterInNameField(ToNameField how, const std::vector<std::string>& entries) {
  switch (how) {
    case ToNameField::kShiftTab:
      ASSERT_TRUE(session.Key("shift+Tab"));
      break;
    case ToNameField::kClick:
      ASSERT_TRUE(ClickControl(session, mark, MarkingResources(), "MARKDLG", kIdFileNameEdit));
      break;
  }
  for (const std::string& entry : entries) {
    // Selecting the whole field makes the typed text replace the mask or the previous entry.
    // Return after each entry lets the next build on it, as "MARK" does after "d:\".
    ASSERT_TRUE(session.Key("ctrl+a"));
    ASSERT_TRUE(session.Type(entry));
    ASSERT_TRUE(session.Key("Return"));
  }
}

std::vector<int> MarkingOnDisplay::ShotFileRows(const std::string& png) {
  const QImage shot = session.Shot(mark, ScreenshotDir() / png);
  EXPECT_FALSE(shot.isNull()) << "no shot of the mark dialog for " << png;
  // Inside the list's border, left of its scroll bar.
  const QRect files = MarkControlRect(kIdFileList).adjusted(4, 2, -20, -2);
  std::vector<int> rows;
  for (const auto& [top, bottom] : DarkBands(shot, files, Across::kRows, 1)) {
    // The middle is in the shot's own coordinates, which the row clicks take unchanged: a band
    // from 100 to 109 gives 104.
    rows.push_back((top + bottom) / 2);
  }
  return rows;
}

bool MarkingOnDisplay::ClickFileRow(int y) {
  return session.Click(mark, MarkControlRect(kIdFileList).left() + kFileListClickX, y);
}

bool MarkingOnDisplay::ClickFileRowWith(const std::string& key, int y) {
  return session.ClickWith(mark, key, MarkControlRect(kIdFileList).left() + kFileListClickX, y);
}

void MarkingOnDisplay::CloseMarkDialog() {
  ASSERT_TRUE(session.Focus(mark));
  ASSERT_TRUE(session.Key("Escape"));
  ASSERT_TRUE(session.WaitUntilGone(mark));
}

}  // namespace csk::test
