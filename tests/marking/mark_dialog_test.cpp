// The mark dialog run for real over a clean start (C:\DOCS with three text files, an archive and a
// folder), driven by control number: committing the selection to the master list, the counters, the
// marking buttons, directories and drives, the mask, the focused file's details, the buttons that start
// other operations and their messages.
#include "marking/mark_dialog.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>

#include "app/program_values.h"
#include "app/transaction_log.h"
#include "marking/mark_counters.h"
#include "marking/refresh_flags.h"
#include "platform/files/dos_files.h"
#include "resources/ids/buttons.h"
#include "resources/ids/filedlg.h"
#include "resources/ids/zipcommentdlg.h"
#include "resources/program_resources.h"
#include "support/ui/clean_start.h"
#include "support/ui/dialog_driver.h"
#include "support/ui/test_app.h"
#include "support/zip_builder.h"
#include "ui/kit_state.h"
#include "viewer/text_viewer.h"

namespace csk {
namespace {

using test::DialogDriver;
using Lines = std::vector<std::string>;

// The main window's part: it records the commands the dialog sends and can play an operation that
// changed the listed directory.
class OwnerWindow : public Window {
 public:
  OwnerWindow() : Window(nullptr) {}
  bool OnCommand(int id, int, intptr_t) override {
    // The id is recorded before anything else, so a test can check which buttons reached the owner
    // and in which order.
    commands.push_back(id);
    // RefreshFlags() is state shared outside the dialog: raised here while the command is handled,
    // read by the dialog afterwards, and reset by SetUp so that it cannot leak into the next test.
    if (id == kBtnZip && zipMoves) RefreshFlags().zipMovedFiles = true;
    return true;
  }
  std::vector<int> commands;
  bool zipMoves = false;
};

// BuildZip gives bytes while WriteFile is handed a string. Building it from the iterator pair
// keeps the zero bytes of an archive, at which a C string would end.
std::string AsText(const test::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class MarkDialogTest : public test::CleanStart {
 protected:
  // The lines of C:\DOCS come out as A, B, C, D.ZIP, and the tests below select by those indices 0
  // to 3. A file added here would shift them and change the expected listings.
  void SetUp() override {
    CleanStart::SetUp();
    // The sizes 10, 20 and 30 add up to the 60 that the byte counters are checked against.
    WriteFile("C:\\DOCS\\A.TXT", std::string(10, 'a'));
    WriteFile("C:\\DOCS\\B.TXT", std::string(20, 'b'));
    WriteFile("C:\\DOCS\\C.TXT", std::string(30, 'c'));
    test::ZipArchive zip;
    zip.members.push_back(test::Stored("INSIDE.TXT", "inside"));
    WriteFile("C:\\DOCS\\D.ZIP", AsText(test::BuildZip(zip)));
    WriteFile("C:\\DOCS\\SUB\\F.TXT", "f");
    WriteFile("D:\\ONLY.DAT", std::string(5, 'o'));
    // The listing starts from this directory. Tests that begin elsewhere change it with
    // DosChangeDir alone, before they run the dialog.
    ASSERT_EQ(DosChangeDir("C:\\DOCS"), kDosOk);
    Program().currentDir = "C:\\DOCS";
    // A name left here would make the dialog open a view while it sets up, and that needs a
    // VIEWDLG preset of its own.
    Program().commandLineFile.clear();
    Program().settings.fileBrowser.clear();
    // The flags and the two counters below are shared by the whole program, so each test has to
    // start them from nothing.
    RefreshFlags() = ListRefreshFlags{};
    MarkedCount = 0;
    MarkedBytes = 0;
    // The window must exist before its pointer goes to RunMarkFiles. A failed assertion here skips
    // the test body.
    ASSERT_TRUE(owner.Create());
  }

  // Runs the dialog for the mask, driven by the function.
  int Run(const std::string& mask, std::function<void(DialogDriver&)> drive) {
    // The driver is queued first because RunMarkFiles returns only when the dialog has closed. The
    // function must therefore end by closing it, with kBtnFileCancel or Escape.
    Modals().OnDialog("MARKDLG", std::move(drive));
    return RunMarkFiles(&owner, list, engine, AddLine(), mask);
  }

  LogLineFn AddLine() {
    return [this](const std::string& message) { log.AddLogLine(message); };
  }

  // Looks for the message within each line, so a log line may carry other text around it.
  bool Logged(const std::string& message) const {
    for (size_t i = 0; i < log.Count(); ++i) {
      if (log.Line(i).find(message) != std::string::npos) return true;
    }
    return false;
  }

  OwnerWindow owner;
  // Lives as long as the test, not the dialog: a second Run sees the entries the first one left.
  MasterList list;
  Engine engine;
  TransactionLog log;
};

TEST_F(MarkDialogTest, AddingThreeFilesTwiceGivesThreeEntriesAndCancelCommitsNothing) {
  Lines files;
  std::string marked;
  std::string bytes;
  std::string onList;
  Run("*.*", [&](DialogDriver& d) {
    EXPECT_EQ(d.Target().Title(), "Mark Files");
    EXPECT_EQ(d.Lines(kIdFileTypes).size(), 17u);
    files = d.Lines(kIdFileList);
    d.SelectLines(kIdFileList, {0, 1, 2});
    marked = d.Text(kMarkMarkedFiles);
    bytes = d.Text(kMarkMarkedBytes);
    d.Press(kBtnAddTo);
    // The second press finds all three names on the list already, so the counters stay at 3 files
    // and 60 bytes instead of going to 6 and 120.
    d.Press(kBtnAddTo);
    onList = d.Text(kMarkListFiles);
    EXPECT_EQ(d.Text(kMarkListBytes), "60");
    EXPECT_EQ(d.SelectedLines(kIdFileList), (Lines{"A.TXT", "B.TXT", "C.TXT"})) << "the selection stays";
    d.Press(kBtnFileCancel);
  });
  EXPECT_EQ(files, (Lines{"A.TXT", "B.TXT", "C.TXT", "D.ZIP"}));
  // The count of marked files is padded with blanks to six characters, while the list's count
  // below has none. The plain "0" shown after UnMark Local is not padded either.
  EXPECT_EQ(marked, "3     ");
  EXPECT_EQ(bytes, "60");
  EXPECT_EQ(onList, "3");
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.At(0).Name, "C:\\DOCS\\A.TXT");
  EXPECT_EQ(list.At(2).Size, 30);
  // Add to took effect at once, and the Cancel that followed did not undo it.
  EXPECT_EQ(MarkedCount, 3);

  // Selecting and cancelling adds nothing; an entry of the same name in another case stays as it was.
  list.Clear();
  // It matches B.TXT by name only. The wrong size 99 tells afterwards whether the entry was kept
  // or replaced by the real file of 20 bytes.
  list.Insert("c:\\docs\\b.txt", 99, 0);
  Run("*.*", [&](DialogDriver& d) {
    EXPECT_EQ(d.Text(kMarkListFiles), "1");
    d.SelectLines(kIdFileList, {0, 1});
    d.Escape();
  });
  EXPECT_EQ(list.Count(), 1u);
  Run("*.*", [&](DialogDriver& d) {
    d.SelectLines(kIdFileList, {0, 1});
    d.Press(kBtnAddTo);
    d.Press(kBtnFileCancel);
  });
  ASSERT_EQ(list.Count(), 2u);
  // Inserted first, yet now at index 1 behind A.TXT: the list is not in order of insertion.
  EXPECT_EQ(list.At(1).Name, "c:\\docs\\b.txt");
  EXPECT_EQ(list.At(1).Size, 99);
}

TEST_F(MarkDialogTest, MarkedBytesHaveCommasForFourToNineDigitsOnly) {
  // The total of the sizes is what gets formatted: 1234000 + 567 shows as 1,234,567, and nine
  // digits still have commas. Two files of 1500000000 make ten digits, shown plain; that total is
  // also above 2147483647, the largest signed 32-bit value.
  struct Case {
    std::vector<uintmax_t> sizes;
    const char* bytes;
  } cases[] = {
      {{999}, "999"},
      {{1000}, "1,000"},
      {{1234000, 567}, "1,234,567"},
      {{999999999}, "999,999,999"},
      {{1500000000, 1500000000}, "3000000000"},
  };
  for (const Case& c : cases) {
    // From the second round on this folder is also the current directory. It is made anew for each
    // case, so DosChangeDir has to be called again below.
    std::filesystem::remove_all(Host("C:\\BIG"));
    std::vector<int> all;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      const std::string name = "C:\\BIG\\F" + std::to_string(i) + ".DAT";
      // resize_file needs a file that exists, so an empty one is written first.
      WriteFile(name, "");
      std::filesystem::resize_file(Host(name), c.sizes[i]);  // sparse: no disk space taken
      all.push_back(static_cast<int>(i));
    }
    ASSERT_EQ(DosChangeDir("C:\\BIG"), kDosOk);
    std::string shown;
    Run("*.*", [&](DialogDriver& d) {
      d.SelectLines(kIdFileList, all);
      shown = d.Text(kMarkMarkedBytes);
      d.Press(kBtnFileCancel);
    });
    EXPECT_EQ(shown, c.bytes);
  }
}

TEST_F(MarkDialogTest, MarkAllUnmarkLocalAndUnmarkAll) {
  // This entry belongs to another directory and is not in the listing, which separates what UnMark
  // Local clears from what UnMark All clears.
  list.Insert("C:\\OTHER\\X.TXT", 7, 0);
  ASSERT_EQ(DosChangeDir("C:\\DOCS\\SUB"), kDosOk);
  Run("*.*", [&](DialogDriver& d) {
    d.Press(kMarkUnmarkLocal);
    EXPECT_EQ(d.Text(kMarkMarkedFiles), "0");
    d.Press(kMarkAll);
    EXPECT_EQ(d.Text(kMarkMarkedFiles), "1     ") << "a list of one line";
    EXPECT_EQ(d.Text(kMarkMarkedBytes), "1");
    EXPECT_EQ(MarkedCount, 1);
    d.Press(kMarkUnmarkLocal);
    EXPECT_EQ(d.Text(kMarkMarkedFiles), "0");
    EXPECT_EQ(d.Text(kMarkMarkedBytes), "0");
    EXPECT_TRUE(d.SelectedLines(kIdFileList).empty());
    EXPECT_EQ(d.Text(kMarkListFiles), "1") << "UnMark Local leaves the master list";
    // Selects the file again so that UnMark All has both a selection and a master list to clear.
    d.Press(kMarkAll);
    d.Press(kMarkUnmarkAll);
    EXPECT_EQ(d.Text(kMarkListFiles), "0");
    EXPECT_EQ(d.Text(kMarkListBytes), "0");
    EXPECT_EQ(MarkedCount, 0);
    EXPECT_TRUE(d.HasFocus(kIdFileList));
    d.Press(kBtnFileCancel);
  });
  EXPECT_EQ(list.Count(), 0u);
}

TEST_F(MarkDialogTest, CurrentDirFollowsDirectoriesAndDrives) {
  Run("*.*", [&](DialogDriver& d) {
    // The folder is looked up by its indented text, since its index depends on how many lines
    // stand above it.
    const Lines dirs = d.Lines(kIdDirList);
    const auto sub = std::find(dirs.begin(), dirs.end(), "    SUB");
    ASSERT_NE(sub, dirs.end()) << testing::PrintToString(dirs);
    d.DoubleClickLine(kIdDirList, static_cast<int>(sub - dirs.begin()));
    EXPECT_EQ(Program().currentDir, "C:\\DOCS\\SUB");
    EXPECT_EQ(d.Lines(kIdFileList), (Lines{"F.TXT"}));
    d.Press(kMarkAll);  // no line selected since the directory opened: it counts in the new directory
    EXPECT_EQ(d.Text(kMarkMarkedBytes), "1");
    d.Press(kBtnAddTo);
    d.SelectLine(kIdDrives, "d:");
    EXPECT_EQ(d.Lines(kIdFileList), (Lines{"ONLY.DAT"}));
    d.ClickLine(kIdFileList, 0);
    // A root keeps its trailing backslash, unlike C:\DOCS\SUB, and the name on the list must still
    // come out as D:\ONLY.DAT with a single one.
    EXPECT_EQ(Program().currentDir, "D:\\");
    EXPECT_EQ(d.Text(kMarkMarkedBytes), "5");
    d.Press(kBtnAddTo);
    d.Press(kBtnFileCancel);
  });
  // Entries hold full paths, so those added before a change of directory or drive stay valid
  // beside the later ones.
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.At(0).Name, "C:\\DOCS\\SUB\\F.TXT");
  EXPECT_EQ(list.At(1).Name, "D:\\ONLY.DAT");
}

TEST_F(MarkDialogTest, TheZipMaskListsOnlyArchives) {
  Lines files;
  Run("*.ZIP", [&](DialogDriver& d) {
    files = d.Lines(kIdFileList);
    EXPECT_EQ(d.Text(kIdFileNameEdit), "*.ZIP");
    d.Press(kBtnFileCancel);
  });
  EXPECT_EQ(files, (Lines{"D.ZIP"}));
}

TEST_F(MarkDialogTest, DetailsShowTheFocusedFilesNameSizeDateAndTime) {
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so month 8 is September. tm_isdst of -1 lets
  // mktime work out daylight saving, which keeps the local time at 14:07.
  when.tm_year = 2003 - 1900, when.tm_mon = 8, when.tm_mday = 9;
  when.tm_hour = 14, when.tm_min = 7, when.tm_sec = 30, when.tm_isdst = -1;
  const timeval times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  ASSERT_EQ(utimes(Host("C:\\DOCS\\B.TXT").c_str(), times), 0);
  Run("*.*", [&](DialogDriver& d) {
    EXPECT_EQ(d.Text(kMarkDetailName), "A.TXT") << "the first line at setting up";
    d.ClickLine(kIdFileList, 1);
    EXPECT_EQ(d.Text(kMarkDetailName), "B.TXT");
    // The size is right-aligned in ten columns, the seconds are dropped, and 14:07 becomes 02:07P.
    EXPECT_EQ(d.Text(kMarkDetailInfo), "        20   Sep 09, 2003   02:07P");
    // A file gone since it was listed leaves the details as they were.
    std::filesystem::remove(Host("C:\\DOCS\\C.TXT"));
    d.ClickLine(kIdFileList, 2);
    EXPECT_EQ(d.Text(kMarkDetailName), "B.TXT");
    d.Press(kBtnAddTo);
    d.Press(kBtnFileCancel);
  });
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.At(0).Name, "C:\\DOCS\\C.TXT") << "a vanished file is still marked";
  // The file had 30 bytes when it was listed, so the size on the list is not remembered from the
  // listing; with the file gone it is 0.
  EXPECT_EQ(list.At(0).Size, 0);
}

TEST_F(MarkDialogTest, ZipAndToolsNeedMarkedFilesAndReachTheMainWindow) {
  Modals().OnDialog("MARKDLG", [&](DialogDriver& d) {
    d.Press(kMarkUnmarkLocal);
    d.Press(kBtnZip);
    d.Press(kBtnTools);
    // Both presses were answered by the message alone, and no command went to the owner.
    EXPECT_TRUE(owner.commands.empty());
    d.ClickLine(kIdFileList, 0);
    d.Press(kBtnTools);
    d.Press(kBtnZip);
    d.Press(kBtnFileCancel);
  });
  // Queued after MARKDLG, in the order they appear: one for Zip and one for Tools.
  Modals().Message(kMasterListEmptyText).Message(kMasterListEmptyText);
  RunMarkFiles(&owner, list, engine, AddLine(), "*.*");
  EXPECT_EQ(owner.commands, (std::vector<int>{kBtnTools, kBtnZip}));
  // Add to was never pressed: the buttons put the selected file on the list themselves, and the
  // second one did not add it twice.
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(HelpMode, 101);
}

TEST_F(MarkDialogTest, AZipThatMovedFilesClearsTheListAndListsTheDirectoryAnew) {
  owner.zipMoves = true;
  Run("*.*", [&](DialogDriver& d) {
    d.SelectLines(kIdFileList, {0, 1});
    std::filesystem::remove(Host("C:\\DOCS\\A.TXT"));  // as the move would
    d.Press(kBtnZip);
    EXPECT_EQ(d.Lines(kIdFileList), (Lines{"B.TXT", "C.TXT", "D.ZIP"}));
    EXPECT_TRUE(d.SelectedLines(kIdFileList).empty());
    EXPECT_EQ(d.Text(kMarkListFiles), "0");
    d.Press(kBtnFileCancel);
  });
  EXPECT_EQ(list.Count(), 0u);
}

TEST_F(MarkDialogTest, ViewOpensArchivesAndTextFilesAndSaysWhatItCannot) {
  WriteFile("C:\\DOCS\\EMPTY.ZIP", AsText(test::BuildZip({})));
  // A self-extracting program: the archive after a program, its offsets counting the program.
  test::ZipArchive sfx = {{test::Stored("IN.TXT", "in")}, "", test::ToBytes("\x7f" "ELF" + std::string(200, '\1'))};
  WriteFile("C:\\DOCS\\S.EXE", AsText(test::BuildZip(sfx)));
  InstallProgramResources();  // the text viewer's menu
  Modals().OnDialog("MARKDLG", [&](DialogDriver& d) {
    // Taken once at the start. The indices stay right to the end because the listing is not
    // renewed, even after B.TXT is deleted from the disk below.
    const Lines files = d.Lines(kIdFileList);
    const auto at = [&](const std::string& name) {
      return static_cast<int>(std::find(files.begin(), files.end(), name) - files.begin());
    };
    d.DoubleClickLine(kIdFileList, at("D.ZIP"));
    d.DoubleClickLine(kIdFileList, at("S.EXE"));
    d.DoubleClickLine(kIdFileList, at("EMPTY.ZIP"));
    d.ClickLine(kIdFileList, at("A.TXT"));
    // In the file list Enter is View: the text viewer, and the dialog waits until it is closed.
    std::function<void()> closeViewer = [&]() {
      auto* viewer = dynamic_cast<TextViewer*>(FindTopWindow("Viewing: C:\\DOCS\\A.TXT"));
      if (viewer == nullptr) return test::App().Post(closeViewer);
      EXPECT_EQ(viewer->List().GetItemText(1), std::string(10, 'a'));
      viewer->CloseWindow();
    };
    // Posted before Enter, which does not return until the viewer is closed. The function posts
    // itself again until the window exists, and its reference to closeViewer stays valid because
    // this driver is still waiting in Enter.
    test::App().Post(closeViewer);
    d.Enter();
    EXPECT_EQ(FindTopWindow("Viewing: C:\\DOCS\\A.TXT"), nullptr);
    std::filesystem::remove(Host("C:\\DOCS\\B.TXT"));
    d.ClickLine(kIdFileList, at("B.TXT"));
    d.Press(kBtnView);
    EXPECT_TRUE(d.IsVisible(kIdFileList)) << "the dialog stays open";
    d.Press(kBtnFileCancel);
  });
  // The presets follow the order of the actions above: D.ZIP, S.EXE, the empty archive, then the
  // vanished B.TXT. A.TXT has none, as its viewer is an ordinary window closed by closeViewer.
  Modals()
      .OnDialog("VIEWDLG", [](DialogDriver& v) { v.Press(kBtnCancel); })
      .OnDialog("VIEWDLG",
                [](DialogDriver& v) {
                  EXPECT_EQ(v.Target().Title(), "C:\\DOCS\\S.EXE");
                  v.Press(kBtnCancel);
                })
      .Message(kEmptyOrCorruptText)
      .Message(kFileNotFoundText);
  RunMarkFiles(&owner, list, engine, AddLine(), "*.*");
  EXPECT_TRUE(Logged("Viewed C:\\DOCS\\D.ZIP"));
  EXPECT_TRUE(Logged("Viewed C:\\DOCS\\S.EXE"));
  EXPECT_TRUE(Logged("Viewed C:\\DOCS\\A.TXT"));
  EXPECT_EQ(list.Count(), 0u) << "viewing marks nothing";
}

TEST_F(MarkDialogTest, ZipCommentWritesTheEditedCommentIntoTheArchive) {
  Modals().OnDialog("MARKDLG", [&](DialogDriver& d) {
    d.ClickLine(kIdFileList, 0);
    d.Press(kBtnComment);  // A.TXT is no archive
    d.ClickLine(kIdFileList, 3);
    d.Press(kBtnComment);
    d.Press(kBtnFileCancel);
  });
  Modals().Message(kNotAZipFileText).OnDialog("ZIPCOMMENTDLG", [](DialogDriver& d) {
    EXPECT_EQ(d.Target().Title(), "C:\\DOCS\\D.ZIP");
    d.TypeInto(kZipCommentEdit, "Backup of the documents");
    d.Click(kBtnOk);
  });
  RunMarkFiles(&owner, list, engine, AddLine(), "*.*");
  EXPECT_TRUE(Logged("Modified comment for C:\\DOCS\\D.ZIP"));
  // A second engine reads the archive back from disk, so the comment cannot come from anything the
  // fixture's engine still holds. The entry count shows that the member survived the change.
  Engine reader;
  ScopedEntryList entries(reader);
  reader.OpenArchive("C:\\DOCS\\D.ZIP");
  reader.ReadDirectory(entries, SpecList());
  EXPECT_EQ(reader.LastEngineError(), 0);
  EXPECT_STREQ(reader.ArchiveCommentText(), "Backup of the documents");
  EXPECT_EQ(entries.count, 1u);
}

TEST_F(MarkDialogTest, AFileNameTypedIntoTheMaskFieldIsMarked) {
  Run("*.*", [&](DialogDriver& d) {
    d.TypeInto(kIdFileNameEdit, "c.txt");
    d.Enter();
    // A name without wildcards goes onto the master list on Enter, with no press of Add to. The
    // mask typed next only changes the listing, so the count is still 1 at the end.
    EXPECT_EQ(d.Text(kMarkListFiles), "1");
    d.TypeInto(kIdFileNameEdit, "*.ZIP");
    d.Enter();  // a mask is applied
    EXPECT_EQ(d.Lines(kIdFileList), (Lines{"D.ZIP"}));
    d.Press(kBtnFileCancel);
  });
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.At(0).Name, "C:\\DOCS\\C.TXT") << "under its DOS name";
  EXPECT_EQ(list.At(0).Size, 30);
}

TEST_F(MarkDialogTest, ACommandLineArchiveIsViewedAtSettingUp) {
  Program().commandLineFile = "C:\\DOCS\\D.ZIP";
  // MARKDLG is queued first because the view opens from within the mark dialog while that is being
  // set up.
  Modals()
      .OnDialog("MARKDLG", [](DialogDriver& d) { d.Press(kBtnFileCancel); })
      .OnDialog("VIEWDLG", [](DialogDriver& v) { v.Press(kBtnCancel); });
  RunMarkFiles(&owner, list, engine, AddLine(), "*.*");
  EXPECT_TRUE(Logged("Viewed C:\\DOCS\\D.ZIP"));
  // The name is used up by the first view, so opening the dialog again does not show the archive a
  // second time.
  EXPECT_TRUE(Program().commandLineFile.empty());
}

}  // namespace
}  // namespace csk
