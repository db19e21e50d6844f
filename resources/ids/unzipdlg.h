// Control numbers of the unzip dialog UNZIPDLG, shared by its template, the dialog and its tests. Its
// picture buttons are those of buttons.h: kBtnGo (412), kBtnTest (411), kBtnDest (406), kBtnCancel (2).
#pragma once

namespace csk {

constexpr int kUnzipPathFrame = 101;    // sunken panel around the archive, the destination and the boxes
constexpr int kUnzipButtonFrame = 102;  // raised panel behind the picture buttons
constexpr int kUnzipArchive = 301;      // the archive's path
constexpr int kUnzipDestLabel = 302;    // "&Destination Directroy:"
constexpr int kUnzipDest = 601;         // the destination directory, at most 79 characters
constexpr int kUnzipNewerOnly = 501;    // check box "&Newer Only"
constexpr int kUnzipOverwrite = 502;    // check box "&Overwrite"
constexpr int kUnzipCreateDir = 801;    // check box "&Create Dir"
constexpr int kUnzipCallFix = 451;      // push button "Call PK&ZIPFIX"
constexpr int kUnzipCallExe = 452;      // push button "Call ZIP&2EXE"

}  // namespace csk
