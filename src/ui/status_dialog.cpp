// The status dialog.
#include "ui/status_dialog.h"

#include "platform/window/application.h"
#include "ui/kit_state.h"

namespace csk {
namespace {

// Keeps a modeless dialog up while the caller's long operation runs, and tells it when the user
// wants to stop. The caller drives it: ShowStatus, then AddLine and ShowProgress, then pumping
// until IsWaiting gives false, then HideStatus. The buttons only set flags, so the caller has to
// pump messages and look at them. HelpMode is 0 from construction until HideStatus or the
// destructor restores it.
std::string Cut(const std::string& text, size_t max) {
  return text.size() > max ? text.substr(0, max) : text;
}

}  // namespace

StatusDialog::StatusDialog(Window* owner, const std::string& title)
    : KitDialog(owner, "STATUSDLG"), title_(Cut(title, kMaxStatusTitle)) {
  savedHelpMode_ = HelpMode;
  HelpMode = 0;
  Attr().title = title_;
  Create();
}

StatusDialog::~StatusDialog() {
  // A driver that ends without hiding the dialog still gets its HelpMode back.
  if (!hidden_) HelpMode = savedHelpMode_;
}

void StatusDialog::SetupWindow() {
  MakePanel(*this, kStatusFrame, PanelKind::kSunken);
  MakePanel(*this, kStatusTextFrame, PanelKind::kSunken);
  for (int id : {kStatusOkay, kStatusCancel}) {
    MakeBitmapButton(*this, id);
    PlaceBitmapButton(*this, id, false);
  }
  SetTitle(title_);
}

bool StatusDialog::OnCommand(int id, int notifyCode, intptr_t) {
  if (notifyCode != kBnClicked) return false;
  if (id == kStatusOkay) {
    waiting_ = false;
    return true;
  }
  if (id == kStatusCancel) {
    waiting_ = false;
    CancelRequested = true;
    cancelled_ = true;
    return true;
  }
  return false;
}

void StatusDialog::ShowStatus() {
  CancelRequested = false;
  Show(ShowState::kNormal);
  SetFocus();
  waiting_ = true;
}

// With 10 lines the top index becomes 2, so items 2 to 9 show; with 8 or fewer nothing scrolls.
void StatusDialog::AddLine(const std::string& text) {
  Control list = List();
  list.AddString(text);
  const int count = list.GetCount();
  list.SetCurSel(count - 1);
  // The last eight lines show.
  if (count > kStatusVisibleLines) list.SetTopIndex(count - kStatusVisibleLines);
}

void StatusDialog::ShowProgress(int percent) {
  // Pumping first lets a click on Cancel take effect during the operation; the window may be gone
  // afterwards, hence the test.
  PumpMessages();
  if (!Exists()) return;
  Kit().SetGauge(kStatusGauge, percent);
}

void StatusDialog::PumpMessages() { PumpAll(); }

bool StatusDialog::IsWaiting() {
  // CancelRequested follows the user's choice: true after "Cancel", false after "Okay".
  CancelRequested = cancelled_;
  return waiting_;
}

void StatusDialog::HideStatus() {
  Show(ShowState::kHide);
  // A second call must not write the saved value over a HelpMode changed since.
  if (!hidden_) HelpMode = savedHelpMode_;
  hidden_ = true;
}

void StatusDialog::SetSummary(const std::string& text) { Summary().SetText(Cut(text, kMaxSummaryLength)); }

}  // namespace csk
