// The kit tests' test template.
#include "ui_test_support.h"

namespace csk::test {
namespace {

// Builds a dialog template from constants, with one table row per control giving its kind, number,
// text, position, size and style, and hands it to the tests by pointer.
constexpr ControlTemplate kKitTestControls[] = {
    {ControlKind::kEdit, kEditOne, "", 10, 10, 80, 12, kWsTabStop | kWsGroup},
    {ControlKind::kEdit, kEditMulti, "", 10, 26, 80, 24, kWsTabStop | kEsMultiline},
    {ControlKind::kPushButton, kPlainButton, "Plain", 100, 10, 40, 14, kWsTabStop},
    {ControlKind::kOwnerButton, kIdOk, "Ok", 10, 60, 40, 14, kWsTabStop},
    {ControlKind::kOwnerButton, kGoButton, "Go", 60, 60, 40, 14, kWsTabStop},
    {ControlKind::kOwnerButton, kFacelessButton, "None", 110, 60, 40, 14, kWsTabStop},
    {ControlKind::kFrame, kPanelRaised, "", 10, 90, 60, 20, 0},
    {ControlKind::kFrame, kPanelSunken, "", 80, 90, 60, 20, 0},
    {ControlKind::kListBox, kListId, "", 150, 10, 40, 40, kWsTabStop},
    {ControlKind::kListBox, kIdFileTypes, "", 150, 60, 40, 40, kWsTabStop},
};

constexpr DialogTemplate kKitTestDialog = {"KITTESTDLG",    "Kit Test", 10, 10, 200, 120, 0, 0,
                                           kKitTestControls};

}  // namespace

// The template has static storage, so the pointer stays valid for the whole run, is the same at
// each call and must not be freed.
const DialogTemplate* KitTestTemplate() { return &kKitTestDialog; }

}  // namespace csk::test
