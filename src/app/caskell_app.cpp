// The application object: start of the kit and the program's resources, the main window and its loop.
#include "app/caskell_app.h"

#include "platform/window/canvas.h"
#include "resources/menus.h"
#include "resources/program_resources.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"
#include "util/delay.h"

namespace csk {
namespace {

constexpr char kTitle[] = "Caskell";

// The main window's place until the settings give one: WinX, WinY, WinW and WinH's defaults.
constexpr int kDefaultX = 10;
constexpr int kDefaultY = 10;
constexpr int kDefaultWidth = 470;
constexpr int kDefaultHeight = 300;

}  // namespace

MainFrame::MainFrame() : MdiFrame(kTitle, "MainMenu") {
  Attr().x = kDefaultX;
  Attr().y = kDefaultY;
  Attr().width = kDefaultWidth;
  Attr().height = kDefaultHeight;
}

void MainFrame::SetupWindow() {
  MdiFrame::SetupWindow();
  SetIcon(LoadIcon("CSKI"));
}

bool MainFrame::OnCommand(int id, int, intptr_t) {
  switch (id) {
    case kCmdAbout:
      ShowMessage(this, kAboutText);
      return true;
    case kCmdExit:
      PostMessage(kWmClose);
      return true;
    default:
      return false;
  }
}

CaskellApp::CaskellApp(int& argc, char** argv) : Application(kTitle, argc, argv) {
  // The kit first, so that the program's own resources, installed after it, are found before the kit's.
  InitKit();
  InstallProgramResources();
  // Waiting in util's Delay lets the waiting messages run (the windowing layer itself knows no util).
  SetPumpHook([]() { csk::PumpAll(); });
}

CaskellApp::~CaskellApp() {
  SetPumpHook(nullptr);
  main_.reset();
  ReleaseKit();
}

void CaskellApp::InitMainWindow() {
  main_ = std::make_unique<MainFrame>();
  SetMainWindow(main_.get());
}

}  // namespace csk
