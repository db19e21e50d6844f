// The main window: its children and their layout, its commands and program messages, dropped files, the
// F1 message filter, and the list font file it holds while it exists.
#include "app/main_window.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/ini_dialog.h"
#include "app/program_dialogs.h"
#include "app/program_values.h"
#include "engine/engine.h"
#include "files/copy_move_dialog.h"
#include "marking/dest_dir_dialog.h"
#include "marking/mark_counters.h"
#include "marking/mark_dialog.h"
#include "operations/unzip_run.h"
#include "platform/window/application.h"
#include "platform/window/fonts.h"
#include "platform/window/help.h"
#include "ui/drop_dialog.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"
#include "util/dos_path.h"
#include "util/file_helpers.h"

namespace csk {
namespace {

MainWindow* gMainWindow = nullptr;

std::string CurrentDirectory() {
  std::string dir;
  DosGetCurrentDir(0, dir);
  return dir;
}

}  // namespace

int HelpContextFor(int helpMode) {
  switch (helpMode) {
    case 100:
      return 125;
    case 101:
      return 235;
    case 102:
      return 370;
    case 103:
      return 310;
    case 104:
      return 395;
    case 105:
      return 130;
    default:
      return 125;
  }
}

MainLayout LayOutMainWindow(int width, int height, int leftHeight, int rightHeight, int barHeight) {
  MainLayout l;
  l.leftPane = MakeRect(-1, height - leftHeight, width / 2, leftHeight + 1);
  l.rightPane = MakeRect(width / 2 - 1, height - leftHeight, width / 2 + 1, rightHeight + 1);
  l.speedBar = MakeRect(0, -1, width + 1, barHeight);
  l.client = MakeRect(0, barHeight - 1, width, height - leftHeight - 2 * rightHeight + 1);
  return l;
}

bool MainClient::OnMessage(const Message& m, intptr_t& result) {
  if (m.msg == kWmNcHitTest) {
    LastHint = 0;
    if (MainWindow* main = MainWindow::Instance()) main->SendMessage(kWmShowBanner);
  }
  return MdiClient::OnMessage(m, result);
}

// --- Creation and destruction ---------------------------------------------------------------------------

MainWindow::MainWindow() : MdiFrame(Program().windowTitle, "MainMenu"), engine_(std::make_unique<Engine>()) {
  const Settings& s = Program().settings;
  Attr().x = s.winX;
  Attr().y = s.winY;
  Attr().width = s.winW;
  Attr().height = s.winH;
  // The open documents are listed in "&Files".
  SetChildMenuPos(0);
  DefaultTextFlag = true;
  LastHint = 0;
  HelpMode = 100;
  leftPane_ = std::make_unique<StatusPane>(this, kBannerText);
  rightPane_ = std::make_unique<StatusPane>(this, Program().currentDir);
  speedBar_ = std::make_unique<SpeedBar>(this, leftPane_.get());
  log_.AddLogLine(kStartedLogText);
  if (!Program().currentDir.empty()) DosChangeDir(Program().currentDir);
  gMainWindow = this;
}

MainWindow::~MainWindow() {
  // Destroyed here, while the log, the panes and the log window's state are still whole.
  Destroy();
  if (gMainWindow == this) gMainWindow = nullptr;
}

MainWindow* MainWindow::Instance() { return gMainWindow; }

std::unique_ptr<MdiClient> MainWindow::InitClientWindow() { return std::make_unique<MainClient>(*this); }

std::unique_ptr<MdiChild> MainWindow::InitChild() {
  return std::make_unique<LogWindow>(*this, log_, logState_);
}

bool MainWindow::CreateControls() {
  // The fonts come with the client area.
  SetUpFonts();
  if (!MdiFrame::CreateControls()) return false;
  if (!leftPane_->Create() || !rightPane_->Create() || !speedBar_->Create()) return false;
  for (const SpeedButtonDef& b : kSpeedButtons) AddSpeedButton(*speedBar_, b.command, b.face, b.hint, b.gap);
  speedBar_->SetClickTarget([this]() -> Window* {
    if (MdiChild* active = ActiveChild()) return active;
    return &Client();
  });
  const Rect client = ClientRect();
  LayOut(client.Width(), client.Height());
  return true;
}

void MainWindow::SetupWindow() {
  MdiFrame::SetupWindow();
  SetIcon(LoadIcon("CSKI"));
  AcceptDropFiles(true);
  // F1 in a dialog, a message box or a menu asks for help at the active part's context.
  if (Application* app = Application::Instance(); app != nullptr && hook_ == 0) {
    hook_ = app->AddMessageFilter([this](FilterCode, const Message& m) {
      // A menu hands a key it does not use on to its menu bar, so one press can pass here twice: one
      // request waits at a time.
      if (m.msg == kWmKeyDown && m.wParam == static_cast<uintptr_t>(kVkF1) && !helpPosted_) {
        helpPosted_ = true;
        PostMessage(kWmHelpForMode);
      }
      return false;
    });
  }
  HandleCommandLineFile();
}

void MainWindow::OnDestroy() {
  if (hook_ != 0 && Application::Instance() != nullptr) Application::Instance()->RemoveMessageFilter(hook_);
  hook_ = 0;
  ReleaseFonts();
  MdiFrame::OnDestroy();
}

// The list font from the font file beside the program, or a substitute of the same kind.
void MainWindow::SetUpFonts() {
  ProgramValues& p = Program();
  p.oemFont = StockFont(StockObject::kOemFixedFont);
  if (!p.fontPath.empty() && AddFontFile(p.fontPath) > 0) {
    p.fontAdded = true;
    BroadcastMessage(kWmFontChange);
    FontSpec font;
    font.weight = 700;
    font.faceName = kListFontFace;
    p.listFont = CreateFontFrom(font);
    return;
  }
  FontSpec font;
  font.height = 12;
  font.width = 8;
  font.weight = 700;
  font.quality = 2;
  font.pitchAndFamily = kFixedPitch;
  font.faceName = kSubstituteListFontFace;
  p.listFont = CreateFontFrom(font);
}

void MainWindow::ReleaseFonts() {
  ProgramValues& p = Program();
  if (p.fontAdded) {
    if (RemoveFontFile(p.fontPath)) BroadcastMessage(kWmFontChange);
    p.fontAdded = false;
  }
  p.listFont = Font();
  p.oemFont = Font();
}

// A file named on the command line: its directory becomes current, and the mark dialog opens it.
void MainWindow::HandleCommandLineFile() {
  ProgramValues& p = Program();
  if (p.commandLineFile.empty()) return;
  // A name without a directory is looked for in the current directory, which then stays.
  const std::string dir = DirectoryPart(p.commandLineFile);
  if ((dir.empty() || DosChangeDir(dir) == kDosOk) && FileExists(p.commandLineFile)) {
    PostCommand(kCmdMarkFiles);
    return;
  }
  p.commandLineFile.clear();
}

// --- Layout and the status line -------------------------------------------------------------------------

void MainWindow::OnSize(int width, int height) { LayOut(width, height); }

void MainWindow::LayOut(int width, int height) {
  if (!leftPane_->Exists() || !rightPane_->Exists() || !speedBar_->Exists()) {
    Client().Move(Rect{0, 0, width, height});
    return;
  }
  const MainLayout l = LayOutMainWindow(width, height, leftPane_->PaneHeight(), rightPane_->PaneHeight(),
                                        speedBar_->BarHeight());
  leftPane_->Move(l.leftPane, true);
  rightPane_->Move(l.rightPane, true);
  speedBar_->Move(l.speedBar, true);
  Client().Move(l.client, true);
}

void MainWindow::ShowHint(const std::string& text) {
  SetPaneText(*leftPane_, text);
  DefaultTextFlag = false;
}

void MainWindow::ShowBanner() {
  SetPaneText(*leftPane_, nullptr);
  DefaultTextFlag = true;
}

bool MainWindow::OnMessage(const Message& m, intptr_t& result) {
  switch (m.msg) {
    case kWmNcHitTest:
      LastHint = 0;
      SendMessage(kWmShowBanner);
      return false;
    case kWmShowBanner:
      if (!DefaultTextFlag) ShowBanner();
      result = 0;
      return true;
    case kWmShowCurrentDir:
      SetPaneText(*rightPane_, Program().currentDir);
      result = 0;
      return true;
    case kWmHelpForMode:
      helpPosted_ = false;
      OpenHelp(this, Program().helpPath, HelpContextFor(HelpMode));
      result = 0;
      return true;
    default:
      return MdiFrame::OnMessage(m, result);
  }
}

// --- Commands -------------------------------------------------------------------------------------------

bool MainWindow::OnCommand(int id, int, intptr_t lParam) {
  switch (id) {
    case kCmdMarkFiles:
      ShowHint(kMarkHint);
      OpenMarkDialog(kAllFilesMask);
      ShowBanner();
      return true;
    case kCmdZipMarked:
    case kCmdTools:
      OpenMarkDialog(kAllFilesMask);
      return true;
    case kCmdUnzipFile:
      ShowHint(kMarkHint);
      OpenMarkDialog(kZipFilesMask);
      ShowBanner();
      return true;
    case kCmdNothing:
    case kCmdEnterKey:
      return true;
    // The menu's "&Clear Marks" clears the marks as the speed bar's button does.
    case kCmdClearMarksMenu:
    case kCmdClearMarks:
      ClearMarks();
      return true;
    case kCmdHelp:
    case kCmdHelpContents:
      SendMessage(kWmHelpForMode);
      return true;
    case kCmdExit:
      PostMessage(kWmClose);
      return true;
    case kCmdToggleLog:
    case kCmdLogWindow:
      ToggleLogWindow();
      return true;
    case kCmdSelectFiles:
      // A second copy hands over its command-line file; the text lives only while this command runs.
      if (lParam != 0) {
        const char* text = reinterpret_cast<const char*>(lParam);
        Program().commandLineFile.assign(text, strnlen(text, 79));
      }
      OpenMarkDialog(kAllFilesMask);
      return true;
    case kCmdDestination:
      RunDestination();
      return true;
    case kCmdEditIni:
      RunSettingsEditor();
      return true;
    case kCmdAbout:
      ShowAbout();
      return true;
    case kCmdZipDialog:
      RunZip();
      return true;
    case kCmdToolsDialog:
      RunTools();
      return true;
    case kCmdNoHelpFile:
      ShowMessage(this, kNoHelpFileText);
      return true;
    default:
      return false;  // the frame's: the document list of the menu
  }
}

void MainWindow::OpenMarkDialog(const std::string& mask) {
  if (markDialogOpen_) {
    if (!Program().commandLineFile.empty() && markDialog_ != nullptr)
      markDialog_->SendCommand(kCmdMarkOpenCommandLine);
    return;
  }
  HelpMode = 101;
  MarkedBytes = 0;
  Program().currentDir = CurrentDirectory();
  markDialogOpen_ = true;
  RunMarkFiles(this, marked_, *engine_, AddLogLine, mask.substr(0, 80), &markDialog_);
  markDialogOpen_ = false;
  markDialog_ = nullptr;
  HelpMode = 100;
  SendMessage(kWmShowCurrentDir);
}

void MainWindow::RunZip() {
  const std::string back = CurrentDirectory();
  HelpMode = 102;
  RunZipDialog(this);
  HelpMode = 100;
  DosChangeDir(back);
}

void MainWindow::RunTools() {
  Program().currentDir = CurrentDirectory();
  HelpMode = 105;
  RunCopyMoveDialog(this, Marked(), Log());
  HelpMode = 100;
  DosChangeDir(Program().currentDir);
}

void MainWindow::RunDestination() {
  ShowHint(kDestinationHint);
  // The dialog leaves the chosen directory current.
  Program().settings.destDir = ChooseDestinationDir(this);
  ShowBanner();
}

void MainWindow::RunSettingsEditor() {
  engine_->ClearArchiveCommentText();
  RunIniDialog(this, Program().iniPath, log_);
  engine_->ClearArchiveCommentText();
}

void MainWindow::ClearMarks() {
  std::string text = std::to_string(marked_.Count());
  marked_.Clear();
  MarkedCount = 0;
  MarkedBytes = 0;
  SendMessage(kWmShowCurrentDir);
  text += kMarksClearedText;
  HelpMode = 0;
  ShowMessage(this, text);
  HelpMode = 100;
  log_.AddLogLine(text);
}

void MainWindow::ShowAbout() {
  log_.AddLogLine(kAboutLogText);
  ShowMessage(this, kAboutText);
}

void MainWindow::ToggleLogWindow() {
  if (logState_.open && logState_.window != nullptr) {
    logState_.window->Destroy();
    return;
  }
  CreateChild();
}

// --- Dropped files --------------------------------------------------------------------------------------

void MainWindow::OnDropFiles(DropHandle& drop) {
  const int n = drop.Count();
  if (n == 0) return;
  MarkedBytes = 0;
  BringToTop();
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(drop.Name(i, kMasterNameLength));
  DosFindData found;
  // One archive alone goes to the unzip dialog: ".ZIP" in its name as the search reports it, which is
  // the name's own case.
  if (n == 1 && !names[0].empty() && DosFindFirst(names[0], kMarkSearchAttributes, found) == kDosOk &&
      found.name.find(".ZIP") != std::string::npos) {
    HelpMode = 103;
    RunUnzipForArchive(this, *engine_, [this](const std::string& line) { log_.AddLogLine(line); }, names[0],
                       Program().settings.destDir);
    HelpMode = 100;
  } else {
    if (AddDroppedFiles(marked_, names).refused > 0) ShowMessage(this, kMasterListFullText);
    const int action = RunDropActionDialog(this, "Captured " + std::to_string(n) + " dropped files.");
    if (action == kCmdZipDialog) RunZip();
    if (action == kCmdToolsDialog) RunTools();
  }
  drop.Release();
  SendMessage(kWmShowCurrentDir);
}

void AddLogLine(const std::string& message) {
  if (MainWindow* main = MainWindow::Instance()) main->Log().AddLogLine(message);
}

}  // namespace csk
