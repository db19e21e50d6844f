// The menu and accelerator tables.
#include "resources/menus.h"

namespace csk {
namespace {

// Menus and accelerators are constant tables, handed out as spans that stay valid for the whole
// run. The first number of an item row is its depth. Rows at 1 belong to the nearest popup at 0
// above them, so moving a row can change its menu.
constexpr MenuItemTemplate kMainMenu[] = {
    {0, "&Files", 0, kMenuPopup},
    {1, "&Mark File(s)", kCmdMarkFiles, 0},
    {1, "&Zip Marked Files", kCmdZipMarked, 0},
    {1, "&UnZip File", kCmdUnzipFile, 0},
    {1, "&Clear Marks", kCmdClearMarksMenu, 0},
    {1, "&Log Window", kCmdLogWindow, 0},
    {1, "&Edit INI File", kCmdEditIni, 0},
    {1, nullptr, 0, kMenuSeparator},
    {1, "&About Caskell", kCmdAbout, 0},
    {1, nullptr, 0, kMenuSeparator},
    {1, "e&Xit", kCmdExit, 0},
    {0, "&Help", 0, kMenuPopup},
    {1, "&Contents", kCmdHelpContents, 0},
};

// Ctrl+S and Ctrl+L are only item text here; kAccelTables ties no command to them.
constexpr MenuItemTemplate kFindMenu[] = {
    {0, "e&Xit", kCmdViewerExit, 0},
    {0, "&Search", 0, kMenuPopup},
    {1, "&Find\tCtrl+S", kCmdViewerFind, 0},
    {1, "&Next\tCtrl+L", kCmdViewerNext, 0},
    {0, "&Help", kCmdViewerHelp, 0},
    {0, "&Print File", kCmdViewerPrint, 0},
};

constexpr MenuTemplate kMenus[] = {
    {"MainMenu", kMainMenu},
    {"FINDMENU", kFindMenu},
};

// The Enter key (character 13) gives command 701 in the main window.
constexpr AccelTemplate kMainAccel[] = {{13, 0, kCmdEnterKey}};

constexpr AccelTableTemplate kAccelTables[] = {{"MAINACCEL", kMainAccel}};

}  // namespace

std::span<const MenuTemplate> ProgramMenus() { return kMenus; }
std::span<const AccelTableTemplate> ProgramAccelerators() { return kAccelTables; }

}  // namespace csk
