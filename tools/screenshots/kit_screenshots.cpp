// Pictures of the kit: every dialog and control drawn offscreen and saved as PNG files into the folder
// given on the command line, plus a sheet of all picture-button faces and icons at twice their size, and
// a standard open dialog that carries the kit's picture buttons and panels.
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/file_dialog.h"
#include "platform/window/window_qt.h"
#include "resources/ids/filedlg.h"
#include "resources/ids/kit_classes.h"
#include "resources/kit_resources.h"
#include "ui/kit_dialog.h"
#include "ui/kit_state.h"
#include "ui/large_list_box.h"
#include "ui/message_dialogs.h"
#include "ui/speed_bar.h"
#include "ui/status_dialog.h"
#include "ui/status_pane.h"

namespace csk {
namespace {

// Target folder of all pictures, without a trailing slash. Run sets it before the first picture is
// taken, and Save, SaveWithCaption and ShootArtwork build their paths from it.
std::string gDir;
// Counts only pictures that were really written; Run prints it and derives the exit code from it.
int gSaved = 0;

// Grabs a bare widget without a drawn caption. Pending events are handled first, so that the
// picture shows the state after the latest changes.
void Save(QWidget* w, const std::string& name) {
  PumpAll();
  const std::string path = gDir + "/" + name + ".png";
  if (w->grab().toImage().save(QString::fromStdString(path))) {
    ++gSaved;
  } else {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }
}

// The frame of a top-level window as the screen shows it: a caption bar above the client area.
void SaveWithCaption(Window& w, const std::string& name) {
  // Layout and paint events still waiting must run before the grab, or the picture would show an
  // older state.
  PumpAll();
  QWidget* client = SurfaceOf(w);
  const QImage body = WidgetOf(w)->grab().toImage();
  const int captionH = 20;
  // Leaves 2 pixels on each side plus the caption. A body of 200 x 100 gives an image of 204 x
  // 124: the body starts at y = 22, ends at 122 and leaves 2 rows for the frame below.
  QImage img(body.width() + 4, body.height() + captionH + 4, QImage::Format_RGB32);
  img.fill(QColor(192, 192, 192));
  QPainter p(&img);
  p.setPen(Qt::black);
  p.drawRect(0, 0, img.width() - 1, img.height() - 1);
  p.fillRect(2, 2, img.width() - 4, captionH - 1, QColor(0, 0, 128));
  QFont f = client->font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(2, 2, img.width() - 4, captionH - 1), Qt::AlignCenter, ToQ(w.Title()));
  p.drawImage(2, captionH + 2, body);
  // Painting on the image has to be finished before it is saved.
  p.end();
  const std::string path = gDir + "/" + name + ".png";
  if (img.save(QString::fromStdString(path))) ++gSaved;
}

// Shows the dialog without a modal loop, so the picture can be taken right after Show. Only the
// window is destroyed here; the object stays with the caller.
template <typename D>
void ShootDialog(D& d, const std::string& name) {
  d.Create();
  d.Show(ShowState::kNormal);
  SaveWithCaption(d, name);
  d.Destroy();
}

// Control numbers of the sample template KITSAMPLE.
constexpr int kSampleLabel = 100;
constexpr int kSampleEdit = 101;
constexpr int kSampleRaised = 110;
constexpr int kSampleSunken = 111;
constexpr int kSampleRaisedText = 112;
constexpr int kSampleSunkenText = 113;
constexpr int kSampleList = 120;

class KitSample : public KitDialog {
 public:
  explicit KitSample(const DialogTemplate* t) : KitDialog(nullptr, t) {}
  // Works on the controls by number, so each number used here needs a row in kSampleControls.
  void SetupWindow() override {
    for (int id : {kBtnOk, kBtnCancel, kBtnGo}) {
      MakeBitmapButton(*this, id);
      PlaceBitmapButton(*this, id, false);
    }
    MakePanel(*this, kSampleRaised, PanelKind::kRaised);
    MakePanel(*this, kSampleSunken, PanelKind::kSunken);
    MakeOverwriteEdit(*this, kSampleEdit, 40);
    Item(kSampleEdit).SetText("Comment typed over");
    Item(kSampleList).AddString("First line");
    Item(kSampleList).AddString("Second line");
  }
};

// The texts lie inside their frames: "Raised" covers x 14 to 54 and y 44 to 52, within the frame's
// 6 to 66 and 36 to 60.
constexpr ControlTemplate kSampleControls[] = {
    {ControlKind::kStatic, kSampleLabel, "Overwrite field:", 6, 6, 70, 8, 0},
    {ControlKind::kEdit, kSampleEdit, "", 6, 16, 100, 12, kWsTabStop},
    {ControlKind::kFrame, kSampleRaised, "", 6, 36, 60, 24, 0},
    {ControlKind::kStatic, kSampleRaisedText, "Raised", 14, 44, 40, 8, 0},
    {ControlKind::kFrame, kSampleSunken, "", 76, 36, 60, 24, 0},
    {ControlKind::kStatic, kSampleSunkenText, "Sunken", 84, 44, 40, 8, 0},
    {ControlKind::kListBox, kSampleList, "", 146, 6, 60, 54, kWsTabStop},
    {ControlKind::kOwnerButton, kBtnOk, "Ok", 6, 70, 32, 20, kWsTabStop},
    {ControlKind::kOwnerButton, kBtnGo, "Go", 44, 70, 32, 20, kWsTabStop},
    {ControlKind::kOwnerButton, kBtnCancel, "Cancel", 82, 70, 32, 20, kWsTabStop},
};
constexpr DialogTemplate kSample = {"KITSAMPLE", "Kit Controls", 20, 20, 212, 94, 0, 0, kSampleControls};

// Control numbers of the sample file dialog KITFILESAMPLE beyond the standard ones.
constexpr int kFileSampleFiles = 100;
constexpr int kFileSampleDirs = 101;
constexpr int kFileSampleFake = 1;

// The file dialog's own controls keep their standard kId numbers, under which FileDialog works
// with them; the frames and picture buttons have other numbers. The last two rows are present but
// hidden. The combo boxes are 60 high and reach y = 188, past the dialog's 152, because that
// height includes the dropped-down list.
constexpr ControlTemplate kFileSampleControls[] = {
    {ControlKind::kFrame, kFileSampleFiles, "", 6, 6, 100, 140, 0},
    {ControlKind::kStatic, kIdFileNameLabel, "File &Name:", 10, 10, 92, 8, 0},
    {ControlKind::kEdit, kIdFileNameEdit, "", 10, 19, 92, 12, kWsTabStop | kEsAutoHScroll},
    {ControlKind::kListBox, kIdFileList, "", 10, 34, 92, 82, kWsTabStop | kLbsSort | kWsVScroll},
    {ControlKind::kStatic, kIdFileTypesLabel, "List Files of &Type:", 10, 119, 92, 8, 0},
    {ControlKind::kComboBox, kIdFileTypes, "", 10, 128, 92, 60, kWsTabStop | kCbsDropDownList},
    {ControlKind::kFrame, kFileSampleDirs, "", 112, 6, 100, 140, 0},
    {ControlKind::kStatic, -1, "&Directories:", 116, 10, 92, 8, 0},
    {ControlKind::kStatic, kIdDirLine, "", 116, 20, 92, 10, kSsNoPrefix},
    {ControlKind::kListBox, kIdDirList, "", 116, 32, 92, 84, kWsTabStop | kWsVScroll},
    {ControlKind::kStatic, kIdDrivesLabel, "Dri&ves:", 116, 119, 92, 8, 0},
    {ControlKind::kComboBox, kIdDrives, "", 116, 128, 92, 60, kWsTabStop | kCbsDropDownList},
    {ControlKind::kOwnerButton, kBtnView, "&View", 220, 6, 32, 20, kWsTabStop},
    {ControlKind::kOwnerButton, kBtnZip, "&Zip", 220, 30, 32, 20, kWsTabStop},
    {ControlKind::kOwnerButton, kBtnUnzip, "&Unzip", 220, 54, 32, 20, kWsTabStop},
    {ControlKind::kOwnerButton, kBtnFileCancel, "Cancel", 220, 126, 32, 20, kWsTabStop},
    {ControlKind::kCheckBox, kIdReadOnly, "&Read Only", 220, 100, 32, 10, kCtlHidden},
    {ControlKind::kPushButton, kFileSampleFake, "fake 1", 220, 112, 20, 10, kCtlHidden | kBsDefPushButton},
};
constexpr DialogTemplate kFileSampleDialogs[] = {
    {"KITFILESAMPLE", "Mark Files", 20, 20, 258, 152, 0, 0, kFileSampleControls}};
// Makes the template known by name. The name in kFileSampleDialogs must match the one
// KitFileSample passes to FileDialog.
constexpr ResourceSet kFileSampleResources = {kFileSampleDialogs, {}, {}, {}, {}};

// The standard open dialog under a template of its own, with the kit's buttons and panels.
class KitFileSample : public FileDialog {
 public:
  KitFileSample() : FileDialog(nullptr, FileDialogKind::kOpen, "KITFILESAMPLE") {
    Attr().title = "Mark Files";
    // Called for its effect alone, while the dialog has no window yet.
    DialogKit::Of(*this);
  }
  // The standard setup runs first; the panels and picture buttons are then made on the controls of
  // the finished dialog.
  void SetupWindow() override {
    FileDialog::SetupWindow();
    MakePanel(*this, kFileSampleFiles, PanelKind::kSunken);
    MakePanel(*this, kFileSampleDirs, PanelKind::kSunken);
    for (int id : {kBtnView, kBtnZip, kBtnUnzip, kBtnFileCancel}) {
      MakeBitmapButton(*this, id);
      PlaceBitmapButton(*this, id, false);
    }
  }
};

// Builds a small drive C: in the temporary folder, runs the dialog over it and puts the
// environment back afterwards.
void ShootFileDialog() {
  const std::filesystem::path drive = std::filesystem::temp_directory_path() / "csk_kit_screenshot_drive";
  // Leftovers of an interrupted run would add names to the list and shift the indexes selected
  // below.
  std::filesystem::remove_all(drive);
  std::filesystem::create_directories(drive / "WORK" / "LETTERS");
  std::filesystem::create_directories(drive / "WORK" / "PHOTOS");
  for (const char* f : {"WORK/BACKUP.ZIP", "WORK/BUDGET.XLS", "WORK/CSK.INI", "WORK/NOTES.TXT",
                        "WORK/README.TXT", "WORK/REPORT.DOC"}) {
    std::ofstream(drive / f) << "x";
  }
  const char* old = std::getenv("CSK_DRIVES");
  // Copied because setenv may invalidate the text that getenv returned. From here on, old only
  // tells whether the variable was set.
  const std::string oldDrives = old != nullptr ? old : "";
  setenv("CSK_DRIVES", ("C=" + drive.string()).c_str(), 1);
  // The reset has to follow the change of CSK_DRIVES and come before the first use of C:, so that
  // the new mapping applies.
  DosResetDrives();
  DosChangeDir("C:\\WORK");
  // Must come before the dialog runs, since the dialog names its template instead of pointing to
  // it.
  AddResources(kFileSampleResources);
  KitFileSample dlg;
  dlg.Filters() = {{"All Files", "*.*"}, {"TXT Files", "*.TXT"}, {"ZIP Files", "*.ZIP"}};
  dlg.SetFileName("*.*");
  dlg.SetOptions(kOfnAllowMultiSelect | kOfnHideReadOnly);
  // Execute returns only when the dialog has ended, so the work on the open dialog is posted
  // beforehand and runs inside its loop. Capturing dlg by reference is sound because dlg outlives
  // Execute.
  Application::Instance()->Post([&dlg]() {
    Control files = dlg.Item(kIdFileList);
    // In the sorted list BACKUP.ZIP is 0, BUDGET.XLS 1, CSK.INI 2, NOTES.TXT 3 and README.TXT 4,
    // so 3 and 4 match the names put into the edit field.
    files.SetSel(3, true);
    files.SetSel(4, true);
    dlg.Item(kIdFileNameEdit).SetText("NOTES.TXT README.TXT");
    dlg.Item(kBtnZip).Focus();
    SaveWithCaption(dlg, "kit_file_dialog");
    // Without this, Execute would keep waiting and the program would stop here.
    dlg.EndDialog(kIdCancel);
  });
  dlg.Execute();
  RemoveResources(kFileSampleResources);
  // A variable that was not set before is removed again, which is different from leaving it empty.
  if (old != nullptr) {
    setenv("CSK_DRIVES", oldDrives.c_str(), 1);
  } else {
    unsetenv("CSK_DRIVES");
  }
  DosResetDrives();
  std::filesystem::remove_all(drive);
}

// The lines are computed when asked for, so a list of 100000 needs no stored text.
class SampleList : public wsLgListBox {
 public:
  explicit SampleList(Window* parent) : wsLgListBox(parent, 300, 0, 0, 360, 200) {
    Attr().style |= kWsHScroll;
  }
  std::string GetItemText(int32_t n) override {
    return std::to_string(n) + "  offset " + std::to_string(int64_t{n} * 61) + "  line of the text file";
  }
  std::string GetHeaderText() override { return "README.TXT   100000 lines"; }
};

void ShootBars() {
  Window main(nullptr);
  main.Attr().title = "Caskell";
  main.Attr().width = 520;
  main.Attr().height = 140;
  main.SetBackground(SolidBrush(SysColor(kColorWindow)));
  main.Create();
  main.Show(ShowState::kNormal);
  StatusPane left(&main, "Caskell 1.2 - ZIP archives made easy");
  StatusPane right(&main, "C:\\WORK\\ARCHIVES");
  left.Create();
  right.Create();
  SpeedBar bar(&main, &left);
  bar.Create();
  // Each row holds the command, the number of the face and the gap passed on to AddSpeedButton.
  const struct {
    int command, face, gap;
  } buttons[] = {{111, 1413, 0}, {107, 1414, 0},  {106, 1404, 0},
                 {110, 1410, 0}, {108, 1408, 55}, {109, 1409, 5}};
  for (const auto& b : buttons) AddSpeedButton(bar, b.command, b.face, "hint", b.gap);
  // The client size is read after Show, and the children are placed from it.
  const int W = main.ClientRect().Width();
  const int H = main.ClientRect().Height();
  const int hL = left.PaneHeight();
  // The outer edges are pushed one pixel out of the client area. With W = 520 the left pane covers
  // x -1 to 259 and the right one 259 to 520, so they meet without a gap; both reach one pixel
  // below the bottom.
  left.Move(MakeRect(-1, H - hL, W / 2, hL + 1));
  right.Move(MakeRect(W / 2 - 1, H - hL, W / 2 + 1, right.PaneHeight() + 1));
  bar.Move(MakeRect(0, -1, W + 1, bar.BarHeight()));
  SaveWithCaption(main, "kit_speedbar_status");
  SetPaneText(left, "Select files for Zip, etc.");
  Save(WidgetOf(left), "kit_status_pane_hint");
  main.Destroy();
}

void ShootList() {
  Window parent(nullptr);
  parent.Attr().title = "Large list box";
  parent.Attr().width = 380;
  parent.Attr().height = 220;
  parent.Create();
  parent.Show(ShowState::kNormal);
  SampleList list(&parent);
  list.SetCount(100000);
  list.Create();
  // Leaves a margin of 4 on each side of the parent's 380 x 220.
  list.Move(MakeRect(4, 4, 372, 212));
  list.SetCurrent(4);
  SaveWithCaption(parent, "kit_large_list_box");
  list.SetCurrent(100000);
  // Calls the key handler directly, so the list needs neither the focus nor real key events.
  for (int i = 0; i < 6; ++i) list.OnKeyDown(kVkRight, false);
  SaveWithCaption(parent, "kit_large_list_box_end_shifted");
  parent.Destroy();
}

// Control numbers of the sample template KITCUSTOM, whose controls are of the kit's registered classes.
constexpr int kCustomList = 100;
constexpr int kCustomGauge = 101;
constexpr int kCustomFieldLabel = 102;
constexpr int kCustomField = 103;
constexpr int kCustomPane = 104;

// Rows of kind kCustom carry one more field, the name of the registered window class.
constexpr ControlTemplate kCustomControls[] = {
    {ControlKind::kCustom, kCustomList, "", 6, 6, 150, 62, kWsTabStop | kWsVScroll | kWsHScroll,
     kLargeListBoxClass},
    {ControlKind::kCustom, kCustomGauge, "", 10, 76, 142, 10, 0, kGaugeClass},
    {ControlKind::kStatic, kCustomFieldLabel, "Overwrite field:", 6, 106, 150, 8, 0},
    {ControlKind::kCustom, kCustomField, "Typed over", 6, 115, 150, 12, kWsTabStop, kOverwriteEditClass},
    {ControlKind::kCustom, kCustomPane, "Ready", 6, 132, 150, 12, 0, kStatusPaneClass},
    {ControlKind::kOwnerButton, kBtnOk, "Ok", 164, 6, 32, 20, kWsTabStop},
    {ControlKind::kOwnerButton, kBtnCancel, "Cancel", 164, 30, 32, 20, kWsTabStop},
};
constexpr DialogTemplate kCustomSample = {"KITCUSTOM", "Registered Classes", 20, 20, 202, 150, 0,
                                          0,           kCustomControls};

class CustomSample : public KitDialog {
 public:
  // The base is constructed before list_, so it can already serve as the list's parent. The list
  // is bound to its control number here, before Create builds the controls.
  CustomSample() : KitDialog(nullptr, &kCustomSample), list_(this) {
    list_.SetCount(100000);
    BindControlWindow(kCustomList, list_);
  }
  void SetupWindow() override {
    for (int id : {kBtnOk, kBtnCancel}) {
      MakeBitmapButton(*this, id);
      PlaceBitmapButton(*this, id, false);
    }
    MakeOverwriteEdit(*this, kCustomField, 40);
  }

 private:
  class Lines : public wsLgListBox {
   public:
    // Position and size are zero here; the template row of kCustomList holds 6, 6, 150, 62.
    explicit Lines(Window* parent) : wsLgListBox(parent, kCustomList, 0, 0, 0, 0) {}
    std::string GetItemText(int32_t n) override { return std::to_string(n) + "  line of the text file"; }
    std::string GetHeaderText() override { return "Line 4 of 100000"; }
  };
  Lines list_;
};

void ShootCustomControls() {
  CustomSample d;
  d.Create();
  d.Show(ShowState::kNormal);
  // Finds the list_ member again through its number, which the constructor has bound.
  d.ControlWindow<wsLgListBox>(kCustomList)->SetCurrent(4);
  d.Kit().SetGauge(kCustomGauge, 62);
  d.Item(kCustomPane).SetText("Zipping README.TXT");
  d.Item(kCustomField).Focus();
  SaveWithCaption(d, "kit_custom_controls");
  d.Destroy();
}

void ShootStatus(bool colour) {
  // The colour count is set before the dialog is built, so that it is created for that screen. 2
  // stands for the mono case and 0 for the normal one.
  SetScreenColorCount(colour ? 0 : 2);
  StatusDialog status(nullptr, colour ? "Zipping C:\\WORK\\BACKUP.ZIP" : "Testing (2-colour screen)");
  status.ShowStatus();
  for (int i = 1; i <= 12; ++i)
    status.AddLine("Deflating FILE" + std::to_string(i) + ".TXT  (" + std::to_string(30 + i) + "%)");
  status.ShowProgress(37);
  status.SetSummary("12 files zipped, 48,213 bytes saved.");
  SaveWithCaption(status, colour ? "kit_status_dialog_37" : "kit_status_dialog_mono");
  // The colour run also takes both ends of the gauge, 0 and 100; the mono run gives a single
  // picture.
  if (colour) {
    status.ShowProgress(0);
    SaveWithCaption(status, "kit_status_dialog_0");
    status.ShowProgress(100);
    SaveWithCaption(status, "kit_status_dialog_100");
  }
  status.HideStatus();
  // Later pictures would otherwise be drawn for two colours as well.
  SetScreenColorCount(0);
}

void ShootArtwork() {
  // Every face (normal and focused side by side) and every icon, at twice their size.
  const int cell = 2 * 63 + 12;
  // Holds the number of faces, not of rows: two of them share a row, hence the division by 2 in
  // the height.
  const int rows = static_cast<int>(std::size(kFacedButtons) + std::size(kSpeedBarFaces));
  QImage sheet(4 * cell + 8, (rows / 2 + 2) * 90 + 120, QImage::Format_RGB32);
  sheet.fill(QColor(0, 128, 128));
  QPainter p(&sheet);
  int n = 0;
  // Places a face by the running number n and its slot, 0 for normal and 1 for focused. For n = 3
  // and slot 1 the column is 3, so the picture goes to x = 4 + 3 * 138 = 418 and y = 4 + 90 = 94.
  // It is 126 x 78 in a cell of 138 x 90, which leaves 12 between neighbours.
  const auto put = [&](int number, int slot) {
    const Bitmap b = LoadBitmap(number);
    // A number without a bitmap leaves its place empty and the others stay where they are.
    if (b.IsNull()) return;
    const QImage img = b.Data()->image.scaled(126, 78);
    const int col = (n % 2) * 2 + slot;
    p.drawImage(4 + col * cell, 4 + (n / 2) * 90, img);
  };
  for (int id : kFacedButtons) {
    put(id + kNormalFaceNumber, 0);
    put(id + kFocusedFaceNumber, 1);
    ++n;
  }
  // These have just the normal face here, so slot 1 stays free. n runs on from the loop above.
  for (int id : kSpeedBarFaces) {
    put(id + kNormalFaceNumber, 0);
    ++n;
  }
  // Rounds up so that a half-filled last row is cleared too: 5 faces take 3 rows, and the icons
  // start at 4 + 270 + 8 = 282.
  const int iconY = 4 + ((n + 1) / 2) * 90 + 8;
  int x = 4;
  for (const char* name : {"CSKI", "HANDUP", "QUESMARK", "BTARNVEL"}) {
    const Icon icon = LoadIcon(name);
    p.fillRect(x, iconY, 72, 72, QColor(192, 192, 192));
    // 64 pixels centred in a field of 72; the step of 84 leaves 12 between fields.
    p.drawImage(x + 4, iconY + 4, icon.Data()->image.scaled(64, 64));
    x += 84;
  }
  const Bitmap pattern = LoadBitmap(kLgrayBrushBitmap);
  p.drawImage(x + 4, iconY + 4, pattern.Data()->image.scaled(64, 64));
  p.end();
  if (sheet.save(QString::fromStdString(gDir + "/kit_artwork.png"))) ++gSaved;
}

int Run(int argc, char** argv) {
  gDir = argc > 1 ? argv[1] : "screenshots";
  // The application object and the kit must exist before the first dialog is built.
  Application::Ensure("Caskell screenshots");
  InitKit();

  MessageDialog info(nullptr, "3 marked files deleted.");
  ShootDialog(info, "kit_message_info");
  MessageDialog warning(nullptr, "Master list is empty!");
  ShootDialog(warning, "kit_message_warning");
  MessageDialog about(nullptr,
                      "Caskell 1.2  (c) 1994 Tarnvel Software\n12 Quay Street, Harbourton\nTel. 555-0142");
  ShootDialog(about, "kit_message_about");
  QueryDialog query(nullptr, "C:\\WORK\\README.TXT exists. Replace it?");
  ShootDialog(query, "kit_query");
  ShootStatus(true);
  ShootStatus(false);

  KitSample controls(&kSample);
  controls.Create();
  controls.Show(ShowState::kNormal);
  // With the focus on Go, the picture shows a focused button beside unfocused ones.
  controls.Item(kBtnGo).Focus();
  SaveWithCaption(controls, "kit_controls");
  SetScreenColorCount(2);
  // The window is already drawn in colour, so it must be repainted to pick up the new colour
  // count.
  controls.Invalidate();
  SaveWithCaption(controls, "kit_controls_mono");
  SetScreenColorCount(0);
  controls.Destroy();

  ShootFileDialog();
  ShootBars();
  ShootList();
  ShootCustomControls();
  ShootArtwork();
  std::printf("%d screenshots in %s\n", gSaved, gDir.c_str());
  // One written picture is enough for exit code 0; the printed count tells how many there were.
  return gSaved > 0 ? 0 : 1;
}

}  // namespace
}  // namespace csk

int main(int argc, char** argv) { return csk::Run(argc, argv); }
