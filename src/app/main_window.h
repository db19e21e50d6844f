// The main window: the program's multiple-document frame with the menu "MainMenu", the speed bar of six
// picture buttons along the top, two status panes along the bottom (hints and the banner on the left,
// CurrentDir on the right) and the client area that holds the log window. It owns the master list, the
// transaction log and the program's engine for the life of the process, turns the menu, the speed bar,
// the Enter key, dropped files and the program messages 2025 to 2027 into its commands, opens help at the
// context of the active part (also for F1 in dialogs, message boxes and menus, through a message filter),
// and runs the program's dialogs modally. It also owns the list font file while it exists.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "app/log_window.h"
#include "app/transaction_log.h"
#include "marking/master_list.h"
#include "platform/window/mdi_frame.h"
#include "resources/ids/mainwin.h"
#include "ui/speed_bar.h"
#include "ui/status_pane.h"

namespace csk {

class Engine;

// The about box: the version with the rights notice, then the maker's name, postal address and telephone.
constexpr char kAboutText[] =
    "Caskell 1.2  (c) 1994, all rights reserved.\n"
    "Tarnvel Software\n"
    "12 Quay Street, Harbourton HB4 2QS\n"
    "Telephone (0555) 410 142";

// Texts of the main window.
constexpr const char* kBannerText = "Caskell 1.2 - ZIP file manager";  // fits the pane at the first width
constexpr const char* kMarkHint = "Mark files in list for creating/updating a ZIP file";
constexpr const char* kDestinationHint = "Select destination for Zip/Unzip operations.";
constexpr const char* kNoHelpFileText = "I cannot find the help file!";
constexpr const char* kMarksClearedText = " marked files cleared.";
constexpr const char* kMasterListFullText =
    "The list of marked files is full: it holds 16380 files. Some dropped files were left out!";
constexpr const char* kStartedLogText = "Started Caskell";
constexpr const char* kAboutLogText = "Activated the CSK \"About\" window.";
constexpr const char* kAllFilesMask = "*.*";
constexpr const char* kZipFilesMask = "*.ZIP";

// The list font as the font file gives it, and the substitute when the file cannot be added.
constexpr const char* kListFontFace = "HelvFixed9";
constexpr const char* kSubstituteListFontFace = "DejaVu Sans Mono";

// The speed bar, left to right.
struct SpeedButtonDef {
  int command;
  int face;  // bitmap number
  int gap;   // pixels before the button
  const char* hint;
};
constexpr SpeedButtonDef kSpeedButtons[] = {
    {kCmdSelectFiles, 1413, 0, "Select files for Zip, etc."},
    {kCmdTools, 1414, 0, "Copy, move, or delete marked files."},
    {kCmdClearMarks, 1404, 0, "Clear all marks (tags) from files."},
    {kCmdToggleLog, 1410, 0, "View contents of log window"},
    {kCmdHelp, 1408, 55, "Activate CSK help system."},
    {kCmdExit, 1409, 5, "Halt CSK."},
};

// The help context of a part of the program (HelpMode).
int HelpContextFor(int helpMode);

// The positions the layout gives the four children for a client area of width x height, with the heights
// of the left and right panes and of the speed bar.
struct MainLayout {
  Rect leftPane;
  Rect rightPane;
  Rect speedBar;
  Rect client;
};
MainLayout LayOutMainWindow(int width, int height, int leftHeight, int rightHeight, int barHeight);

// The client area: hit-testing over its empty part puts the banner back, as the main window's own does.
class MainClient : public MdiClient {
 public:
  explicit MainClient(MdiFrame& frame) : MdiClient(frame) {}
  bool OnMessage(const Message& m, intptr_t& result) override;
};

class MainWindow : public MdiFrame {
 public:
  // Made from the process-wide values: title, place and size from the settings.
  MainWindow();
  ~MainWindow() override;

  // The main window of the process while it exists.
  static MainWindow* Instance();

  TransactionLog& Log() { return log_; }
  MasterList& Marked() { return marked_; }
  Engine& ProgramEngine() { return *engine_; }
  StatusPane& LeftPane() { return *leftPane_; }
  StatusPane& RightPane() { return *rightPane_; }
  SpeedBar& Bar() { return *speedBar_; }
  const LogWindowState& LogState() const { return logState_; }
  bool IsMarkDialogOpen() const { return markDialogOpen_; }
  // The open mark dialog registers itself here (and clears it before it closes).
  void SetMarkDialog(Window* dialog) { markDialog_ = dialog; }

  std::unique_ptr<MdiClient> InitClientWindow() override;
  std::unique_ptr<MdiChild> InitChild() override;
  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;
  bool OnMessage(const Message& m, intptr_t& result) override;
  void OnSize(int width, int height) override;
  void OnDropFiles(DropHandle& drop) override;
  void OnDestroy() override;

  // Opens the log window when it is closed, closes it when it is open.
  void ToggleLogWindow();

 protected:
  bool CreateControls() override;

 private:
  void ShowHint(const std::string& text);
  void ShowBanner();
  void OpenMarkDialog(const std::string& mask);
  void RunZip();
  void RunTools();
  void RunDestination();
  void RunSettingsEditor();
  void ClearMarks();
  void ShowAbout();
  void SetUpFonts();
  void ReleaseFonts();
  void HandleCommandLineFile();
  void LayOut(int width, int height);

  TransactionLog log_;
  MasterList marked_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<StatusPane> leftPane_;
  std::unique_ptr<StatusPane> rightPane_;
  std::unique_ptr<SpeedBar> speedBar_;
  LogWindowState logState_;
  bool markDialogOpen_ = false;
  Window* markDialog_ = nullptr;
  int hook_ = 0;             // the F1 message filter while it is installed
  bool helpPosted_ = false;  // the filter's help request waits to be handled
};

// Adds a line to the main window's log (nothing without a main window).
void AddLogLine(const std::string& message);

}  // namespace csk
