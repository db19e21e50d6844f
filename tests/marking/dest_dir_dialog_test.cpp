// The destination directory dialog run for real: only the directory group shows, every directory opened
// is current at once, and whether it ends with "Ok" or "Cancel" the current directory is the new DestDir.
#include "marking/dest_dir_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/files/dos_files.h"
#include "resources/ids/buttons.h"
#include "resources/ids/filedlg.h"
#include "support/ui/clean_start.h"
#include "support/ui/dialog_driver.h"

namespace csk {
namespace {

using test::DialogDriver;
using DestDirTest = test::CleanStart;

// Opens the dialog once per case and compares the directory that ChooseDestinationDir returns with
// the expected one. Each case brings its own act, which runs inside the modal driver and must
// close the dialog, or the call would not return. Directory lines are looked up by how they end,
// so text in front of a name does not matter; the first match wins and -1 means there is none.
int LineOf(const std::vector<std::string>& lines, const std::string& name) {
  const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0;
  });
  return at == lines.end() ? -1 : static_cast<int>(at - lines.begin());
}

TEST_F(DestDirTest, DestDirIsTheDirectoryCurrentWhenTheDialogCloses) {
  WriteFile("C:\\TEMP\\X.TXT", "x");
  WriteFile("D:\\OUT\\Y.TXT", "y");
  struct Case {
    const char* how;
    std::function<void(DialogDriver&)> act;
    const char* destDir;
  } cases[] = {
      {"Cancel without moving", [](DialogDriver& d) { d.Click(kBtnFileCancel); }, "C:\\"},
      {"Cancel after moving to C:\\TEMP",
       [](DialogDriver& d) {
         d.DoubleClickLine(kIdDirList, LineOf(d.Lines(kIdDirList), "TEMP"));
         EXPECT_EQ(d.Text(kIdDirLine), "C:\\TEMP");
         d.Click(kBtnFileCancel);
       },
       "C:\\TEMP"},
      {"Ok on another drive",
       [](DialogDriver& d) {
         d.SelectLine(kIdDrives, "d:");
         // The lines are read again here because choosing the drive has replaced the directories
         // listed.
         d.DoubleClickLine(kIdDirList, LineOf(d.Lines(kIdDirList), "OUT"));
         d.Click(kBtnOk);
       },
       "D:\\OUT"},
      {"Escape", [](DialogDriver& d) { d.Escape(); }, "C:\\"},
  };
  for (const Case& c : cases) {
    // Each case leaves its last directory current, C:\TEMP after the second one, so the start is
    // set anew for every pass.
    ASSERT_EQ(DosChangeDir("C:\\"), kDosOk);
    // Starts false and is set only in the driver, so the check after the call also fails if the
    // dialog never opened.
    bool onlyTheDirectoryGroup = false;
    Modals().OnDialog("DESTDIRDLG", [&](DialogDriver& d) {
      EXPECT_EQ(d.Target().Title(), "Destination Directory");
      onlyTheDirectoryGroup = d.IsVisible(kIdDirList) && d.IsVisible(kIdDrives) && d.IsVisible(kIdDirLine) &&
                              !d.IsVisible(kIdFileList) && !d.IsVisible(kIdReadOnly) &&
                              !d.IsVisible(kIdHelpButton) && !d.IsEnabled(kIdFileList);
      c.act(d);
    });
    EXPECT_EQ(ChooseDestinationDir(nullptr), c.destDir) << c.how;
    EXPECT_TRUE(onlyTheDirectoryGroup) << c.how;
  }
}

}  // namespace
}  // namespace csk
