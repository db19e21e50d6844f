// Dialog templates of the kit: the message dialog MSGDLG, the query dialog QUERYDLG, the status dialog
// STATUSDLG, the member and archive comment dialogs COMMENTDLG and ZIPCOMMENTDLG, the select-file dialog
// GETFILEDLG and the drop dialog DROPDLG. Units are the system font's dialog units (2 pixels each way); a
// picture button is laid out 32 x 20 units and set to 63 x 39 pixels when its dialog is set up.
#include "resources/ids/buttons.h"
#include "resources/ids/commentdlg.h"
#include "resources/ids/dropdlg.h"
#include "resources/ids/filedlg.h"
#include "resources/ids/getfiledlg.h"
#include "resources/ids/kit_classes.h"
#include "resources/ids/msgdlg.h"
#include "resources/ids/querydlg.h"
#include "resources/ids/statusdlg.h"
#include "resources/ids/zipcommentdlg.h"
#include "resources/kit_resources.h"

namespace csk {
namespace {

// Lays out each dialog as a constant table of controls, which a row of kKitDialogs joins to the
// name, caption and size of its window. KitResources bundles those rows with the artwork of
// KitBitmaps and KitIcons into one shared set. The tables hold layout and styles only: text limits
// and the messages themselves come from elsewhere. Within a table order matters, since Tab and the
// "&" letters of labels follow it.
constexpr uint32_t kTab = kWsTabStop;

// Both icons take the same 16 x 16 place, and neither starts hidden, so only one may be left
// showing. kSsNoPrefix keeps an "&" in the message from turning into an underline.
constexpr ControlTemplate kMsgControls[] = {
    {ControlKind::kFrame, kMsgFrame, "", 4, 4, 172, 40, 0},
    {ControlKind::kIcon, kMsgIcon, "CSKI", 10, 12, 16, 16, 0},
    {ControlKind::kStatic, kMsgText, "", 32, 8, 140, 32, kSsNoPrefix},
    {ControlKind::kIcon, kMsgHandIcon, "HANDUP", 10, 12, 16, 16, 0},
    {ControlKind::kPushButton, kMsgContinue, "Continue", 70, 50, 40, 14, kTab | kBsDefPushButton},
};

// Enter answers Yes, the default button. No has the number 2 of the Cancel result, so the two
// cannot be told apart by number.
constexpr ControlTemplate kQueryControls[] = {
    {ControlKind::kFrame, kQueryFrame, "", 4, 4, 172, 40, 0},
    {ControlKind::kIcon, kQueryIcon, "QUESMARK", 10, 12, 16, 16, 0},
    {ControlKind::kStatic, kQueryText, "", 32, 8, 140, 32, kSsNoPrefix},
    {ControlKind::kPushButton, kQueryYes, "&Yes", 48, 50, 40, 14, kTab | kBsDefPushButton},
    {ControlKind::kPushButton, kQueryNo, "&No", 92, 50, 40, 14, kTab},
};

// The gauge is the only kCustom row and so the only one that names a window class, which must be
// registered before the dialog is made. The list has no tab stop, which leaves Tab to the two
// buttons.
constexpr ControlTemplate kStatusControls[] = {
    {ControlKind::kFrame, kStatusFrame, "", 5, 5, 200, 104, 0},
    {ControlKind::kListBox, kStatusList, "", 10, 10, 190, 60, kWsVScroll},  // eight lines
    {ControlKind::kCustom, kStatusGauge, "", 12, 78, 186, 12, 0, kGaugeClass},
    // Room for the four lines of a zip summary.
    {ControlKind::kFrame, kStatusTextFrame, "", 5, 114, 200, 36, 0},
    {ControlKind::kStatic, kStatusText, "", 8, 116, 194, 32, kSsNoPrefix},
    {ControlKind::kOwnerButton, kStatusOkay, "Okay", 65, 154, 32, 20, kTab},
    {ControlKind::kOwnerButton, kStatusCancel, "Cancel", 113, 154, 32, 20, kTab},
};

// The label's -1 marks a text that is never addressed by number. kEsAutoHScroll lets the comment
// run past the visible width of the field.
constexpr ControlTemplate kCommentControls[] = {
    {ControlKind::kFrame, kCommentFrame, "", 6, 6, 212, 50, 0},
    {ControlKind::kStatic, -1, "Enter 40 charcter comment:", 12, 10, 200, 8, 0},
    {ControlKind::kStatic, kCommentText, "", 12, 21, 200, 8, kSsNoPrefix},
    {ControlKind::kEdit, kCommentEdit, "", 12, 36, 200, 12, kTab | kEsAutoHScroll},
    {ControlKind::kOwnerButton, kBtnOk, "Ok", 66, 62, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnCancel, "Cancel", 126, 62, 32, 20, kTab},
};

// kEsWantReturn makes Enter start a new line in the comment instead of pressing a button. Without
// kEsAutoHScroll, long lines wrap at the field's edge.
constexpr ControlTemplate kZipCommentControls[] = {
    {ControlKind::kFrame, kZipCommentFrame, "", 6, 6, 308, 134, 0},
    {ControlKind::kEdit, kZipCommentEdit, "", 8, 8, 304, 130, kTab | kEsMultiline | kEsWantReturn | kWsVScroll},
    {ControlKind::kFrame, kZipCommentLabelFrame, "", 6, 150, 120, 12, 0},
    {ControlKind::kStatic, -1, "Enter up to 8128 characters", 10, 152, 114, 8, 0},
    {ControlKind::kPushButton, kZipCommentLoad, "Load Text File", 138, 149, 70, 14, kTab},
    {ControlKind::kOwnerButton, kBtnOk, "Ok", 236, 146, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnCancel, "Cancel", 280, 146, 32, 20, kTab},
};

// The combo boxes' height of 80 includes the dropped list, so 124 + 80 = 204 may exceed the
// dialog's 148. Each label stands before its field, because its "&" letter moves the focus to the
// next control that takes it. Cancel is 222 here, not 2, which also picks its faces 1222 and 5222.
constexpr ControlTemplate kGetFileControls[] = {
    {ControlKind::kFrame, kGetFileFilesFrame, "", 4, 4, 104, 140, 0},
    {ControlKind::kStatic, kIdFileNameLabel, "&File Name to Import:", 8, 8, 96, 8, 0},
    {ControlKind::kEdit, kIdFileNameEdit, "", 8, 18, 96, 12, kTab | kEsAutoHScroll},
    {ControlKind::kListBox, kIdFileList, "", 8, 34, 96, 76, kTab | kLbsSort | kWsVScroll},
    {ControlKind::kStatic, kIdFileTypesLabel, "List Files of &Type:", 8, 114, 96, 8, 0},
    {ControlKind::kComboBox, kIdFileTypes, "", 8, 124, 96, 80, kTab | kCbsDropDownList},
    {ControlKind::kFrame, kGetFileDirsFrame, "", 112, 4, 104, 140, 0},
    {ControlKind::kStatic, -1, "&Directories:", 116, 8, 96, 8, 0},
    {ControlKind::kStatic, kIdDirLine, "", 116, 18, 96, 10, kSsNoPrefix},
    {ControlKind::kListBox, kIdDirList, "", 116, 34, 96, 76, kTab | kWsVScroll},
    {ControlKind::kStatic, kIdDrivesLabel, "Dri&ves:", 116, 114, 96, 8, 0},
    {ControlKind::kComboBox, kIdDrives, "", 116, 124, 96, 80, kTab | kCbsDropDownList},
    {ControlKind::kOwnerButton, kBtnOk, "Ok", 224, 8, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnFileCancel, "Cancel", 224, 34, 32, 20, kTab},
    {ControlKind::kCheckBox, kIdReadOnly, "&Read Only", 224, 60, 40, 10, kCtlHidden},
};

// The buttons stand 60 units apart, with 18 left free at either side: 138 + 32 + 18 = 188, the
// dialog's width.
constexpr ControlTemplate kDropControls[] = {
    {ControlKind::kFrame, kDropFrame, "", 6, 6, 176, 28, 0},
    {ControlKind::kStatic, kDropText, "", 10, 10, 168, 20, kSsCenter | kSsNoPrefix},
    {ControlKind::kOwnerButton, kBtnZip, "Zip", 18, 42, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnTools, "Tools", 78, 42, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnCancel, "Cancel", 138, 42, 32, 20, kTab},
};

// Sizes are in dialog units, so MSGDLG's 180 x 70 gives 360 x 140 pixels. A control moved or
// enlarged above must still fit the size given here.
constexpr DialogTemplate kKitDialogs[] = {
    {"MSGDLG", "A Caskell Message", 40, 40, 180, 70, kDsModalFrame, 0, kMsgControls},
    {"QUERYDLG", "A Caskell Query", 40, 40, 180, 70, kDsModalFrame, 0, kQueryControls},
    {"STATUSDLG", "Status", 30, 20, 210, 178, kDsModalFrame, 0, kStatusControls},
    {"COMMENTDLG", "Add File Comment", 40, 40, 224, 88, kDsModalFrame, 0, kCommentControls},
    {"ZIPCOMMENTDLG", "Archive Comment", 20, 20, 320, 172, kDsModalFrame, 0, kZipCommentControls},
    {"GETFILEDLG", "Select a File to Import", 20, 20, 262, 148, kDsModalFrame, 0, kGetFileControls},
    {"DROPDLG", "Dropped File Action", 40, 40, 188, 68, kDsModalFrame, 0, kDropControls},
};

}  // namespace

// The set is built on the first call and lives until the program ends, so callers may keep the
// reference.
const ResourceSet& KitResources() {
  // The two empty fields are the menus and the accelerator tables, of which the kit has none.
  static const ResourceSet set = {kKitDialogs, {}, {}, KitBitmaps(), KitIcons()};
  return set;
}

}  // namespace csk
