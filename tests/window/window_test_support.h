// The windowing tests' own fixtures: two test dialog templates and a dialog that records what it gets.
// The application and the input helpers are the shared ones of support/ui.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/resources.h"
#include "support/ui/test_app.h"

namespace csk::test {

// The test dialogs: TESTDLG (every control kind) and SMALLDLG (a text and Cancel).
const DialogTemplate* TestTemplate();
const DialogTemplate* SmallTemplate();

// Control numbers of the test dialog TESTDLG.
constexpr int kEdit = 101;
constexpr int kSingleList = 102;
constexpr int kMultiList = 103;
constexpr int kExtendedList = 104;
constexpr int kCheck = 105;
constexpr int kRadioA = 106;
constexpr int kRadioB = 107;
constexpr int kRadioC = 108;
constexpr int kStaticText = 109;
constexpr int kCombo = 110;
constexpr int kSevenButton = 120;
constexpr int kOwnerButton = 130;
constexpr int kMultiEdit = 140;

// A dialog that records the commands it receives; command 120 closes it with 7.
class RecordingDialog : public Dialog {
 public:
  explicit RecordingDialog(Window* parent, const DialogTemplate* tmpl = TestTemplate())
      : Dialog(parent, tmpl) {}
  bool OnCommand(int id, int code, intptr_t lParam) override;
  void OnDrawItem(const DrawItemInfo& info) override;
  std::vector<std::pair<int, int>> commands;  // id, notification code
  std::vector<DrawItemInfo> draws;
};

}  // namespace csk::test
