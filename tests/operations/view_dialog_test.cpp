// The archive viewer end to end, offscreen: its lines and texts, tagging by the layer's calls and by real
// clicks and keys, the comment field storing on focus loss and the changed comments saved on close (and
// the unedited ones kept whole), View of a text member and of a nested archive (also a self-extracting
// .EXE), UnZip of the tagged members, Delete and the view rebuilt, and an archive of 65,535 members.
#include "operations/view_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/program_values.h"
#include "platform/files/dos_files.h"
#include "platform/window/window_qt.h"
#include "resources/ids/buttons.h"
#include "resources/ids/unzipdlg.h"
#include "resources/ids/viewdlg.h"
#include "resources/ids/zipcommentdlg.h"
#include "support/host_files.h"
#include "support/ui/test_app.h"
#include "ui/kit_state.h"
#include "unzip_fixture.h"
#include "viewer/text_viewer.h"

namespace csk::test {
namespace {

constexpr const char* kArchive = "C:\\DATA\\A.ZIP";
// 300 characters in two unlike halves, so a comment that was cut or had its second half lost no
// longer compares equal after a rewrite.
const std::string kLongComment = std::string(150, 'L') + std::string(150, 'M');

// The byte counts expected below come from these four texts: 14 + 8 + 1,000 + 5 = 1,027. A change
// to a text, or to the order of the members, moves the totals and the line numbers in the tests.
ZipArchive Sample() {
  ZipArchive archive = TextArchive({{"SRC/MAIN.C", "int main() {}\n"},
                                    {"README.TXT", "read me\n"},
                                    {"NOTES.TXT", std::string(1000, 'n')},
                                    {"LONG.TXT", "long\n"}});
  archive.members[0].comment = "the main program";
  archive.members[0].date = 0x5A6C;  // 2025-03-12
  archive.members[0].time = 0x7A2F;  // 15:17:30
  archive.members[3].comment = kLongComment;
  return archive;
}

struct ViewDialogTest : UnzipFixture {
  // Runs the viewer on the archive; drive acts in it once it runs (and closes it, or queues what will).
  void View(const std::function<void(ArchiveViewer&, DialogDriver&)>& drive,
            const std::string& path = kArchive) {
    Modals().OnDialog("VIEWDLG",
                      [&drive](DialogDriver& d) { drive(dynamic_cast<ArchiveViewer&>(d.Target()), d); });
    EXPECT_TRUE(RunArchiveViewer(nullptr, engine, Log(), path));
  }
  // The comments of the archive's members as stored now.
  std::vector<std::string> StoredComments(const std::string& path = kArchive) {
    Engine reader;
    reader.OpenArchive(path);
    reader.SetOptions(kOptKeepComments);
    ScopedEntryList list(reader);
    reader.ReadDirectory(list, SpecList{});
    std::vector<std::string> comments;
    for (const ZipEntry* e = list.head; e != nullptr; e = e->next) {
      comments.emplace_back(
          e->comment ? std::string(reinterpret_cast<const char*>(e->comment), e->central.CommentLength())
                     : std::string());
    }
    reader.CloseArchive();
    return comments;
  }
  // Once the text viewer of this file runs: its first line is checked and it is closed.
  // UnZip, with the unzip dialog answered: this destination, "Go".
  void UnzipInto(DialogDriver& d, const std::string& destination) {
    Modals().OnDialog("UNZIPDLG", [destination](DialogDriver& u) {
      u.SetText(kUnzipDest, destination);
      u.Press(kBtnGo);
    });
    d.Press(kBtnUnzip);
  }
  static void CloseTextViewer(const std::string& path) {
    Later([path]() {
      Window* viewer = FindTopWindow("Viewing: " + path);
      ASSERT_NE(viewer, nullptr) << path;
      EXPECT_GT(dynamic_cast<TextViewer&>(*viewer).List().count, 0);
      viewer->CloseWindow();
    });
  }
  // The file browser: a script in C:\TOOLS that adds the path it is given to C:\BROWSED.TXT.
  void MakeBrowser() {
    WriteFile("C:\\TOOLS\\BROWSE.EXE", "#!/bin/sh\necho \"$1\" >> BROWSED.TXT\n");
    std::filesystem::permissions(Host("C:\\TOOLS\\BROWSE.EXE"), std::filesystem::perms::owner_all);
    Program().settings.fileBrowser = "C:\\TOOLS\\BROWSE.EXE";
  }
  // A real click on a line of the list.
  static void ClickLine(ArchiveViewer& v, int line, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const int rh = v.List().rowHeight;
    Click(WidgetOf(v.List()), QPoint(20, (line - (v.List().top - 1)) * rh + rh / 2), mods);
  }
};

TEST_F(ViewDialogTest, LinesTotalsAndTheCurrentMemberShow) {
  MakeArchive(kArchive, Sample());
  View([](ArchiveViewer& v, DialogDriver& d) {
    EXPECT_EQ(d.Target().Title(), kArchive);
    ASSERT_EQ(v.List().count, 4);
    // The stored date and time in the viewer's form: 15:17:30 becomes 03:17P, without the seconds.
    // Both sizes are 14, as the sample's members take as many bytes packed as unpacked.
    EXPECT_EQ(v.List().GetItemText(1), "MAIN.C                14          14  03-12-25  03:17P");
    EXPECT_EQ(v.List().GetItemText(1).size(), kViewLineWidth);
    EXPECT_EQ(d.Text(kViewTotals), "1,027 bytes compressed to 1,027 bytes in 4 files.");
    EXPECT_EQ(d.Text(kViewTaggedCount), "0 files tagged");
    EXPECT_EQ(d.Text(kViewTaggedBytes), "0 bytes tagged");
    EXPECT_EQ(v.List().Caret(), 0);
    EXPECT_EQ(d.Text(kViewDirectory), "SRC");
    EXPECT_EQ(d.Text(kViewComment), "the main program");
    EXPECT_EQ(HelpMode, 104);
    ClickLine(v, 1);
    EXPECT_EQ(d.Text(kViewDirectory), "") << "a member without a directory empties it";
    EXPECT_EQ(d.Text(kViewComment), "");
    d.Press(kBtnCancel);
  });
  // The help mode of the viewer, 104, is put back to 100 once it has closed.
  EXPECT_EQ(HelpMode, 100);
}

TEST_F(ViewDialogTest, ClicksAndKeysTagLinesAndTheCountsFollow) {
  MakeArchive(kArchive, Sample());
  View([](ArchiveViewer& v, DialogDriver& d) {
    ClickLine(v, 0);
    ClickLine(v, 2, Qt::ControlModifier);
    ClickLine(v, 3, Qt::ControlModifier);
    EXPECT_EQ(v.List().TaggedLines(), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(d.Text(kViewTaggedCount), "3 files tagged");
    // MAIN.C, NOTES.TXT and LONG.TXT: 14 + 1,000 + 5.
    EXPECT_EQ(d.Text(kViewTaggedBytes), "1,019 bytes tagged");
    ClickLine(v, 2, Qt::ControlModifier);
    EXPECT_EQ(d.Text(kViewTaggedCount), "2 files tagged") << "Control+click untags";
    ClickLine(v, 1);
    ClickLine(v, 3, Qt::ShiftModifier);
    EXPECT_EQ(v.List().TaggedLines(), (std::vector<int32_t>{1, 2, 3}));
    // Home without Shift moves the caret and leaves its line as the sole tagged one, which is then
    // the start for Shift+End.
    Key(WidgetOf(v.List()), Qt::Key_Home);
    EXPECT_EQ(v.List().TaggedLines(), (std::vector<int32_t>{0}));
    Key(WidgetOf(v.List()), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(d.Text(kViewTaggedCount), "4 files tagged");
    Key(WidgetOf(v.List()), Qt::Key_Space);
    EXPECT_EQ(d.Text(kViewTaggedCount), "3 files tagged") << "Space toggles the caret line";
    d.Press(kBtnCancel);
  });
}

TEST_F(ViewDialogTest, EditedCommentsAreSavedOnCloseAndUneditedOnesStayWhole) {
  MakeArchive(kArchive, Sample());
  View([this](ArchiveViewer& v, DialogDriver& d) {
    d.TypeInto(kViewComment, "changed");
    ClickLine(v, 1);  // the field loses the focus: the text goes to MAIN.C
    EXPECT_EQ(v.Entries()[0].comment, "changed");
    EXPECT_TRUE(v.Entries()[0].edited);
    EXPECT_EQ(d.Text(kViewComment), "") << "the field shows README.TXT's comment";
    ClickLine(v, 0);
    d.TypeInto(kViewComment, "");
    ClickLine(v, 2);
    EXPECT_EQ(v.Entries()[0].comment, " ") << "a cleared comment is one blank";
    // No click follows, so the text is still in the field when the viewer is closed. Closing has
    // to store it first, or "notes" would be missing from the archive below.
    d.TypeInto(kViewComment, "notes");
    // An expected question or message is queued before the press that raises it, because the press
    // runs the whole modal exchange before it returns.
    Modals().Query(true, "Save your changed comments?");
    d.Press(kBtnCancel);
  });
  // README.TXT was shown in the field but not edited and stays empty. LONG.TXT keeps its 300
  // characters through the rewrite.
  EXPECT_EQ(StoredComments(), (std::vector<std::string>{" ", "", "notes", kLongComment}));
  EXPECT_EQ(logLines, (std::vector<std::string>{std::string("Saved changed comments to ") + kArchive}));
}

TEST_F(ViewDialogTest, ChangedCommentsAreDroppedOnNo) {
  MakeArchive(kArchive, Sample());
  View([this](ArchiveViewer& v, DialogDriver& d) {
    d.TypeInto(kViewComment, "changed");
    ClickLine(v, 1);
    Modals().Query(false, "Save your changed comments?");
    d.Press(kBtnCancel);
  });
  EXPECT_EQ(StoredComments(), (std::vector<std::string>{"the main program", "", "", kLongComment}));
  EXPECT_TRUE(logLines.empty());
}

TEST_F(ViewDialogTest, ViewOfATextMemberExtractsItIntoTheWorkDirectoryAndDeletesItAfter) {
  MakeArchive(kArchive, Sample());
  View([this](ArchiveViewer& v, DialogDriver& d) {
    ClickLine(v, 1);
    CloseTextViewer("C:\\WORK\\README.TXT");
    d.Press(kBtnView);
    // The press has returned, so the text viewer is closed and the extracted copy must be gone
    // already, while the archive viewer is still open.
    EXPECT_FALSE(Exists("C:\\WORK\\README.TXT"));
    d.Press(kBtnCancel);
  });
  EXPECT_EQ(logLines, (std::vector<std::string>{std::string("Viewed README.TXT from ") + kArchive}));
}

// A file of the member's name in the work directory is the user's: View neither replaces nor removes it,
// and takes the member through a folder of its own there, which it removes after.
TEST_F(ViewDialogTest, ViewLeavesAFileOfTheSameNameInTheWorkDirectoryAlone) {
  MakeArchive(kArchive, Sample());
  WriteFile("C:\\WORK\\README.TXT", "the user's own notes");
  View([this](ArchiveViewer& v, DialogDriver& d) {
    ClickLine(v, 1);
    CloseTextViewer("C:\\WORK\\~CSKV000.$$$\\README.TXT");
    d.Press(kBtnView);
    d.Press(kBtnCancel);
  });
  EXPECT_EQ(ReadDosFile("C:\\WORK\\README.TXT"), "the user's own notes");
  EXPECT_FALSE(Exists("C:\\WORK\\~CSKV000.$$$"));
  EXPECT_EQ(logLines, (std::vector<std::string>{std::string("Viewed README.TXT from ") + kArchive}));
}

// Here a file browser shows what is viewed: a script that notes the path it is given.
TEST_F(ViewDialogTest, EnterAndADoubleClickInTheListViewToo) {
  MakeArchive(kArchive, Sample());
  MakeBrowser();
  View([](ArchiveViewer& v, DialogDriver& d) {
    ClickLine(v, 2);
    Key(WidgetOf(v.List()), Qt::Key_Return);
    const int rh = v.List().rowHeight;
    DoubleClick(WidgetOf(v.List()), QPoint(20, rh + rh / 2));
    d.Press(kBtnCancel);
  });
  EXPECT_EQ(ReadDosFile("C:\\BROWSED.TXT"), "C:\\WORK\\NOTES.TXT\nC:\\WORK\\README.TXT\n");
  EXPECT_EQ(logLines, (std::vector<std::string>{std::string("Viewed NOTES.TXT from ") + kArchive,
                                                std::string("Viewed README.TXT from ") + kArchive}));
}

// The browser is started with the file's path as its one argument, in the current directory, and waited for.
TEST_F(ViewDialogTest, AConfiguredFileBrowserShowsTheMember) {
  MakeArchive(kArchive, Sample());
  MakeBrowser();
  View([](ArchiveViewer& v, DialogDriver& d) {
    ClickLine(v, 1);
    d.Press(kBtnView);
    d.Press(kBtnCancel);
  });
  EXPECT_EQ(ReadDosFile("C:\\BROWSED.TXT"), "C:\\WORK\\README.TXT\n");
  EXPECT_FALSE(Exists("C:\\WORK\\README.TXT"));
  EXPECT_EQ(logLines, (std::vector<std::string>{std::string("Viewed README.TXT from ") + kArchive}));
}

TEST_F(ViewDialogTest, ViewOfAnInnerArchiveOpensANestedViewerThatNeverAsks) {
  ZipArchive archive = Sample();
  const Bytes inner = BuildZip(TextArchive({{"X.TXT", "x"}, {"Y.TXT", "y"}}));
  archive.members.push_back(Stored("SUB/INNER.ZIP", std::string(inner.begin(), inner.end())));
  archive.comment = "old comment";
  MakeArchive(kArchive, archive);
  View([this](ArchiveViewer& v, DialogDriver& d) {
    ClickLine(v, 4);
    // Registered from within the outer viewer's handler, so this one serves the second VIEWDLG,
    // which the View press opens.
    Modals().OnDialog("VIEWDLG", [](DialogDriver& nested) {
      auto& n = dynamic_cast<ArchiveViewer&>(nested.Target());
      EXPECT_EQ(nested.Target().Title(), "C:\\WORK\\INNER.ZIP");
      ASSERT_EQ(n.Entries().size(), 2u);
      nested.TypeInto(kViewComment, "dropped");
      nested.Press(kBtnCancel);  // a nested viewer closes without the question
    });
    d.Press(kBtnView);
    EXPECT_FALSE(Exists("C:\\WORK\\INNER.ZIP"));
    // One line, from the outer viewer: the nested one logs nothing, and its edited comment is
    // dropped.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], std::string("Viewed INNER.ZIP from ") + kArchive);
    EXPECT_EQ(v.Entries().size(), 5u) << "the outer viewer's members stay";
    // The archive comment goes to the outer archive, whatever the nested viewer opened meanwhile.
    Modals().OnDialog("ZIPCOMMENTDLG", [](DialogDriver& c) {
      EXPECT_EQ(c.Target().Title(), kArchive);
      EXPECT_EQ(c.Text(kZipCommentEdit), "old comment");
      c.TypeInto(kZipCommentEdit, "Sources, 1994");
      c.Press(kBtnOk);
    });
    d.Press(kBtnComment);
    d.Press(kBtnCancel);
  });
  EXPECT_EQ(logLines.back(), std::string("Modified comment for ") + kArchive);
  Engine reader;
  reader.OpenArchive(kArchive);
  ScopedEntryList list(reader);
  reader.ReadDirectory(list, SpecList{});
  EXPECT_STREQ(reader.ArchiveCommentText(), "Sources, 1994");
  // Rewriting the archive comment must leave the five members in place.
  EXPECT_EQ(list.count, 5u);
}

// A self-extracting program among the members is viewed as the archive behind its program; an .EXE without
// one is a file like any other and goes to the text viewer.
TEST_F(ViewDialogTest, ViewOfASelfExtractingExeOpensANestedViewerAndOfAPlainExeTheTextViewer) {
  ZipArchive archive = Sample();
  ZipArchive inner = TextArchive({{"X.TXT", "x"}, {"Y.TXT", "y"}, {"Z.TXT", "z"}});
  const std::string program = "\x7f" "ELF" + std::string(300, '\1') + "\n";
  inner.prefix.assign(program.begin(), program.end());  // the stub before the archive; offsets count it
  const Bytes sfx = BuildZip(inner);
  archive.members.push_back(Stored("SETUP.EXE", std::string(sfx.begin(), sfx.end())));
  archive.members.push_back(Stored("TOOL.EXE", program + "no archive here\n"));
  MakeArchive(kArchive, archive);
  View([this](ArchiveViewer& v, DialogDriver& d) {
    ClickLine(v, 4);
    Modals().OnDialog("VIEWDLG", [](DialogDriver& nested) {
      EXPECT_EQ(nested.Target().Title(), "C:\\WORK\\SETUP.EXE");
      EXPECT_EQ(dynamic_cast<ArchiveViewer&>(nested.Target()).Entries().size(), 3u);
      nested.Press(kBtnCancel);
    });
    Later([]() {  // shown as text instead: a failure, and the viewer closed so that the test goes on
      if (Window* text = FindTopWindow("Viewing: C:\\WORK\\SETUP.EXE")) {
        ADD_FAILURE() << "SETUP.EXE went to the text viewer";
        text->CloseWindow();
      }
    });
    d.Press(kBtnView);
    EXPECT_FALSE(Exists("C:\\WORK\\SETUP.EXE"));
    ClickLine(v, 5);
    CloseTextViewer("C:\\WORK\\TOOL.EXE");
    d.Press(kBtnView);
    d.Press(kBtnCancel);
  });
  EXPECT_EQ(logLines, (std::vector<std::string>{std::string("Viewed SETUP.EXE from ") + kArchive,
                                                std::string("Viewed TOOL.EXE from ") + kArchive}));
}

TEST_F(ViewDialogTest, UnzipTakesTheTaggedMembers) {
  MakeArchive(kArchive, Sample());
  ASSERT_EQ(DosMakeDir("C:\\OUT"), kDosOk);
  View([this](ArchiveViewer& v, DialogDriver& d) {
    v.List().TagOnly({1, 2});
    UnzipInto(d, "C:\\OUT");
    EXPECT_EQ(HelpMode, 104);
    d.Press(kBtnCancel);
  });
  EXPECT_EQ(ReadDosFile("C:\\OUT\\README.TXT"), "read me\n");
  EXPECT_EQ(ReadDosFile("C:\\OUT\\NOTES.TXT"), std::string(1000, 'n'));
  EXPECT_FALSE(Exists("C:\\OUT\\MAIN.C"));
  EXPECT_EQ(logLines, (std::vector<std::string>{std::string("Unzipped from ") + kArchive,
                                                std::string("Extracted 2 files from ") + kArchive}));
}

TEST_F(ViewDialogTest, DeleteRemovesTheTaggedMembersAndShowsTheRest) {
  MakeArchive(kArchive, Sample());
  View([this](ArchiveViewer& v, DialogDriver& d) {
    v.List().TagOnly({0, 2});
    Modals().Message("2 files deleted from zip.");
    d.Press(kBtnDelete);
    ASSERT_EQ(v.Entries().size(), 2u);
    EXPECT_EQ(v.Entries()[0].name, "README.TXT");
    EXPECT_EQ(v.Entries()[1].name, "LONG.TXT");
    // The list was rebuilt, and the tags must go with the old lines: a tag kept by number would
    // now stand on another member. The 13 bytes are README.TXT's 8 and LONG.TXT's 5.
    EXPECT_EQ(d.Text(kViewTaggedCount), "0 files tagged");
    EXPECT_EQ(d.Text(kViewTotals), "13 bytes compressed to 13 bytes in 2 files.");
    // Deleting the last members is a case of its own: the viewer stays open on an empty list, and
    // its buttons must cope with having no current line.
    v.List().TagAll();
    Modals().Message("2 files deleted from zip.");
    d.Press(kBtnDelete);
    EXPECT_EQ(v.List().count, 0);
    d.Press(kBtnView);  // no line: nothing happens
    d.Press(kBtnCancel);
  });
  EXPECT_EQ(logLines, (std::vector<std::string>{std::string("Deleted 2 files from ") + kArchive,
                                                std::string("Deleted 2 files from ") + kArchive}));
  EXPECT_EQ(StoredComments().size(), 0u);
}

// Members whose names are UTF-8 (flag bit 11) or code page 437 are tagged and deleted by name like any
// other: the viewer selects them by the form of the name the engine matches in, and only the tagged one goes.
TEST_F(ViewDialogTest, MembersWithNonAsciiNamesAreDeletedByTheirTag) {
  // The first name holds é as two UTF-8 bytes, the second è as the single code page 437 byte 8A. A
  // hex escape runs on while hex digits follow, so the v after \x8A and the dot after \xA9 are
  // what end them.
  ZipArchive archive = TextArchive({{"caf\xC3\xA9.txt", "utf-8"}, {"na\x8Ave.txt", "cp437"}, {"PLAIN.TXT", "p"}});
  archive.members[0].flags = 0x0800;  // the name is UTF-8
  MakeArchive(kArchive, archive);
  View([this](ArchiveViewer& v, DialogDriver& d) {
    ASSERT_EQ(v.Entries().size(), 3u);
    v.List().TagOnly({0});
    Modals().Message("1 files deleted from zip.");
    d.Press(kBtnDelete);
    ASSERT_EQ(v.Entries().size(), 2u);
    v.List().TagOnly({0});
    Modals().Message("1 files deleted from zip.");
    d.Press(kBtnDelete);
    ASSERT_EQ(v.Entries().size(), 1u);
    EXPECT_EQ(v.Entries()[0].name, "PLAIN.TXT");
    d.Press(kBtnCancel);
  });
  EXPECT_EQ(StoredComments().size(), 1u);
}

// Two UTF-8 names of characters 1252 cannot hold show as one 1252 form; deleting the tagged one keeps the
// other.
TEST_F(ViewDialogTest, DeletingOneOfTwoNamesOfOneFormKeepsTheOther) {
  ZipArchive archive = TextArchive({{"\xE6\x97\xA5\xE6\x9C\xAC.txt", "one"}, {"\xE4\xB8\xAD\xE5\x9B\xBD.txt", "two"}});
  for (ZipMember& m : archive.members) m.flags = 0x0800;  // the names are UTF-8
  MakeArchive(kArchive, archive);
  ASSERT_EQ(DosMakeDir("C:\\OUT"), kDosOk);
  MakeBrowser();
  View([this](ArchiveViewer& v, DialogDriver& d) {
    ASSERT_EQ(v.Entries().size(), 2u);
    ASSERT_EQ(v.Entries()[0].storedName, v.Entries()[1].storedName);  // the case this is about
    // UnZip of the second takes the second alone.
    v.List().TagOnly({1});
    UnzipInto(d, "C:\\OUT");
    std::string out;
    ASSERT_EQ(DosToHostPath("C:\\OUT", out), kDosOk);
    std::vector<std::string> written;
    for (const auto& f : std::filesystem::directory_iterator(out)) written.push_back(test::ReadText(f.path()));
    EXPECT_EQ(written, (std::vector<std::string>{"two"}));
    // View of the second extracts the second alone into the work directory, and removes it after.
    ClickLine(v, 1);
    d.Press(kBtnView);
    std::string work;
    ASSERT_EQ(DosToHostPath("C:\\WORK", work), kDosOk);
    EXPECT_TRUE(std::filesystem::is_empty(work));
    EXPECT_EQ(ReadDosFile("C:\\BROWSED.TXT").substr(0, 8), "C:\\WORK\\");
    v.List().TagOnly({0});
    Modals().Message("1 files deleted from zip.");
    d.Press(kBtnDelete);
    ASSERT_EQ(v.Entries().size(), 1u);
    EXPECT_EQ(v.Entries()[0].wholeName, "\xE4\xB8\xAD\xE5\x9B\xBD.txt");
    d.Press(kBtnCancel);
  });
}

// A full disk at the first write fails each rewrite; the archive stays as it was and the viewer says so.
TEST_F(ViewDialogTest, FailedDeleteCommentAndRewriteAreReported) {
  MakeArchive(kArchive, Sample());
  View([this](ArchiveViewer& v, DialogDriver& d) {
    v.List().TagOnly({1});
    // Fails the first write from here on, so it is armed just before the step under test and armed
    // again for the next two.
    DosInjectFault(DosFaultOp::kWrite, 1, kDosWriteError);
    Modals().Message(kMembersNotDeletedText);
    d.Press(kBtnDelete);
    EXPECT_EQ(v.Entries().size(), 4u);
    Modals().OnDialog("ZIPCOMMENTDLG", [](DialogDriver& c) {
      c.TypeInto(kZipCommentEdit, "new");
      c.Press(kBtnOk);
    });
    Modals().Message(kArchiveCommentNotWrittenText);
    DosInjectFault(DosFaultOp::kWrite, 1, kDosWriteError);
    d.Press(kBtnComment);
    d.TypeInto(kViewComment, "changed");
    ClickLine(v, 1);
    // Both are queued ahead: the Yes starts the rewrite, the rewrite fails, and the message
    // follows. The viewer closes all the same.
    Modals().Query(true, kSaveCommentsQuestion).Message(kCommentsNotUpdatedText);
    DosInjectFault(DosFaultOp::kWrite, 1, kDosWriteError);
    d.Press(kBtnCancel);
  });
  // Cleared before the archive is read back, so that no fault left over reaches the check or a
  // later test.
  DosClearFaults();
  EXPECT_EQ(StoredComments(), (std::vector<std::string>{"the main program", "", "", kLongComment}));
  EXPECT_TRUE(logLines.empty());
}

TEST_F(ViewDialogTest, AnArchiveOf65535MembersOpensAndTagsAll) {
  ZipArchive archive;
  // 65,535 is the highest number the 16-bit member count of a ZIP end record can hold. With one
  // byte per member, the byte totals equal the member count.
  archive.members.reserve(65535);
  for (int i = 0; i < 65535; ++i) archive.members.push_back(Stored("D/F" + std::to_string(i) + ".TXT", "x"));
  MakeArchive(kArchive, archive);
  View([](ArchiveViewer& v, DialogDriver& d) {
    EXPECT_EQ(v.List().count, 65535);
    EXPECT_EQ(d.Text(kViewTotals), "65,535 bytes compressed to 65,535 bytes in 65535 files.");
    v.List().TagAll();
    EXPECT_EQ(d.Text(kViewTaggedCount), "65535 files tagged");
    Key(WidgetOf(v.List()), Qt::Key_End);
    // current counts from 1, so after End it is 65535, the line of the member numbered 65534.
    EXPECT_EQ(v.List().GetItemText(v.List().current).substr(0, 12), "F65534.TXT  ");
    // End without Shift also replaces the 65,535 tags with the one on the last line.
    EXPECT_EQ(d.Text(kViewTaggedCount), "1 files tagged");
    d.Press(kBtnCancel);
  });
}

TEST_F(ViewDialogTest, ANameLongerThanItsColumnIsCutOnlyInTheLine) {
  const std::string name = "DOCS/" + std::string(40, 'N') + ".TXT";
  MakeArchive(kArchive, TextArchive({{name, "n"}}));
  ASSERT_EQ(DosMakeDir("C:\\OUT"), kDosOk);
  View([&name](ArchiveViewer& v, DialogDriver& d) {
    // The line shows the first 12 of the name's 44 characters, without the directory, while the
    // entry keeps the full stored name with DOCS/ in front.
    EXPECT_EQ(v.List().GetItemText(1).substr(0, 12), std::string(12, 'N'));
    EXPECT_EQ(v.Entries()[0].storedName, name);
    d.Press(kBtnCancel);
  });
}

}  // namespace
}  // namespace csk::test
