// Control numbers of the text viewer's Find dialog FINDDLG, shared by its template, the dialog and its
// tests; and the viewer's own list.
#pragma once

namespace csk {

constexpr int kFindFrame = 100;          // raised panel around the controls
constexpr int kFindCaseSensitive = 101;  // check box "&Case Sensitive"
constexpr int kFindFromTop = 102;        // check box "&From The Top"
constexpr int kFindText = 103;           // the search text, up to 30 characters
constexpr int kFindOk = 1;
constexpr int kFindCancel = 2;

constexpr int kViewerList = 1000;  // the text viewer's list of lines (a large list box)

}  // namespace csk
