// Control numbers of the copy, move and delete dialog COPYMOVEDLG, shared by its template, the dialog
// and its tests. The picture buttons are the program's own numbers (buttons.h).
#pragma once

#include "resources/ids/buttons.h"

namespace csk {

constexpr int kCopyListFrame = 101;    // sunken panel around the file list
constexpr int kCopyList = 201;         // one line per master list entry
constexpr int kCopyTotalsFrame = 102;  // raised panel around the totals line
constexpr int kCopyTotals = 301;       // "N bytes in M files"
constexpr int kCopyDestFrame = 103;    // sunken panel around the destination group
constexpr int kCopyDestLabel = 404;    // "Dest d&Ir:"
constexpr int kCopyDestDir = 403;      // the destination directory, up to 80 characters
constexpr int kCopyOverwritePrompt = 501;  // check box "Ovrw &Prompt"
constexpr int kCopyCreateDir = 801;        // check box "Create Dir"
constexpr int kCopyCopy = kBtnCopy;        // 417 "&Copy"
constexpr int kCopyMove = kBtnMove;        // 407 "&Move"
constexpr int kCopyDelete = kBtnDelete;    // 416 "Delete"
constexpr int kCopyDest = kBtnDest;        // 406 "&Dest"
constexpr int kCopyCancel = kBtnCancel;    // 2 "Cancel"

}  // namespace csk
