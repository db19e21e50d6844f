// Control numbers of the standard open and save file dialogs (the layer's own templates CSKOPENDLG and
// CSKSAVEDLG, and every template of the program that extends them: the mark, destination directory and
// select-file dialogs keep these numbers for the standard controls they show or hide).
#pragma once

namespace csk {

constexpr int kIdFileNameEdit = 1152;    // the file name or mask field
constexpr int kIdFileList = 1120;        // the file list
constexpr int kIdFileTypes = 1136;       // the list of file types (keeps the system's colours)
constexpr int kIdDirLine = 1088;         // the current directory line
constexpr int kIdDirList = 1121;         // the directory list (keeps the system's colours)
constexpr int kIdDrives = 1137;          // the drive list
constexpr int kIdReadOnly = 1040;        // the read-only box
constexpr int kIdFileNameLabel = 1090;   // "File &Name:"
constexpr int kIdFileTypesLabel = 1089;  // "List Files of &Type:"
constexpr int kIdDrivesLabel = 1091;     // "Dri&ves:"
constexpr int kIdHelpButton = 1038;      // "&Help" (templates of the program hide it)
// OK and Cancel are the dialog results 1 and 2 (kIdOk, kIdCancel).

}  // namespace csk
