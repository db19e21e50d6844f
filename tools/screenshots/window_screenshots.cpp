// Renders the windowing layer's windows and controls offscreen into PNG files: a dialog with every
// control kind, owner-drawn buttons and a panel drawn on the canvas, a framed window with the main menu
// and a painted client area, the standard open dialog, the print dialog, a message box and the help
// viewer. Usage: window_screenshots OUTPUT_DIRECTORY
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/dialog.h"
#include "platform/window/file_dialog.h"
#include "platform/window/help.h"
#include "platform/window/message_box.h"
#include "platform/window/window_qt.h"
#include "resources/program_resources.h"

namespace csk {
namespace {

// Builds a demonstration dialog and window from constant tables, then photographs them and the
// standard dialogs one after another. The tables are joined into one resource set, which main
// registers before it creates a window, because the dialog, its background bitmap and its icon are
// looked up by name or number. Modeless windows are shown, pumped and grabbed in line. A modal one
// blocks its caller, so a task posted beforehand grabs and closes it. Each failed picture adds one
// to a count that decides the exit code.
constexpr uint32_t kTab = kWsTabStop;

// Control numbers of the demonstration dialog DEMODLG.
constexpr int kDemoCase = 101;
constexpr int kDemoFromTop = 102;
constexpr int kDemoDeflate = 103;
constexpr int kDemoStore = 104;
constexpr int kDemoSearch = 105;
constexpr int kDemoRight = 106;
constexpr int kDemoFrame = 107;
constexpr int kDemoIcon = 108;
constexpr int kDemoList = 110;
constexpr int kDemoCombo = 111;
constexpr int kDemoComment = 112;
// The two owner-drawn buttons. DemoDialog::OnDrawItem tells them apart by number alone and takes
// any number but this one for Unzip.
constexpr int kDemoZip = 400;
constexpr int kDemoUnzip = 401;

// After the number and the text come left, top, width, height and style. Controls numbered -1 are
// not looked up by the code. kWsGroup on Deflate starts the radio group that Store joins by having
// no such flag.
constexpr ControlTemplate kAllControls[] = {
    {ControlKind::kGroupBox, -1, "&Options", 4, 4, 92, 62, 0},
    {ControlKind::kCheckBox, kDemoCase, "&Case Sensitive", 10, 16, 80, 10, kTab},
    {ControlKind::kCheckBox, kDemoFromTop, "&From The Top", 10, 28, 80, 10, kTab},
    {ControlKind::kRadioButton, kDemoDeflate, "&Deflate", 10, 40, 40, 10, kTab | kWsGroup},
    {ControlKind::kRadioButton, kDemoStore, "&Store", 52, 40, 40, 10, 0},
    {ControlKind::kStatic, -1, "Search &text:", 102, 6, 60, 10, 0},
    {ControlKind::kEdit, kDemoSearch, "", 102, 16, 96, 12, kTab},
    {ControlKind::kStatic, kDemoRight, "Right-aligned 1,234", 102, 32, 96, 10, kSsRight},
    {ControlKind::kFrame, kDemoFrame, "", 102, 46, 96, 20, 0},
    {ControlKind::kIcon, kDemoIcon, "DEMOICON", 206, 6, 20, 20, 0},
    {ControlKind::kListBox, kDemoList, "", 4, 72, 92, 56, kTab | kLbsExtendedSel | kWsVScroll},
    {ControlKind::kComboBox, kDemoCombo, "", 102, 72, 96, 60, kTab | kCbsDropDownList},
    {ControlKind::kEdit, kDemoComment, "", 102, 90, 124, 38, kTab | kEsMultiline},
    {ControlKind::kPushButton, kIdOk, "OK", 4, 136, 44, 14, kTab | kBsDefPushButton},
    {ControlKind::kPushButton, kIdCancel, "Cancel", 52, 136, 44, 14, kTab},
    {ControlKind::kOwnerButton, kDemoZip, "&Zip", 102, 132, 32, 20, kTab},
    {ControlKind::kOwnerButton, kDemoUnzip, "&Unzip", 140, 132, 32, 20, kTab},
};

// The size has to hold the outermost controls: the comment field ends at 102 + 124 = 226 of 232
// across, and the owner-drawn buttons at 132 + 20 = 152 of 158 down.
constexpr DialogTemplate kDemoDialogs[] = {{"DEMODLG", "Every Control", 10, 10, 232, 158, 0, 0, kAllControls}};

// The demo icon: a yellow disc on a dark blue square.
void PaintIcon(Canvas& c, int w, int h) {
  c.FillRect(MakeRect(0, 0, w, h), SolidBrush(Rgb(0, 0, 128)));
  // The null pen keeps an outline off the yellow shape; for a 32 x 32 icon its corners are (8, 8)
  // and (24, 24).
  c.SelectPen(StockPen(StockObject::kNullPen));
  c.SelectBrush(SolidBrush(Rgb(255, 255, 0)));
  c.Rectangle(8, 8, w - 8, h - 8);
}

constexpr IconTemplate kDemoIcons[] = {{"DEMOICON", 32, 32, nullptr, PaintIcon}};

// The light-gray 8 x 8 pattern of dialog backgrounds.
constexpr BitmapTemplate kDemoBitmaps[] = {{9100, 8, 8,
                                            "7F7F7F7F"
                                            "F7F7F7F7"
                                            "7F7F7F7F"
                                            "F7F7F7F7"
                                            "7F7F7F7F"
                                            "F7F7F7F7"
                                            "7F7F7F7F"
                                            "F7F7F7F7",
                                            nullptr}};

// The empty braces hold the places of resource kinds the demonstration does not supply; the order
// of the entries is what assigns each table.
constexpr ResourceSet kDemo = {kDemoDialogs, {}, {}, kDemoBitmaps, kDemoIcons};

// A raised panel drawn around the frame control, the look the kit gives its panels.
void RaisedPanel(Canvas& c, const Rect& r) {
  // Each band is two pixels thick and straddles its edge: with left at 102 the left band covers
  // 101 and 102. White goes first and gray over it, so the gray wins where they overlap near the
  // top right and bottom left corners. The inside is not filled and keeps the dialog's background.
  c.FillRect(Rect{r.left - 1, r.top - 1, r.right + 1, r.top + 1}, StockBrush(StockObject::kWhiteBrush));
  c.FillRect(Rect{r.left - 1, r.top - 1, r.left + 1, r.bottom + 1}, StockBrush(StockObject::kWhiteBrush));
  c.FillRect(Rect{r.left, r.bottom - 1, r.right + 1, r.bottom + 1}, StockBrush(StockObject::kGrayBrush));
  c.FillRect(Rect{r.right - 1, r.top, r.right + 1, r.bottom + 1}, StockBrush(StockObject::kGrayBrush));
}

class DemoDialog : public Dialog {
 public:
  DemoDialog() : Dialog(nullptr, "DEMODLG") {}
  void SetupWindow() override {
    // Bitmap 9100 comes from kDemoBitmaps, so the resource set must be registered before this
    // runs.
    SetBackground(PatternBrush(LoadBitmap(9100)));
    for (const char* s : {"A.TXT", "ARCHIVE.ZIP", "CSK.INI", "LONGFI~1.TXT", "NOTES.DOC", "README"}) {
      Item(kDemoList).AddString(s);
    }
    // Two entries are selected at once, which the list allows because its template has
    // kLbsExtendedSel.
    Item(kDemoList).SetSel(1, true);
    Item(kDemoList).SetSel(3, true);
    for (const char* s : {"All Files", "ZIP Files"}) Item(kDemoCombo).AddString(s);
    Item(kDemoCombo).SetCurSel(1);
    Item(kDemoSearch).SetText("abc");
    Item(kDemoComment).SetText("A comment\r\nof two lines");
    Item(kDemoCase).SetCheck(kChecked);
    Item(kDemoDeflate).SetCheck(kChecked);
    Item(kDemoRight).SetColors(Rgb(0, 0, 0), Rgb(192, 192, 192));
  }
  // The panel takes its place from the frame control, so moving that control in the template moves
  // the panel with it.
  void OnPaint(Canvas& c, const Rect&) override { RaisedPanel(c, Item(kDemoFrame).GetRect()); }
  void OnDrawItem(const DrawItemInfo& info) override {
    Canvas& c = *info.canvas;
    const bool pressed = info.state & kOdsSelected;
    // The whole face is filled first, which wipes the caption of the previous state; the null
    // brush below then lets the outline be drawn without covering this fill.
    c.FillRect(info.rect, SolidBrush(Rgb(192, 192, 192)));
    c.SelectPen(StockPen(StockObject::kBlackPen));
    c.SelectBrush(StockBrush(StockObject::kNullBrush));
    c.Rectangle(info.rect.left, info.rect.top, info.rect.right, info.rect.bottom);
    c.SetBkMode(BkMode::kTransparent);
    c.SetTextColor(info.id == kDemoZip ? Rgb(0, 0, 128) : Rgb(128, 0, 0));
    Rect t = info.rect;
    // Only the copy of the rectangle used for the caption is changed, so the outline of a pressed
    // button stays where it was.
    if (pressed) t.left += 1, t.top += 1;
    c.DrawText(info.id == kDemoZip ? "&Zip" : "&Unzip", t, kDtCenter | kDtVCenter | kDtSingleLine);
  }
};

class CanvasWindow : public Window {
 public:
  // The attributes describe the window that Create will make, so they are set in the constructor.
  // The menu is named here but is not among the demonstration resources, which is why main
  // installs the program's own as well.
  CanvasWindow() : Window(nullptr) {
    Attr().title = "Caskell";
    Attr().menu = "MainMenu";
    Attr().x = 10, Attr().y = 10, Attr().width = 470, Attr().height = 300;
  }
  void OnPaint(Canvas& c, const Rect&) override {
    const Rect r = ClientRect();
    c.FillRect(MakeRect(0, 0, r.right, 45), StockBrush(StockObject::kLtGrayBrush));
    c.FillRect(MakeRect(10, 60, 200, 100), PatternBrush(LoadBitmap(9100)));
    c.SelectPen(Pen{PenStyle::kSolid, 1, Rgb(0, 0, 0)});
    c.SelectBrush(SolidBrush(Rgb(0, 0, 255)));
    c.Rectangle(230, 60, 330, 100);
    c.MoveTo(230, 120);
    c.LineTo(450, 120);
    c.SelectFont(StockFont(StockObject::kOemFixedFont));
    // Opaque mode paints the highlight color behind the letters. It is switched back to
    // transparent before the percentage is written, so that the blue rectangle shows through
    // there.
    c.SetBkMode(BkMode::kOpaque);
    c.SetBkColor(SysColor(kColorHighlight));
    c.SetTextColor(SysColor(kColorHighlightText));
    c.TextOut(10, 170, "Opaque text in the OEM fixed font");
    c.SetBkMode(BkMode::kTransparent);
    c.SetTextColor(Rgb(255, 255, 0));
    c.TextOut(230, 70, "50%");
    c.DrawIcon(LoadIcon("DEMOICON"), 400, 60);
  }
};

// A null widget fails without being grabbed, because the test before && stops the evaluation.
// Callers add the negated result to their count, so a failure adds 1 and a success 0.
bool Save(QWidget* w, const std::string& dir, const char* name) {
  const std::string path = dir + "/" + name + ".png";
  const bool ok = w != nullptr && w->grab().save(QString::fromStdString(path));
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

}  // namespace
}  // namespace csk

int main(int argc, char** argv) {
  using namespace csk;
  if (argc < 2) {
    std::fprintf(stderr, "usage: csk_screenshots OUTPUT_DIRECTORY\n");
    return 2;
  }
  const std::string out = argv[1];
  std::filesystem::create_directories(out);
  Application app("Caskell", argc, argv);
  InstallProgramResources();
  AddResources(kDemo);
  int failures = 0;

  DemoDialog demo;
  demo.Create();
  demo.Show(ShowState::kNormal);
  demo.Item(kDemoSearch).Focus();
  // Lets the pending paint and focus messages run, so that the grab shows the finished dialog with
  // the focus in the search field.
  PumpAll();
  failures += !Save(WidgetOf(demo), out, "dialog_controls");

  CanvasWindow main;
  main.Create();
  main.Show(ShowState::kNormal);
  PumpAll();
  failures += !Save(WidgetOf(main), out, "window_menu_canvas");

  // The standard open dialog over a small drive of its own.
  const std::filesystem::path drive = std::filesystem::temp_directory_path() / "csk_screenshot_drive";
  std::filesystem::create_directories(drive / "DOCS" / "LETTERS");
  for (const char* f : {"DOCS/README.TXT", "DOCS/BACKUP.ZIP", "DOCS/NOTES.TXT"}) std::ofstream(drive / f) << "x";
  // The order matters: the map is set, the file services are reset to it, and only then can the
  // current directory move to a folder on the new C: drive.
  setenv("CSK_DRIVES", ("C=" + drive.string()).c_str(), 1);
  DosResetDrives();
  DosChangeDir("C:\\DOCS");
  FileDialog open(nullptr, FileDialogKind::kOpen);
  open.Filters() = {{"All Files", "*.*"}, {"ZIP Files", "*.ZIP"}};
  open.SetFileName("*.*");
  // Execute returns only when the dialog ends, so the task is queued first and runs inside the
  // dialog's own message loop. EndDialog then lets Execute return.
  app.Post([&]() {
    failures += !Save(WidgetOf(open), out, "open_dialog");
    open.EndDialog(kIdCancel);
  });
  open.Execute();
  std::filesystem::remove_all(drive);

  // The message box has no object here to ask for its widget, so the task takes whichever widget
  // the toolkit reports as modal. Closing it makes the MessageBox call below return.
  app.Post([&]() {
    failures += !Save(QApplication::activeModalWidget(), out, "message_box");
    QApplication::activeModalWidget()->close();
  });
  MessageBox(nullptr, "Unable to locate CSK.INI.  Aborting...", "Caskell", kMbOk | kMbIconStop);

  OpenHelp(nullptr, "C:\\NOSUCH.HLP", 125);
  PumpAll();
  // The help window is found by its title and must be grabbed before CloseHelp.
  failures += !Save(WidgetOf(*FindTopWindow("Caskell Help")), out, "help_viewer");
  CloseHelp();
  return failures == 0 ? 0 : 1;
}
