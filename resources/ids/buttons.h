// The program's picture-button numbers. Each is the button's control number in every template that shows
// it and the command it gives; its faces are the bitmaps numbered the button's number + 1000 (normal) and
// + 5000 (focused). The speed bar of the main window shows the normal faces of some of them.
#pragma once

namespace csk {

constexpr int kBtnOk = 1;
constexpr int kBtnCancel = 2;
constexpr int kBtnFileCancel = 222;  // the "Cancel" of the file dialogs' templates, beside their standard 2
constexpr int kBtnZip = 400;
constexpr int kBtnUnzip = 401;
constexpr int kBtnComment = 402;  // "zip &cmt"
constexpr int kBtnAddTo = 403;
constexpr int kBtnClearMarks = 404;  // speed bar only
constexpr int kBtnView = 405;
constexpr int kBtnDest = 406;
constexpr int kBtnMove = 407;
constexpr int kBtnHelp = 408;  // speed bar only
constexpr int kBtnExit = 409;  // speed bar only
constexpr int kBtnLog = 410;   // speed bar only
constexpr int kBtnTest = 411;
constexpr int kBtnGo = 412;
constexpr int kBtnMark = 413;  // speed bar only
constexpr int kBtnTools = 414;
constexpr int kBtnDelete = 416;
constexpr int kBtnCopy = 417;
constexpr int kBtnRemoveTags = 418;

}  // namespace csk
