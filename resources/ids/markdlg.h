// Control numbers of the mark dialog MARKDLG ("Mark Files") beyond the standard controls of filedlg.h,
// which it keeps (the read-only box hidden): shared by its template, the dialog and its tests. The picture
// buttons are those of buttons.h (405, 400, 401, 414, 403, 402, 222), their numbers the commands they give.
#pragma once

namespace csk {

constexpr int kMarkFilesFrame = 100;     // sunken panel around the name field, the file list and the types
constexpr int kMarkDirsFrame = 101;      // sunken panel around the directory line, list and drives
constexpr int kMarkCountersFrame = 102;  // raised panel around the counters
constexpr int kMarkDetailName = 303;     // name of the focused file
constexpr int kMarkDetailInfo = 304;     // size, date and time of the focused file (right-aligned)
constexpr int kMarkMarkedFiles = 1039;   // "Marked Files:" value: selected lines
constexpr int kMarkMarkedBytes = 999;    // "Marked Bytes:" value: their total size
constexpr int kMarkListFiles = 997;      // "Files on list:" value: master list entries
constexpr int kMarkListBytes = 998;      // "Bytes on List:" value: the master list's bytes
constexpr int kMarkAll = 430;            // push button "Mark All Files"
constexpr int kMarkUnmarkLocal = 431;    // push button "UnMark Local"
constexpr int kMarkUnmarkAll = 432;      // push button "UnMark All"
constexpr int kMarkFakeDefault = 1;      // hidden default button "fake 1"

}  // namespace csk
