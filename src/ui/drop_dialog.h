// The drop dialog DROPDLG ("Dropped File Action"): after files were dropped on the main window and joined
// the master list, it asks what to do with them. Its result is the command the main window runs next:
// 400 for "Zip", 414 for "Tools", 2 for "Cancel", Escape or the system Close.
#pragma once

#include <cstddef>
#include <string>

#include "resources/ids/dropdlg.h"
#include "ui/kit_dialog.h"

namespace csk {

constexpr size_t kDropTextLength = 100;

class DropDialog : public KitDialog {
 public:
  DropDialog(Window* owner, const std::string& text);
  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// Runs the dialog with the text (cut to 100 characters): 400, 414 or 2.
int RunDropActionDialog(Window* owner, const std::string& text);

}  // namespace csk
