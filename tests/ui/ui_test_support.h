// The kit tests' own fixture: the test template KITTESTDLG and its control numbers. The application and
// the input helpers are the shared ones of support/ui.
#pragma once

#include "platform/window/resources.h"
#include "support/ui/test_app.h"

namespace csk::test {

// KITTESTDLG: two edits, a push button, three owner-drawn buttons, two frames and two list boxes.
const DialogTemplate* KitTestTemplate();

constexpr int kEditOne = 101;
constexpr int kEditMulti = 102;
constexpr int kPlainButton = 103;
constexpr int kPanelRaised = 110;
constexpr int kPanelSunken = 111;
constexpr int kListId = 120;
constexpr int kFileTypeList = 1136;
constexpr int kGoButton = 412;
constexpr int kFacelessButton = 77;

}  // namespace csk::test
