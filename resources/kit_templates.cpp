// Dialog templates of the kit: the message dialog MSGDLG, the query dialog QUERYDLG and the status dialog
// STATUSDLG. Units are the system font's dialog units (2 pixels each way).
#include "resources/ids/kit_classes.h"
#include "resources/ids/msgdlg.h"
#include "resources/ids/querydlg.h"
#include "resources/ids/statusdlg.h"
#include "resources/kit_resources.h"

namespace csk {
namespace {

constexpr uint32_t kTab = kWsTabStop;

constexpr ControlTemplate kMsgControls[] = {
    {ControlKind::kFrame, kMsgFrame, "", 4, 4, 172, 40, 0},
    {ControlKind::kIcon, kMsgIcon, "CSKI", 10, 12, 16, 16, 0},
    {ControlKind::kStatic, kMsgText, "", 32, 8, 140, 32, kSsNoPrefix},
    {ControlKind::kIcon, kMsgHandIcon, "HANDUP", 10, 12, 16, 16, 0},
    {ControlKind::kPushButton, kMsgContinue, "Continue", 70, 50, 40, 14, kTab | kBsDefPushButton},
};

constexpr ControlTemplate kQueryControls[] = {
    {ControlKind::kFrame, kQueryFrame, "", 4, 4, 172, 40, 0},
    {ControlKind::kIcon, kQueryIcon, "QUESMARK", 10, 12, 16, 16, 0},
    {ControlKind::kStatic, kQueryText, "", 32, 8, 140, 32, kSsNoPrefix},
    {ControlKind::kPushButton, kQueryYes, "&Yes", 48, 50, 40, 14, kTab | kBsDefPushButton},
    {ControlKind::kPushButton, kQueryNo, "&No", 92, 50, 40, 14, kTab},
};

constexpr ControlTemplate kStatusControls[] = {
    {ControlKind::kFrame, kStatusFrame, "", 5, 5, 200, 104, 0},
    {ControlKind::kListBox, kStatusList, "", 10, 10, 190, 60, kWsVScroll},  // eight lines
    {ControlKind::kCustom, kStatusGauge, "", 12, 78, 186, 12, 0, kGaugeClass},
    // Two lines: the summaries of the operations begin with a line feed.
    {ControlKind::kFrame, kStatusTextFrame, "", 5, 114, 200, 20, 0},
    {ControlKind::kStatic, kStatusText, "", 8, 116, 194, 16, kSsNoPrefix},
    {ControlKind::kOwnerButton, kStatusOkay, "Okay", 65, 138, 32, 20, kTab},
    {ControlKind::kOwnerButton, kStatusCancel, "Cancel", 113, 138, 32, 20, kTab},
};

constexpr DialogTemplate kKitDialogs[] = {
    {"MSGDLG", "A Caskell Message", 40, 40, 180, 70, kDsModalFrame, 0, kMsgControls},
    {"QUERYDLG", "A Caskell Query", 40, 40, 180, 70, kDsModalFrame, 0, kQueryControls},
    {"STATUSDLG", "Status", 30, 20, 210, 162, kDsModalFrame, 0, kStatusControls},
};

}  // namespace

const ResourceSet& KitResources() {
  static const ResourceSet set = {kKitDialogs, {}, {}, KitBitmaps(), KitIcons()};
  return set;
}

}  // namespace csk
