// Control numbers of the message dialog MSGDLG ("A Caskell Message"), shared by its template, the
// message dialog and its tests. Like every header of resources/ids it holds plain numbers and includes
// nothing, so that any layer may include it.
#pragma once

namespace csk {

constexpr int kMsgFrame = 100;     // sunken panel around the icon and the text
constexpr int kMsgIcon = 500;      // the program's icon CSKI, for texts without "!"
constexpr int kMsgText = 201;      // the message
constexpr int kMsgHandIcon = 501;  // the raised hand HANDUP, for texts with "!"
constexpr int kMsgContinue = 2;    // "Continue" closes the dialog

}  // namespace csk
