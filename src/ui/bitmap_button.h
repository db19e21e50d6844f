// Picture buttons: an owner-drawn button of a dialog shown by one of two 63 x 39 faces, the normal face
// (bitmap id + 1000) and the focused face (id + 5000). Pressed, it shows the normal face one pixel right
// and down; a missing face leaves that state blank.
#pragma once

#include "platform/window/canvas.h"
#include "platform/window/window.h"
#include "resources/kit_resources.h"

namespace csk {

constexpr int kFaceWidth = 63;
constexpr int kFaceHeight = 39;
constexpr int kNormalFaceOffset = kNormalFaceNumber;
constexpr int kFocusedFaceOffset = kFocusedFaceNumber;

enum class ButtonState : uint8_t { kNormal = 0, kFocused = 1, kPressed = 2, kBlank = 3 };

// The state after a draw request: the action and item state bits of DrawItemInfo.
ButtonState NextButtonState(ButtonState state, uint32_t action, uint32_t itemState);

class BitmapButton {
 public:
  explicit BitmapButton(int id);
  int Id() const { return id_; }
  ButtonState State() const { return state_; }
  // Updates the state from the request and copies the face for it.
  void Draw(const DrawItemInfo& info);

 private:
  int id_;
  Bitmap normal_;
  Bitmap focused_;
  ButtonState state_ = ButtonState::kNormal;
};

}  // namespace csk
