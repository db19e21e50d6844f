// The zip dialog run for real over a clean start (three files in C:\SRC on the master list, archives made
// in C:\OUT, a floppy A: where a test maps one), driven by control number: what opening shows, the checks
// of Go, each action and each method (the archives then read by unzip and Python's zipfile), update with
// newer and older files, move, Cancel in the status dialog, the floppy question and a floppy that fills up,
// the comments, Rem Tags, the log lines, and the HostNames setting.
#include "operations/zip_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/program_values.h"
#include "engine/engine.h"
#include "marking/refresh_flags.h"
#include "platform/files/dos_files.h"
#include "resources/ids/commentdlg.h"
#include "resources/ids/statusdlg.h"
#include "resources/ids/zipcommentdlg.h"
#include "support/host_files.h"
#include "support/outside_tools.h"
#include "support/ui/clean_start.h"
#include "support/ui/dialog_driver.h"
#include "support/ui/test_app.h"
#include "support/zip_builder.h"
#include "ui/kit_state.h"
#include "util/dos_path.h"

namespace csk {
namespace {

using test::DialogDriver;
using Lines = std::vector<std::string>;

constexpr uint16_t kYear1990 = (10 << 9) | (1 << 5) | 1;   // older than any file written now
constexpr uint16_t kYear2100 = (120 << 9) | (1 << 5) | 1;  // newer than any file written now

std::string AsText(const test::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ZipDialogTest : public test::CleanStart {
 protected:
  void SetUp() override {
    CleanStart::SetUp();
    WriteFile("C:\\SRC\\A.TXT", AsText(test::SampleText(30000, 1)));
    WriteFile("C:\\SRC\\B.TXT", AsText(test::SampleText(20000, 2)));
    WriteFile("C:\\SRC\\C.DAT", AsText(test::RandomBytes(5000, 3)));
    std::filesystem::create_directories(Host("C:\\OUT"));
    std::filesystem::create_directories(Host("C:\\WORK"));
    Program().settings = Settings{};
    Program().settings.destDir = "C:\\OUT";
    Program().currentDir = "C:\\SRC";
    Program().workDir = "C:\\WORK";
    RefreshFlags() = ListRefreshFlags{};
    for (const char* f : {"C:\\SRC\\A.TXT", "C:\\SRC\\B.TXT", "C:\\SRC\\C.DAT"}) Mark(f);
  }

  void Mark(const std::string& path) {
    DosFindData found;
    ASSERT_EQ(DosFindFirst(path, kMarkSearchAttributes, found), kDosOk) << path;
    list.Insert(path, static_cast<int32_t>(found.size), found.stamp);
  }

  // Runs the dialog, driven by the function; its closing number.
  int Run(std::function<void(DialogDriver&)> drive) {
    Modals().OnDialog("ZIPDLG", std::move(drive));
    return ExecuteZipDialog(nullptr, list, engine, [this](const std::string& line) { log.push_back(line); });
  }
  static ZipDialog& Of(DialogDriver& d) { return dynamic_cast<ZipDialog&>(d.Target()); }

  // Go, with the status dialog's button pressed once the run pumps its messages (Okay ends the waiting
  // after the summary; Cancel stops the run).
  static void Go(DialogDriver& d, int statusButton = kStatusOkay) {
    ZipDialog& dialog = Of(d);
    test::Later([&dialog, statusButton] {
      ASSERT_NE(dialog.Status(), nullptr);
      DialogDriver(*dialog.Status()).Press(statusButton);
    });
    d.Press(kBtnGo);
  }

  // One run with the name, action radio and method radio; the dialog closed afterwards.
  ZipRunReport RunOnce(const std::string& name, int action, int method, std::function<void(DialogDriver&)> more = {}) {
    ZipRunReport report;
    Run([&](DialogDriver& d) {
      d.SetText(kZipName, name);
      d.ChooseRadio(action);
      d.ChooseRadio(method);
      if (more) more(d);
      Go(d);
      report = Of(d).LastRun();
      d.Press(kBtnCancel);
    });
    return report;
  }

  std::vector<std::string> MemberNames(const std::string& archive) {
    Engine reader;
    reader.OpenArchive(archive);
    EXPECT_EQ(reader.LastEngineError(), 0) << archive;
    ScopedEntryList entries(reader);
    SpecList all;
    reader.ReadDirectory(entries, all);
    std::vector<std::string> names;
    for (const ZipEntry* e = entries.head; e; e = e->next) names.emplace_back(e->Name());
    return names;
  }

  // C:\OUT\ARC.ZIP with stored members of these names, texts and dates.
  void PutArchive(const std::vector<std::tuple<std::string, std::string, uint16_t>>& members) {
    test::ZipArchive zip;
    for (const auto& [name, text, date] : members) {
      test::ZipMember m = test::Stored(name, text);
      m.date = date;
      zip.members.push_back(m);
    }
    WriteFile("C:\\OUT\\ARC.ZIP", AsText(test::BuildZip(zip)));
  }

  Lines ListNames() {
    Lines names;
    list.ForEach([&](const MasterEntry& e) { names.push_back(e.Name); });
    return names;
  }

  MasterList list;
  Engine engine;
  Lines log;
};

TEST_F(ZipDialogTest, OpeningShowsTheListTotalsAndTheSettings) {
  struct Case {
    ZipAction action;
    int method;
    int actionRadio, methodRadio;
  } cases[] = {{ZipAction::kFreshen, 3, kZipFreshen, kZipShrink}, {ZipAction::kAdd, 7, kZipAdd, kZipDeflate}};
  for (const Case& c : cases) {
    Program().settings.defaultName = "BACKUP";
    Program().settings.zipAction = c.action;
    Program().settings.compMethod = c.method;
    Program().settings.storePaths = true;
    Program().settings.destDir.clear();
    Run([&](DialogDriver& d) {
      const Lines lines = d.Lines(kZipList);
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[0].substr(0, 15), "A.TXT          ");
      EXPECT_EQ(lines[2].substr(0, 15), "C.DAT          ");
      EXPECT_EQ(lines[2].substr(23), "       5,000");
      EXPECT_EQ(d.Text(kZipTotals), "55,000 bytes in 3 files");
      EXPECT_EQ(d.Text(kZipName), "BACKUP");
      EXPECT_EQ(d.Text(kZipDestDir), "C:\\SRC");  // an empty destination becomes the marked directory
      EXPECT_TRUE(d.IsChecked(c.actionRadio));
      EXPECT_TRUE(d.IsChecked(c.methodRadio));
      EXPECT_TRUE(d.IsChecked(kZipStorePaths));
      EXPECT_FALSE(d.IsChecked(kZipFileComment));
      d.Press(kBtnCancel);
    });
  }
}

TEST_F(ZipDialogTest, GoRefusesWhatCannotRun) {
  struct Case {
    const char* what;
    std::string dest, name;
    int action;
    std::string message;
  } cases[] = {
      {"no destination", "", "X", kZipAdd, kInvalidDestinationText},
      {"a destination that is not there", "C:\\NOWHERE", "X", kZipAdd, kInvalidDestinationText},
      {"no name", "C:\\OUT", "", kZipAdd, kNoZipNameText},
      {"freshen of no archive", "C:\\OUT", "NONE", kZipFreshen, "NONE.ZIP not found!"},
      {"update of no archive", "C:\\OUT", "NONE", kZipUpdate, "NONE.ZIP not found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Modals().OnDialog("ZIPDLG", [&](DialogDriver& d) {
      d.SetText(kZipDestDir, c.dest);
      d.SetText(kZipName, c.name);
      d.ChooseRadio(c.action);
      d.Press(kBtnGo);
      d.Press(kBtnCancel);
    });
    Modals().Message(c.message);
    ExecuteZipDialog(nullptr, list, engine, nullptr);
  }
  // An empty list (after Rem Tags took every line) starts nothing either.
  list.Clear();
  Modals().OnDialog("ZIPDLG", [&](DialogDriver& d) {
    d.SetText(kZipName, "X");
    d.Press(kBtnGo);
    d.Press(kBtnCancel);
  });
  Modals().Message(kZipListEmptyText);
  ExecuteZipDialog(nullptr, list, engine, nullptr);
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\OUT\\X.ZIP")));
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\OUT\\NONE.ZIP")));
}

// Each method makes an archive that unzip tests and reads back to the files' bytes (Python's zipfile too,
// for the methods it knows); the summary and the log line follow the run.
TEST_F(ZipDialogTest, EachMethodMakesAnArchiveOthersRead) {
  CSK_REQUIRE_TOOL("unzip");
  struct Case {
    int radio;
    bool zipfileReads;
  } cases[] = {{kZipDeflate, true}, {kZipImplode, false}, {kZipShrink, false}, {kZipStore, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    const std::string name = "M" + std::to_string(c.radio);
    ZipRunReport report = RunOnce(name, kZipAdd, c.radio);
    ASSERT_EQ(report.result.outcome, actions::ZipOutcome::kDone);
    const std::filesystem::path archive = Host("C:\\OUT\\" + name + ".ZIP");
    EXPECT_EQ(test::UnzipTest(archive), "");
    EXPECT_EQ(test::UnzipMember(archive, "A.TXT"), test::SampleText(30000, 1));
    EXPECT_EQ(test::UnzipMember(archive, "C.DAT"), test::RandomBytes(5000, 3));
    if (c.zipfileReads) {
      test::ZipfileRead read = test::ReadWithZipfile(archive);
      EXPECT_EQ(read.error, "");
      ASSERT_EQ(read.members.size(), 3u);
      EXPECT_EQ(read.members[1].second, test::SampleText(20000, 2));
    }
    EXPECT_EQ(report.summary.substr(0, report.summary.find('\n')), "Compressed 3 files to " + name + ".ZIP");
    EXPECT_EQ(log.back(), "Created " + name + ".ZIP [55,000 bytes in 3 files]");
  }
  EXPECT_EQ(log.size(), 4u);
  EXPECT_EQ(ListNames().size(), 3u);  // adding takes nothing off the master list
}

// Freshen replaces only the member whose file is newer; update also adds the file that is in no member.
// Both take the files they matched to members off the master list.
TEST_F(ZipDialogTest, FreshenAndUpdateReplaceOnlyOlderMembers) {
  struct Case {
    int action;
    Lines members;
    Lines left;  // on the master list afterwards
    const char* logLine;
  } cases[] = {
      {kZipFreshen, {"A.TXT", "B.TXT"}, {"C:\\SRC\\C.DAT"}, "Freshened ARC.ZIP [20,000 bytes in 1 files]"},
      {kZipUpdate, {"A.TXT", "B.TXT", "C.DAT"}, {"C:\\SRC\\C.DAT"}, "Updated ARC.ZIP [25,000 bytes in 2 files]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logLine);
    list.Clear();
    for (const char* f : {"C:\\SRC\\A.TXT", "C:\\SRC\\B.TXT", "C:\\SRC\\C.DAT"}) Mark(f);
    PutArchive({{"A.TXT", "newer member", kYear2100}, {"B.TXT", "older member", kYear1990}});
    ZipRunReport report = RunOnce("ARC", c.action, kZipDeflate);
    ASSERT_EQ(report.result.outcome, actions::ZipOutcome::kDone);
    EXPECT_EQ(MemberNames("C:\\OUT\\ARC.ZIP"), c.members);
    test::ZipfileRead read = test::ReadWithZipfile(Host("C:\\OUT\\ARC.ZIP"));
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(AsText(read.members[0].second), "newer member");
    EXPECT_EQ(read.members[1].second, test::SampleText(20000, 2));
    EXPECT_EQ(ListNames(), c.left);
    EXPECT_EQ(log.back(), c.logLine);
  }
}

TEST_F(ZipDialogTest, MoveDeletesTheSourcesAndTheirLines) {
  Lines lines;
  ZipRunReport report;
  Run([&](DialogDriver& d) {
    d.SetText(kZipName, "MOVED");
    d.ChooseRadio(kZipMove);
    Go(d);
    report = Of(d).LastRun();
    lines = d.Lines(kZipList);
    EXPECT_EQ(d.Text(kZipTotals), "0 bytes in 0 files");
    d.Press(kBtnCancel);
  });
  ASSERT_EQ(report.result.outcome, actions::ZipOutcome::kDone);
  EXPECT_EQ(MemberNames("C:\\OUT\\MOVED.ZIP"), (Lines{"A.TXT", "B.TXT", "C.DAT"}));
  for (const char* f : {"C:\\SRC\\A.TXT", "C:\\SRC\\B.TXT", "C:\\SRC\\C.DAT"}) {
    EXPECT_FALSE(std::filesystem::exists(Host(f))) << f;
  }
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(ListNames().empty());
  EXPECT_TRUE(RefreshFlags().zipMovedFiles);
  EXPECT_NE(report.summary.find("\n3 files were MOVED"), std::string::npos);
}

// With HostNames=Yes the run stores host names (the long name, not its alias), and a move still takes the
// lines of the moved files off the list, which holds them by their DOS names.
TEST_F(ZipDialogTest, HostNamesSettingStoresLongNamesAndMoveStillClearsTheList) {
  const std::filesystem::path longFile = Host("C:\\SRC") / "a long name.txt";
  test::WriteFile(longFile, test::ToBytes("long"));
  std::string alias;
  ASSERT_EQ(HostToDosPath(longFile.string(), alias), kDosOk);
  Mark(alias);
  Program().settings.hostNames = true;
  ZipRunReport report = RunOnce("MOVED", kZipMove, kZipDeflate);
  ASSERT_EQ(report.result.outcome, actions::ZipOutcome::kDone);
  // In the list's order, by DOS name.
  EXPECT_EQ(MemberNames("C:\\OUT\\MOVED.ZIP"), (Lines{"A.TXT", "a long name.txt", "B.TXT", "C.DAT"}));
  EXPECT_FALSE(std::filesystem::exists(longFile));
  EXPECT_TRUE(ListNames().empty());
}

// The list holds two files by their aliases ~2 and ~3 of four long names of one short form; another
// program then deletes ~1, and the others are renumbered. The run zips and moves the files that were
// marked, not the ones their aliases name now, and leaves the unmarked ~4 alone.
TEST_F(ZipDialogTest, AMarkedFileIsTheOneZippedAfterItsAliasPassedToAnother) {
  list.Clear();
  std::map<char, std::filesystem::path> byNumber;
  for (const char* name : {"Bbbbbbbbb1.txt", "bbbbbbbbb1.txt", "BBbbbbbbb1.txt", "BBBbbbbbb1.txt"}) {
    const std::filesystem::path file = Host("C:\\SRC") / name;
    test::WriteFile(file, test::ToBytes(std::string("content of ") + name));
  }
  for (const auto& entry : std::filesystem::directory_iterator(Host("C:\\SRC"))) {
    std::string alias;
    ASSERT_EQ(HostToDosPath(entry.path().string(), alias), kDosOk);
    const std::string name = FileNamePart(alias);
    if (name.rfind("BBBBBB~", 0) != 0) continue;
    byNumber[name[7]] = entry.path();
    if (name == "BBBBBB~2.TXT" || name == "BBBBBB~3.TXT") Mark(alias);
  }
  ASSERT_EQ(byNumber.size(), 4u);
  ASSERT_EQ(ListNames().size(), 2u);
  std::filesystem::remove(byNumber['1']);
  ZipRunReport report = RunOnce("MOVED", kZipMove, kZipStore);
  ASSERT_EQ(report.result.outcome, actions::ZipOutcome::kDone);
  EXPECT_EQ(MemberNames("C:\\OUT\\MOVED.ZIP").size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(byNumber['2']));
  EXPECT_FALSE(std::filesystem::exists(byNumber['3']));
  EXPECT_TRUE(std::filesystem::exists(byNumber['4']));
  EXPECT_TRUE(ListNames().empty());
}

// Cancel in the status dialog: "Aborted by user!", nothing logged, no source deleted, a new archive
// removed and an old one byte for byte as it was (also for update, which rewrites the archive twice).
TEST_F(ZipDialogTest, CancelInTheStatusDialogUndoesTheRun) {
  struct Case {
    const char* what;
    int action;
    bool oldArchive;
  } cases[] = {{"move into a new archive", kZipMove, false},
               {"add to an old archive", kZipAdd, true},
               {"update of an old archive", kZipUpdate, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Host("C:\\OUT\\ARC.ZIP"));
    if (c.oldArchive) PutArchive({{"B.TXT", "older member", kYear1990}});
    const std::string before = c.oldArchive ? AsText(test::ReadFile(Host("C:\\OUT\\ARC.ZIP"))) : "";
    ZipRunReport report;
    Modals().OnDialog("ZIPDLG", [&](DialogDriver& d) {
      d.SetText(kZipName, "ARC");
      d.ChooseRadio(c.action);
      Go(d, kStatusCancel);
      report = Of(d).LastRun();
      d.Press(kBtnCancel);
    });
    Modals().Message(kAbortedText);
    ExecuteZipDialog(nullptr, list, engine, [this](const std::string& line) { log.push_back(line); });
    EXPECT_EQ(report.result.outcome, actions::ZipOutcome::kCancelled);
    EXPECT_TRUE(log.empty());
    for (const char* f : {"C:\\SRC\\A.TXT", "C:\\SRC\\B.TXT", "C:\\SRC\\C.DAT"}) {
      EXPECT_TRUE(std::filesystem::exists(Host(f))) << f;
    }
    if (c.oldArchive) {
      EXPECT_EQ(AsText(test::ReadFile(Host("C:\\OUT\\ARC.ZIP"))), before);
    } else {
      EXPECT_FALSE(std::filesystem::exists(Host("C:\\OUT\\ARC.ZIP")));
    }
    EXPECT_FALSE(std::filesystem::exists(Host("C:\\OUT\\ARC.!!!")));
    EXPECT_FALSE(std::filesystem::exists(Host("C:\\OUT\\ARC.!U!")));
  }
}

// 3,000,000 bytes on the list against a floppy of 1,457,664 free bytes: the question about an estimate of
// 1,501,024 bytes, and No writes nothing.
TEST_F(ZipDialogTest, TheFloppyEstimateAsksBeforeAnythingIsWritten) {
  MapDrives("C=" + C().string() + ";A=" + (C() / "FLOPPY").string() + ":1457664");
  std::filesystem::create_directories(C() / "FLOPPY");
  list.Clear();
  list.Insert("C:\\SRC\\A.TXT", 1000000, 0);
  list.Insert("C:\\SRC\\B.TXT", 2000000, 0);
  ZipRunReport report;
  report.started = true;
  Modals().OnDialog("ZIPDLG", [&](DialogDriver& d) {
    d.SetText(kZipDestDir, "A:\\");
    d.SetText(kZipName, "DISK");
    d.Press(kBtnGo);
    report = Of(d).LastRun();
    EXPECT_EQ(Of(d).FloppyDrive(), 1);
    d.Press(kBtnCancel);
  });
  Modals().Query(false, std::string("1,457,664 bytes are free on the target floppy.\n") +
                            "Zip file size approximates 1,501,024 bytes.\nDo you wish to try anyway?");
  ExecuteZipDialog(nullptr, list, engine, nullptr);
  EXPECT_FALSE(report.started);
  EXPECT_TRUE(std::filesystem::is_empty(C() / "FLOPPY"));
  EXPECT_TRUE(std::filesystem::is_empty(Host("C:\\WORK")));
}

// A floppy that fills during the copy: the message, nothing on the floppy, the archive kept in the work
// directory, nothing logged.
TEST_F(ZipDialogTest, AFloppyThatFillsUpKeepsTheArchiveInTheWorkDirectory) {
  MapDrives("C=" + C().string() + ";B=" + (C() / "FLOPPY").string() + ":8000");
  std::filesystem::create_directories(C() / "FLOPPY");
  Modals().OnDialog("ZIPDLG", [&](DialogDriver& d) {
    d.SetText(kZipDestDir, "B:\\");
    d.SetText(kZipName, "DISK");
    d.ChooseRadio(kZipStore);
    d.Press(kBtnGo);
    EXPECT_EQ(Of(d).LastRun().result.outcome, actions::ZipOutcome::kFloppyCopyFailed);
    d.Press(kBtnCancel);
  });
  Modals().Query(true).Message("DISK.ZIP does not fit on floppy drive B!\nIt is kept as C:\\WORK\\DISK.ZIP.");
  ExecuteZipDialog(nullptr, list, engine, [this](const std::string& line) { log.push_back(line); });
  EXPECT_TRUE(std::filesystem::is_empty(C() / "FLOPPY"));
  EXPECT_EQ(MemberNames("C:\\WORK\\DISK.ZIP"), (Lines{"A.TXT", "B.TXT", "C.DAT"}));
  EXPECT_TRUE(log.empty());
}

// The floppy that has room: built in the work directory, copied, the work copy gone.
TEST_F(ZipDialogTest, AFloppyWithRoomGetsTheArchive) {
  MapDrives("C=" + C().string() + ";A=" + (C() / "FLOPPY").string() + ":1457664");
  std::filesystem::create_directories(C() / "FLOPPY");
  ZipRunReport report = RunOnce("DISK", kZipAdd, kZipDeflate, [](DialogDriver& d) { d.SetText(kZipDestDir, "A:\\"); });
  ASSERT_EQ(report.result.outcome, actions::ZipOutcome::kDone);
  EXPECT_EQ(MemberNames("A:\\DISK.ZIP"), (Lines{"A.TXT", "B.TXT", "C.DAT"}));
  EXPECT_TRUE(std::filesystem::is_empty(Host("C:\\WORK")));
}

// The archive comment after the run and a comment for each file, from their dialogs; a second run with
// "Store Paths" checked stores the paths.
TEST_F(ZipDialogTest, CommentsAndStoredPaths) {
  Modals().OnDialog("ZIPDLG", [&](DialogDriver& d) {
    d.SetText(kZipName, "NOTES");
    d.SetCheck(kZipFileComment, true);
    d.SetCheck(kZipIndivComments, true);
    Go(d);
    d.SetCheck(kZipFileComment, false);
    d.SetCheck(kZipIndivComments, false);
    d.SetCheck(kZipStorePaths, true);
    d.SetText(kZipName, "PATHS");
    Go(d);
    d.Press(kBtnCancel);
  });
  for (const char* comment : {"first file", "", "third file"}) {
    Modals().OnDialog("COMMENTDLG", [comment](DialogDriver& d) {
      d.SetText(kCommentEdit, comment);
      d.Press(kBtnOk);
    });
  }
  Modals().OnDialog("ZIPCOMMENTDLG", [](DialogDriver& d) {
    EXPECT_EQ(d.Name().find("C:\\OUT\\NOTES.ZIP") != std::string::npos, true) << d.Name();
    d.SetText(kZipCommentEdit, "The archive's own comment");
    d.Press(kBtnOk);
  });
  ExecuteZipDialog(nullptr, list, engine, nullptr);

  Engine reader;
  reader.OpenArchive("C:\\OUT\\NOTES.ZIP");
  reader.SetOptions(kOptKeepComments);
  ScopedEntryList entries(reader);
  SpecList all;
  reader.ReadDirectory(entries, all);
  EXPECT_STREQ(reader.ArchiveCommentText(), "The archive's own comment");
  Lines comments;
  for (const ZipEntry* e = entries.head; e; e = e->next) {
    comments.push_back(e->comment ? std::string(reinterpret_cast<const char*>(e->comment), e->central.CommentLength())
                                  : "");
  }
  EXPECT_EQ(comments, (Lines{"first file", "", "third file"}));
  EXPECT_EQ(MemberNames("C:\\OUT\\PATHS.ZIP"), (Lines{"SRC/A.TXT", "SRC/B.TXT", "SRC/C.DAT"}));
}

TEST_F(ZipDialogTest, RemTagsTakesTheSelectedLineOffTheList) {
  Run([&](DialogDriver& d) {
    d.SelectLine(kZipList, 1);
    d.Press(kBtnRemoveTags);
    EXPECT_EQ(d.Lines(kZipList).size(), 2u);
    EXPECT_EQ(d.Text(kZipTotals), "35,000 bytes in 2 files");
    EXPECT_TRUE(d.HasFocus(kZipList));
    d.Press(kBtnCancel);
  });
  EXPECT_EQ(ListNames(), (Lines{"C:\\SRC\\A.TXT", "C:\\SRC\\C.DAT"}));
}

}  // namespace
}  // namespace csk
