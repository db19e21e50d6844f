// Control numbers of the status dialog STATUSDLG, shared by its template, the status dialog and its tests.
#pragma once

namespace csk {

constexpr int kStatusFrame = 100;      // sunken panel around the list and the gauge
constexpr int kStatusGauge = 101;      // the percentage gauge on its raised panel
constexpr int kStatusList = 201;       // the status lines
constexpr int kStatusTextFrame = 103;  // sunken panel around the summary text
constexpr int kStatusText = 301;       // the summary text
constexpr int kStatusOkay = 1;         // picture button "Okay": ends the waiting
constexpr int kStatusCancel = 2;       // picture button "Cancel": cancels

}  // namespace csk
