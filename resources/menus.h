// The program's menus and accelerator tables: the main window's menu "MainMenu" with its accelerators
// "MAINACCEL", and the text viewer's menu "FINDMENU".
#pragma once

#include <span>

#include "platform/window/resources.h"

namespace csk {

// Command numbers of the menus.
constexpr int kCmdMarkFiles = 101;
constexpr int kCmdZipMarked = 102;
constexpr int kCmdUnzipFile = 103;
constexpr int kCmdClearMarksMenu = 105;
constexpr int kCmdExit = 109;
constexpr int kCmdEditIni = 113;
constexpr int kCmdAbout = 114;
constexpr int kCmdHelpContents = 901;
constexpr int kCmdLogWindow = 24339;
constexpr int kCmdEnterKey = 701;

constexpr int kCmdViewerExit = 2;
constexpr int kCmdViewerFind = 101;
constexpr int kCmdViewerNext = 102;
constexpr int kCmdViewerHelp = 103;
constexpr int kCmdViewerPrint = 104;

std::span<const MenuTemplate> ProgramMenus();
std::span<const AccelTableTemplate> ProgramAccelerators();

}  // namespace csk
