// The zip dialog's template ZIPDLG ("Compress to ZIP File"). Units are the system font's dialog units (2
// pixels each way); picture buttons are laid out 32 x 20 units and set to 63 x 39 pixels when the dialog is
// set up. Left: the list of marked files with its totals, the name and destination fields; right: the
// actions, the methods, the options, "Create Dir" and the four picture buttons.
#include "resources/ids/buttons.h"
#include "resources/ids/zipdlg.h"
#include "resources/zip_resources.h"

namespace csk {
namespace {

constexpr uint32_t kTab = kWsTabStop;
constexpr uint32_t kFirst = kWsTabStop | kWsGroup;  // the first control of a group

constexpr ControlTemplate kZipControls[] = {
    // The marked files and their totals.
    {ControlKind::kFrame, kZipListFrame, "", 4, 4, 164, 116, 0},
    {ControlKind::kListBox, kZipList, "", 8, 8, 156, 108, kFirst | kWsVScroll},
    {ControlKind::kFrame, kZipTotalsFrame, "", 4, 124, 164, 14, 0},
    {ControlKind::kStatic, kZipTotals, "", 8, 127, 156, 8, kSsCenter | kSsNoPrefix},
    // The archive's name and destination.
    {ControlKind::kFrame, kZipFieldsFrame, "", 4, 142, 164, 36, 0},
    {ControlKind::kStatic, -1, "Zip &Name:", 8, 148, 42, 8, 0},
    {ControlKind::kEdit, kZipName, "", 52, 146, 44, 12, kFirst},
    {ControlKind::kStatic, -1, ".ZIP", 98, 148, 20, 8, 0},
    {ControlKind::kStatic, -1, "&Dest Dir:", 8, 164, 42, 8, 0},
    {ControlKind::kEdit, kZipDestDir, "", 52, 162, 112, 12, kFirst | kEsAutoHScroll},
    // The actions.
    {ControlKind::kFrame, kZipActionFrame, "", 172, 4, 74, 60, 0},
    {ControlKind::kStatic, -1, "Action:", 178, 7, 60, 8, 0},
    {ControlKind::kRadioButton, kZipAdd, "&Add", 178, 17, 62, 10, kFirst},
    {ControlKind::kRadioButton, kZipFreshen, "&Freshen", 178, 28, 62, 10, 0},
    {ControlKind::kRadioButton, kZipUpdate, "&Update", 178, 39, 62, 10, 0},
    {ControlKind::kRadioButton, kZipMove, "&Move", 178, 50, 62, 10, 0},
    // The methods.
    {ControlKind::kFrame, kZipMethodFrame, "", 250, 4, 76, 60, 0},
    {ControlKind::kStatic, -1, "Method:", 256, 7, 60, 8, 0},
    {ControlKind::kRadioButton, kZipDeflate, "d&Eflate", 256, 17, 64, 10, kFirst},
    {ControlKind::kRadioButton, kZipImplode, "&Implode", 256, 28, 64, 10, 0},
    {ControlKind::kRadioButton, kZipShrink, "&Shrink", 256, 39, 64, 10, 0},
    {ControlKind::kRadioButton, kZipStore, "s&Tore", 256, 50, 64, 10, 0},
    // The options.
    {ControlKind::kFrame, kZipOptionFrame, "", 172, 68, 154, 50, 0},
    {ControlKind::kStatic, -1, "Options:", 178, 71, 60, 8, 0},
    {ControlKind::kCheckBox, kZipFileComment, "&ZIP file comment", 178, 81, 72, 10, kFirst},
    {ControlKind::kCheckBox, kZipIndivComments, "Ind. file &Comments", 252, 81, 72, 10, kFirst},
    {ControlKind::kCheckBox, kZipStorePaths, "Store &Paths", 178, 92, 72, 10, kFirst},
    {ControlKind::kCheckBox, kZipDriveLetter, "Keep drive &Letter", 252, 92, 72, 10, kFirst},
    {ControlKind::kCheckBox, kZipCreateDir, "Create Dir", 178, 104, 72, 10, kFirst},
    // The picture buttons.
    {ControlKind::kFrame, kZipButtonFrame, "", 172, 122, 154, 56, 0},
    {ControlKind::kOwnerButton, kBtnGo, "&Go", 204, 127, 32, 20, kFirst},
    {ControlKind::kOwnerButton, kBtnDest, "&Dest", 262, 127, 32, 20, kFirst},
    {ControlKind::kOwnerButton, kBtnRemoveTags, "&Rem Tags", 204, 153, 32, 20, kFirst},
    {ControlKind::kOwnerButton, kBtnCancel, "Cancel", 262, 153, 32, 20, kFirst},
};

constexpr DialogTemplate kZipDialogs[] = {
    {"ZIPDLG", "Compress to ZIP File", 16, 12, 330, 182, kDsModalFrame, 0, kZipControls},
};

}  // namespace

const ResourceSet& ZipResources() {
  static const ResourceSet set = {kZipDialogs, {}, {}, {}, {}};
  return set;
}

std::string InstallZipTemplates(const std::string& name) {
  if (FindDialogTemplate(name) == nullptr) AddResources(ZipResources());
  return name;
}

}  // namespace csk
