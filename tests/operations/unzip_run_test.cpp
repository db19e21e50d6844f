// The unzip and test runs end to end, offscreen: the unzip dialog driven by its control numbers, the
// engine extracting or testing on the temporary drives, the status dialog's lines and summary, the
// questions and messages, the log lines and the files left on disk.
#include "operations/unzip_run.h"

#include <gtest/gtest.h>

#include "app/program_values.h"
#include "operations/unzip_dialog.h"
#include "platform/files/dos_files.h"
#include "resources/ids/buttons.h"
#include "resources/ids/unzipdlg.h"
#include "support/ui/test_app.h"
#include "ui/kit_state.h"
#include "ui/status_dialog.h"
#include "unzip_fixture.h"

namespace csk::test {
namespace {

constexpr const char* kArchive = "C:\\DATA\\A.ZIP";

// Each test queues its answers first and then calls Run. The queued handlers act when the dialog,
// message or question opens, so they must be queued in the order the run will open them.
struct UnzipRunTest : UnzipFixture {
  void SetUp() override {
    UnzipFixture::SetUp();
    ASSERT_EQ(DosMakeDir("C:\\OUT"), kDosOk);
  }
  // Go into dest with the boxes as given.
  void QueueGo(const std::string& dest, bool newerOnly = false, bool overwrite = false,
               bool createDir = false) {
    // Captures by copy, because the handler runs after QueueGo has returned and its parameters are
    // gone.
    Modals().OnDialog("UNZIPDLG", [=](DialogDriver& d) {
      EXPECT_EQ(d.Target().Title(), std::string("UnZIP ") + kArchive);
      EXPECT_EQ(d.Text(kUnzipArchive), kArchive);
      d.SetText(kUnzipDest, dest);
      d.SetCheck(kUnzipNewerOnly, newerOnly);
      d.SetCheck(kUnzipOverwrite, overwrite);
      d.SetCheck(kUnzipCreateDir, createDir);
      d.Press(kBtnGo);
    });
  }
  void QueueTest() {
    Modals().OnDialog("UNZIPDLG", [](DialogDriver& d) { d.Press(kBtnTest); });
  }
  // Builds a new UnzipRun each time, on the fixture's engine and log. With no member list, the run
  // covers the whole archive.
  bool Run(const SpecList* members = nullptr) {
    UnzipRun run(nullptr, engine, Log(), kArchive, "");
    return run.Run(members);
  }
};

TEST_F(UnzipRunTest, GoExtractsEveryMemberAndSumsTheBytes) {
  MakeArchive(kArchive, TextArchive({{"A.TXT", std::string(12000, 'a')},
                                     {"B.TXT", std::string(300, 'b')},
                                     {"SUB/C.TXT", std::string(45, 'c')}}));
  QueueGo("C:\\OUT");
  EXPECT_TRUE(Run());
  // 12000 + 300 + 45 = 12345, shown with its comma.
  EXPECT_EQ(summary, "\nExtracted 12,345 bytes from 3 files.");
  // The members are stored without compression, hence "Extracting". SUB/ is dropped from the third
  // path, so the file lands directly in the destination.
  EXPECT_EQ(statusLines, (std::vector<std::string>{"Extracting C:\\OUT\\A.TXT", "Extracting C:\\OUT\\B.TXT",
                                                   "Extracting C:\\OUT\\C.TXT"}));
  EXPECT_EQ(logLines, (std::vector<std::string>{std::string("Unzipped from ") + kArchive}));
  EXPECT_EQ(ReadDosFile("C:\\OUT\\C.TXT"), std::string(45, 'c'));
  EXPECT_EQ(Program().settings.destDir, "C:\\OUT") << "Go stores the destination";
  // The current directory is C:\, not the destination, so the mark dialog has nothing to refresh.
  EXPECT_FALSE(Flags().destIsMarkedDir);
  std::string dir;
  // Drive 0 asks for the current drive.
  DosGetCurrentDir(0, dir);
  EXPECT_EQ(dir, "C:\\") << "back in the directory the file lists show";
  EXPECT_EQ(HelpMode, 100);
}

TEST_F(UnzipRunTest, TestOfADamagedMemberReportsItAndGoesOn) {
  std::vector<std::pair<std::string, std::string>> members;
  for (int i = 0; i < 10; ++i)
    members.push_back({"F" + std::to_string(i) + ".TXT", "text " + std::to_string(i)});
  ZipArchive archive = TextArchive(members);
  // A checksum that does not match the text makes this one member fail while the archive stays
  // readable.
  archive.members[4].crc = 0x12345678;
  // The directory prefix is there to show that the message and the status line give the bare file
  // name.
  archive.members[4].name = "DIR/F4.TXT";
  MakeArchive(kArchive, archive);
  QueueTest();
  Modals().Message("F4.TXT FAILED test!");
  EXPECT_FALSE(Run()) << "a test extracts nothing";
  EXPECT_EQ(summary, "\nTested 10 files.  Found 1 bad files.");
  // Ten lines mean that the failure at position 4 did not stop the members after it.
  ASSERT_EQ(statusLines.size(), 10u);
  EXPECT_EQ(statusLines[0], "F0.TXT tested ok");
  EXPECT_EQ(statusLines[4], "F4.TXT FAILED test!");
  EXPECT_EQ(logLines, (std::vector<std::string>{std::string("Tested ") + kArchive}));
  // Neither the current directory nor the output directory may receive a file from a test.
  EXPECT_FALSE(Exists("C:\\F0.TXT"));
  EXPECT_FALSE(Exists("C:\\OUT\\F0.TXT"));
}

TEST_F(UnzipRunTest, AnExistingFileIsAskedForOnceAndANoSkipsIt) {
  MakeArchive(kArchive, TextArchive({{"A.TXT", "new a"}, {"B.TXT", "new b"}}));
  WriteFile("C:\\OUT\\A.TXT", "old a");
  // The order matters. The "no" pass leaves A.TXT alone but creates B.TXT, so the "yes" pass finds
  // both files and asks twice.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    QueueGo("C:\\OUT");
    Modals().Query(yes, "C:\\OUT\\A.TXT exists. Overwrite?");
    if (yes) Modals().Query(true, "C:\\OUT\\B.TXT exists. Overwrite?");
    EXPECT_TRUE(Run());
    EXPECT_EQ(ReadDosFile("C:\\OUT\\A.TXT"), yes ? "new a" : "old a");
    // After "no", only the 5 bytes of B.TXT count; after "yes", both members do.
    EXPECT_EQ(summary, yes ? "\nExtracted 10 bytes from 2 files." : "\nExtracted 5 bytes from 1 files.");
  }
}

TEST_F(UnzipRunTest, OverwriteReplacesWithoutAsking) {
  MakeArchive(kArchive, TextArchive({{"A.TXT", "new a"}}));
  WriteFile("C:\\OUT\\A.TXT", "old a");
  QueueGo("C:\\OUT", false, true);
  EXPECT_TRUE(Run());
  EXPECT_EQ(ReadDosFile("C:\\OUT\\A.TXT"), "new a");
  EXPECT_TRUE(Flags().overwrite) << "Go keeps the box for the next run";
}

// Under "Newer Only" the stamps alone decide; nothing is asked, whatever "Overwrite" says.
TEST_F(UnzipRunTest, NewerOnlyReplacesOnlyOlderFiles) {
  // These two match the stamp the built archive gives its members, so the cases below can be
  // placed just before and after it.
  constexpr uint16_t kDate = 0x5821;  // the members' date
  constexpr uint16_t kTime = 0x6000;  // and time, 12:00:00
  struct Case {
    const char* what;
    uint16_t date, time;
    bool overwrite;
    bool replaced;
  };
  // Minutes start at bit 5 of the time, so 0x20 is one minute: 11:59 or 12:01. Years start at bit
  // 9 of the date, so subtracting 0x200 goes back one year. 0xBF7D is 23:59:58, a late time that
  // must not outweigh the earlier date, and the last case is midnight of the next day.
  const Case cases[] = {
      {"same date, earlier time", kDate, kTime - 0x20, false, true},
      {"same date and time", kDate, kTime, false, false},
      {"same date, later time", kDate, kTime + 0x20, true, false},
      {"earlier date, later time", kDate - 0x200, 0xBF7D, false, true},
      {"later date", kDate + 1, 0, true, false},
  };
  MakeArchive(kArchive, TextArchive({{"A.TXT", "member"}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is written again for each case, since an earlier case may have replaced it with the
    // member.
    MakeStampedFile("C:\\OUT\\A.TXT", "on disk", (uint32_t{c.date} << 16) | c.time);
    // Overwrite is on in two of the cases where the file must be kept, which shows that it cannot
    // override the stamps.
    QueueGo("C:\\OUT", true, c.overwrite);
    EXPECT_TRUE(Run());
    EXPECT_EQ(ReadDosFile("C:\\OUT\\A.TXT"), c.replaced ? "member" : "on disk");
  }
}

TEST_F(UnzipRunTest, MembersOfEqualNamesInDifferentDirectoriesMeetInTheDestination) {
  MakeArchive(kArchive, TextArchive({{"DOCS/A.TXT", "docs"}, {"SRC/A.TXT", "src"}}));
  QueueGo("C:\\OUT");
  // The question is about a file this same run has just written: the DOCS member creates A.TXT and
  // the SRC member then finds it there.
  Modals().Query(true, "C:\\OUT\\A.TXT exists. Overwrite?");
  EXPECT_TRUE(Run());
  EXPECT_EQ(ReadDosFile("C:\\OUT\\A.TXT"), "src");
  EXPECT_FALSE(Exists("C:\\OUT\\DOCS\\A.TXT"));
  // Both members count, 4 + 3 bytes, although the second replaced the first on disk.
  EXPECT_EQ(summary, "\nExtracted 7 bytes from 2 files.");
}

TEST_F(UnzipRunTest, CreateDirMakesTheDestinationAndWithoutItGoIsRefused) {
  MakeArchive(kArchive, TextArchive({{"A.TXT", "a"}}));
  QueueGo("C:\\NEW");
  Modals().Message("Invalid destination directory!");
  EXPECT_FALSE(Run());
  // A refused destination ends before any work: no log line is written and no status dialog
  // reaches its wait.
  EXPECT_TRUE(logLines.empty());
  EXPECT_EQ(statusRuns, 0);

  // The same missing directory is accepted once the last box is set.
  QueueGo("C:\\NEW", false, false, true);
  EXPECT_TRUE(Run());
  EXPECT_EQ(ReadDosFile("C:\\NEW\\A.TXT"), "a");
}

TEST_F(UnzipRunTest, AnArchiveThatIsNoZipIsRefusedBeforeTheDialog) {
  WriteFile(kArchive, "this is no archive at all");
  // No unzip dialog is queued here, because the check has to come before it opens.
  Modals().Message("A.ZIP not a ZIP, is empty, or is corrupted!");
  EXPECT_FALSE(Run());
  // A well-formed archive without members gets the same message as a file that is no archive.
  MakeArchive(kArchive, ZipArchive{});
  Modals().Message("A.ZIP not a ZIP, is empty, or is corrupted!");
  EXPECT_FALSE(Run());
}

TEST_F(UnzipRunTest, CancelInTheDialogOrTheStatusDialogExtractsNothing) {
  MakeArchive(kArchive, TextArchive({{"A.TXT", "a"}, {"B.TXT", "b"}}));
  Modals().OnDialog("UNZIPDLG", [](DialogDriver& d) { d.Press(kBtnCancel); });
  EXPECT_FALSE(Run());

  // Replaces the fixture's watcher for this test, so nothing presses "Okay" and the recorded lines
  // stay empty. Cancel is pressed as soon as the status dialog is shown, before the run gets to
  // its waiting stage.
  SetUnzipStatusWatcher([](StatusDialog& status, UnzipRun::Stage stage) {
    if (stage == UnzipRun::Stage::kStatusShown) DialogDriver(status).Press(kBtnCancel);
  });
  QueueGo("C:\\OUT");
  Modals().Message("Aborted by the user...");
  EXPECT_FALSE(Run());
  EXPECT_TRUE(logLines.empty()) << "no summary, no log line";
  EXPECT_FALSE(Exists("C:\\OUT\\B.TXT"));
}

// A member that fails for another reason than its CRC ends the run, with a line that says why.
TEST_F(UnzipRunTest, AMemberThatCannotBeExtractedEndsTheRunWithItsLine) {
  ZipArchive archive = TextArchive({{"A.TXT", "a"}, {"B.TXT", "b"}, {"C.TXT", "c"}});
  // Method 7 has no announcing line, so this member cannot be extracted, while its neighbours stay
  // valid.
  archive.members[1].method = 7;
  MakeArchive(kArchive, archive);
  QueueGo("C:\\OUT");
  // The run still returns true, although it stopped early: A.TXT was already extracted.
  EXPECT_TRUE(Run());
  // The failed member gets only its failure line, and C.TXT gets none because it is never tried.
  EXPECT_EQ(statusLines,
            (std::vector<std::string>{"Extracting C:\\OUT\\A.TXT", "C:\\OUT\\B.TXT FAILED: unknown method"}));
  EXPECT_FALSE(Exists("C:\\OUT\\C.TXT"));
  EXPECT_EQ(summary, "\nExtracted 1 bytes from 1 files.");
}

TEST_F(UnzipRunTest, AListOfMembersExtractsOnlyThose) {
  // The names B and B.TXT differ only in the extension, so matching that treated a bare name as a
  // pattern would pick up both.
  MakeArchive(kArchive, TextArchive({{"A.TXT", "a"}, {"B", "b"}, {"B.TXT", "bb"}}));
  ScopedSpecList members(engine);
  // The list is filled through the same engine that later runs the extraction.
  ASSERT_TRUE(engine.AddExactName(members, "B"));
  QueueGo("C:\\OUT");
  EXPECT_TRUE(Run(&members));
  EXPECT_EQ(ReadDosFile("C:\\OUT\\B"), "b");
  EXPECT_FALSE(Exists("C:\\OUT\\A.TXT"));
  EXPECT_FALSE(Exists("C:\\OUT\\B.TXT")) << "an exact name without an extension selects no other member";
}

TEST_F(UnzipRunTest, ExtractingIntoTheListedDirectoryTellsTheMarkDialog) {
  MakeArchive(kArchive, TextArchive({{"A.TXT", "a"}}));
  // Makes the destination the current directory, the one the file lists show.
  ASSERT_EQ(DosChangeDir("C:\\OUT"), kDosOk);
  // Typed in lower case on purpose: the flag must be set whatever the case of the path.
  QueueGo("c:\\out");
  // Goes through the outer function and not the Run helper, since the flag has to be left set for
  // its caller.
  EXPECT_TRUE(RunUnzipForArchive(nullptr, engine, Log(), kArchive, ""));
  EXPECT_TRUE(Flags().destIsMarkedDir);
}

}  // namespace
}  // namespace csk::test
