// The dialogs of other parts that the main window runs, one function each: the mark dialog, the zip
// dialog, the unzip dialog for a dropped archive, the copy/move/delete dialog, the destination directory
// dialog and the drop dialog. Each runs its dialog modally and returns the number it closed with. A
// dialog that is not part of the program yet says so in the message dialog instead and returns
// kDialogNotRun, so that no command silently does nothing; its function is the one place to change when
// the dialog arrives.
#pragma once

#include <string>

namespace csk {

class Window;

// The closing number of a dialog that did not run (as Dialog::Execute gives for a missing template).
constexpr int kDialogNotRun = -1;

constexpr const char* kMarkDialogMissing = "The mark dialog is not available yet.";
constexpr const char* kZipDialogMissing = "The zip dialog is not available yet.";
constexpr const char* kUnzipDialogMissing = "The unzip dialog is not available yet.";
constexpr const char* kToolsDialogMissing = "The copy, move and delete dialog is not available yet.";
constexpr const char* kDestinationDialogMissing = "The destination directory dialog is not available yet.";
constexpr const char* kDropDialogMissing = "The dropped file dialog is not available yet.";

// The mark dialog with the file mask as its initial file name (at most 80 characters).
int RunMarkDialog(Window* owner, const std::string& mask);
int RunZipDialog(Window* owner);
// The unzip dialog for the archive, extracting into destDir.
int RunUnzipDialog(Window* owner, const std::string& archive, const std::string& destDir);
int RunToolsDialog(Window* owner);
int RunDestinationDialog(Window* owner);
// The drop dialog with its text ("Captured N dropped files."): 400 "Zip", 414 "Tools" or 2 "Cancel".
int RunDropDialog(Window* owner, const std::string& text);

}  // namespace csk
