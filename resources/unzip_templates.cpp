// Templates of the archive viewer VIEWDLG and the unzip dialog UNZIPDLG. Units are the system font's
// dialog units (2 pixels each way); picture buttons are laid out 32 x 20 units and set to 63 x 39 pixels
// when the dialog is set up. The viewer's list is the large list box, in the list font: its 54-column
// lines and the 69-character comment field fit their boxes.
#include "resources/ids/buttons.h"
#include "resources/ids/kit_classes.h"
#include "resources/ids/unzipdlg.h"
#include "resources/ids/viewdlg.h"
#include "resources/unzip_resources.h"

namespace csk {
namespace {

constexpr uint32_t kTab = kWsTabStop;

constexpr ControlTemplate kViewControls[] = {
    {ControlKind::kFrame, kViewListFrame, "", 4, 4, 288, 134, 0},
    {ControlKind::kCustom, kViewList, "", 6, 6, 284, 130, kTab | kWsVScroll, kLargeListBoxClass},
    {ControlKind::kFrame, kViewInfoFrame, "", 4, 142, 288, 38, 0},
    {ControlKind::kStatic, kViewDirectory, "", 8, 145, 280, 9, kSsNoPrefix},
    {ControlKind::kStatic, kViewTotals, "", 8, 156, 280, 9, kSsNoPrefix},
    {ControlKind::kStatic, kViewTaggedCount, "", 8, 167, 136, 9, kSsNoPrefix},
    {ControlKind::kStatic, kViewTaggedBytes, "", 148, 167, 140, 9, kSsNoPrefix | kSsRight},
    {ControlKind::kFrame, kViewCommentFrame, "", 4, 184, 288, 32, 0},
    {ControlKind::kStatic, kViewCommentLabel, "File &Comment:", 8, 187, 80, 9, 0},
    {ControlKind::kEdit, kViewComment, "", 8, 198, 280, 14, kTab | kEsAutoHScroll},
    {ControlKind::kFrame, kViewButtonFrame, "", 296, 4, 40, 212, 0},
    {ControlKind::kOwnerButton, kBtnView, "&View", 300, 10, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnUnzip, "&UnZip", 300, 42, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnDelete, "&Delete", 300, 74, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnComment, "&Cmt", 300, 106, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnCancel, "Cancel", 300, 190, 32, 20, kTab},
};

constexpr ControlTemplate kUnzipControls[] = {
    {ControlKind::kFrame, kUnzipPathFrame, "", 4, 4, 232, 84, 0},
    {ControlKind::kStatic, kUnzipArchive, "", 10, 9, 220, 9, kSsNoPrefix},
    {ControlKind::kStatic, kUnzipDestLabel, "&Destination Directroy:", 10, 22, 120, 9, 0},
    {ControlKind::kEdit, kUnzipDest, "", 10, 32, 220, 13, kTab | kEsAutoHScroll},
    {ControlKind::kCheckBox, kUnzipNewerOnly, "&Newer Only", 10, 51, 66, 10, kTab},
    {ControlKind::kCheckBox, kUnzipOverwrite, "&Overwrite", 86, 51, 66, 10, kTab},
    {ControlKind::kCheckBox, kUnzipCreateDir, "&Create Dir", 162, 51, 66, 10, kTab},
    {ControlKind::kPushButton, kUnzipCallFix, "Call PK&ZIPFIX", 10, 68, 106, 14, kTab},
    {ControlKind::kPushButton, kUnzipCallExe, "Call ZIP&2EXE", 124, 68, 106, 14, kTab},
    {ControlKind::kFrame, kUnzipButtonFrame, "", 4, 92, 232, 28, 0},
    {ControlKind::kOwnerButton, kBtnGo, "&Go Btn", 14, 96, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnTest, "&Test", 72, 96, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnDest, "&Dest", 130, 96, 32, 20, kTab},
    {ControlKind::kOwnerButton, kBtnCancel, "Cancel", 188, 96, 32, 20, kTab},
};

constexpr DialogTemplate kDialogs[] = {
    {"VIEWDLG", "", 10, 10, 340, 220, kDsModalFrame, 0, kViewControls},
    {"UNZIPDLG", "UnZIP", 30, 30, 240, 124, kDsModalFrame, 0, kUnzipControls},
};

}  // namespace

const ResourceSet& UnzipViewResources() {
  static const ResourceSet set = {kDialogs, {}, {}, {}, {}};
  return set;
}

std::string InstallUnzipViewTemplates(const std::string& name) {
  if (FindDialogTemplate(name) == nullptr) AddResources(UnzipViewResources());
  return name;
}

}  // namespace csk
