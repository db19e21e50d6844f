// The modeless status dialog of long operations: a list of status lines, the percentage gauge, a summary
// text, and "Okay" and "Cancel" picture buttons. Neither button closes it: they end the driver's waiting
// loop, and "Cancel" also sets CancelRequested so that the running operation stops at its next call-back.
//   StatusDialog status(owner, "Zipping");   // HelpMode 0 until HideStatus
//   status.ShowStatus();
//   ... status.AddLine(name); status.ShowProgress(percent); ...
//   status.Summary().SetText(text);
//   while (status.IsWaiting()) status.PumpMessages();   (a real loop waits between pumps)
//   status.HideStatus();
#pragma once

#include <algorithm>
#include <string>

#include "resources/ids/statusdlg.h"
#include "ui/kit_dialog.h"

namespace csk {

constexpr size_t kMaxStatusTitle = 79;
constexpr size_t kMaxSummaryLength = 200;
constexpr int kStatusVisibleLines = 8;

class StatusDialog : public KitDialog {
 public:
  // Made modeless and not shown yet; HelpMode is saved and set to 0.
  StatusDialog(Window* owner, const std::string& title);
  ~StatusDialog() override;

  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;

  void ShowStatus();
  void AddLine(const std::string& text);
  void ShowProgress(int percent);
  // Handles every waiting message of the program (the dialog's own keys included) and returns.
  void PumpMessages();
  // Also sets CancelRequested to the cancelled flag (see the .cpp).
  bool IsWaiting();
  void HideStatus();

  Control List() { return Item(kStatusList); }
  Control Gauge() { return Item(kStatusGauge); }
  // The summary text; cut to 200 characters by SetSummary.
  Control Summary() { return Item(kStatusText); }
  void SetSummary(const std::string& text);

  bool Waiting() const { return waiting_; }
  bool Cancelled() const { return cancelled_; }
  int Percent() { return std::max(Kit().GaugePercent(kStatusGauge), 0); }
  const std::string& StatusTitle() const { return title_; }

 private:
  std::string title_;
  bool waiting_ = false;
  bool cancelled_ = false;
  int savedHelpMode_ = 0;
  bool hidden_ = false;
};

}  // namespace csk
