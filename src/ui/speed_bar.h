// The speed bar: a gray strip of picture buttons along the top of the main window. A button shows its
// hint in the status pane while the mouse is over it and sends its command to the main window when the
// mouse button is released, also when the pointer has left the button meanwhile. The bar never takes the
// keyboard focus.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "ui/status_pane.h"

namespace csk {

constexpr size_t kMaxSpeedHint = 70;

class SpeedBar : public Window {
 public:
  // owner: the main window, which receives the commands; hints: the pane that shows the hints.
  SpeedBar(Window* owner, StatusPane* hints);
  ~SpeedBar() override;
  const char* ClassName() const { return "SpeedBar"; }

  // The bar's height in the main window's layout, and the running width.
  int BarHeight() const { return height_; }
  int RunningWidth() const { return width_; }

  // Where a button's click is passed on: the active child of the main window's client area, or the
  // client area itself. None by default.
  void SetClickTarget(std::function<Window*()> target) { clickTarget_ = std::move(target); }

  void SetupWindow() override;
  void OnDrawItem(const DrawItemInfo& info) override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;

  struct SpeedButton {
    int command = 0;
    Bitmap face;
    std::string hint;
    bool pressed = false;
  };
  const SpeedButton* ButtonFor(int command) const;

 private:
  friend bool AddSpeedButton(SpeedBar& bar, int command, int bitmap, const std::string& hint, int gap);
  bool OnButtonMouse(SpeedButton& b, uint32_t msg);

  StatusPane* hints_;
  std::vector<std::unique_ptr<SpeedButton>> buttons_;
  std::function<Window*()> clickTarget_;
  int width_ = 2;
  int height_ = 0;
};

// Adds a button for the command with the face bitmap of that number, gap pixels after the last one. The
// bar must exist. False (and no button) when the face cannot be loaded.
bool AddSpeedButton(SpeedBar& bar, int command, int bitmap, const std::string& hint, int gap);

}  // namespace csk
