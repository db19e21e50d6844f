// The program's application object. It installs the kit's resources and the program's beside them, makes
// the main window from the process-wide values (start-up has filled them by then), loads the accelerator
// table MAINACCEL and runs the main window until it closes.
#pragma once

#include <memory>

#include "app/main_window.h"
#include "platform/window/application.h"

namespace csk {

class CaskellApp : public Application {
 public:
  CaskellApp(int& argc, char** argv);
  ~CaskellApp() override;

  void InitMainWindow() override;
  csk::MainWindow* Main() const { return main_.get(); }

 private:
  std::unique_ptr<csk::MainWindow> main_;  // qualified: Application::MainWindow() hides the class
};

}  // namespace csk
