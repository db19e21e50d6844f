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
#include "ui/kit_state.h"

namespace csk {
namespace {

bool Save(QWidget* w, const std::string& dir, const char* name) {
  const std::string path = dir + "/" + name + ".png";
  const bool ok = w != nullptr && w->grab().save(QString::fromStdString(path));
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

// Saves the modal dialog the command opens, then closes it with Cancel.
bool SaveModal(Application& app, Window& main, int command, const std::string& dir, const char* name) {
  bool saved = false;
  app.Post([&]() {
    Window* modal = Application::Instance()->ActiveModal();
    if (modal == nullptr) return;
    PumpAll();
    saved = Save(WidgetOf(*modal), dir, name);
    modal->SendCommand(kIdCancel);
  });
  main.SendCommand(command);
  return saved;
}

}  // namespace
}  // namespace csk

int main(int argc, char** argv) {
  using namespace csk;
  namespace fs = std::filesystem;
  if (argc < 5) {
    std::fprintf(stderr, "usage: main_window_screenshots OUTPUT_DIRECTORY CSK.INI CSK.HLP TARN_VEL.FON\n");
    return 2;
  }
  const std::string out = argv[1];
  fs::create_directories(out);
  const fs::path drive = fs::temp_directory_path() / "csk_main_window_screenshots";
  fs::remove_all(drive);
  fs::create_directories(drive / "CASKELL");
  fs::create_directories(drive / "DATA");
  fs::copy_file(argv[2], drive / "CASKELL" / "CSK.INI");
  fs::copy_file(argv[3], drive / "CASKELL" / "CSK.HLP");
  fs::copy_file(argv[4], drive / "CASKELL" / "TARN_VEL.FON");
  setenv("CSK_DRIVES", ("C=" + drive.string()).c_str(), 1);
  DosResetDrives();

  ProgramValues& p = Program();
  p.programDir = "C:\\CASKELL";
  p.iniPath = "C:\\CASKELL\\CSK.INI";
  p.helpPath = "C:\\CASKELL\\CSK.HLP";
  p.fontPath = "C:\\CASKELL\\TARN_VEL.FON";
  p.currentDir = "C:\\DATA";
  p.settings.winW = 520;
  p.settings.winH = 340;
  int failures = 0;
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
    failures += !Save(WidgetOf(main), out, "main_window_log");

    failures += !SaveModal(app, main, kCmdAbout, out, "main_window_about");
    failures += !SaveModal(app, main, kCmdEditIni, out, "main_window_settings_editor");

    main.SendMessage(kWmHelpForMode);
    PumpAll();
    Window* viewer = FindTopWindow(kHelpViewerTitle);
    failures += !Save(viewer ? WidgetOf(*viewer) : nullptr, out, "main_window_help");
    CloseHelp();
    main.Destroy();
  }
  fs::remove_all(drive);
  return failures == 0 ? 0 : 1;
}
