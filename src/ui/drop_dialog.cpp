// The drop dialog.
#include "ui/drop_dialog.h"

#include "resources/ids/buttons.h"

namespace csk {

// Asks for an action on dropped files: SetupWindow builds the panel, picture buttons and text,
// OnCommand closes with the clicked button's number, and RunDropActionDialog passes that number to
// its caller.
DropDialog::DropDialog(Window* owner, const std::string& text)
    : KitDialog(owner, "DROPDLG"), text_(text.substr(0, kDropTextLength)) {}

void DropDialog::SetupWindow() {
  MakePanel(*this, kDropFrame, PanelKind::kSunken);
  for (int id : {kBtnZip, kBtnTools, kBtnCancel}) {
    MakeBitmapButton(*this, id);
    PlaceBitmapButton(*this, id, false);
  }
  Item(kDropText).SetText(text_);
  Item(kBtnZip).Focus();
}

bool DropDialog::OnCommand(int id, int notifyCode, intptr_t) {
  if (notifyCode != kBnClicked || (id != kBtnZip && id != kBtnTools)) return false;
  EndDialog(id);
  return true;
}

int RunDropActionDialog(Window* owner, const std::string& text) {
  DropDialog dialog(owner, text);
  const int result = dialog.Execute();
  // Any result other than the two action buttons counts as Cancel.
  return result == kBtnZip || result == kBtnTools ? result : kBtnCancel;
}

}  // namespace csk
