// The test dialogs of the windowing tests.
#include "window_test_support.h"

namespace csk::test {
namespace {

// Rows give kind, number, text, x, y, width, height and style. Radio B has no kWsGroup and so
// stays in the group that A opens, while C carries its own and starts another. The three list
// boxes differ in selection style, one for each way of selecting.
constexpr ControlTemplate kTestControls[] = {
    {ControlKind::kEdit, kEdit, "", 4, 4, 80, 12, kWsTabStop | kWsGroup},
    {ControlKind::kListBox, kSingleList, "", 4, 20, 60, 40, kWsTabStop | kWsVScroll},
    {ControlKind::kListBox, kMultiList, "", 68, 20, 60, 40, kWsTabStop | kLbsMultipleSel},
    {ControlKind::kListBox, kExtendedList, "", 132, 20, 60, 40, kWsTabStop | kLbsExtendedSel},
    {ControlKind::kCheckBox, kCheck, "&Check", 4, 64, 60, 10, kWsTabStop},
    {ControlKind::kRadioButton, kRadioA, "Radio &A", 4, 76, 60, 10, kWsTabStop | kWsGroup},
    {ControlKind::kRadioButton, kRadioB, "Radio &B", 4, 86, 60, 10, 0},
    {ControlKind::kRadioButton, kRadioC, "Radio &C", 68, 76, 60, 10, kWsGroup},
    {ControlKind::kStatic, kStaticText, "&Label", 68, 64, 60, 10, 0},
    {ControlKind::kComboBox, kCombo, "", 132, 64, 60, 60, kWsTabStop | kCbsDropDownList},
    {ControlKind::kPushButton, kIdOk, "OK", 4, 100, 40, 14, kWsTabStop | kBsDefPushButton},
    {ControlKind::kPushButton, kIdCancel, "Cancel", 48, 100, 40, 14, kWsTabStop},
    {ControlKind::kPushButton, kSevenButton, "Seven", 92, 100, 40, 14, kWsTabStop},
    {ControlKind::kOwnerButton, kOwnerButton, "Pic", 136, 100, 32, 20, kWsTabStop},
    {ControlKind::kEdit, kMultiEdit, "", 132, 4, 60, 14, kWsTabStop | kEsMultiline},
};

constexpr ControlTemplate kSmallControls[] = {
    {ControlKind::kStatic, 201, "Working", 4, 4, 80, 10, 0},
    {ControlKind::kPushButton, kIdCancel, "Cancel", 4, 20, 40, 14, kWsTabStop},
};

// The order matters: TestTemplate() and SmallTemplate() pick their entries by index, 0 and 1.
constexpr DialogTemplate kTestDialogs[] = {
    {"TESTDLG", "Test Dialog", 10, 10, 200, 124, 0, 0, kTestControls},
    {"SMALLDLG", "Small", 220, 10, 90, 40, 0, 0, kSmallControls},
};

}  // namespace

const DialogTemplate* TestTemplate() { return &kTestDialogs[0]; }
const DialogTemplate* SmallTemplate() { return &kTestDialogs[1]; }

// Each command is recorded before it is examined, so the click that closes the dialog also ends up
// in commands. Only that click returns true; OK, Cancel and the rest return false.
bool RecordingDialog::OnCommand(int id, int code, intptr_t) {
  commands.emplace_back(id, code);
  if (id == kSevenButton && code == kBnClicked) {
    EndDialog(7);
    return true;
  }
  return false;
}

// Fills the item red when the kOdsSelected bit is set and blue otherwise, whatever other state
// bits are present, so the drawn state can be told from one pixel.
void RecordingDialog::OnDrawItem(const DrawItemInfo& info) {
  draws.push_back(info);
  info.canvas->FillRect(info.rect, SolidBrush((info.state & kOdsSelected) ? Rgb(255, 0, 0) : Rgb(0, 0, 255)));
}

}  // namespace csk::test
