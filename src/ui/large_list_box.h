// The large list box: a list control of its own drawing for lists of up to 2147483647 items. It keeps no
// items: each paint asks the owner's subclass for the texts of the visible rows (GetItemText) and for an
// optional header line (GetHeaderText), shown in caption colours in the first row. It has one current
// item, handles the keys, the mouse and both scroll bars itself, and tells its parent about changes with
// list-box notifications: 1 selection changed, 2 double click, 4 focus received, 5 focus lost, as a command
// whose word parameter is MakeLong(id, code) and whose long parameter is the list box.
// Past 32767 items the vertical scroll bar counts in units of `scale` items, since its positions are 16-bit.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window.h"
#include "resources/ids/kit_classes.h"

namespace csk {

constexpr int32_t kMaxLargeListCount = 2147483647;

class wsLgListBox : public Window {
 public:
  wsLgListBox(Window* parent, int id, int x, int y, int w, int h);
  const char* ClassName() const { return kLargeListBoxClass; }

  // Supplied by the owner's subclass. n runs from 1 to count.
  virtual std::string GetItemText(int32_t n);
  virtual std::string GetHeaderText();  // empty: no header

  virtual void SetCount(int32_t n);  // negative: 2147483647
  virtual void SetCurrent(int32_t n);
  virtual void SetVScrollRange();
  virtual void SetVScrollPos();
  virtual void SetHScrollRange();
  virtual void SetHScrollPos();

  int32_t GetCurrent() const { return current; }
  void SetTop(int32_t n);
  // The set-font message: 0 (a null font) stands for the default font.
  void SetListFont(const Font& f);

  // Data transfer: the 4-byte current item number. Returns the size of the data.
  enum class Transfer : uint8_t { kGetData, kSetData };
  size_t TransferData(void* buffer, Transfer direction);

  void SetupWindow() override;
  void OnPaint(Canvas& canvas, const Rect& dirty) override;
  void OnSize(int width, int height) override;
  bool OnKeyDown(int virtualKey, bool repeat) override;
  void OnMouse(const MouseEvent& e) override;
  void OnScroll(ScrollBar bar, int code, int pos) override;
  void OnSetFocus() override;
  void OnKillFocus() override;
  bool OnMessage(const Message& m, intptr_t& result) override;

  // The fields, in the order of the class's description.
  Font font;
  int16_t height = 0;
  int16_t visibleRows = 1;
  int16_t rowHeight = 0;
  int32_t count = 0;
  int32_t current = 1;
  int32_t top = 1;
  int16_t vRange = 1;
  int16_t hMax = 999;
  int16_t hOffset = 0;
  int32_t scale = 1;
  bool capturing = false;
  bool hasHeader = false;

 private:
  void ComputeVisibleRows();
  void Notify(uint16_t code);
  void Press();
  std::string Shifted(const std::string& text) const;
};

}  // namespace csk
