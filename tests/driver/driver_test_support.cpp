// The driver tests' template and recording dialog.
#include "driver_test_support.h"

#include <algorithm>

namespace csk::test {
namespace {

constexpr uint32_t kTab = kWsTabStop;

// The order of the rows is the Tab order the driver tests rely on: name, notes, verbose first, and
// the locked and hidden buttons last. kStore opens the radio group with kWsGroup and kDeflate
// joins it by having no such flag; the flag on kFiles ends the group.
constexpr ControlTemplate kDriverControls[] = {
    {ControlKind::kEdit, kName, "", 4, 4, 80, 12, kTab | kWsGroup},
    {ControlKind::kEdit, kNotes, "", 90, 4, 80, 24, kTab | kEsMultiline},
    {ControlKind::kCheckBox, kVerbose, "&Verbose", 4, 20, 70, 10, kTab},
    {ControlKind::kRadioButton, kStore, "&Store", 4, 32, 60, 10, kTab | kWsGroup},
    {ControlKind::kRadioButton, kDeflate, "De&flate", 4, 42, 60, 10, 0},
    {ControlKind::kListBox, kFiles, "", 4, 56, 60, 40, kTab | kWsGroup | kWsVScroll},
    {ControlKind::kListBox, kPicks, "", 68, 56, 60, 40, kTab | kLbsMultipleSel | kWsVScroll},
    {ControlKind::kListBox, kRange, "", 132, 56, 60, 40, kTab | kLbsExtendedSel | kWsVScroll},
    {ControlKind::kComboBox, kLevel, "", 4, 100, 60, 60, kTab | kCbsDropDownList},
    {ControlKind::kStatic, kLabel, "Label", 68, 100, 60, 10, 0},
    {ControlKind::kComboBox, kPattern, "", 132, 100, 60, 60, kTab | kCbsDropDown},
    {ControlKind::kPushButton, kIdOk, "OK", 4, 116, 40, 14, kTab | kBsDefPushButton},
    {ControlKind::kPushButton, kIdCancel, "Cancel", 48, 116, 40, 14, kTab},
    {ControlKind::kPushButton, kGo, "&Go", 92, 116, 40, 14, kTab},
    {ControlKind::kPushButton, kLocked, "Locked", 136, 116, 40, 14, kTab | kWsDisabled},
    {ControlKind::kPushButton, kHidden, "Hidden", 180, 116, 40, 14, kTab | kCtlHidden},
};

constexpr ControlTemplate kInnerControls[] = {
    {ControlKind::kStatic, 201, "Inner", 4, 4, 60, 10, 0},
    {ControlKind::kPushButton, kIdOk, "OK", 4, 18, 40, 14, kTab | kBsDefPushButton},
};

// DriverTemplate and InnerTemplate pick their entries by index, so the order here must stay. The
// array is static, so the pointers they return hold for the whole run.
constexpr DialogTemplate kDialogs[] = {
    {"DRIVERDLG", "Driver Test", 10, 10, 224, 136, 0, 0, kDriverControls},
    {"INNERDLG", "Inner", 40, 40, 70, 36, 0, 0, kInnerControls},
};

}  // namespace

const DialogTemplate* DriverTemplate() { return &kDialogs[0]; }
const DialogTemplate* InnerTemplate() { return &kDialogs[1]; }

void RecordingDialog::SetupWindow() {
  Item(kName).SetTextLimit(8);
  for (const char* f : {"A.TXT", "B.TXT", "C.DAT", "D.ZIP", "E.TXT", "F.TXT", "G.TXT", "H.TXT", "I.TXT"}) {
    Item(kFiles).AddString(f);
    Item(kPicks).AddString(f);
    Item(kRange).AddString(f);
  }
  for (const char* l : {"One", "Two", "Three"}) Item(kLevel).AddString(l);
  for (const char* p : {"*.*", "*.ZIP"}) Item(kPattern).AddString(p);
  Item(kStore).SetCheck(kChecked);
}

// Records the command before acting on it, so the click that ends the dialog is counted too. Only
// a click on kGo is handled here; false leaves the rest, OK and Cancel among them, to Dialog.
bool RecordingDialog::OnCommand(int id, int code, intptr_t) {
  commands.emplace_back(id, code);
  if (id == kGo && code == kBnClicked) {
    EndDialog(kGo);
    return true;
  }
  return false;
}

// Counts exact pairs: a notification from the same control with another code is not included.
int RecordingDialog::Count(int id, int code) const {
  return static_cast<int>(std::count(commands.begin(), commands.end(), std::make_pair(id, code)));
}

}  // namespace csk::test
