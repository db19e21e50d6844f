// The text viewer's Find dialog (FINDDLG, "Find Text"): the search text of up to 30 characters and the
// case-sensitive and from-the-top flags, shown from and written back to the program-wide FindSettings.
#pragma once

#include <string>

#include "resources/ids/finddlg.h"
#include "ui/kit_dialog.h"

namespace csk {

constexpr size_t kMaxFindText = 30;

// The Find dialog's data, one record for the program; every viewer resets it when it is set up.
struct FindSettings {
  bool caseSensitive = false;
  bool fromTheTop = true;
  std::string text;  // at most 30 characters
};
FindSettings& ProgramFindSettings();
void ResetFindSettings();

class FindDialog : public KitDialog {
 public:
  FindDialog(Window* owner, FindSettings& settings);
  void SetupWindow() override;
  // Ok writes the controls back into the settings before the dialog closes.
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;

 private:
  FindSettings& settings_;
};

}  // namespace csk
