// Control numbers of the select-file dialog GETFILEDLG ("Select a File to Import") beyond the standard
// controls of filedlg.h, which it keeps: shared by its template, the dialog and its tests.
#pragma once

namespace csk {

constexpr int kGetFileFilesFrame = 100;  // sunken panel around the name field, the file list and the types
constexpr int kGetFileDirsFrame = 101;   // sunken panel around the directory line, list and drives

}  // namespace csk
