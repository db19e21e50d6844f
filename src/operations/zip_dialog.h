// The zip dialog ZIPDLG ("Compress to ZIP File"): the master list as lines with its totals, the archive's
// name and destination, the action, the options and the method, and "Create Dir". Go checks what was
// entered and starts one run (ZipSession); Dest asks the main window for the destination directory dialog
// (its command 112); Rem Tags takes the selected line off the master list. The dialog stays open after a
// run; Cancel closes it.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "marking/master_list.h"
#include "operations/zip_session.h"
#include "resources/ids/buttons.h"
#include "resources/ids/zipdlg.h"
#include "ui/kit_dialog.h"

namespace csk {

class ZipDialog : public KitDialog {
 public:
  ZipDialog(Window* owner, MasterList& list, Engine& engine, ZipLogFn log);

  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;

  // For tests: the run going on (its status dialog), and what the last run did.
  StatusDialog* Status() const { return session_ ? session_->Status() : nullptr; }
  const ZipRunReport& LastRun() const { return lastRun_; }
  // The destination's drive when the last Go found a floppy (1 for A, 2 for B), else 0.
  int FloppyDrive() const { return floppyDrive_; }

 private:
  void OnGo();
  void OnDest();
  void OnRemoveTags();

  void FillList();
  void ShowTotals();
  // The position (1 to 4) of the checked radio of the four from first; 1 when none is checked.
  int CheckedRadio(int first);
  bool IsChecked(int id);

  MasterList& list_;
  Engine& engine_;
  ZipLogFn log_;
  std::unique_ptr<ZipSession> session_;
  ZipRunReport lastRun_;
  int floppyDrive_ = 0;
};

// Runs the dialog modally for the main window; its closing number.
int ExecuteZipDialog(Window* owner, MasterList& list, Engine& engine, ZipLogFn log);

}  // namespace csk
