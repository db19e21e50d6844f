// The program's entry. The modules set themselves up first, in their order: the international settings,
// then the application object, whose kit registers the large list box's class and makes the shared
// brushes; it makes the platform's application, which the system message boxes of start-up need, and no
// window. Start-up then decides: a second copy hands its file over and ends, a refusal ends after its
// message box, and otherwise this copy listens for later copies and runs the application until the main
// window closes. Exit code 0 on every path.
#include "app/caskell_app.h"
#include "app/program_values.h"
#include "app/startup.h"
#include "platform/window/instance.h"
#include "util/format.h"

int main(int argc, char** argv) {
  csk::LoadIntlSettings();
  csk::CaskellApp app(argc, argv);
  csk::InstanceChannel channel(csk::Program().windowTitle);
  if (csk::StartUp(csk::StartupInputOf(argc, argv), channel) != csk::StartupResult::kRun) return 0;
  // Later copies reach the main window once the loop runs; a copy that finds no socket simply runs.
  channel.Listen();
  app.Run();
  return 0;
}
