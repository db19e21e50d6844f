// The Find dialog.
#include "viewer/find_dialog.h"

#include "resources/tool_resources.h"
#include "ui/dialog_kit.h"

namespace csk {
namespace {

// The template's name, once its resources are installed.
std::string FindTemplate() {
  // Runs while the base class's constructor arguments are evaluated, so the resources are
  // installed before KitDialog gets the name.
  InstallToolResources();
  return "FINDDLG";
}

}  // namespace

FindSettings& ProgramFindSettings() {
  static FindSettings settings;
  return settings;
}

void ResetFindSettings() { ProgramFindSettings() = FindSettings{}; }

// Keeps a reference to settings, not a copy, so the record must outlive the dialog.
FindDialog::FindDialog(Window* owner, FindSettings& settings)
    : KitDialog(owner, FindTemplate()), settings_(settings) {}

void FindDialog::SetupWindow() {
  MakePanel(*this, kFindFrame, PanelKind::kRaised);
  Control text = Item(kFindText);
  text.SetTextLimit(kMaxFindText);
  text.SetText(settings_.text.substr(0, kMaxFindText));
  Item(kFindCaseSensitive).SetCheck(settings_.caseSensitive ? kChecked : kUnchecked);
  Item(kFindFromTop).SetCheck(settings_.fromTheTop ? kChecked : kUnchecked);
  // Follows SetText so that the selection covers the restored text and typing replaces it.
  text.SetSelection(0, -1);
  text.Focus();
}

bool FindDialog::OnCommand(int id, int notifyCode, intptr_t lParam) {
  if (id == kFindOk && notifyCode == kBnClicked) {
    // Cut again here, so the record keeps its 30-character limit whatever the control returns.
    settings_.text = Item(kFindText).GetText().substr(0, kMaxFindText);
    settings_.caseSensitive = Item(kFindCaseSensitive).GetCheck() == kChecked;
    settings_.fromTheTop = Item(kFindFromTop).GetCheck() == kChecked;
  }
  // Ok goes on to the base class too, after the controls have been read.
  return KitDialog::OnCommand(id, notifyCode, lParam);
}

}  // namespace csk
