// Control numbers of the query dialog QUERYDLG ("A Caskell Query"), shared by its template, the query
// dialog and its tests.
#pragma once

namespace csk {

constexpr int kQueryFrame = 100;  // sunken panel around the icon and the question
constexpr int kQueryIcon = 500;   // the question mark QUESMARK
constexpr int kQueryText = 201;   // the question
constexpr int kQueryYes = 1;      // "&Yes"
constexpr int kQueryNo = 2;       // "&No"

}  // namespace csk
