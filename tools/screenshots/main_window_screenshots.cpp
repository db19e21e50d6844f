// Renders the program's main window offscreen into PNG files: the main window with the log window open
// (and a hint in the status line), the about box, the settings editor over the program's CSK.INI and the
// help topic of the main window. The program's files sit on a drive C: of their own.
// Usage: main_window_screenshots OUTPUT_DIRECTORY CSK.INI CSK.HLP TARN_VEL.FON
#include <QWidget>
#include <cstdio>
#include <filesystem>

#include "app/caskell_app.h"
#include "app/program_values.h"
#include "platform/files/dos_files.h"
#include "platform/window/help.h"
#include "platform/window/window_qt.h"
#include "shot_support.h"
#include "ui/kit_state.h"

int main(int argc, char** argv) {
  using namespace csk;
  namespace fs = std::filesystem;
  if (argc < 5) {
    std::fprintf(stderr, "usage: main_window_screenshots OUTPUT_DIRECTORY CSK.INI CSK.HLP TARN_VEL.FON\n");
    return 2;
  }
  shots::ShotFolder out(argv[1]);
  const shots::ScratchDrives drives("csk_main_window_screenshots");
  fs::create_directories(drives.Host('C', "CASKELL"));
  fs::create_directories(drives.Host('C', "DATA"));
  fs::copy_file(argv[2], drives.Host('C', "CASKELL/CSK.INI"));
  fs::copy_file(argv[3], drives.Host('C', "CASKELL/CSK.HLP"));
  fs::copy_file(argv[4], drives.Host('C', "CASKELL/TARN_VEL.FON"));

  ProgramValues& p = Program();
  p.programDir = "C:\\CASKELL";
  p.iniPath = "C:\\CASKELL\\CSK.INI";
  p.helpPath = "C:\\CASKELL\\CSK.HLP";
  p.fontPath = "C:\\CASKELL\\TARN_VEL.FON";
  p.currentDir = "C:\\DATA";
  p.settings.winW = 520;
  p.settings.winH = 340;
  {
    CaskellApp app(argc, argv);
    app.InitMainWindow();
    MainWindow& main = *app.Main();
    if (!main.Create()) return 1;
    main.Show(ShowState::kNormal);
    PumpAll();
    main.Log().AddLogLine("Added 3 files to C:\\DATA\\BACKUP.ZIP");
    main.Log().AddLogLine("Tested C:\\DATA\\BACKUP.ZIP: no errors");
    main.SendCommand(kCmdToggleLog);
    // The mouse over the speed bar's log button: its hint in the status line.
    SetPaneText(main.LeftPane(), kSpeedButtons[3].hint);
    DefaultTextFlag = false;
    PumpAll();
    out.Save(WidgetOf(main), "main_window_log");

    out.SaveModal("main_window_about", [&]() { main.SendCommand(kCmdAbout); });
    out.SaveModal("main_window_settings_editor", [&]() { main.SendCommand(kCmdEditIni); });

    main.SendMessage(kWmHelpForMode);
    PumpAll();
    Window* viewer = FindTopWindow(kHelpViewerTitle);
    out.Save(viewer ? WidgetOf(*viewer) : nullptr, "main_window_help");
    CloseHelp();
    main.Destroy();
  }
  return out.Failed() == 0 ? 0 : 1;
}
