// Process-wide values the kit shares with the rest of the program: which part is active for help, the
// user's request to stop a long operation, where Tab leads from an overwrite field, the status line's
// hint state; and the kit's start and end (its resources, brushes and its control classes).
#pragma once

#include "platform/window/control.h"

namespace csk {

// Which part of the program is active, for help: 100 main window, 101 mark dialog, 102 zip dialog, 103
// unzip or test, 104 archive viewer, 105 copy/move/delete dialog, 0 while a message or query is shown.
extern int HelpMode;
// Set by the status dialog's Cancel; cleared when a status dialog is shown; read by the engine call-backs.
extern bool CancelRequested;
// The control a Tab typed in an overwrite field moves to; none when it is not valid. Whoever sets it
// clears it before its dialog closes.
extern Control TabTarget;
// The left status pane shows the default banner text; the command whose hint it shows (0 for none).
extern bool DefaultTextFlag;
extern int LastHint;

// Installs the kit's dialog templates and artwork and registers its control classes (once). Every kit
// entry point calls it, so callers need not; start-up calls it early so that the program's own resources
// can stand in for the kit's, and before any template that places a kit class is made.
void InitKit();
// Removes what InitKit installed.
void ReleaseKit();

}  // namespace csk
