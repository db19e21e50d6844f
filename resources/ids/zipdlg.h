// Control numbers of the zip dialog ZIPDLG ("Compress to ZIP File"), shared by its template, the dialog and
// its tests. The picture buttons are those of buttons.h (412 Go, 406 Dest, 418 Rem Tags, 2 Cancel), their
// numbers the commands they give.
#pragma once

namespace csk {

constexpr int kZipList = 201;    // one line per master-list entry, in the list font
constexpr int kZipTotals = 301;  // "N bytes in M files"
constexpr int kZipName = 401;    // archive name without extension, at most 8 characters
constexpr int kZipDestDir = 403;  // destination directory, at most 79 characters
// The actions, in order: add, freshen, update, move.
constexpr int kZipAdd = 501;
constexpr int kZipFreshen = 502;
constexpr int kZipUpdate = 503;
constexpr int kZipMove = 504;
// The options.
constexpr int kZipFileComment = 601;    // "&ZIP file comment"
constexpr int kZipIndivComments = 602;  // "Ind. file &Comments"
constexpr int kZipStorePaths = 603;     // "Store &Paths"
constexpr int kZipDriveLetter = 604;    // "Keep drive &Letter"
// The methods, in order: deflate, implode, shrink, store.
constexpr int kZipDeflate = 701;
constexpr int kZipImplode = 702;
constexpr int kZipShrink = 703;
constexpr int kZipStore = 704;
constexpr int kZipCreateDir = 801;  // "Create Dir": make the destination on Go
// Frames, grouping only: the list, the name and destination, the actions, the options, the methods, the
// buttons, and the totals.
constexpr int kZipListFrame = 101;
constexpr int kZipFieldsFrame = 102;
constexpr int kZipActionFrame = 103;
constexpr int kZipOptionFrame = 104;
constexpr int kZipMethodFrame = 105;
constexpr int kZipButtonFrame = 106;
constexpr int kZipTotalsFrame = 107;

}  // namespace csk
