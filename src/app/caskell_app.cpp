// The application object: start of the kit and the program's resources, the main window and its loop.
#include "app/caskell_app.h"

#include "app/program_values.h"
#include "resources/program_resources.h"
#include "ui/kit_state.h"
#include "util/delay.h"

namespace csk {

CaskellApp::CaskellApp(int& argc, char** argv) : Application(Program().windowTitle, argc, argv) {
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
  main_ = std::make_unique<csk::MainWindow>();
  SetMainWindow(main_.get());
  LoadAccelerators("MAINACCEL");
}

}  // namespace csk
