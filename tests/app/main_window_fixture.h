// The main window of the program on a clean start: the process-wide values as start-up leaves them (the
// program's directory C:\CSK with CSK.INI, the built CSK.HLP and TARN_VEL.FON, C:\ current), the
// program's resources installed, and a main window that records the commands it receives, made, shown and
// made the application's main window. The help viewer and the main window go at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_values.h"
#include "platform/window/application.h"
#include "platform/window/help.h"
#include "resources/program_resources.h"
#include "support/ui/clean_start.h"
#include "support/ui/test_app.h"

namespace csk::test {

class RecordingMainWindow : public MainWindow {
 public:
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override {
    commands.push_back(id);
    return MainWindow::OnCommand(id, notifyCode, lParam);
  }
  std::vector<int> commands;
};

class MainWindowTest : public CleanStart {
 protected:
  void SetUp() override {
    CleanStart::SetUp();
    InstallProgramResources();
    App().LoadAccelerators("MAINACCEL");
    CopyIn(std::filesystem::path(CSK_BINARY_DIR) / "CSK.HLP", kProgramDir);
    CopyIn(std::filesystem::path(CSK_BINARY_DIR) / "TARN_VEL.FON", kProgramDir);
    Program() = ProgramValues{};
    ProgramValues& p = Program();
    p.programDir = kProgramDir;
    p.iniPath = kIniPath;
    p.helpPath = kHelpPath;
    p.fontPath = kFontPath;
    p.currentDir = "C:\\";
  }
  void TearDown() override {
    CloseHelp();
    if (main_ != nullptr) main_->Destroy();
    PumpAll();
    main_.reset();
    Program() = ProgramValues{};
  }

  // Makes and shows the main window (the values of Program() as the test set them).
  RecordingMainWindow& Open() {
    main_ = std::make_unique<RecordingMainWindow>();
    EXPECT_TRUE(main_->Create());
    App().SetMainWindow(main_.get());
    main_->Show(ShowState::kNormal);
    PumpAll();
    return *main_;
  }
  RecordingMainWindow& Main() { return *main_; }
  // The last line of the log, without its time stamp.
  std::string LastLogMessage() {
    const TransactionLog& log = main_->Log();
    if (log.Count() == 0) return "";
    const std::string& line = log.Line(log.Count() - 1);
    return line.size() > 18 ? line.substr(18) : "";
  }

  // The menu that has dropped down, or nullptr.
  static QMenu* OpenPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
  // Drops the Files menu with Alt+F, as the keys do; false when it did not drop down.
  static bool DropFilesMenu(Window& main) {
    WidgetOf(main)->activateWindow();
    PumpAll();
    Key(WidgetOf(main), Qt::Key_F, Qt::AltModifier);
    return OpenPopup() != nullptr;
  }
  // Chooses an item of the Files menu by its mnemonic.
  static void ChooseFilesItem(Window& main, Qt::Key letter) {
    ASSERT_TRUE(DropFilesMenu(main)) << "the Files menu did not drop down";
    Key(OpenPopup(), letter);
    if (OpenPopup() != nullptr) OpenPopup()->close();
  }

  static constexpr const char* kHelpPath = "C:\\CSK\\CSK.HLP";
  static constexpr const char* kFontPath = "C:\\CSK\\TARN_VEL.FON";

 private:
  std::unique_ptr<RecordingMainWindow> main_;
};

}  // namespace csk::test
