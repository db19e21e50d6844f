// Control numbers of the archive viewer VIEWDLG, shared by its template, the viewer and its tests. Its
// picture buttons are those of buttons.h: kBtnView (405), kBtnUnzip (401), kBtnDelete (416), kBtnComment
// (402, "&Cmt") and kBtnCancel (2).
#pragma once

namespace csk {

constexpr int kViewListFrame = 101;     // sunken panel around the member list
constexpr int kViewInfoFrame = 102;     // sunken panel around the texts
constexpr int kViewCommentFrame = 103;  // sunken panel around the comment field
constexpr int kViewButtonFrame = 104;   // raised panel behind the picture buttons
constexpr int kViewList = 201;          // one line per member; the tagged lines are the selected members
constexpr int kViewTotals = 301;        // the archive's totals
constexpr int kViewTaggedCount = 302;   // N + " files tagged"
constexpr int kViewTaggedBytes = 303;   // bytes + " bytes tagged"
constexpr int kViewDirectory = 305;     // the directory part of the current member's name
constexpr int kViewCommentLabel = 306;  // "File &Comment:"
constexpr int kViewComment = 601;       // the current member's comment, at most 69 characters

}  // namespace csk
