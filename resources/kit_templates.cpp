// Dialog templates of the kit: the message dialog MSGDLG, the query dialog QUERYDLG and the status dialog
// STATUSDLG. Units are the system font's dialog units (2 pixels each way).
#include "resources/kit_resources.h"

namespace csk {
namespace {

constexpr uint32_t kTab = kWsTabStop;

constexpr ControlTemplate kMsgControls[] = {
    {ControlKind::kFrame, 100, "", 4, 4, 172, 40, 0},
    {ControlKind::kIcon, 500, "CSKI", 10, 12, 16, 16, 0},
    {ControlKind::kStatic, 201, "", 32, 8, 140, 32, kSsNoPrefix},
    {ControlKind::kIcon, 501, "HANDUP", 10, 12, 16, 16, 0},
    {ControlKind::kPushButton, 2, "Continue", 70, 50, 40, 14, kTab | kBsDefPushButton},
};

constexpr ControlTemplate kQueryControls[] = {
    {ControlKind::kFrame, 100, "", 4, 4, 172, 40, 0},
    {ControlKind::kIcon, 500, "QUESMARK", 10, 12, 16, 16, 0},
    {ControlKind::kStatic, 201, "", 32, 8, 140, 32, kSsNoPrefix},
    {ControlKind::kPushButton, 1, "&Yes", 48, 50, 40, 14, kTab | kBsDefPushButton},
    {ControlKind::kPushButton, 2, "&No", 92, 50, 40, 14, kTab},
};

constexpr ControlTemplate kStatusControls[] = {
    {ControlKind::kFrame, 100, "", 5, 5, 200, 104, 0},
    {ControlKind::kListBox, 201, "", 10, 10, 190, 60, kWsVScroll},  // eight lines
    {ControlKind::kFrame, 101, "", 12, 78, 186, 12, 0},
    {ControlKind::kFrame, 103, "", 5, 114, 200, 12, 0},
    {ControlKind::kStatic, 301, "", 8, 116, 194, 8, kSsNoPrefix},
    {ControlKind::kOwnerButton, 1, "Okay", 65, 130, 32, 20, kTab},
    {ControlKind::kOwnerButton, 2, "Cancel", 113, 130, 32, 20, kTab},
};

constexpr DialogTemplate kKitDialogs[] = {
    {"MSGDLG", "A Caskell Message", 40, 40, 180, 70, kDsModalFrame, 0, kMsgControls},
    {"QUERYDLG", "A Caskell Query", 40, 40, 180, 70, kDsModalFrame, 0, kQueryControls},
    {"STATUSDLG", "Status", 30, 20, 210, 154, kDsModalFrame, 0, kStatusControls},
};

}  // namespace

const ResourceSet& KitResources() {
  static const ResourceSet set = {kKitDialogs, {}, {}, KitBitmaps(), KitIcons()};
  return set;
}

}  // namespace csk
