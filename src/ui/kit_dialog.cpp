// The kit's dialog base: colouring, draw-item routing, panels and the next-control request.
#include "ui/kit_dialog.h"

#include <algorithm>

#include "platform/window/resources.h"
#include "ui/kit_colors.h"
#include "ui/kit_state.h"

namespace csk {

KitDialog::KitDialog(Window* parent, std::string templateName) : Dialog(parent, std::move(templateName)) {
  InitKit();
  SetBackground(PatternBrush());
}

KitDialog::KitDialog(Window* parent, const DialogTemplate* tmpl) : Dialog(parent, tmpl) {
  InitKit();
  SetBackground(PatternBrush());
}

KitDialog::~KitDialog() = default;

void KitDialog::SetupWindow() {
  const DialogTemplate* t = Template();
  if (t == nullptr) return;
  for (const ControlTemplate& c : t->controls) {
    const ControlColors colors = ColorsForControl(c.kind, c.id);
    if (!colors.systemDefault) Item(c.id).SetColors(colors.text, colors.background);
  }
}

void KitDialog::PaintPanels(Canvas& canvas) {
  const bool colour = ColorDisplay();
  for (const PanelEntry& p : panels_) {
    const Rect r = Item(p.id).GetRect();
    DrawPanel(canvas, r.left, r.top, r.Width(), r.Height(), p.kind, colour);
  }
}

void KitDialog::OnPaint(Canvas& canvas, const Rect&) { PaintPanels(canvas); }

void KitDialog::OnDrawItem(const DrawItemInfo& info) {
  // Buttons draw themselves; list and combo boxes are left to their owners.
  if (info.kind != ControlKind::kOwnerButton) return;
  if (BitmapButton* b = Button(info.id)) b->Draw(info);
}

bool KitDialog::OnMessage(const Message& m, intptr_t& result) {
  if (m.msg == kWmCommand && HighWord(m.wParam) == kEnSetFocus) {
    if (OverwriteEdit* e = Edit(LowWord(m.wParam))) e->MakeCaret();
    return false;  // the dialog still sees the notification
  }
  if (m.msg == kWmCtlColor && HighWord(static_cast<uintptr_t>(m.lParam)) == kCtlColorListBox) {
    const ControlColors colors = ColorsForControl(ControlKind::kListBox, 0);
    auto* canvas = reinterpret_cast<Canvas*>(m.wParam);
    if (canvas != nullptr && !colors.systemDefault) {
      canvas->SetTextColor(colors.text);
      canvas->SetBkColor(colors.background);
    }
    result = 0;
    return true;
  }
  if (m.msg == kWmNextDlgCtl) {
    const DialogTemplate* t = Template();
    if (t == nullptr) return true;
    const auto& controls = t->controls;
    const int from = static_cast<int>(m.wParam);
    size_t at = 0;
    while (at < controls.size() && controls[at].id != from) ++at;
    if (at == controls.size()) return true;
    for (size_t k = 1; k < controls.size(); ++k) {
      const ControlTemplate& c = controls[(at + k) % controls.size()];
      if (!(c.style & kWsTabStop)) continue;
      Control next = Item(c.id);
      if (next.IsValid() && next.IsVisible() && next.IsEnabled()) {
        next.Focus();
        break;
      }
    }
    return true;
  }
  return Dialog::OnMessage(m, result);
}

void KitDialog::OnDestroy() {
  buttons_.clear();
  panels_.clear();
  edits_.clear();
}

BitmapButton* KitDialog::Button(int id) {
  for (auto& b : buttons_) {
    if (b->Id() == id) return b.get();
  }
  return nullptr;
}

OverwriteEdit* KitDialog::Edit(int id) {
  for (auto& e : edits_) {
    if (e->Id() == id) return e.get();
  }
  return nullptr;
}

bool KitDialog::IsPanel(int id) const {
  return std::any_of(panels_.begin(), panels_.end(), [id](const PanelEntry& p) { return p.id == id; });
}

BitmapButton* MakeBitmapButton(KitDialog& dialog, int id) {
  if (BitmapButton* b = dialog.Button(id)) return b;
  dialog.buttons_.push_back(std::make_unique<BitmapButton>(id));
  dialog.Item(id).Invalidate();
  return dialog.buttons_.back().get();
}

void PlaceBitmapButton(KitDialog& dialog, int id, bool) {
  Control c = dialog.Item(id);
  const Rect r = c.GetRect();
  c.Move(MakeRect(r.left, r.top, kFaceWidth, kFaceHeight), false);
  c.Invalidate();
}

void MakePanel(KitDialog& dialog, int id, PanelKind kind) {
  Control c = dialog.Item(id);
  if (!c.IsValid() || dialog.IsPanel(id)) return;
  // The frame's own border and drawing go; only the edges painted by the dialog show.
  c.Show(false);
  dialog.panels_.push_back(KitDialog::PanelEntry{id, kind});
  dialog.Invalidate();
}

OverwriteEdit* MakeOverwriteEdit(KitDialog& dialog, int id, size_t maxLength) {
  if (OverwriteEdit* e = dialog.Edit(id)) return e;
  if (!dialog.Item(id).IsValid()) return nullptr;
  dialog.edits_.push_back(std::make_unique<OverwriteEdit>(dialog, id, maxLength));
  return dialog.edits_.back().get();
}

}  // namespace csk
