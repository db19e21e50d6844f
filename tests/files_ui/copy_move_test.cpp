// The copy, move and delete dialog run modally over a clean start (C: and D: in folders of their own),
// driven by control number: copies across drives, moves by rename and by copy and delete, deletes of
// read-only files, the overwrite question, the same-directory refusal, a disk that fills part way, and
// what the master list, the log and the status dialog show afterwards. Every message the dialog shows is
// queued as the preset it must be.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "app/program_values.h"
#include "files/copy_move_dialog.h"
#include "marking/master_list.h"
#include "platform/window/window.h"
#include "resources/ids/statusdlg.h"
#include "support/host_files.h"
#include "support/ui/clean_start.h"
#include "support/ui/dialog_driver.h"
#include "support/ui/test_app.h"
#include "ui/kit_state.h"
#include "ui/status_dialog.h"
#include "util/delay.h"
#include "util/dos_path.h"
#include "util/file_helpers.h"

namespace csk {
namespace {

namespace fs = std::filesystem;
using test::DialogDriver;

class CopyMoveTest : public test::CleanStart {
 protected:
  void SetUp() override {
    CleanStart::SetUp();
    // The pause after the status dialog appears passes at once: every look at the clock is a tick on.
    SetTickSource([this]() { return tick_ += 100; });
    Program().currentDir = "C:\\SRC";
    Program().settings.destDir = "D:\\DEST";
    Program().settings.copyOverWritePrompt = true;
    fs::create_directories(C() / "src");
    fs::create_directories(D() / "dest");
  }
  void TearDown() override {
    SetTickSource({});
    DosChangeDir("C:\\");
    CleanStart::TearDown();
  }
  // A file in C:\SRC (or another folder of C:), marked.
  void Mark(const std::string& name, const std::string& bytes, const fs::path& dir = "src") {
    fs::create_directories(C() / dir);
    std::ofstream(C() / dir / name, std::ios::binary) << bytes;
    std::string dos = "C:\\" + dir.string();
    for (char& ch : dos) {
      if (ch == '/') ch = '\\';
    }
    dos = AddBackslashed(dos) + name;
    marked.push_back({dos, static_cast<int32_t>(bytes.size()), Stamp(dos), {}});
  }
  static std::string AddBackslashed(const std::string& dir) { return dir.back() == '\\' ? dir : dir + "\\"; }
  static std::string Read(const fs::path& path) { return test::ReadText(path); }
  static void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Runs the dialog modally over the marked files with hooks that record; the function drives it, then
  // "Cancel" closes it. messages queues the answers for the messages it shows.
  void Run(std::function<void(DialogDriver&, CopyMoveDialog&)> drive, std::function<void()> messages = {}) {
    // The script is registered before the dialog starts, because RunCopyMoveDialog returns only
    // after the dialog has closed.
    Modals().OnDialog("COPYMOVEDLG", [this, drive](DialogDriver& d) {
      // A cast to a reference throws if another kind of dialog turns up, so a script cannot drive
      // the wrong one.
      auto& dialog = dynamic_cast<CopyMoveDialog&>(d.Target());
      drive(d, dialog);
      // List and files are read before Cancel, while the dialog still exists.
      lines = d.Lines(kCopyList);
      files = dialog.Files();
      d.Press(kCopyCancel);
    });
    // Answers are queued ahead of the run, since the messages appear while the call below is still
    // busy.
    if (messages) messages();
    // The hooks only count and record. A cleared master list therefore shows as a higher count,
    // not as an empty marked.
    RunCopyMoveDialog(nullptr, marked,
                      CopyMoveHooks{
                          [this]() { ++cleared; },
                          [this]() { ++refreshed; },
                          [this]() { ++asked; },
                          [this](const std::string& l) { log.push_back(l); },
                      });
  }
  // Presses the button with the status dialog of this title answered "Okay" once it is there.
  void Press(DialogDriver& d, int id, const std::string& title) {
    // The answer is posted before the press, so it is already waiting when the operation opens its
    // status dialog.
    OkayWhenShown(title);
    d.Press(id);
  }
  // Posts itself again at each turn until a status dialog of this title is there, so the title
  // must be one that the operation really shows.
  void OkayWhenShown(const std::string& title) {
    test::App().Post([this, title]() {
      auto* status = dynamic_cast<StatusDialog*>(FindTopWindow(title));
      if (status == nullptr) return OkayWhenShown(title);  // not made yet: look again at the next turn
      // Read before the Okay, while the status dialog is still up.
      statusHelpMode = HelpMode;
      status->SendCommand(kStatusOkay);
    });
  }
  // Yields 0 for a file that cannot be opened.
  static DosDateTime Stamp(const std::string& path) {
    DosFile file;
    DosFileInfo info;
    if (DosOpen(path, DosAccess::kReadOnly, file) != kDosOk) return 0;
    DosGetFileInfo(file, info);
    DosClose(file);
    return info.stamp;
  }

  std::vector<MarkedFile> marked;
  std::vector<std::string> lines;  // the dialog's list when it closed
  std::vector<MarkedFile> files;   // the files it knew then
  int cleared = 0;
  int refreshed = 0;
  int asked = 0;
  // Starts at -1 because 0 is a real value, the one expected while the status dialog is up.
  int statusHelpMode = -1;
  std::vector<std::string> log;
  uint32_t tick_ = 0;
};

TEST_F(CopyMoveTest, SetsUpTheListTotalsAndDestination) {
  Mark("a.txt", std::string(1234, 'a'));
  Mark("b.txt", "bb");
  // The date sits in the upper 16 bits: years since 1980 from bit 9, the month from bit 5, then
  // the day. 14, 3 and 7 give 7168 + 96 + 7 = 7271, shown as 03-07-94; the lower half, the time,
  // is zero.
  marked[0].time = (((1994 - 1980) << 9 | 3 << 5 | 7) << 16);
  Run([](DialogDriver& d, CopyMoveDialog&) {
    EXPECT_EQ(d.Lines(kCopyList)[0], "a.txt          03-07-94       1,234");
    // 1234 and 2 bytes make 1,236.
    EXPECT_EQ(d.Text(kCopyTotals), "1,236 bytes in 2 files");
    EXPECT_EQ(d.Text(kCopyDestDir), "D:\\DEST");
    EXPECT_TRUE(d.IsChecked(kCopyOverwritePrompt));
  });
  // A destination equal to the current directory is emptied.
  Program().settings.destDir = "C:\\SRC";
  // Now false, so that the tick is seen to follow the setting and not a fixed start value.
  Program().settings.copyOverWritePrompt = false;
  Run([](DialogDriver& d, CopyMoveDialog&) {
    EXPECT_EQ(d.Text(kCopyDestDir), "");
    // The stored setting is emptied along with the field, while the dialog is still open.
    EXPECT_EQ(Program().settings.destDir, "");
    EXPECT_FALSE(d.IsChecked(kCopyOverwritePrompt));
  });
}

TEST_F(CopyMoveTest, CopiesToAnotherDriveKeepingStampsAndTheList) {
  Mark("a.txt", "alpha");
  Mark("b.txt", "beta");
  Run([this](DialogDriver& d, CopyMoveDialog&) { Press(d, kCopyCopy, "COPYING FILES"); });
  EXPECT_EQ(Read(D() / "dest" / "a.txt"), "alpha");
  EXPECT_EQ(Read(D() / "dest" / "b.txt"), "beta");
  EXPECT_TRUE(fs::exists(C() / "src" / "a.txt"));
  EXPECT_EQ(Stamp("D:\\DEST\\A.TXT"), Stamp("C:\\SRC\\A.TXT"));
  EXPECT_EQ(log, (std::vector<std::string>{"Copied 2 files to D:\\DEST"}));
  // The sources are still in place after a copy, so the main window is told neither to clear its
  // list nor to refresh.
  EXPECT_EQ(cleared, 0);
  EXPECT_EQ(refreshed, 0);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(statusHelpMode, 0) << "the status dialog has no help of its own";
  // Nothing but the two copies is left in the destination.
  EXPECT_EQ(std::distance(fs::directory_iterator(D() / "dest"), fs::directory_iterator()), 2);
}

TEST_F(CopyMoveTest, MoveOnOneDriveRenamesAndClearsTheList) {
  Mark("a.txt", "alpha");
  Mark("b.txt", "beta");
  fs::create_directories(C() / "out");
  struct stat before {};
  // The inode number is kept by a rename and differs for a copy that exists beside its source, so
  // it tells the two ways of moving apart.
  ASSERT_EQ(stat((C() / "src" / "a.txt").c_str(), &before), 0);
  Program().settings.destDir = "C:\\OUT";
  Run([this](DialogDriver& d, CopyMoveDialog&) { Press(d, kCopyMove, "MOVING FILES"); });
  struct stat after {};
  ASSERT_EQ(stat((C() / "out" / "a.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "a rename, not a copy";
  EXPECT_FALSE(fs::exists(C() / "src" / "b.txt"));
  EXPECT_EQ(Read(C() / "out" / "b.txt"), "beta");
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(log, (std::vector<std::string>{"Moved 2 files to C:\\OUT"}));
}

TEST_F(CopyMoveTest, MoveAcrossDrivesCopiesThenDeletesAReadOnlySource) {
  Mark("ro.txt", "read only");
  // Set after Mark has written the file. The delete that follows the copy must get past this
  // attribute.
  ASSERT_EQ(DosSetAttributes("C:\\SRC\\RO.TXT", kAttrReadOnly), kDosOk);
  Run([this](DialogDriver& d, CopyMoveDialog&) { Press(d, kCopyMove, "MOVING FILES"); });
  EXPECT_FALSE(fs::exists(C() / "src" / "ro.txt"));
  EXPECT_EQ(Read(D() / "dest" / "ro.txt"), "read only");
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"Moved 1 files to D:\\DEST"}));
}

TEST_F(CopyMoveTest, AMoveWithOneFailureStillClearsTheListAndLogsTwo) {
  Mark("a.txt", "a");
  Mark("b.txt", "b");
  Mark("c.txt", "c");
  // The entry in marked stays, so the move meets a file that is no longer there between two that
  // are.
  fs::remove(C() / "src" / "b.txt");  // vanished since it was marked
  Run([this](DialogDriver& d, CopyMoveDialog&) { Press(d, kCopyMove, "MOVING FILES"); },
      [&] { Modals().Message("Error copying file!"); });
  // Two of three files moved, and that is enough to clear the master list; only a move of nothing
  // at all keeps it.
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"Moved 2 files to D:\\DEST"}));
  // The line of the file that failed stays in the dialog's list.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 5), "b.txt");
}

TEST_F(CopyMoveTest, AMoveThatMovesNothingSaysSoAndKeepsTheList) {
  Mark("a.txt", "a");
  Program().settings.destDir = "C:\\SRC";  // the same directory: emptied at set-up, so type it again
  Run(
      [this](DialogDriver& d, CopyMoveDialog&) {
        // Typed in lower case, so the same directory has to be recognised whatever the case.
        d.SetText(kCopyDestDir, "c:\\src");
        Press(d, kCopyMove, "MOVING FILES");
      },
      [&] { Modals().Message("Cannot copy to same dir!").Message("No files moved!"); });
  EXPECT_EQ(cleared, 0);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_TRUE(fs::exists(C() / "src" / "a.txt"));
  // The log repeats the destination as it was typed and is written even when the count is zero.
  EXPECT_EQ(log, (std::vector<std::string>{"Moved 0 files to c:\\src"}));
}

TEST_F(CopyMoveTest, CopyIntoTheSourceDirectoryIsRefusedPerFile) {
  // The files lie in C:\data while the current directory is C:\SRC, so the refusal must come from
  // each file's own folder.
  Mark("a.txt", "a", "data");
  Mark("b.txt", "b", "data");
  Run(
      [this](DialogDriver& d, CopyMoveDialog&) {
        d.SetText(kCopyDestDir, "c:\\data");
        Press(d, kCopyCopy, "COPYING FILES");
      },
      [&] { Modals().Message("Cannot copy to same dir!").Message("Cannot copy to same dir!"); });
  // A copy of a file onto itself could have emptied it.
  EXPECT_EQ(Read(C() / "data" / "a.txt"), "a");
  EXPECT_EQ(log, (std::vector<std::string>{"Copied 0 files to c:\\data"}));
}

TEST_F(CopyMoveTest, OverwriteRulesAskOnlyWithThePromptTicked) {
  Mark("a.txt", "new");
  struct Case {
    bool prompt;
    int answer;  // 0: no question expected, else kIdYes or kIdNo
    std::string result;
  };
  // One list serves all three cases, because a copy leaves its source in place.
  for (const Case& c : {Case{true, kIdNo, "old"}, Case{true, kIdYes, "new"}, Case{false, 0, "new"}}) {
    // Puts the old target back, since the case before may have replaced it.
    Write(D() / "dest" / "a.txt", "old");
    Run(
        [&](DialogDriver& d, CopyMoveDialog&) {
          d.SetCheck(kCopyOverwritePrompt, c.prompt);
          Press(d, kCopyCopy, "COPYING FILES");
        },
        [&] {
          // The question is queued only where one is expected; its first argument is the reply.
          if (c.answer != 0) Modals().Query(c.answer == kIdYes, "a.txt exists.  Overwrite it?");
        });
    // Checked within the loop, so that a question that never came fails in its own case.
    Modals().ExpectAllUsed();
    EXPECT_EQ(Read(D() / "dest" / "a.txt"), c.result);
    // The tick box is written back to the settings, even though the test only ever sets it in the
    // dialog.
    EXPECT_EQ(Program().settings.copyOverWritePrompt, c.prompt);
  }
}

TEST_F(CopyMoveTest, AFullDiskOnTheSecondOfFiveStopsWithOneMessageAndNoPartialFile) {
  // D: holds 2500 bytes: the first file takes 1500 and leaves 1000, too little for the second file
  // of 1500.
  MapDrives("C=" + C().string() + ";D=" + D().string() + ":2500");
  fs::create_directories(D() / "dest");
  for (const char* name : {"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt"})
    Mark(name, std::string(1500, 'x'));
  // The copy goes first because it leaves all five sources in place for the move.
  for (bool copy : {true, false}) {
    // Clears away the first pass's f1.txt, so that it fits again in the second.
    for (const auto& e : fs::directory_iterator(D() / "dest")) fs::remove(e.path());
    Run(
        [&](DialogDriver& d, CopyMoveDialog&) {
          Press(d, copy ? kCopyCopy : kCopyMove, copy ? "COPYING FILES" : "MOVING FILES");
        },
        [&] { Modals().Message("Destination disk is full!"); });
    // Only one message is queued for five files: the operation must stop at the full disk and not
    // try the remaining three.
    Modals().ExpectAllUsed();
    EXPECT_TRUE(fs::exists(D() / "dest" / "f1.txt"));
    EXPECT_FALSE(fs::exists(D() / "dest" / "f2.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(D() / "dest"), fs::directory_iterator()), 1)
        << "no work file";
    // The source of the copy that failed is never deleted; the files after it were not touched.
    EXPECT_TRUE(fs::exists(C() / "src" / "f2.txt"));
    EXPECT_TRUE(fs::exists(C() / "src" / "f5.txt"));
    if (copy) {
      EXPECT_EQ(log.back(), "Copied 1 files to D:\\DEST");
    } else {
      EXPECT_EQ(log.back(), "Moved 1 files to D:\\DEST");
      EXPECT_FALSE(fs::exists(C() / "src" / "f1.txt"));
      // Puts the one moved file back where the marked list expects it.
      fs::rename(D() / "dest" / "f1.txt", C() / "src" / "f1.txt");
    }
  }
}

TEST_F(CopyMoveTest, AReadErrorPartWayKeepsTheOldTargetAndTheSource) {
  Mark("big.txt", std::string(20000, 'n'));
  Write(D() / "dest" / "big.txt", "old contents");
  Run(
      [this](DialogDriver& d, CopyMoveDialog&) {
        // Without the prompt no question about the existing target comes before the copy.
        d.SetCheck(kCopyOverwritePrompt, false);
        // Armed just before the press, so that reads made while the dialog was set up cannot use
        // it up.
        DosInjectFault(DosFaultOp::kRead, 2, kDosReadError);
        Press(d, kCopyMove, "MOVING FILES");
      },
      [&] { Modals().Message("Error copying file!").Message("No files moved!"); });
  // The old contents survive a copy that broke off, so the target may be replaced only once the
  // new bytes are complete.
  EXPECT_EQ(Read(D() / "dest" / "big.txt"), "old contents");
  EXPECT_TRUE(fs::exists(C() / "src" / "big.txt"));
  // The one entry is big.txt itself: the broken copy leaves no work file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(D() / "dest"), fs::directory_iterator()), 1);
}

TEST_F(CopyMoveTest, DeleteClearsReadOnlyFilesAndTheListOrSaysSomeWereNot) {
  Mark("a.txt", "a");
  Mark("b.txt", "b");
  ASSERT_EQ(DosSetAttributes("C:\\SRC\\A.TXT", kAttrReadOnly), kDosOk);
  Run([this](DialogDriver& d, CopyMoveDialog&) { Press(d, kCopyDelete, "DELETING FILES"); });
  EXPECT_FALSE(fs::exists(C() / "src" / "a.txt"));
  EXPECT_FALSE(fs::exists(C() / "src" / "b.txt"));
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(log, (std::vector<std::string>{"Deleted 2 files in C:\\SRC"}));

  // The first two files are deleted, but the hook only counted, so the list is emptied by hand.
  marked.clear();
  Mark("c.txt", "c");
  Mark("d.txt", "d");
  fs::remove(C() / "src" / "c.txt");
  Run([this](DialogDriver& d, CopyMoveDialog&) { Press(d, kCopyDelete, "DELETING FILES"); },
      [&] { Modals().Message("Some files NOT deleted!"); });
  // Still the 1 from the first run, since the counts carry over: a delete with a failure does not
  // clear the list.
  EXPECT_EQ(cleared, 1) << "the master list stays whole";
  // Both lines stay, even that of d.txt, which was deleted.
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(log.back(), "Deleted 1 files in C:\\SRC");
}

// Five long names of one short form have the aliases ~1 to ~5; ~2 and ~4 are marked (the master list keeps
// the host file each one named). Then ~1 is deleted by another program, which renumbers the others, and
// deleting or moving the first marked file renumbers them again: the marked files are still the ones that
// go, and the unmarked ones stay.
TEST_F(CopyMoveTest, DeleteAndMoveTakeTheMarkedFilesWhileAliasesShift) {
  const char* names[] = {"Aaaaaaaaa1.txt", "aaaaaaaaa1.txt", "AAaaaaaaa1.txt", "AAAaaaaaa1.txt", "AAAAaaaaa1.txt"};
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "delete");
    marked.clear();
    for (const char* name : names) Write(C() / "src" / name, std::string("content of ") + name);
    std::map<int, std::string> byNumber;  // alias number -> host name
    for (const char* name : names) {
      std::string dos;
      ASSERT_EQ(HostToDosPath((C() / "src" / name).string(), dos), kDosOk);
      ASSERT_EQ(FileNamePart(dos).substr(0, 7), "AAAAAA~") << dos;
      byNumber[FileNamePart(dos)[7] - '0'] = name;
      if (FileNamePart(dos) == "AAAAAA~2.TXT" || FileNamePart(dos) == "AAAAAA~4.TXT") {
        MasterEntry entry(dos, 20, Stamp(dos));
        marked.push_back({entry.Name, entry.Size, entry.Time, entry.Host});
      }
    }
    ASSERT_EQ(byNumber.size(), 5u);
    ASSERT_EQ(marked.size(), 2u);
    fs::remove(C() / "src" / byNumber[1]);
    fs::create_directories(C() / "out");
    Program().settings.destDir = "C:\\OUT";
    if (move) {
      Run([this](DialogDriver& d, CopyMoveDialog&) { Press(d, kCopyMove, "MOVING FILES"); });
    } else {
      Run([this](DialogDriver& d, CopyMoveDialog&) { Press(d, kCopyDelete, "DELETING FILES"); });
    }
    for (int n : {2, 4}) EXPECT_FALSE(fs::exists(C() / "src" / byNumber[n])) << byNumber[n];
    for (int n : {3, 5}) EXPECT_TRUE(fs::exists(C() / "src" / byNumber[n])) << byNumber[n];
    if (move) {
      // The moved files arrive under the names they were marked by, with their own contents.
      EXPECT_EQ(Read(C() / "out" / "AAAAAA~2.TXT"), "content of " + byNumber[2]);
      EXPECT_EQ(Read(C() / "out" / "AAAAAA~4.TXT"), "content of " + byNumber[4]);
    }
    fs::remove_all(C() / "src");
    fs::remove_all(C() / "out");
    fs::create_directories(C() / "src");
  }
}

TEST_F(CopyMoveTest, EmptyListAndBadDestinationDoNothing) {
  struct Case {
    bool withFile;
    std::string dest;
    std::string message;
  };
  for (const Case& c :
       {Case{false, "D:\\DEST", "No files on master list!"}, Case{true, "", "Invalid destination directory!"},
        Case{true, "D:\\NOWHERE", "Invalid destination directory!"}}) {
    marked.clear();
    // Without a file the list is empty, and that message comes although the destination is valid.
    if (c.withFile) Mark("a.txt", "a");
    Run(
        [&](DialogDriver& d, CopyMoveDialog&) {
          d.SetText(kCopyDestDir, c.dest);
          // Pressed directly and not through Press, which would go on waiting for a status dialog
          // that these refusals never open.
          d.Press(kCopyCopy);
        },
        [&] { Modals().Message(c.message); });
    Modals().ExpectAllUsed();
    EXPECT_TRUE(log.empty());
  }
  marked.clear();
  // A delete needs no destination, so the empty list is the one thing to refuse here.
  Run([](DialogDriver& d, CopyMoveDialog&) { d.Press(kCopyDelete); },
      [&] { Modals().Message("No files on master list!"); });
}

TEST_F(CopyMoveTest, CreateDirMakesTheDestinationFirst) {
  Mark("a.txt", "a");
  Run([this](DialogDriver& d, CopyMoveDialog&) {
    d.SetText(kCopyDestDir, "D:\\NEW");
    // D:\NEW does not exist yet. Without this tick it would be refused as an invalid destination,
    // as D:\NOWHERE is above.
    d.SetCheck(kCopyCreateDir, true);
    Press(d, kCopyCopy, "COPYING FILES");
  });
  EXPECT_EQ(Read(D() / "NEW" / "a.txt"), "a");
}

TEST_F(CopyMoveTest, DestAsksTheMainWindowAndTakesTheCurrentDirectory) {
  Run([this](DialogDriver& d, CopyMoveDialog&) {
    // The hook for the main window only counts here, so the test changes the directory itself
    // before the press.
    ASSERT_EQ(DosChangeDir("D:\\DEST"), kDosOk);
    d.Press(kCopyDest);
    EXPECT_EQ(asked, 1);
    // The directory as the file services name it (the host's "dest" is a valid name in its own case).
    EXPECT_EQ(d.Text(kCopyDestDir), "D:\\dest");
  });
  // The directory taken over also goes into the settings, in the same spelling as in the field.
  EXPECT_EQ(Program().settings.destDir, "D:\\dest");
}

TEST_F(CopyMoveTest, ProgressOfEmptyFilesIsCountedByFiles) {
  Mark("e1.txt", "");
  Mark("e2.txt", "");
  std::vector<int> shown;
  FileOperationHooks hooks;
  hooks.showProgress = [&](int p) { shown.push_back(p); };
  ASSERT_EQ(DosChangeDir("D:\\DEST"), kDosOk);
  // Called without the dialog, so that the hook sees the bare percentages.
  const CopyMoveOutcome out = CopyOrMoveFiles(marked, "D:\\DEST", true, false, hooks);
  EXPECT_EQ(out.copied, 2);
  // With 0 bytes in total there is nothing to divide by, so each file counts as one of two: 50,
  // then 100.
  EXPECT_EQ(shown, (std::vector<int>{50, 100}));
  marked.clear();
  Mark("s1.txt", std::string(100, 's'));
  Mark("s2.txt", std::string(300, 's'));
  shown.clear();
  CopyOrMoveFiles(marked, "D:\\DEST", true, false, hooks);
  // With sizes known the bytes count: 100 of 400 is 25, then 400 of 400 is 100. Counted by files,
  // the first would be 50.
  EXPECT_EQ(shown, (std::vector<int>{25, 100}));
  // A root already ends in a backslash and must not get a second one; D:\X below needs one added.
  EXPECT_EQ(CopyTarget("C:\\A\\B.TXT", "D:\\"), "D:\\B.TXT");
  EXPECT_EQ(CopyTarget("C:\\A\\B.TXT", "D:\\X"), "D:\\X\\B.TXT");
}

TEST_F(CopyMoveTest, RunsModallyWithItsHelpMode) {
  // Any value other than the dialog's own will do; it stands for the caller's mode, which must be
  // back once the dialog has closed.
  HelpMode = 100;
  int modeInside = -1;
  Run([&](DialogDriver&, CopyMoveDialog&) { modeInside = HelpMode; });
  EXPECT_EQ(modeInside, kCopyMoveHelpMode);
  EXPECT_EQ(HelpMode, 100);
}

}  // namespace
}  // namespace csk
