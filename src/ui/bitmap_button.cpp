// Picture button drawing.
#include "ui/bitmap_button.h"

#include "ui/kit_state.h"

namespace csk {

ButtonState NextButtonState(ButtonState state, uint32_t action, uint32_t itemState) {
  if (state == ButtonState::kBlank) return state;
  const bool focus = (itemState & kOdsFocus) != 0;
  if (action & kOdaSelect) {
    if (itemState & kOdsSelected) return ButtonState::kPressed;
    return focus ? ButtonState::kFocused : ButtonState::kNormal;
  }
  if (action == kOdaFocus) return focus ? ButtonState::kFocused : ButtonState::kNormal;
  // A whole repaint shows what the item is now: the layer folds a focus change that comes before the
  // first paint into that paint, and the focused face must not be lost then.
  if (itemState & kOdsSelected) return ButtonState::kPressed;
  return focus ? ButtonState::kFocused : ButtonState::kNormal;
}

BitmapButton::BitmapButton(int id) : id_(id) {
  InitKit();
  normal_ = LoadBitmap(id + kNormalFaceOffset);
  focused_ = LoadBitmap(id + kFocusedFaceOffset);
}

void BitmapButton::Draw(const DrawItemInfo& info) {
  if (info.canvas == nullptr) return;
  state_ = NextButtonState(state_, info.action, info.state);
  Canvas& c = *info.canvas;
  const Rect& r = info.rect;
  switch (state_) {
    case ButtonState::kNormal:
      if (!normal_.IsNull()) c.DrawBitmapPart(normal_, r, 0, 0);
      return;
    case ButtonState::kPressed:
      if (!normal_.IsNull()) c.DrawBitmapPart(normal_, Rect{r.left + 1, r.top + 1, r.right, r.bottom}, 0, 0);
      return;
    case ButtonState::kFocused:
      if (!focused_.IsNull()) c.DrawBitmapPart(focused_, r, 0, 0);
      return;
    case ButtonState::kBlank:
      return;
  }
}

}  // namespace csk
