// Dialog templates of the tools: FINDDLG (find text in the viewer) and COPYMOVEDLG (copy, move or delete
// the marked files). Units are the system font's dialog units (2 pixels each way); picture buttons are
// 32 x 20 units (their faces are 63 x 39 pixels).
#include "resources/ids/copymovedlg.h"
#include "resources/ids/finddlg.h"
#include "resources/tool_resources.h"

namespace csk {
namespace {

// Constant tables describe the two tool dialogs and are gathered into one resource set.
// InstallToolResources adds that set for both dialogs at once and notes it in a flag. It has to
// run before either template is looked up by name.
constexpr uint32_t kTab = kWsTabStop;

// Ok is the default button, the one Enter presses. The pair is centred: 34 units stay free on the
// left, and 160 - (86 + 40) = 34 on the right.
constexpr ControlTemplate kFindControls[] = {
    {ControlKind::kFrame, kFindFrame, "", 4, 4, 152, 44, 0},
    {ControlKind::kEdit, kFindText, "", 12, 12, 136, 12, kTab | kWsGroup | kWsBorder | kEsAutoHScroll},
    {ControlKind::kCheckBox, kFindCaseSensitive, "&Case Sensitive", 12, 32, 66, 10, kTab},
    {ControlKind::kCheckBox, kFindFromTop, "&From The Top", 84, 32, 64, 10, kTab},
    {ControlKind::kPushButton, kFindOk, "Ok", 34, 54, 40, 14, kTab | kBsDefPushButton},
    {ControlKind::kPushButton, kFindCancel, "Cancel", 86, 54, 40, 14, kTab},
};

// C and D are the access keys of Copy and Dest, so Create Dir, Delete and Cancel have none and the
// destination label uses I. A new key must differ from C, D, I, M and P.
constexpr ControlTemplate kCopyMoveControls[] = {
    {ControlKind::kFrame, kCopyListFrame, "", 4, 4, 170, 100, 0},
    {ControlKind::kListBox, kCopyList, "", 8, 8, 162, 92, kWsVScroll | kTab},
    {ControlKind::kFrame, kCopyTotalsFrame, "", 4, 108, 170, 14, 0},
    {ControlKind::kStatic, kCopyTotals, "", 8, 111, 162, 8, kSsNoPrefix | kSsCenter},
    {ControlKind::kFrame, kCopyDestFrame, "", 4, 126, 170, 36, 0},
    {ControlKind::kStatic, kCopyDestLabel, "Dest d&Ir:", 8, 132, 38, 8, 0},
    {ControlKind::kEdit, kCopyDestDir, "", 48, 130, 122, 12, kTab | kWsBorder | kEsAutoHScroll},
    {ControlKind::kCheckBox, kCopyOverwritePrompt, "Ovrw &Prompt", 10, 148, 70, 10, kTab},
    {ControlKind::kCheckBox, kCopyCreateDir, "Create Dir", 96, 148, 70, 10, kTab},
    {ControlKind::kOwnerButton, kCopyCopy, "&Copy", 182, 6, 32, 20, kTab},
    {ControlKind::kOwnerButton, kCopyMove, "&Move", 182, 38, 32, 20, kTab},
    {ControlKind::kOwnerButton, kCopyDelete, "Delete", 182, 70, 32, 20, kTab},
    {ControlKind::kOwnerButton, kCopyDest, "&Dest", 182, 102, 32, 20, kTab},
    {ControlKind::kOwnerButton, kCopyCancel, "Cancel", 182, 138, 32, 20, kTab},
};

constexpr DialogTemplate kToolDialogs[] = {
    {"FINDDLG", "Find Text", 60, 40, 160, 72, kDsModalFrame, 0, kFindControls},
    {"COPYMOVEDLG", "Copy, Move, or Delete Files", 20, 20, 220, 166, kDsModalFrame, 0, kCopyMoveControls},
};

}  // namespace

const ResourceSet& ToolResources() {
  static const ResourceSet set = {kToolDialogs, {}, {}, {}, {}};
  return set;
}

void InstallToolResources() {
  static bool installed = false;
  if (installed) return;
  AddResources(ToolResources());
  // Set last, so that a call in which AddResources throws can be repeated. Only this flag is
  // checked, not whether a template of the same name is there already.
  installed = true;
}

}  // namespace csk
