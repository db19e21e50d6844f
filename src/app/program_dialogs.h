// The zip dialog as the main window runs it: modally, over the main window's master list, engine and log;
// it returns the number the dialog closed with. Without a main window it says so and returns kDialogNotRun.
#pragma once

#include <string>

namespace csk {

class Window;

// The closing number of a dialog that did not run (as Dialog::Execute gives for a missing template).
constexpr int kDialogNotRun = -1;

constexpr const char* kZipDialogMissing = "The zip dialog needs the main window.";

int RunZipDialog(Window* owner);

}  // namespace csk
