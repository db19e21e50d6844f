// The program's application object and its main window. The application installs the kit's resources and
// the program's beside them, makes the main window (a multiple-document frame titled "Caskell" with the
// menu "MainMenu") and runs it until the window closes. The main window answers the menu's "&About
// Caskell" with the about box and its "e&Xit" by closing; the other commands come with the shell.
#pragma once

#include <memory>

#include "platform/window/application.h"
#include "platform/window/mdi_frame.h"

namespace csk {

// The about box: the version with the rights notice, then the maker's name, postal address and telephone.
constexpr char kAboutText[] =
    "Caskell 1.2  (c) 1994, all rights reserved.\n"
    "Tarnvel Software\n"
    "12 Quay Street, Harbourton HB4 2QS\n"
    "Telephone (0555) 410 142";

class MainFrame : public MdiFrame {
 public:
  MainFrame();
  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;
};

class CaskellApp : public Application {
 public:
  CaskellApp(int& argc, char** argv);
  ~CaskellApp() override;

  void InitMainWindow() override;

 private:
  std::unique_ptr<MainFrame> main_;
};

}  // namespace csk
