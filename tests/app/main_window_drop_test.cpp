// Files dropped on the main window (one archive alone goes to the unzip dialog; anything else joins the
// master list and the drop dialog is asked), and the command-line file: handled when the window is set
// up, and handed over later by a second copy with command 111.
#include <gtest/gtest.h>

#include <cstring>

#include "app/program_dialogs.h"
#include "main_window_fixture.h"
#include "marking/mark_counters.h"
#include "platform/files/dos_files.h"
#include "resources/ids/buttons.h"
#include "resources/ids/dropdlg.h"
#include "resources/ids/msgdlg.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"

namespace csk::test {
namespace {

std::string DropText(int n) { return "Captured " + std::to_string(n) + " dropped files."; }

// The drop dialog, showing the count, closed with "Cancel".
ModalPresets& CancelDrop(ModalPresets& modals, int n) {
  return modals.OnDialog("DROPDLG", [n](DialogDriver& d) {
    EXPECT_EQ(d.Text(kDropText), DropText(n));
    d.Press(kBtnCancel);
  });
}

// The mark dialog, closed with its "Cancel".
ModalPresets& CancelMark(ModalPresets& modals) {
  return modals.OnDialog("MARKDLG", [](DialogDriver& d) { d.Press(kBtnFileCancel); });
}

class DropTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    WriteFile("C:\\DATA\\BACKUP.ZIP", "PK-not-really");
    WriteFile("C:\\DATA\\NOTES.TXT", "0123456789");
    WriteFile("C:\\DATA\\lower.zip", "pk");
    Open();
    Program().currentDir = "C:\\DATA";
  }
  // Drops the files (DOS paths on C:) as the platform delivers them; true when the drop was released.
  bool Drop(const std::vector<std::string>& dosPaths) {
    std::vector<std::string> hosts;
    for (const std::string& p : dosPaths) hosts.push_back(Host(p).string());
    DropHandle drop(hosts);
    Main().SendMessage(kWmDropFiles, reinterpret_cast<uintptr_t>(&drop));
    return drop.IsReleased();
  }
};

TEST_F(DropTest, OneArchiveAloneGoesToTheUnzipDialogAndJoinsNothing) {
  Modals().OnDialog("MSGDLG", [&](DialogDriver& d) {
    EXPECT_EQ(d.Text(kMsgText), "BACKUP.ZIP not a ZIP, is empty, or is corrupted!");
    d.Press(kMsgContinue);
  });
  MarkedBytes = 12;
  EXPECT_TRUE(Drop({"C:\\DATA\\BACKUP.ZIP"}));
  EXPECT_EQ(Main().Marked().Count(), 0u);
  EXPECT_EQ(MarkedBytes, 0);
  EXPECT_EQ(HelpMode, 100);
  EXPECT_EQ(Main().RightPane().ShownText(), "C:\\DATA");
}

TEST_F(DropTest, AnArchiveWithAnotherFileJoinsTheListAndTheDropDialogCountsBoth) {
  CancelDrop(Modals(), 2);
  EXPECT_TRUE(Drop({"C:\\DATA\\NOTES.TXT", "C:\\DATA\\BACKUP.ZIP"}));
  ASSERT_EQ(Main().Marked().Count(), 2u);
  EXPECT_EQ(Main().Marked().At(0).Name, "C:\\DATA\\BACKUP.ZIP");
  EXPECT_EQ(Main().Marked().At(1).Name, "C:\\DATA\\NOTES.TXT");
  EXPECT_EQ(Main().Marked().ListBytes(), 13 + 10);
  // The same files again: nothing joins, and the count is still of the files dropped.
  CancelDrop(Modals(), 2);
  EXPECT_TRUE(Drop({"C:\\DATA\\NOTES.TXT", "C:\\DATA\\BACKUP.ZIP"}));
  EXPECT_EQ(Main().Marked().Count(), 2u);
  EXPECT_EQ(Main().Marked().ListBytes(), 23);
}

TEST_F(DropTest, AnArchiveNamedInLowerCaseIsAFileLikeAnyOther) {
  // The search reports the name in the file's own case, and only ".ZIP" in capitals names an archive.
  CancelDrop(Modals(), 1);
  EXPECT_TRUE(Drop({"C:\\DATA\\lower.zip"}));
  ASSERT_EQ(Main().Marked().Count(), 1u);
  EXPECT_EQ(Main().Marked().At(0).Name, "C:\\DATA\\lower.zip");
}

TEST_F(DropTest, AMissingFileIsLeftOutButCounted) {
  CancelDrop(Modals(), 2);
  EXPECT_TRUE(Drop({"C:\\DATA\\NOTES.TXT", "C:\\DATA\\GONE.TXT"}));
  ASSERT_EQ(Main().Marked().Count(), 1u);
  EXPECT_EQ(Main().Marked().At(0).Name, "C:\\DATA\\NOTES.TXT");
}

TEST_F(DropTest, AnEmptyDropIsNotReleasedAndDoesNothing) {
  const int shown = KitDialogCount();
  EXPECT_FALSE(Drop({}));
  EXPECT_EQ(KitDialogCount(), shown);
}

TEST_F(DropTest, AFullListLeavesTheRestOutAndSaysSo) {
  for (size_t i = 0; i + 1 < kMasterListLimit; ++i) Main().Marked().Insert("C:\\F" + std::to_string(i), 0, 0);
  CancelDrop(Modals().Message(kMasterListFullText), 2);
  EXPECT_TRUE(Drop({"C:\\DATA\\NOTES.TXT", "C:\\DATA\\BACKUP.ZIP"}));
  EXPECT_EQ(Main().Marked().Count(), kMasterListLimit);
  EXPECT_GE(Main().Marked().IndexOf("C:\\DATA\\NOTES.TXT"), 0) << "the first one still joined";
  EXPECT_EQ(Main().Marked().IndexOf("C:\\DATA\\BACKUP.ZIP"), -1);
}

class CommandLineTest : public MainWindowTest {};

TEST_F(CommandLineTest, AnExistingFileMakesItsDirectoryCurrentAndOpensTheMarkDialog) {
  WriteFile("C:\\DATA\\BACKUP.ZIP", "pk");
  Program().commandLineFile = "C:\\DATA\\BACKUP.ZIP";
  CancelMark(Modals());
  Open();  // the mark dialog's command is posted, and handled by the pump
  Modals().ExpectAllUsed();
  EXPECT_EQ(Main().commands, std::vector<int>{kCmdMarkFiles});
  EXPECT_EQ(Program().commandLineFile, "C:\\DATA\\BACKUP.ZIP");
  EXPECT_EQ(Program().currentDir, "C:\\DATA");
}

TEST_F(CommandLineTest, ANameWithoutADirectoryIsLookedForInTheCurrentDirectory) {
  WriteFile("C:\\BACKUP.ZIP", "pk");
  Program().commandLineFile = "BACKUP.ZIP";
  CancelMark(Modals());
  Open();
  Modals().ExpectAllUsed();
  EXPECT_EQ(Program().commandLineFile, "BACKUP.ZIP");
}

TEST_F(CommandLineTest, AFileThatIsNotThereIsDroppedWithoutAWord) {
  WriteFile("C:\\DATA\\OTHER.ZIP", "pk");
  for (const char* file : {"C:\\DATA\\BACKUP.ZIP", "C:\\NOWHERE\\BACKUP.ZIP", "C:\\DATA"}) {
    SCOPED_TRACE(file);
    Program().commandLineFile = file;
    RecordingMainWindow& main = Open();
    EXPECT_TRUE(main.commands.empty());
    EXPECT_EQ(Program().commandLineFile, "");
    main.Destroy();
  }
}

TEST_F(CommandLineTest, ASecondCopyHandsOverItsFileCutTo79Characters) {
  MainWindow& main = Open();
  const std::string handed = "C:\\" + std::string(97, 'X');
  CancelMark(Modals());
  main.SendCommand(kCmdSelectFiles, reinterpret_cast<intptr_t>(handed.c_str()));
  Modals().ExpectAllUsed();
  EXPECT_EQ(Program().commandLineFile, handed.substr(0, 79));
  // Without a text the file stays as it was.
  CancelMark(Modals());
  main.SendCommand(kCmdSelectFiles);
  EXPECT_EQ(Program().commandLineFile, handed.substr(0, 79));
}

// The mark dialog stand-in: a window that records what it is sent.
class MarkDialogStandIn : public Window {
 public:
  MarkDialogStandIn() : Window(nullptr) {}
  bool OnCommand(int id, int, intptr_t) override {
    commands.push_back(id);
    return true;
  }
  std::vector<int> commands;
};

TEST_F(CommandLineTest, WhileTheMarkDialogIsOpenAHandedOverFileGoesToIt) {
  MainWindow& main = Open();
  MarkDialogStandIn markDialog;
  Modals().OnDialog("MARKDLG", [&](DialogDriver& d) {
    main.SetMarkDialog(&markDialog);
    // A second copy without a name changes nothing in the open dialog.
    main.SendCommand(kCmdSelectFiles);
    EXPECT_TRUE(markDialog.commands.empty());
    // With an archive's name the open dialog opens it; no second mark dialog opens.
    const std::string handed = "C:\\DATA\\BACKUP.ZIP";
    main.SendCommand(kCmdSelectFiles, reinterpret_cast<intptr_t>(handed.c_str()));
    EXPECT_EQ(markDialog.commands, std::vector<int>{kCmdMarkOpenCommandLine});
    EXPECT_EQ(Program().commandLineFile, handed);
    d.Press(kBtnFileCancel);
  });
  main.SendCommand(kCmdMarkFiles);
  Modals().ExpectAllUsed();
  EXPECT_FALSE(main.IsMarkDialogOpen());
}

}  // namespace
}  // namespace csk::test
