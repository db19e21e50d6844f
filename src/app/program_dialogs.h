// The dialogs of other parts that the main window runs, one function each: the zip dialog, the unzip
// dialog for a dropped archive and the copy/move/delete dialog. Each runs its dialog modally and returns
// the number it closed with. A dialog that is not part of the program yet says so in the message dialog
// instead and returns kDialogNotRun, so that no command silently does nothing; its function is the one
// place to change when the dialog arrives.
#pragma once

#include <string>

namespace csk {

class Window;

// The closing number of a dialog that did not run (as Dialog::Execute gives for a missing template).
constexpr int kDialogNotRun = -1;

constexpr const char* kZipDialogMissing = "The zip dialog is not available yet.";
constexpr const char* kUnzipDialogMissing = "The unzip dialog is not available yet.";
constexpr const char* kToolsDialogMissing = "The copy, move and delete dialog is not available yet.";

int RunZipDialog(Window* owner);
// The unzip dialog for the archive, extracting into destDir.
int RunUnzipDialog(Window* owner, const std::string& archive, const std::string& destDir);
int RunToolsDialog(Window* owner);

}  // namespace csk
