// The program's entry: runs the application object until the main window closes. The process ends with
// exit code 0 on every path.
#include "app/caskell_app.h"

int main(int argc, char** argv) {
  csk::CaskellApp app(argc, argv);
  app.Run();
  return 0;
}
