// The speed bar and its buttons.
#include "ui/speed_bar.h"

#include "ui/kit_state.h"

namespace csk {

// Draws a row of picture buttons and turns mouse action on them into hints and commands.
// AddSpeedButton creates each control and ties its mouse messages to OnButtonMouse, which shows
// the hint and sends the command to the parent on release; click notifications reach OnCommand and
// go to the click target instead. The command number is also the control's id, by which ButtonFor
// finds the button.
SpeedBar::SpeedBar(Window* owner, StatusPane* hints) : Window(owner), hints_(hints) {
  InitKit();
  Attr().style = kWsChild | kWsVisible | kWsBorder;
  SetBackground(StockBrush(StockObject::kGrayBrush));
}

SpeedBar::~SpeedBar() = default;

void SpeedBar::SetupWindow() { SetFocusable(false); }

const SpeedBar::SpeedButton* SpeedBar::ButtonFor(int command) const {
  for (const auto& b : buttons_) {
    if (b->command == command) return b.get();
  }
  return nullptr;
}

void SpeedBar::OnDrawItem(const DrawItemInfo& info) {
  const SpeedButton* b = ButtonFor(info.id);
  if (b == nullptr || info.canvas == nullptr) return;
  if (info.state & kOdsSelected) {
    // Pressed: one pixel right and down, the face's far edges cut off.
    info.canvas->DrawBitmapPart(b->face, MakeRect(1, 1, b->face.Width() - 2, b->face.Height() - 2), 0, 0);
  } else {
    info.canvas->DrawBitmap(b->face, 0, 0);
  }
}

bool SpeedBar::OnButtonMouse(SpeedButton& b, uint32_t msg) {
  switch (msg) {
    case kWmMouseMove:
      // Moves keep coming over the same button; the pane is written only when LastHint holds
      // another command.
      if (LastHint != b.command) {
        if (hints_ != nullptr) SetPaneText(*hints_, b.hint);
        DefaultTextFlag = false;
        LastHint = b.command;
      }
      return false;
    case kWmLButtonDown:
      b.pressed = true;
      if (hints_ != nullptr) SetPaneText(*hints_, nullptr);
      return false;
    case kWmLButtonUp: {
      // A release counts only after a press on the same button, so one dragged in from elsewhere
      // sends nothing.
      if (!b.pressed) return false;
      b.pressed = false;
      if (hints_ != nullptr) SetPaneText(*hints_, nullptr);
      if (Window* owner = Parent()) owner->SendCommand(b.command);
      return false;
    }
    default:
      return false;
  }
}

bool SpeedBar::OnCommand(int id, int notifyCode, intptr_t) {
  if (notifyCode != kBnClicked || ButtonFor(id) == nullptr) return false;
  Window* target = clickTarget_ ? clickTarget_() : nullptr;
  if (target != nullptr) target->SendCommand(id);
  return true;
}

bool AddSpeedButton(SpeedBar& bar, int command, int bitmap, const std::string& hint, int gap) {
  Bitmap face = LoadBitmap(bitmap);
  if (face.IsNull() || !bar.Exists()) return false;
  auto b = std::make_unique<SpeedBar::SpeedButton>();
  b->command = command;
  b->face = face;
  b->hint = hint.substr(0, kMaxSpeedHint);
  Control c = bar.AddControl(ControlKind::kOwnerButton, command, "",
                             MakeRect(bar.width_ + gap, 2, face.Width(), face.Height()), 0);
  if (!c.IsValid()) return false;
  c.SetFocusable(false);
  // The mouse filter keeps this plain pointer; it stays valid when buttons_ grows, because the
  // vector moves the unique_ptr and not the button.
  SpeedBar::SpeedButton* raw = b.get();
  SpeedBar* barPtr = &bar;
  c.SetMouseFilter([barPtr, raw](const MouseMessage& m) { return barPtr->OnButtonMouse(*raw, m.msg); });
  bar.buttons_.push_back(std::move(b));
  // With width_ at 2, a gap of 0 and a face 24 wide, the button sits at 2 and the next starts from
  // 28.
  bar.width_ += face.Width() + gap + 2;
  bar.height_ = std::max(bar.height_, face.Height() + 6);
  return true;
}

}  // namespace csk
