// The kit's resources: the message, query and status dialog templates, the picture-button and speed-bar
// faces, the icons and the dialog background pattern. The kit installs them at its start (InitKit).
#pragma once

#include "platform/window/resources.h"
#include "resources/ids/buttons.h"

namespace csk {

// The 8 x 8 bitmap LGRAY_BRUSH, from which the dialogs' background brush is made.
constexpr int kLgrayBrushBitmap = 7000;

// A picture button's normal face is the bitmap numbered its id + 1000, its focused face id + 5000.
constexpr int kNormalFaceNumber = 1000;
constexpr int kFocusedFaceNumber = 5000;

// The picture buttons that have both faces (normal id + 1000, focused id + 5000).
constexpr int kFacedButtons[] = {kBtnOk,    kBtnCancel, kBtnFileCancel, kBtnZip,       kBtnUnzip, kBtnComment,
                                 kBtnAddTo, kBtnView,   kBtnDest,       kBtnMove,      kBtnTest,  kBtnGo,
                                 kBtnTools, kBtnDelete, kBtnCopy,       kBtnRemoveTags};
// The speed bar's buttons (normal faces only, besides kBtnTools above).
constexpr int kSpeedBarFaces[] = {kBtnClearMarks, kBtnHelp, kBtnExit, kBtnLog, kBtnMark};

const ResourceSet& KitResources();

// The artwork alone (faces, icons, the background pattern), for the kit's resource set.
std::span<const BitmapTemplate> KitBitmaps();
std::span<const IconTemplate> KitIcons();

}  // namespace csk
