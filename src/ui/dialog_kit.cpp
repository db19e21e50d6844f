// The kit in a dialog: colouring, panels painted on the dialog, draw requests routed to the picture
// buttons, the overwrite fields' caret and the list colours of the kit's own controls.
#include "ui/dialog_kit.h"

#include <algorithm>

#include "platform/window/resources.h"
#include "ui/gauge.h"
#include "ui/kit_colors.h"
#include "ui/kit_state.h"

namespace csk {

// The first call creates the kit and hands it to the dialog; later calls find that same one. The
// free functions at the end of the file all come through here, so a dialog needs no explicit setup
// before using them.
DialogKit& DialogKit::Of(Dialog& dialog) {
  if (DialogKit* kit = Find(dialog)) return *kit;
  return static_cast<DialogKit&>(dialog.Attach(std::make_unique<DialogKit>(dialog)));
}

DialogKit* DialogKit::Find(const Dialog& dialog) { return dialog.FindExtension<DialogKit>(); }

// Attaching the kit is already visible: it replaces the dialog's background brush, even if no
// panel or button is ever made.
DialogKit::DialogKit(Dialog& dialog) : dialog_(dialog) {
  InitKit();
  dialog_.SetBackground(PatternBrush());
}

// Works from the template's list, so a dialog without a template, or a control added in code, gets
// no colours here. Controls whose colours are marked as system default are left alone.
void DialogKit::OnControlsMade() {
  const DialogTemplate* t = dialog_.Template();
  if (t == nullptr) return;
  for (const ControlTemplate& c : t->controls) {
    const ControlColors colors = ColorsForControl(c.kind, c.id);
    if (!colors.systemDefault) dialog_.Item(c.id).SetColors(colors.text, colors.background);
  }
}

// A destroyed dialog object can be created again with new controls. If old entries stayed,
// MakePanel would take the id as known and not hide the new control. Pointers handed out earlier
// for buttons and edits are dead after this.
void DialogKit::Forget() {
  buttons_.clear();
  panels_.clear();
  gauges_.clear();
  edits_.clear();
}

bool DialogKit::OnMessage(const Message& m, intptr_t& result) {
  if (m.msg == kWmDestroy) {
    Forget();
    return false;
  }
  // A notification carries its code in the high word and the control's number in the low word.
  // Only fields registered through MakeOverwriteEdit get the caret.
  if (m.msg == kWmCommand && HighWord(m.wParam) == kEnSetFocus) {
    if (OverwriteEdit* e = Edit(LowWord(m.wParam))) e->MakeCaret();
    return false;  // the dialog still sees the notification
  }
  // The colours are those for list boxes with number 0, whichever list asks. The word parameter
  // carries the canvas to colour. The message counts as handled even when no colour was set, so
  // later handlers do not see it.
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
  return false;
}

// Rectangles are asked from the controls at each paint, so a panel or gauge follows its control
// when that is moved.
void DialogKit::OnPaint(Canvas& canvas, const Rect&) {
  const bool colour = ColorDisplay();
  for (const PanelEntry& p : panels_) {
    const Rect r = dialog_.Item(p.id).GetRect();
    DrawPanel(canvas, r.left, r.top, r.Width(), r.Height(), p.kind, colour);
  }
  // Gauges come over their raised panels.
  for (const GaugeEntry& g : gauges_) {
    // A gauge starts at -1 and shows only its panel until SetGauge gives it a value.
    if (g.percent < 0) continue;
    const Rect r = dialog_.Item(g.id).GetRect();
    DrawGauge(canvas, r.left, r.top, r.Width(), r.Height(), g.percent, colour);
  }
}

bool DialogKit::OnDrawItem(const DrawItemInfo& info) {
  // Picture buttons draw themselves; other owner-drawn controls are left to the dialog.
  if (info.kind != ControlKind::kOwnerButton) return false;
  BitmapButton* b = Button(info.id);
  if (b == nullptr) return false;
  b->Draw(info);
  return true;
}

BitmapButton* DialogKit::Button(int id) {
  for (auto& b : buttons_) {
    if (b->Id() == id) return b.get();
  }
  return nullptr;
}

OverwriteEdit* DialogKit::Edit(int id) {
  for (auto& e : edits_) {
    if (e->Id() == id) return e.get();
  }
  return nullptr;
}

bool DialogKit::IsPanel(int id) const {
  return std::any_of(panels_.begin(), panels_.end(), [id](const PanelEntry& p) { return p.id == id; });
}

BitmapButton* DialogKit::MakeBitmapButton(int id) {
  // Asking again for the same button returns the existing object with its loaded faces and current
  // state.
  if (BitmapButton* b = Button(id)) return b;
  buttons_.push_back(std::make_unique<BitmapButton>(id));
  // The repaint brings a new draw request, which OnDrawItem can now route to the button just
  // registered.
  dialog_.Item(id).Invalidate();
  return buttons_.back().get();
}

// The top left corner stays and the size becomes that of a face: a button at (10, 20) then reaches
// to (73, 59), whatever size it had.
void DialogKit::PlaceBitmapButton(int id) {
  Control c = dialog_.Item(id);
  const Rect r = c.GetRect();
  c.Move(MakeRect(r.left, r.top, kFaceWidth, kFaceHeight), false);
  c.Invalidate();
}

// A missing control or a repeated id is ignored, so a panel is painted once and keeps the kind it
// was first given. The hidden control must remain, since OnPaint takes the panel's place from it.
void DialogKit::MakePanel(int id, PanelKind kind) {
  Control c = dialog_.Item(id);
  if (!c.IsValid() || IsPanel(id)) return;
  // The frame's own border and drawing go; only the edges painted on the dialog show.
  c.Show(false);
  panels_.push_back(PanelEntry{id, kind});
  dialog_.Invalidate();
}

// For a field already registered only the length limit changes. The result is null when the dialog
// has no such control, so callers that use the pointer must check it.
OverwriteEdit* DialogKit::MakeOverwriteEdit(int id, size_t maxLength) {
  if (OverwriteEdit* e = Edit(id)) {
    e->SetMaxLength(maxLength);
    return e;
  }
  if (!dialog_.Item(id).IsValid()) return nullptr;
  edits_.push_back(std::make_unique<OverwriteEdit>(dialog_, id, maxLength));
  return edits_.back().get();
}

void DialogKit::MakeGauge(int id) {
  const bool known =
      std::any_of(gauges_.begin(), gauges_.end(), [id](const GaugeEntry& g) { return g.id == id; });
  if (known || !dialog_.Item(id).IsValid()) return;
  MakePanel(id, PanelKind::kRaised);
  gauges_.push_back(GaugeEntry{id, -1});
}

// The value is clamped, so 130 becomes 100 and -5 becomes 0; once set, a gauge cannot return to
// its unset -1. An id that was never made a gauge is ignored.
void DialogKit::SetGauge(int id, int percent) {
  for (GaugeEntry& g : gauges_) {
    if (g.id != id) continue;
    g.percent = std::clamp(percent, 0, 100);
    // The bar with its bevel, and the scale and labels below it.
    const Rect r = dialog_.Item(id).GetRect();
    // The area is wider than the control because the drawing reaches outside it: a control at (20,
    // 50)-(220, 70) repaints (16, 46)-(228, 104). The background is not erased first.
    dialog_.InvalidateRect(Rect{r.left - 4, r.top - 4, r.right + 8, r.bottom + 34}, false);
    // Painting at once shows progress even while the caller is busy and not returning to the
    // message loop.
    dialog_.Update();
    return;
  }
}

// -1 means either that no such gauge exists or that it has no value yet.
int DialogKit::GaugePercent(int id) const {
  for (const GaugeEntry& g : gauges_) {
    if (g.id == id) return g.percent;
  }
  return -1;
}

BitmapButton* MakeBitmapButton(Dialog& dialog, int id) { return DialogKit::Of(dialog).MakeBitmapButton(id); }

void PlaceBitmapButton(Dialog& dialog, int id, bool) { DialogKit::Of(dialog).PlaceBitmapButton(id); }

void MakePanel(Dialog& dialog, int id, PanelKind kind) { DialogKit::Of(dialog).MakePanel(id, kind); }

OverwriteEdit* MakeOverwriteEdit(Dialog& dialog, int id, size_t maxLength) {
  return DialogKit::Of(dialog).MakeOverwriteEdit(id, maxLength);
}

}  // namespace csk
