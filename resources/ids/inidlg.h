// Control numbers of the settings editor dialog INIDLG ("Editing CSK.INI"), shared by its template, the
// dialog and its tests. Plain numbers; includes nothing.
#pragma once

namespace csk {

constexpr int kIniTextFrame = 101;  // sunken panel around the text
constexpr int kIniText = 301;       // the whole file: a multi-line overwrite field of 8128 characters
constexpr int kIniIconFrame = 102;  // raised panel around the maker's icon BTARNVEL
constexpr int kIniIcon = 103;       // the icon BTARNVEL
constexpr int kIniOk = 1;           // picture button "Ok": writes the file and closes
constexpr int kIniCancel = 2;       // picture button "Cancel": closes without writing

}  // namespace csk
