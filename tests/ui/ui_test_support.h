// The kit tests' own fixture: the test template KITTESTDLG and its control numbers. The application and
// the input helpers are the shared ones of support/ui.
#pragma once

#include "platform/window/resources.h"
#include "support/ui/test_app.h"
#include "resources/ids/buttons.h"
#include "resources/ids/filedlg.h"

namespace csk::test {

// KITTESTDLG: two edits, a push button, three owner-drawn buttons, two frames and two list boxes.
const DialogTemplate* KitTestTemplate();

// Control numbers of the kit's test template KITTESTDLG (it also holds a file-type list, kIdFileTypes).
constexpr int kEditOne = 101;
constexpr int kEditMulti = 102;
constexpr int kPlainButton = 103;
constexpr int kPanelRaised = 110;
constexpr int kPanelSunken = 111;
constexpr int kListId = 120;
constexpr int kGoButton = kBtnGo;  // a picture button with both faces
constexpr int kFacelessButton = 77;

}  // namespace csk::test
