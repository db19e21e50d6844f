// The kit as a part of dialogs that are not KitDialogs: a standard open dialog extended by a template of
// its own (picture buttons and panels beside the standard lists) and a hook that handles the buttons'
// commands, and a plain Dialog that takes the kit after its window exists.
#include "ui/dialog_kit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files/dos_files.h"
#include "platform/window/file_dialog.h"
#include "resources/ids/buttons.h"
#include "resources/ids/filedlg.h"
#include "resources/kit_resources.h"
#include "support/test_paths.h"
#include "ui/kit_state.h"
#include "ui_test_support.h"

namespace csk {
namespace {

namespace fs = std::filesystem;
using test::App;

constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kGray = Rgb(128, 128, 128);
constexpr Color kLtGray = Rgb(192, 192, 192);

// Control numbers of the test template KITFILEDLG beyond the standard ones.
constexpr int kFilesFrame = 100;
constexpr int kDirsFrame = 101;
constexpr int kFakeDefault = 1;

constexpr uint32_t kTab = kWsTabStop;

constexpr ControlTemplate kKitFileControls[] = {
    {ControlKind::kFrame, kFilesFrame, "", 4, 4, 100, 118, 0},
    {ControlKind::kStatic, kIdFileNameLabel, "File &Name:", 8, 8, 90, 8, 0},
    {ControlKind::kEdit, kIdFileNameEdit, "", 8, 18, 92, 12, kTab | kEsAutoHScroll},
    {ControlKind::kListBox, kIdFileList, "", 8, 34, 92, 84, kTab | kLbsSort | kWsVScroll},
    {ControlKind::kFrame, kDirsFrame, "", 110, 4, 100, 118, 0},
    {ControlKind::kStatic, -1, "&Directories:", 114, 8, 90, 8, 0},
    {ControlKind::kStatic, kIdDirLine, "", 114, 18, 92, 10, kSsNoPrefix},
    {ControlKind::kListBox, kIdDirList, "", 114, 32, 92, 66, kTab | kWsVScroll},
    {ControlKind::kStatic, kIdDrivesLabel, "Dri&ves:", 114, 100, 92, 8, 0},
    {ControlKind::kComboBox, kIdDrives, "", 114, 108, 92, 60, kTab | kCbsDropDownList},
    {ControlKind::kOwnerButton, kBtnView, "&View", 218, 4, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnZip, "&Zip", 218, 28, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnFileCancel, "Cancel", 218, 52, 32, 20, kTab},
    {ControlKind::kCheckBox, kIdReadOnly, "&Read Only", 218, 80, 40, 10, kCtlHidden},
    {ControlKind::kPushButton, kFakeDefault, "fake 1", 218, 96, 20, 10, kCtlHidden | kBsDefPushButton},
};
constexpr DialogTemplate kKitFileDialogs[] = {
    {"KITFILEDLG", "Mark Files", 10, 10, 256, 126, 0, 0, kKitFileControls}};
constexpr ResourceSet kKitFileResources = {kKitFileDialogs, {}, {}, {}, {}};

// The standard open dialog with the kit's buttons and panels; its hook takes the picture buttons.
class KitFileDialog : public FileDialog {
 public:
  KitFileDialog() : FileDialog(nullptr, FileDialogKind::kOpen, "KITFILEDLG") { DialogKit::Of(*this); }
  void SetupWindow() override {
    FileDialog::SetupWindow();
    MakePanel(*this, kFilesFrame, PanelKind::kSunken);
    MakePanel(*this, kDirsFrame, PanelKind::kSunken);
    for (int id : {kBtnView, kBtnZip, kBtnFileCancel}) {
      MakeBitmapButton(*this, id);
      PlaceBitmapButton(*this, id, false);
    }
  }
  bool OnCommand(int id, int code, intptr_t lParam) override {
    if (code == kBnClicked) {
      switch (id) {
        case kBtnView:
          viewed.push_back(Directory());
          return true;
        case kBtnZip:
          EndDialog(kBtnZip);
          return true;
        case kBtnFileCancel:
          return StandardCommand(kIdCancel, kBnClicked);
        default:
          break;
      }
    }
    return FileDialog::OnCommand(id, code, lParam);
  }
  std::vector<std::string> viewed;  // the directory each View was pressed in
};

// A drive C: over a fresh folder with \DOCS (A.TXT, B.TXT, C.DAT and the folder SUB).
class DialogKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    AddResources(kKitFileResources);
    for (const char* f : {"DOCS/A.TXT", "DOCS/B.TXT", "DOCS/C.DAT"}) {
      fs::create_directories((tmp.path() / f).parent_path());
      std::ofstream(tmp.path() / f) << "x";
    }
    fs::create_directories(tmp.path() / "DOCS" / "SUB");
    const char* old = std::getenv("CSK_DRIVES");
    hadDrives = old != nullptr;
    oldDrives = old ? old : "";
    setenv("CSK_DRIVES", ("C=" + tmp.str()).c_str(), 1);
    DosResetDrives();
    ASSERT_EQ(DosChangeDir("C:\\DOCS"), kDosOk);
  }
  void TearDown() override {
    RemoveResources(kKitFileResources);
    if (hadDrives) {
      setenv("CSK_DRIVES", oldDrives.c_str(), 1);
    } else {
      unsetenv("CSK_DRIVES");
    }
    DosResetDrives();
  }
  test::TempDir tmp;
  std::string oldDrives;
  bool hadDrives = false;
};

std::vector<std::string> Lines(Control list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetItemText(i));
  return out;
}

TEST_F(DialogKitTest, FileDialogShowsPictureButtonsPanelsAndTheKitColours) {
  KitFileDialog dlg;
  dlg.SetFileName("*.*");
  bool ran = false;
  test::Later([&]() {
    ran = true;
    DialogKit* kit = DialogKit::Find(dlg);
    ASSERT_NE(kit, nullptr);
    // The standard part is there and working.
    EXPECT_EQ(Lines(dlg.Item(kIdFileList)), (std::vector<std::string>{"A.TXT", "B.TXT", "C.DAT"}));
    // Picture buttons at 63 x 39 showing their normal faces.
    for (int id : {kBtnView, kBtnZip, kBtnFileCancel}) {
      ASSERT_NE(kit->Button(id), nullptr) << id;
      const Rect r = dlg.Item(id).GetRect();
      EXPECT_EQ(r.Width(), kFaceWidth) << id;
      EXPECT_EQ(r.Height(), kFaceHeight) << id;
      const Bitmap face = LoadBitmap(id + kNormalFaceOffset);
      const QImage shot = test::Shot(WidgetOf(dlg.Item(id)));
      for (int y = 2; y < kFaceHeight; y += 9) {
        for (int x = 2; x < kFaceWidth; x += 9) EXPECT_EQ(test::PixelOf(shot, x, y), face.Pixel(x, y)) << id;
      }
    }
    // Sunken panels in place of the frames, on the pattern background.
    const QImage surface = test::Shot(SurfaceOf(dlg));
    for (int id : {kFilesFrame, kDirsFrame}) {
      EXPECT_TRUE(kit->IsPanel(id));
      EXPECT_FALSE(dlg.Item(id).IsVisible());
      const Rect r = dlg.Item(id).GetRect();
      EXPECT_EQ(test::PixelOf(surface, r.left - 1, r.top + 20), kGray) << "left edge of " << id;
      EXPECT_EQ(test::PixelOf(surface, r.right, r.top + 20), kWhite) << "right edge of " << id;
    }
    const Bitmap pattern = LoadBitmap(kLgrayBrushBitmap);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x)
        EXPECT_EQ(test::PixelOf(surface, x, y), pattern.Pixel(x, y)) << x << "," << y;
    }
    // The file list takes the kit's gray; the directory list keeps the system's window colour.
    const QImage files = test::Shot(WidgetOf(dlg.Item(kIdFileList)));
    const QImage dirs = test::Shot(WidgetOf(dlg.Item(kIdDirList)));
    EXPECT_EQ(test::PixelOf(files, files.width() / 2, files.height() - 6), kLtGray);
    EXPECT_EQ(test::PixelOf(dirs, dirs.width() / 2, dirs.height() - 6), kWhite);
    dlg.EndDialog(kIdCancel);
  });
  EXPECT_EQ(dlg.Execute(), kIdCancel);
  EXPECT_TRUE(ran);
}

TEST_F(DialogKitTest, PictureButtonCommandsReachTheHookBesideTheStandardHandling) {
  struct Case {
    int button;
    int result;
  } cases[] = {{kBtnZip, kBtnZip}, {kBtnFileCancel, kIdCancel}};
  for (const Case& c : cases) {
    KitFileDialog dlg;
    dlg.SetFileName("*.*");
    test::Later([&]() {
      // View is the hook's and leaves the dialog open; a directory opened meanwhile goes the standard way.
      test::Click(WidgetOf(dlg.Item(kBtnView)));
      Control dirs = dlg.Item(kIdDirList);
      dirs.Focus();
      dirs.SetCurSel(dirs.GetCount() - 1);
      dlg.SendMessage(kWmCommand, MakeLong(kIdDirList, kLbnDblClk), 0);
      test::Click(WidgetOf(dlg.Item(kBtnView)));
      EXPECT_TRUE(dlg.IsRunning());
      test::Click(WidgetOf(dlg.Item(c.button)));
    });
    EXPECT_EQ(dlg.Execute(), c.result) << c.button;
    EXPECT_EQ(dlg.viewed, (std::vector<std::string>{"C:\\DOCS", "C:\\DOCS\\SUB"}));
    DosChangeDir("C:\\DOCS");
  }
}

TEST(DialogKit, APlainDialogTakesTheKitAfterItsWindowExists) {
  App();
  TabTarget = Control();
  Dialog d(nullptr, test::KitTestTemplate());
  ASSERT_TRUE(d.Create());
  d.Show(ShowState::kNormal);
  EXPECT_EQ(DialogKit::Find(d), nullptr);
  MakeBitmapButton(d, test::kGoButton);
  PlaceBitmapButton(d, test::kGoButton, false);
  MakeOverwriteEdit(d, test::kEditOne, 10);
  DialogKit* kit = DialogKit::Find(d);
  ASSERT_NE(kit, nullptr);
  EXPECT_EQ(MakeOverwriteEdit(d, test::kEditOne, 5), kit->Edit(test::kEditOne)) << "one field, a new length";
  EXPECT_EQ(d.Item(test::kEditOne).TextLimit(), 5u);
  // Colours came with the late attachment, the button draws its face.
  const QImage list = test::Shot(WidgetOf(d.Item(test::kListId)));
  EXPECT_EQ(test::PixelOf(list, list.width() / 2, list.height() / 2), kLtGray);
  const QImage go = test::Shot(WidgetOf(d.Item(test::kGoButton)));
  EXPECT_EQ(test::PixelOf(go, 30, 20), LoadBitmap(test::kGoButton + kNormalFaceOffset).Pixel(30, 20));
  // Tab in the overwrite field walks on through the dialog's own next-control request.
  d.Item(test::kEditOne).Focus();
  QTest::keyClick(WidgetOf(d.Item(test::kEditOne)), Qt::Key_Tab);
  PumpAll();
  EXPECT_TRUE(d.Item(test::kEditMulti).HasFocus());
  // A new run forgets the buttons and fields of the last one.
  d.Destroy();
  EXPECT_EQ(kit->Button(test::kGoButton), nullptr);
  EXPECT_EQ(kit->Edit(test::kEditOne), nullptr);
}

}  // namespace
}  // namespace csk
