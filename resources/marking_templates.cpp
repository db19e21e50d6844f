// Templates of the mark dialog MARKDLG and of the destination directory dialog DESTDIRDLG. Units are the
// system font's dialog units (2 pixels each way); picture buttons are laid out 32 x 20 units and set to
// 63 x 39 pixels when the dialog is set up.
#include "resources/ids/buttons.h"
#include "resources/ids/destdirdlg.h"
#include "resources/ids/filedlg.h"
#include "resources/ids/markdlg.h"
#include "resources/marking_resources.h"

namespace csk {
namespace {

// Constant tables describe two dialogs: control rows make up a dialog row, and the dialog rows
// make up one resource set. InstallMarkingTemplates adds that set when the wanted name cannot be
// found. Both dialogs travel together, so installing for either one also brings the other. The
// tables have static storage, so the set can refer to them for the whole run.
constexpr uint32_t kTab = kWsTabStop;

constexpr ControlTemplate kMarkControls[] = {
    // The file group.
    {ControlKind::kFrame, kMarkFilesFrame, "", 4, 4, 104, 152, 0},
    {ControlKind::kStatic, kIdFileNameLabel, "File &Name:", 8, 8, 96, 8, 0},
    {ControlKind::kEdit, kIdFileNameEdit, "", 8, 18, 96, 12, kTab | kEsAutoHScroll},
    {ControlKind::kListBox, kIdFileList, "", 8, 34, 96, 88, kTab | kLbsSort | kLbsExtendedSel | kWsVScroll},
    {ControlKind::kStatic, kIdFileTypesLabel, "List Files of &Type:", 8, 126, 96, 8, 0},
    {ControlKind::kComboBox, kIdFileTypes, "", 8, 136, 96, 90, kTab | kCbsDropDownList},
    // The directory group.
    {ControlKind::kFrame, kMarkDirsFrame, "", 112, 4, 104, 152, 0},
    {ControlKind::kStatic, -1, "&Directories:", 116, 8, 96, 8, 0},
    {ControlKind::kStatic, kIdDirLine, "", 116, 18, 96, 10, kSsNoPrefix},
    {ControlKind::kListBox, kIdDirList, "", 116, 34, 96, 88, kTab | kWsVScroll},
    {ControlKind::kStatic, kIdDrivesLabel, "Dri&ves:", 116, 126, 96, 8, 0},
    {ControlKind::kComboBox, kIdDrives, "", 116, 136, 96, 90, kTab | kCbsDropDownList},
    // The picture buttons, two columns, and the three marking buttons below them.
    {ControlKind::kOwnerButton, kBtnView, "&View", 224, 4, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnZip, "&Zip", 262, 4, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnUnzip, "&Unzip", 224, 28, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnTools, "&Tools", 262, 28, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnAddTo, "&Add to", 224, 52, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnComment, "zip &cmt", 262, 52, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnFileCancel, "Cancel", 243, 76, 32, 20, kTab},
    {ControlKind::kPushButton, kMarkAll, "Mark All Files", 222, 106, 74, 14, kTab},
    {ControlKind::kPushButton, kMarkUnmarkLocal, "UnMark Local", 222, 124, 74, 14, kTab},
    {ControlKind::kPushButton, kMarkUnmarkAll, "UnMark All", 222, 142, 74, 14, kTab},
    // The focused file's details.
    {ControlKind::kStatic, kMarkDetailName, "", 8, 162, 60, 8, kSsNoPrefix},
    {ControlKind::kStatic, kMarkDetailInfo, "", 70, 162, 146, 8, kSsRight | kSsNoPrefix},
    // The counters.
    {ControlKind::kFrame, kMarkCountersFrame, "", 4, 176, 292, 24, 0},
    {ControlKind::kStatic, -1, "Marked Files:", 10, 179, 54, 8, 0},
    {ControlKind::kStatic, kMarkMarkedFiles, "0", 66, 179, 70, 8, kSsNoPrefix},
    {ControlKind::kStatic, -1, "Marked Bytes:", 150, 179, 54, 8, 0},
    {ControlKind::kStatic, kMarkMarkedBytes, "0", 206, 179, 86, 8, kSsNoPrefix},
    {ControlKind::kStatic, -1, "Files on list:", 10, 189, 54, 8, 0},
    {ControlKind::kStatic, kMarkListFiles, "0", 66, 189, 70, 8, kSsNoPrefix},
    {ControlKind::kStatic, -1, "Bytes on List:", 150, 189, 54, 8, 0},
    {ControlKind::kStatic, kMarkListBytes, "0", 206, 189, 86, 8, kSsNoPrefix},
    // Standard controls the dialog does not show.
    {ControlKind::kCheckBox, kIdReadOnly, "&Read Only", 224, 100, 40, 10, kCtlHidden},
    {ControlKind::kPushButton, kMarkFakeDefault, "fake 1", 224, 100, 20, 10, kCtlHidden | kBsDefPushButton},
};

// The four hidden controls share the corner 116, 100 and would cover one another if shown; none
// has a tab stop. The drives box runs from y 120 to 200, past the dialog's height of 144, because
// a combo box's height includes its dropped list.
constexpr ControlTemplate kDestDirControls[] = {
    {ControlKind::kFrame, kDestDirFrame, "", 4, 4, 104, 136, 0},
    {ControlKind::kStatic, -1, "&Directories:", 8, 8, 96, 8, 0},
    {ControlKind::kStatic, kIdDirLine, "", 8, 18, 96, 10, kSsNoPrefix},
    {ControlKind::kListBox, kIdDirList, "", 8, 32, 96, 82, kTab | kWsVScroll},
    {ControlKind::kStatic, kIdDrivesLabel, "&Drives:", 8, 110, 96, 8, 0},
    {ControlKind::kComboBox, kIdDrives, "", 8, 120, 96, 80, kTab | kCbsDropDownList},
    {ControlKind::kOwnerButton, kBtnOk, "Ok", 116, 8, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnFileCancel, "Cancel", 116, 34, 32, 20, kTab},
    // Kept out of view.
    {ControlKind::kPushButton, kIdHelpButton, "&Help", 116, 100, 32, 14, kCtlHidden},
    {ControlKind::kListBox, kIdFileList, "", 116, 100, 32, 20, kCtlHidden | kWsDisabled},
    {ControlKind::kCheckBox, kIdReadOnly, "&Read Only", 116, 100, 32, 10, kCtlHidden},
    {ControlKind::kStatic, kDestDirHidden, "", 116, 100, 32, 8, kCtlHidden},
};

// Each size must hold its controls: in MARKDLG the counters frame ends at 4 + 292 = 296 and 176 +
// 24 = 200, which leaves 4 units inside 300 x 204.
constexpr DialogTemplate kMarkingDialogs[] = {
    {"MARKDLG", "Mark Files", 10, 10, 300, 204, kDsModalFrame, 0, kMarkControls},
    {"DESTDIRDLG", "Destination Directory", 30, 30, 156, 144, kDsModalFrame, 0, kDestDirControls},
};

}  // namespace

const ResourceSet& MarkingResources() {
  // Built on the first call and shared by later ones. The fields go by position: dialogs, menus,
  // accelerators, then two more.
  static const ResourceSet set = {kMarkingDialogs, {}, {}, {}, {}};
  return set;
}

std::string InstallMarkingTemplates(const std::string& name) {
  // Looking the name up first keeps the second dialog from adding the set again: once MARKDLG has
  // installed it, DESTDIRDLG is found too.
  if (FindDialogTemplate(name) == nullptr) AddResources(MarkingResources());
  return name;
}

}  // namespace csk
