// The archive viewer's member list: the large list box with tags. The caret line (the current item,
// drawn with a focus rectangle) is the current member; the tagged lines (highlighted) are the members the
// viewer's commands act on. As in an extended-selection list box: a click tags only the clicked line, a
// Control+click toggles it, a Shift+click tags the range from the anchor; the arrow and page keys move
// the caret and tag it alone, with Shift they tag the range, with Control they move the caret only;
// Space toggles the caret line. Tags are one byte per line, so tagging all of 65,535 lines is one fill.
// Every change of the caret or of the tags is the notification kLbnSelChange to the parent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/large_list_box.h"

namespace csk {

class ViewList : public wsLgListBox {
 public:
  // lineOf gives the text of line n (0-based).
  using LineSource = std::function<std::string(int32_t line)>;
  ViewList(Window* parent, int id, LineSource lineOf);

  // A new set of lines: nothing tagged, the caret on line 0.
  void Reset(int32_t lines);

  // Lines are 0-based here.
  int32_t Caret() const { return count == 0 ? -1 : current - 1; }
  void SetCaret(int32_t line);
  bool IsTagged(int32_t line) const;
  void SetTag(int32_t line, bool on);
  void TagAll();
  void ClearTags();
  // Only these lines tagged, the caret on the last of them (the way a user's clicks leave them).
  void TagOnly(const std::vector<int32_t>& lines);
  int32_t TaggedCount() const { return tagged_; }
  std::vector<int32_t> TaggedLines() const;

  std::string GetItemText(int32_t n) override;
  void OnPaint(Canvas& canvas, const Rect& dirty) override;
  bool OnKeyDown(int virtualKey, bool repeat) override;
  bool OnKeyUp(int virtualKey) override;
  void OnMouse(const MouseEvent& e) override;

 private:
  // The caret moves to line; tags follow the keys held (extend: a range from the anchor; keep: as they are).
  void MoveCaret(int32_t line, bool extend, bool keep);
  void TagRange(int32_t from, int32_t to);
  void Changed();

  LineSource lineOf_;
  std::vector<uint8_t> tags_;
  int32_t tagged_ = 0;
  int32_t anchor_ = 0;
  bool shiftDown_ = false;
  bool controlDown_ = false;
};

}  // namespace csk
