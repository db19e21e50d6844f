// The driver tests' own fixture: a dialog template with one control of every kind the driver acts on, and
// a dialog that records the notifications it gets.
#pragma once

#include <utility>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/resources.h"

namespace csk::test {

// DRIVERDLG ("Driver Test").
const DialogTemplate* DriverTemplate();
// A second, small template (a text and OK) for nested modal runs: INNERDLG ("Inner").
const DialogTemplate* InnerTemplate();

constexpr int kName = 101;     // edit, at most 8 characters
constexpr int kNotes = 102;    // multi-line edit
constexpr int kVerbose = 103;  // check box "&Verbose"
constexpr int kStore = 104;    // radio "&Store"
constexpr int kDeflate = 105;  // radio "De&flate"
constexpr int kFiles = 106;    // single-selection list
constexpr int kPicks = 107;    // several lines, each click toggles one
constexpr int kRange = 108;    // extended selection
constexpr int kLevel = 109;    // drop-down list
constexpr int kLabel = 110;    // static text
constexpr int kGo = 120;       // "&Go": closes the dialog with 120
constexpr int kLocked = 121;   // disabled button
constexpr int kHidden = 122;   // hidden button
constexpr int kPattern = 123;  // editable combo box

// Records every command; "&Go" ends the dialog with its number. The lists are filled in SetupWindow.
class RecordingDialog : public Dialog {
 public:
  explicit RecordingDialog(Window* parent = nullptr, const DialogTemplate* tmpl = DriverTemplate())
      : Dialog(parent, tmpl) {}
  void SetupWindow() override;
  bool OnCommand(int id, int code, intptr_t lParam) override;
  int Count(int id, int code) const;
  std::vector<std::pair<int, int>> commands;  // id, notification code
};

}  // namespace csk::test
