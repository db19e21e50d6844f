// The settings editor run by the main window's command 113: the file shown whole and written back as
// edited (its own line ends kept), a file that cannot be read or is too long for the field never written,
// a failed write keeping the dialog open and the file as it was, and the engine's comment text emptied
// around every run.
#include "app/ini_dialog.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <algorithm>
#include <fstream>

#include "engine/engine.h"
#include "main_window_fixture.h"
#include "platform/files/dos_files.h"
#include "resources/ids/inidlg.h"
#include "support/zip_builder.h"

namespace csk::test {
namespace {

// Runs the settings editor through the main window's menu command and checks what reaches the disk
// and the log. The dialog is modal, so each test first registers a script with Modals().OnDialog;
// SendCommand then opens the dialog, the script edits the field and presses a button, and control
// returns once the dialog has closed. The INI file or its path is set up before Open, so the
// window starts with it. Afterwards the tests compare the file's raw bytes and the last log
// message, which stays at the start-up line when nothing was saved.
class IniDialogTest : public MainWindowTest {
 protected:
  // Binary mode keeps carriage returns visible, so the tests can tell the two kinds of line end
  // apart.
  std::string IniBytes() {
    std::ifstream in(Host(kIniPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A field that is not a QPlainTextEdit counts as not read-only.
  static bool IsReadOnly(DialogDriver& d) {
    auto* edit = qobject_cast<QPlainTextEdit*>(WidgetOf(d.Item(kIniText)));
    return edit != nullptr && edit->isReadOnly();
  }
};

TEST_F(IniDialogTest, ShowsTheWholeFileAndWritesTheEditedTextBack) {
  WriteIni("[GeneralDefaults]\r\nWinX=10\r\n");
  MainWindow& main = Open();
  Modals().OnDialog("INIDLG", [&](DialogDriver& d) {
    EXPECT_EQ(d.Target().Title(), "Editing CSK.INI");
    EXPECT_EQ(d.Text(kIniText), "[GeneralDefaults]\r\nWinX=10\r\n");
    EXPECT_FALSE(IsReadOnly(d));
    EXPECT_EQ(d.Item(kIniOk).GetRect().Width(), 63) << "picture buttons";
    EXPECT_EQ(d.Item(kIniCancel).GetRect().Height(), 39);
    d.SetText(kIniText, "[GeneralDefaults]\r\nWinX=50");
    d.Press(kIniOk);
  });
  main.SendCommand(kCmdEditIni);
  // The checks inside a script run only if the dialog opens, so the test also asks that the script
  // was used.
  Modals().ExpectAllUsed();
  EXPECT_EQ(IniBytes(), "[GeneralDefaults]\r\nWinX=50") << "exactly the field's text, no line end added";
  EXPECT_EQ(LastLogMessage(), "Edited CSK.INI");
  EXPECT_EQ(Program().settings.winX, 10) << "the running program keeps what it read";
}

// The field works with CR LF, and FileTextOf turns the edited text back to the line ends of the
// original given as its second argument: "a\r\nb\r\n" stays as it is for "x\r\ny" but becomes
// "a\nb\n" for "x\ny".
TEST_F(IniDialogTest, AFileWithLineFeedsOnlyKeepsThem) {
  WriteIni("[ZipDefaults]\nDefaultName=\n");
  MainWindow& main = Open();
  Modals().OnDialog("INIDLG", [&](DialogDriver& d) {
    d.SetText(kIniText, "[ZipDefaults]\r\nDefaultName=BACKUP\r\n");
    d.Press(kIniOk);
  });
  main.SendCommand(kCmdEditIni);
  EXPECT_EQ(IniBytes(), "[ZipDefaults]\nDefaultName=BACKUP\n");
  EXPECT_EQ(FileTextOf("a\r\nb\r\n", "x\r\ny"), "a\r\nb\r\n");
  EXPECT_EQ(FileTextOf("a\r\nb\r\n", "x\ny"), "a\nb\n");
}

TEST_F(IniDialogTest, CancelWritesNothing) {
  WriteIni("[GeneralDefaults]\r\n");
  MainWindow& main = Open();
  Modals().OnDialog("INIDLG", [&](DialogDriver& d) {
    d.SetText(kIniText, "changed");
    d.Press(kIniCancel);
  });
  main.SendCommand(kCmdEditIni);
  EXPECT_EQ(IniBytes(), "[GeneralDefaults]\r\n");
  EXPECT_EQ(LastLogMessage(), "Started Caskell");
}

// The field holds the error text in place of the file. Even after that text is replaced, Ok must
// not create the missing file.
TEST_F(IniDialogTest, AFileThatCannotBeReadIsSaidSoAndOkWritesNothing) {
  Program().iniPath = "C:\\CSK\\MISSING.INI";
  MainWindow& main = Open();
  Modals().OnDialog("INIDLG", [&](DialogDriver& d) {
    EXPECT_EQ(d.Text(kIniText), "Unable to load CSK.INI!");
    d.SetText(kIniText, "[GeneralDefaults]");
    d.Press(kIniOk);
  });
  main.SendCommand(kCmdEditIni);
  Modals().ExpectAllUsed();
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\CSK\\MISSING.INI")));
  EXPECT_EQ(LastLogMessage(), "Started Caskell");
}

TEST_F(IniDialogTest, AFileTooLongForTheFieldIsShownReadOnlyAndNeverWritten) {
  // 19 characters of heading and line end plus 9000 semicolons make 9019, more than kIniEditLimit.
  // Saving the shortened text would cut off the rest of the file.
  const std::string longFile = "[GeneralDefaults]\r\n" + std::string(9000, ';');
  WriteIni(longFile);
  MainWindow& main = Open();
  Modals()
      .OnDialog("INIDLG",
                [&](DialogDriver& d) {
                  EXPECT_EQ(d.Text(kIniText), longFile.substr(0, kIniEditLimit));
                  EXPECT_TRUE(IsReadOnly(d));
                  d.Press(kIniOk);
                })
      .Message(kIniReadOnlyText);
  main.SendCommand(kCmdEditIni);
  Modals().ExpectAllUsed();
  EXPECT_EQ(IniBytes(), longFile);
  EXPECT_EQ(LastLogMessage(), "Started Caskell");
}

TEST_F(IniDialogTest, AFailedWriteKeepsTheDialogOpenAndTheFileAsItWas) {
  WriteIni("[GeneralDefaults]\r\nWinX=10\r\n");
  MainWindow& main = Open();
  Modals().OnDialog("INIDLG", [&](DialogDriver& d) {
    d.SetText(kIniText, "[GeneralDefaults]\r\nWinX=99\r\n");
    const int beeps = BeepCount();
    // Injected inside the script, after the INI file was written and the window opened, so that
    // the save is what meets the error. The beeps are compared with the count taken just before,
    // since the counter may already have run.
    DosInjectFault(DosFaultOp::kWrite, 1, kDosWriteError);
    d.Press(kIniOk);
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_TRUE(static_cast<Dialog&>(d.Target()).IsRunning()) << "the dialog stays open";
    // The old bytes must still be there, which a save that emptied the file before writing would
    // fail.
    EXPECT_EQ(IniBytes(), "[GeneralDefaults]\r\nWinX=10\r\n");
    DosClearFaults();
    // Once the disk takes it, Ok writes it.
    d.Press(kIniOk);
  });
  main.SendCommand(kCmdEditIni);
  Modals().ExpectAllUsed();
  EXPECT_EQ(IniBytes(), "[GeneralDefaults]\r\nWinX=99\r\n");
  EXPECT_EQ(LastLogMessage(), "Edited CSK.INI");
}

TEST_F(IniDialogTest, TheEnginesCommentTextIsEmptyWhileTheEditorRunsAndAfterIt) {
  WriteIni("[GeneralDefaults]\r\n");
  ZipArchive archive;
  archive.members.push_back(Stored("A.TXT", "a"));
  archive.comment = "made for the test";
  const Bytes bytes = BuildZip(archive);
  WriteFile("C:\\DATA\\NOTE.ZIP", std::string(bytes.begin(), bytes.end()));
  MainWindow& main = Open();
  // Reading an archive with a comment fills the comment text.
  Engine& engine = main.ProgramEngine();
  engine.OpenArchive("C:\\DATA\\NOTE.ZIP");
  ScopedEntryList entries(engine);
  engine.ReadDirectory(entries, SpecList{});
  // Without a comment in the buffer first, finding it empty later would prove nothing.
  ASSERT_EQ(std::string(engine.ArchiveCommentText()), archive.comment);
  // A starting value other than the empty string shows whether the script ran at all.
  std::string whileOpen = "unset";
  Modals().OnDialog("INIDLG", [&](DialogDriver& d) {
    whileOpen = engine.ArchiveCommentText();
    d.Press(kIniCancel);
  });
  main.SendCommand(kCmdEditIni);
  EXPECT_EQ(whileOpen, "");
  const char* text = engine.ArchiveCommentText();
  // Looks at the whole buffer, because clearing just the first byte would also read as an empty
  // string while "ade for the test" stayed behind it.
  EXPECT_TRUE(std::all_of(text, text + kCommentTextSize, [](char c) { return c == 0; }));
  engine.CloseArchive();
}

}  // namespace
}  // namespace csk::test
