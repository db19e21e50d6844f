// Command and message numbers of the main window, shared by its menu, its accelerator table, its speed
// bar, the dialogs that ask it for the zip, copy/move/delete and destination dialogs, and the tests. Like
// every header of resources/ids it holds plain numbers and includes nothing, so that any layer may
// include it.
#pragma once

namespace csk {

// Commands (the word parameter of a command message).
constexpr int kCmdMarkFiles = 101;       // "&Mark File(s)": the mark dialog for "*.*", with a hint
constexpr int kCmdZipMarked = 102;       // "&Zip Marked Files": the mark dialog for "*.*"
constexpr int kCmdUnzipFile = 103;       // "&UnZip File": the mark dialog for "*.ZIP", with a hint
constexpr int kCmdNothing = 104;         // sent by nothing; no action
constexpr int kCmdClearMarksMenu = 105;  // "&Clear Marks" of the menu: clears the marks as 106 does
constexpr int kCmdClearMarks = 106;      // the speed bar's "clear all marks"
constexpr int kCmdTools = 107;           // the speed bar's copy/move/delete: the mark dialog for "*.*"
constexpr int kCmdHelp = 108;            // the speed bar's help
constexpr int kCmdExit = 109;            // "e&Xit" and the speed bar's halt
constexpr int kCmdToggleLog = 110;       // the speed bar's log window
constexpr int kCmdSelectFiles = 111;     // the speed bar's select; a second copy's hand-over (its text)
constexpr int kCmdDestination = 112;     // the "&Dest" buttons: the destination directory dialog
constexpr int kCmdEditIni = 113;         // "&Edit INI File": the settings editor
constexpr int kCmdAbout = 114;           // "&About Caskell"
constexpr int kCmdZipDialog = 400;       // "&Zip" of the mark and drop dialogs: the zip dialog
constexpr int kCmdToolsDialog = 414;     // "&Tools" of the mark and drop dialogs: copy, move, delete
constexpr int kCmdEnterKey = 701;        // the Enter key (accelerator MAINACCEL); no action
constexpr int kCmdNoHelpFile = 900;      // sent by nothing: says the help file cannot be found
constexpr int kCmdHelpContents = 901;    // "&Contents" of the Help menu
constexpr int kCmdLogWindow = 24339;     // "&Log Window": the log window through the frame's child

// The mark dialog's command that opens the command-line file (sent to an open mark dialog by 111).
constexpr int kCmdMarkOpenCommandLine = 499;

// Program messages the main window answers (their parameters are ignored).
constexpr unsigned kWmShowBanner = 2025;      // the left pane shows the banner again, unless it does
constexpr unsigned kWmShowCurrentDir = 2026;  // the right pane shows CurrentDir
constexpr unsigned kWmHelpForMode = 2027;     // help at the context of HelpMode

}  // namespace csk
