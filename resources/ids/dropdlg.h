// Control numbers of the drop dialog DROPDLG ("Dropped File Action"), shared by its template, the dialog
// and its tests. Its picture buttons (buttons.h) give the results: 400 "Zip", 414 "Tools", 2 "Cancel".
#pragma once

namespace csk {

constexpr int kDropFrame = 101;  // sunken panel around the text
constexpr int kDropText = 301;   // the caller's text, at most 100 characters

}  // namespace csk
