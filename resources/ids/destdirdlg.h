// Control numbers of the destination directory dialog DESTDIRDLG ("Destination Directory") beyond the
// standard controls of filedlg.h (it shows only the directory line, the directory list and the drives):
// shared by its template, the dialog and its tests.
#pragma once

namespace csk {

constexpr int kDestDirFrame = 101;   // sunken panel around the directory group
constexpr int kDestDirHidden = 303;  // a text kept out of view

}  // namespace csk
