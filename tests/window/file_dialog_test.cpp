// The standard file dialogs over a temporary drive map: listing by mask and file type, opening
// directories (the current directory follows), several files chosen, a typed name, and a custom
// template whose hook sees the commands first.
#include <gtest/gtest.h>

#include <QListWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files/dos_files.h"
#include "platform/window/file_dialog.h"
#include "platform/window/message_box.h"
#include "resources/ids/buttons.h"
#include "support/test_paths.h"
#include "window_test_support.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(Control list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetItemText(i));
  return out;
}

std::string CurrentDir() {
  std::string d;
  DosGetCurrentDir(0, d);
  return d;
}

// A drive C: over a fresh folder: \DOCS with A.TXT, B.TXT, C.DAT and the folder SUB, and \OTHER.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    for (const char* f : {"DOCS/A.TXT", "DOCS/B.TXT", "DOCS/C.DAT"}) {
      fs::create_directories((tmp.path() / f).parent_path());
      std::ofstream(tmp.path() / f) << "x";
    }
    fs::create_directories(tmp.path() / "DOCS" / "SUB");
    fs::create_directories(tmp.path() / "OTHER");
    const char* old = std::getenv("CSK_DRIVES");
    oldDrives = old ? old : "";
    hadDrives = old != nullptr;
    setenv("CSK_DRIVES", ("C=" + tmp.str()).c_str(), 1);
    DosResetDrives();
    ASSERT_EQ(DosChangeDir("C:\\DOCS"), kDosOk);
  }
  void TearDown() override {
    if (hadDrives) {
      setenv("CSK_DRIVES", oldDrives.c_str(), 1);
    } else {
      unsetenv("CSK_DRIVES");
    }
    DosResetDrives();
  }
  TempDir tmp;
  std::string oldDrives;
  bool hadDrives = false;
};

TEST_F(FileDialogTest, ListsByMaskOpensDirectoriesAndReturnsSeveralFiles) {
  FileDialog dlg(nullptr, FileDialogKind::kOpen);
  dlg.Filters() = {{"All Files", "*.*"}, {"TXT Files", "*.TXT"}};
  dlg.SetFileName("*.*");
  dlg.SetOptions(kOfnAllowMultiSelect | kOfnHideReadOnly);
  Application::Instance()->Post([&]() {
    EXPECT_EQ(Lines(dlg.Item(kIdFileList)), (std::vector<std::string>{"A.TXT", "B.TXT", "C.DAT"}));
    EXPECT_EQ(dlg.Item(kIdDirLine).GetText(), "C:\\DOCS");
    EXPECT_FALSE(dlg.Item(kIdReadOnly).IsVisible());
    // The second file type, chosen with the keyboard.
    dlg.Item(kIdFileTypes).Focus();
    Key(WidgetOf(dlg.Item(kIdFileTypes)), Qt::Key_Down);
    EXPECT_EQ(Lines(dlg.Item(kIdFileList)), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_EQ(dlg.Item(kIdFileNameEdit).GetText(), "*.TXT");
    // A typed mask is applied and leaves the dialog open.
    QWidget* edit = WidgetOf(dlg.Item(kIdFileNameEdit));
    dlg.Item(kIdFileNameEdit).SetText("");
    Type(edit, "*.DAT");
    Key(edit, Qt::Key_Return);
    EXPECT_TRUE(dlg.IsRunning());
    EXPECT_EQ(Lines(dlg.Item(kIdFileList)), std::vector<std::string>{"C.DAT"});
    // Opening SUB, then the root, makes each the current directory.
    Control dirs = dlg.Item(kIdDirList);
    const int sub = dirs.GetCount() - 1;
    ASSERT_EQ(dirs.GetItemText(sub), "    SUB");
    DoubleClick(WidgetOf(dirs), LineCentre(dirs, sub));
    EXPECT_EQ(CurrentDir(), "C:\\DOCS\\SUB");
    EXPECT_EQ(dlg.Directory(), "C:\\DOCS\\SUB");
    DoubleClick(WidgetOf(dlg.Item(kIdDirList)), LineCentre(dlg.Item(kIdDirList), 0));
    EXPECT_EQ(CurrentDir(), "C:\\");
    EXPECT_EQ(Lines(dlg.Item(kIdDirList)), (std::vector<std::string>{"C:\\", "  DOCS", "  OTHER"}));
    // A typed directory name opens it; then two files are picked with the mouse.
    dlg.Item(kIdFileNameEdit).Focus();
    dlg.Item(kIdFileNameEdit).SetText("docs");
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(CurrentDir(), "C:\\DOCS");
    dlg.Item(kIdFileNameEdit).SetText("*.TXT");
    Key(edit, Qt::Key_Return);
    Control files = dlg.Item(kIdFileList);
    Click(WidgetOf(files), LineCentre(files, 0));
    Click(WidgetOf(files), LineCentre(files, 1), Qt::ControlModifier);
    EXPECT_EQ(dlg.SelectedFiles(), (std::vector<std::string>{"C:\\DOCS\\A.TXT", "C:\\DOCS\\B.TXT"}));
    EXPECT_EQ(dlg.Item(kIdFileNameEdit).GetText(), "A.TXT B.TXT");
    dlg.Item(kIdFileNameEdit).Focus();
    Key(edit, Qt::Key_Return);
  });
  EXPECT_EQ(dlg.Execute(), kIdOk);
  EXPECT_EQ(dlg.FileName(), "C:\\DOCS A.TXT B.TXT");
}

// A custom template with the standard lists and its own button; the hook records the directory list's
// actions before the standard handling runs and ends the dialog with its button's number.
constexpr ControlTemplate kHookControls[] = {
    {ControlKind::kEdit, kIdFileNameEdit, "", 4, 4, 80, 12, kWsTabStop},
    {ControlKind::kListBox, kIdFileList, "", 4, 20, 80, 60, kWsTabStop | kLbsSort},
    {ControlKind::kStatic, kIdDirLine, "", 90, 4, 80, 10, kSsNoPrefix},
    {ControlKind::kListBox, kIdDirList, "", 90, 20, 80, 60, kWsTabStop},
    {ControlKind::kPushButton, kIdOk, "OK", 4, 84, 40, 14, kWsTabStop | kBsDefPushButton},
    {ControlKind::kPushButton, kIdCancel, "Cancel", 48, 84, 40, 14, kWsTabStop},
    {ControlKind::kPushButton, kBtnZip, "&Zip", 92, 84, 40, 14, kWsTabStop},
};
constexpr DialogTemplate kHookDialogs[] = {{"HOOKDLG", "Mark Files", 0, 0, 180, 104, 0, 0, kHookControls}};
constexpr ResourceSet kHookResources = {kHookDialogs, {}, {}, {}, {}};

class HookedDialog : public FileDialog {
 public:
  HookedDialog() : FileDialog(nullptr, FileDialogKind::kOpen, "HOOKDLG") {}
  bool OnCommand(int id, int code, intptr_t lParam) override {
    if (id == kIdDirList) dirActionsSeenIn.push_back(Directory());
    if (id == kBtnZip) {
      EndDialog(kBtnZip);
      return true;
    }
    return FileDialog::OnCommand(id, code, lParam);
  }
  std::vector<std::string> dirActionsSeenIn;
};

TEST_F(FileDialogTest, CustomTemplateHookSeesCommandsFirst) {
  AddResources(kHookResources);
  HookedDialog dlg;
  dlg.SetFileName("*.*");
  Application::Instance()->Post([&]() {
    EXPECT_EQ(Lines(dlg.Item(kIdFileList)).size(), 3u);
    Control dirs = dlg.Item(kIdDirList);
    DoubleClick(WidgetOf(dirs), LineCentre(dirs, dirs.GetCount() - 1));
    EXPECT_EQ(CurrentDir(), "C:\\DOCS\\SUB");
    Click(WidgetOf(dlg.Item(kBtnZip)));
  });
  EXPECT_EQ(dlg.Execute(), kBtnZip);
  ASSERT_FALSE(dlg.dirActionsSeenIn.empty());
  EXPECT_EQ(dlg.dirActionsSeenIn.front(), "C:\\DOCS");  // before the standard handling changed it
  RemoveResources(kHookResources);
}

TEST_F(FileDialogTest, TypedNameMustExistWhenAskedAndEndsTheDialogWithItsFullPath) {
  FileDialog dlg(nullptr, FileDialogKind::kOpen);
  dlg.SetOptions(kOfnFileMustExist);
  const int boxes = MessageBoxCount();
  Application::Instance()->Post([&]() {
    QWidget* edit = WidgetOf(dlg.Item(kIdFileNameEdit));
    PresetMessageBoxAnswer(kIdOk);
    dlg.Item(kIdFileNameEdit).SetText("nope.txt");
    Key(edit, Qt::Key_Return);
    EXPECT_TRUE(dlg.IsRunning());
    EXPECT_EQ(MessageBoxCount(), boxes + 1);
    dlg.Item(kIdFileNameEdit).SetText("b.txt");
    Key(edit, Qt::Key_Return);
  });
  EXPECT_EQ(dlg.Execute(), kIdOk);
  EXPECT_EQ(dlg.FileName(), "C:\\DOCS\\B.TXT");
}

TEST_F(FileDialogTest, CancelGivesNoFileAndNoChangeDirPutsTheDirectoryBack) {
  FileDialog dlg(nullptr, FileDialogKind::kSave);
  dlg.SetOptions(kOfnNoChangeDir);
  Application::Instance()->Post([&]() {
    DoubleClick(WidgetOf(dlg.Item(kIdDirList)), LineCentre(dlg.Item(kIdDirList), 0));
    EXPECT_EQ(CurrentDir(), "C:\\");
    Click(WidgetOf(dlg.Item(kIdCancel)));
  });
  EXPECT_EQ(dlg.Execute(), kIdCancel);
  EXPECT_EQ(dlg.FileName(), "");
  EXPECT_EQ(CurrentDir(), "C:\\DOCS");
}

}  // namespace
}  // namespace csk::test
