// The program's menus and accelerator tables: the main window's menu "MainMenu" with its accelerators
// "MAINACCEL", and the text viewer's menu "FINDMENU".
#pragma once

#include <span>

#include "platform/window/resources.h"
#include "resources/ids/mainwin.h"

namespace csk {

// Commands of the text viewer's menu.
constexpr int kCmdViewerExit = 2;
constexpr int kCmdViewerFind = 101;
constexpr int kCmdViewerNext = 102;
constexpr int kCmdViewerHelp = 103;
constexpr int kCmdViewerPrint = 104;

std::span<const MenuTemplate> ProgramMenus();
std::span<const AccelTableTemplate> ProgramAccelerators();

}  // namespace csk
