// Dialog templates of the program's own dialogs: the settings editor INIDLG. Units are the system font's
// dialog units (2 pixels each way); picture buttons are 63 x 39 pixels once placed.
#include "resources/program_templates.h"

#include "resources/ids/inidlg.h"

namespace csk {
namespace {

constexpr uint32_t kTab = kWsTabStop;

constexpr ControlTemplate kIniControls[] = {
    {ControlKind::kFrame, kIniTextFrame, "", 6, 6, 268, 132, 0},
    {ControlKind::kEdit, kIniText, "", 8, 8, 264, 128,
     kTab | kEsMultiline | kEsWantReturn | kEsAutoHScroll | kWsVScroll | kWsHScroll},
    {ControlKind::kFrame, kIniIconFrame, "", 8, 146, 22, 22, 0},
    {ControlKind::kIcon, kIniIcon, "BTARNVEL", 11, 149, 16, 16, 0},
    {ControlKind::kOwnerButton, kIniOk, "Ok", 170, 144, 32, 20, kTab},
    {ControlKind::kOwnerButton, kIniCancel, "Cancel", 236, 144, 32, 20, kTab},
};

constexpr DialogTemplate kProgramDialogs[] = {
    {"INIDLG", "Editing CSK.INI", 20, 16, 280, 172, kDsModalFrame, 0, kIniControls},
};

}  // namespace

std::span<const DialogTemplate> ProgramDialogs() { return kProgramDialogs; }

}  // namespace csk
