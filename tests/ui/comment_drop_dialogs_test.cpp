// The kit's member comment, archive comment, select-file and drop dialogs, run for real from a clean
// start and driven by control number with real keys and clicks.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/dos_files.h"
#include "resources/ids/buttons.h"
#include "resources/ids/filedlg.h"
#include "support/ui/clean_start.h"
#include "support/ui/dialog_driver.h"
#include "ui/archive_comment_dialog.h"
#include "ui/comment_dialog.h"
#include "ui/drop_dialog.h"
#include "ui/select_import_file.h"

namespace csk {
namespace {

using test::DialogDriver;
using KitCommentDialogs = test::CleanStart;

std::string CurrentDir() {
  std::string dir;
  DosGetCurrentDir(0, dir);
  return dir;
}

// The index of the directory list's line that shows this name (indented by its depth); -1 when none does.
int LineOf(const std::vector<std::string>& lines, const std::string& name) {
  // The first match wins, and the rest of the line must equal the name, so "  DOCS" matches "DOCS"
  // but not "DOC". Lines that are empty or all spaces are skipped first, since substr at npos
  // would throw.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find_first_not_of(' ') != std::string::npos &&
        lines[i].substr(lines[i].find_first_not_of(' ')) == name)
      return static_cast<int>(i);
  }
  return -1;
}

// 10000 bytes of numbered text lines with CR LF ends.
std::string LongText() {
  std::string text;
  for (int i = 0; text.size() < 10000; ++i)
    text += "Line " + std::to_string(i) + " of the archive comment\r\n";
  return text.substr(0, 10000);
}

// Both cases type the same 41 characters and differ only in the closing button, so the buffer's
// final content shows whether the field was copied back.
TEST_F(KitCommentDialogs, MemberCommentRefusesThe41stCharacterAndCopiesBackOnlyOnOk) {
  struct Case {
    int button;
    int result;
    std::string buffer;  // afterwards
  } cases[] = {
      {kBtnOk, kBtnOk, std::string(40, 'x')},
      {kBtnCancel, kBtnCancel, "OLD COMMENT"},
  };
  for (const Case& c : cases) {
    MemberCommentBuffer buffer{};
    SetBufferText(buffer, "OLD COMMENT");
    std::string shown;
    std::string typed;
    std::string caller;
    // Only queued here; it runs inside RunMemberComment below. It fills the locals by reference,
    // and they are checked after the dialog has closed.
    Modals().OnDialog("COMMENTDLG", [&](DialogDriver& d) {
      shown = d.Text(kCommentEdit);
      caller = d.Text(kCommentText);
      d.TypeInto(kCommentEdit, std::string(41, 'x'));
      typed = d.Text(kCommentEdit);
      // Must come last, since it closes the dialog whose fields are read above.
      d.Click(c.button);
    });
    EXPECT_EQ(RunMemberComment(nullptr, "Adding C:\\DOCS\\A.TXT", buffer), c.result);
    EXPECT_EQ(shown, "OLD COMMENT") << "the buffer's text fills the field";
    EXPECT_EQ(caller, "Adding C:\\DOCS\\A.TXT");
    EXPECT_EQ(typed, std::string(40, 'x')) << "the 41st character is refused";
    EXPECT_EQ(BufferText(buffer), c.buffer);
    // The buffer needs 41 places: 40 characters at 0 to 39 and the terminator at 40, which must
    // survive a full field.
    EXPECT_EQ(buffer[40], '\0');
  }
}

TEST_F(KitCommentDialogs, ArchiveCommentStoresTheFieldOnOkAndLeavesTheTextOnCancel) {
  std::string text = "Old comment";
  std::string caption;
  Modals().OnDialog("ZIPCOMMENTDLG", [&](DialogDriver& d) {
    caption = d.Target().Title();
    EXPECT_EQ(d.Text(kZipCommentEdit), "Old comment");
    d.TypeInto(kZipCommentEdit, "New");
    d.Click(kBtnOk);
  });
  EXPECT_EQ(RunArchiveComment(nullptr, "C:\\DOCS\\BACKUP.ZIP", text, Font(), "C:\\"), kBtnOk);
  EXPECT_EQ(caption, "C:\\DOCS\\BACKUP.ZIP");
  EXPECT_EQ(text, "New");

  // The second run starts from the "New" stored by the first, so finding "New" again shows that
  // Cancel left the text alone.
  Modals().OnDialog("ZIPCOMMENTDLG", [&](DialogDriver& d) {
    d.TypeInto(kZipCommentEdit, "Not taken");
    d.Click(kBtnCancel);
  });
  EXPECT_EQ(RunArchiveComment(nullptr, "C:\\DOCS\\BACKUP.ZIP", text, Font(), "C:\\"), kBtnCancel);
  EXPECT_EQ(text, "New");
}

// Two dialogs are nested here. The presets are queued in opening order, the comment dialog first,
// and the second function runs while the first is still inside its click on the load button.
TEST_F(KitCommentDialogs, LoadingA10000ByteFileTakesItsFirst8128BytesEvenWhenCancelled) {
  WriteFile("C:\\DOCS\\LONG.TXT", LongText());
  WriteFile("C:\\DOCS\\SHORT.TXT", "short");
  std::string text = "Old comment";
  std::string field;
  Modals()
      .OnDialog("ZIPCOMMENTDLG",
                [&](DialogDriver& d) {
                  d.Click(kZipCommentLoad);
                  // The click above returns only once the file dialog has closed, so the field
                  // already holds the loaded text.
                  field = d.Text(kZipCommentEdit);
                  d.Click(kBtnCancel);
                })
      .OnDialog("GETFILEDLG", [&](DialogDriver& d) {
        EXPECT_EQ(d.Target().Title(), "Select a File to Import");
        EXPECT_EQ(d.Lines(kIdFileTypes).size(), 15u);
        EXPECT_EQ(d.Text(kIdFileNameEdit), "*.*");
        // Opening DOCS fills the file list with that directory's files. LineOf finds the line by
        // name, so the test does not depend on its position in the tree.
        d.DoubleClickLine(kIdDirList, LineOf(d.Lines(kIdDirList), "DOCS"));
        EXPECT_EQ(d.Lines(kIdFileList), (std::vector<std::string>{"LONG.TXT", "SHORT.TXT"}));
        d.ClickLine(kIdFileList, 0);
        d.Click(kBtnOk);
      });
  // The dialog is cancelled, yet the text has changed: Cancel does not undo a load.
  EXPECT_EQ(RunArchiveComment(nullptr, "C:\\DOCS\\BACKUP.ZIP", text, Font(), "C:\\CSK"), kBtnCancel);
  EXPECT_EQ(text, LongText().substr(0, kArchiveCommentLength)) << "loading fills the text directly";
  EXPECT_EQ(field, text);
  // The file dialog had moved to C:\DOCS; the directory given as the last argument is current
  // afterwards.
  EXPECT_EQ(CurrentDir(), "C:\\CSK") << "the directory of the file lists is current again";
}

TEST_F(KitCommentDialogs, SelectImportFileCountsOkOnAMaskOrAMissingNameAsCancel) {
  WriteFile("C:\\DOCS\\NOTES.TXT", "notes");
  struct Case {
    const char* typed;
    bool chosen;
  } cases[] = {{"*.TXT", false}, {"NONE.TXT", false}, {"notes.txt", true}};
  for (const Case& c : cases) {
    ASSERT_EQ(DosChangeDir("C:\\DOCS"), kDosOk);
    Modals().OnDialog("GETFILEDLG", [&](DialogDriver& d) {
      d.TypeInto(kIdFileNameEdit, c.typed);
      d.Click(kBtnOk);
    });
    // A marker value: it must survive the two refused names, while the accepted one replaces it
    // with a full path that keeps the typed lower case.
    std::string path = "unchanged";
    EXPECT_EQ(SelectImportFile(nullptr, path, "C:\\"), c.chosen) << c.typed;
    EXPECT_EQ(path, c.chosen ? "C:\\DOCS\\notes.txt" : "unchanged") << c.typed;
    EXPECT_EQ(CurrentDir(), "C:\\");
  }
  // The dialog's own cancel button gives the same false result as OK on a mask or a missing name.
  Modals().OnDialog("GETFILEDLG", [](DialogDriver& d) { d.Click(kBtnFileCancel); });
  std::string path;
  EXPECT_FALSE(SelectImportFile(nullptr, path, "C:\\"));
}

// Escape and closing the window must give the same result as the Cancel button, so a caller has
// only three results to handle. The name in how tells the cases apart when one fails.
TEST_F(KitCommentDialogs, DropDialogGivesZipToolsOrCancel) {
  struct Case {
    const char* how;
    std::function<void(DialogDriver&)> act;
    int result;
  } cases[] = {
      {"Zip", [](DialogDriver& d) { d.Click(kBtnZip); }, kBtnZip},
      {"Tools", [](DialogDriver& d) { d.Click(kBtnTools); }, kBtnTools},
      {"Cancel", [](DialogDriver& d) { d.Click(kBtnCancel); }, kBtnCancel},
      {"Escape", [](DialogDriver& d) { d.Escape(); }, kBtnCancel},
      {"Close", [](DialogDriver& d) { d.Close(); }, kBtnCancel},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Queued afresh in each round, since a preset answers one dialog only.
    Modals().OnDialog("DROPDLG", [&](DialogDriver& d) {
      shown = d.Text(kDropText);
      EXPECT_EQ(d.Target().Title(), "Dropped File Action");
      c.act(d);
    });
    EXPECT_EQ(RunDropActionDialog(nullptr, "Captured 2 dropped files."), c.result) << c.how;
    EXPECT_EQ(shown, "Captured 2 dropped files.");
  }
}

}  // namespace
}  // namespace csk
