// Dialogs from templates: controls built at their dialog-unit positions, the modal run with its own
// nested loop (the owner's window is blocked, every other window stays usable), the default handling
// of commands 1 and 2, the next-control request, and the hooks through which extensions see the dialog.
#include "platform/window/dialog.h"

#include <QScreen>
#include <algorithm>

#include "platform/window/control_class.h"
#include "platform/window/resources.h"
#include "platform/window/window_qt.h"

namespace csk {
namespace {

struct BaseUnits {
  int x;
  int y;
};

// A font of 8 points gives (24 + 2) / 4 = 6 by (104 + 4) / 8 = 13 pixels; the added 2 and 4 are
// half the divisors, so the result is rounded to the nearest pixel. A missing template or one
// without a font size counts as 8 by 16.
BaseUnits UnitsOf(const DialogTemplate* t) {
  if (t == nullptr || t->fontPoints <= 0) return BaseUnits{8, 16};
  return BaseUnits{std::max(1, (t->fontPoints * 3 + 2) / 4), std::max(1, (t->fontPoints * 13 + 4) / 8)};
}

// The nearest top-level window of the owner chain.
Window* TopOwner(Window* w) {
  while (w != nullptr && w->IsChildWindow()) w = w->Parent();
  return w != nullptr && w->Exists() ? w : nullptr;
}

}  // namespace

Dialog::Dialog(Window* parent, std::string templateName) : Window(parent), templateName_(std::move(templateName)) {
  Attr().style = kWsCaption | kWsSysMenu | kDsModalFrame;
  SetBackground(SolidBrush(SysColor(kColorBtnFace)));
  InstallHooks();
}

// template_ is set here, so Create and Execute skip the lookup by name. Only the pointer is kept,
// and the template has to outlive the dialog.
Dialog::Dialog(Window* parent, const DialogTemplate* tmpl)
    : Window(parent), templateName_(tmpl && tmpl->name ? tmpl->name : ""), template_(tmpl) {
  Attr().style = kWsCaption | kWsSysMenu | kDsModalFrame;
  SetBackground(SolidBrush(SysColor(kColorBtnFace)));
  InstallHooks();
}

Dialog::~Dialog() {
  // The window goes while the extensions can still see it go; then nothing may call into them.
  Destroy();
  Impl().hooks = WindowHooks{};
}

// The hooks capture this, which is why the destructor replaces them with empty ones before the
// members go. Each hook walks a fresh ExtensionList.
void Dialog::InstallHooks() {
  WindowHooks& h = Impl().hooks;
  h.message = [this](const Message& m, intptr_t& result) { return HookMessage(m, result); };
  h.paint = [this](Canvas& canvas, const Rect& dirty) {
    for (DialogExtension* e : ExtensionList()) {
      // Save and Restore bracket each extension, so canvas state that one changes does not carry
      // over to the next or to the dialog's own painting.
      canvas.Save();
      e->OnPaint(canvas, dirty);
      canvas.Restore();
    }
  };
  h.drawItem = [this](const DrawItemInfo& info) {
    for (DialogExtension* e : ExtensionList()) {
      if (e->OnDrawItem(info)) return true;
    }
    return false;
  };
}

// Attach only appends, and growth of the vector moves the owning pointers but not the extensions,
// so the raw pointers stay good while a hook attaches another. The newcomer is first asked in the
// next pass.
std::vector<DialogExtension*> Dialog::ExtensionList() const {
  std::vector<DialogExtension*> out;
  out.reserve(extensions_.size());
  for (const auto& e : extensions_) out.push_back(e.get());
  return out;
}

DialogExtension& Dialog::Attach(std::unique_ptr<DialogExtension> extension) {
  DialogExtension& e = *extension;
  extensions_.push_back(std::move(extension));
  if (Exists()) e.OnControlsMade();
  return e;
}

bool Dialog::HookMessage(const Message& m, intptr_t& result) {
  for (DialogExtension* e : ExtensionList()) {
    if (e->OnMessage(m, result)) return true;
  }
  // Tested after the extensions, so one of them can take the next-control request over.
  if (m.msg == kWmNextDlgCtl) {
    FocusNextControl(static_cast<int>(m.wParam), m.lParam != 0);
    result = 0;
    return true;
  }
  return false;
}

void Dialog::FocusNextControl(int fromId, bool previous) {
  const auto& controls = Impl().controls;
  const auto n = static_cast<int>(controls.size());
  const auto at = [&controls](int i) { return Control(controls[static_cast<size_t>(i)].get()); };
  int from = 0;
  while (from < n && !(at(from).IsValid() && at(from).Id() == fromId)) ++from;
  if (from == n) return;
  for (int k = 1; k < n; ++k) {
    // The remainder of a negative number is negative in C++, hence the second + n. With 5
    // controls, one step back from control 0 gives -1 % 5 = -1, then 4. As k stops at n - 1, the
    // walk never returns to its start, and the focus stays put when no other control qualifies.
    Control next = at(((previous ? from - k : from + k) % n + n) % n);
    if (!(next.Impl()->style & kWsTabStop) || !next.IsVisible() || !next.IsEnabled()) continue;
    next.Focus();
    return;
  }
}

// Multiplying before dividing keeps the fraction until the end: 50 units at a base of 6 make 300 /
// 4 = 75 pixels, where 6 / 4 taken first would give 50.
int Dialog::UnitsToPixelsX(int units) const { return units * UnitsOf(template_).x / 4; }
int Dialog::UnitsToPixelsY(int units) const { return units * UnitsOf(template_).y / 8; }

// Controls are made in template order, and the list that results is also the order of Tab and of
// FocusNextControl. The first control that fails ends the work with false.
bool Dialog::CreateControls() {
  if (template_ == nullptr) return false;
  adopted_.clear();  // the last run's windows went with its window
  for (const ControlTemplate& c : template_->controls) {
    const QRect r(UnitsToPixelsX(c.x), UnitsToPixelsY(c.y), UnitsToPixelsX(c.cx), UnitsToPixelsY(c.cy));
    if (c.kind == ControlKind::kCustom) {
      // A window bound to this number goes before the class registry, so its class need not be
      // registered.
      const auto bound =
          std::find_if(bound_.begin(), bound_.end(), [&c](const auto& b) { return b.first == c.id; });
      const bool made = bound != bound_.end() ? PlaceControlWindow(*bound->second, c, FromQ(r))
                                              : MakeClassControl(*this, c, FromQ(r));
      if (!made) return false;
      continue;
    }
    if (CreateControlWidget(this, c.kind, c.id, c.text ? c.text : "", r, c.style) == nullptr) return false;
    // With several default buttons in the template the last one wins; with none, defaultButton_
    // keeps its earlier value.
    if (c.kind == ControlKind::kPushButton && (c.style & kBsDefPushButton)) defaultButton_ = c.id;
  }
  for (DialogExtension* e : ExtensionList()) e->OnControlsMade();
  return true;
}

Window* Dialog::AdoptControlWindow(std::unique_ptr<Window> control, const ControlTemplate& entry,
                                   const Rect& r) {
  if (control == nullptr) return nullptr;
  Window* w = control.get();
  // Ownership is taken before placing, so a window that fails to be placed still lives in adopted_
  // until the next CreateControls or the end of the dialog, although the caller gets nullptr.
  adopted_.push_back(std::move(control));
  return PlaceControlWindow(*w, entry, r) ? w : nullptr;
}

void Dialog::BindControlWindow(int id, Window& control) {
  // Binding the same number again replaces the window. bound_ is not cleared between runs, so a
  // binding serves later runs too.
  for (auto& b : bound_) {
    if (b.first == id) {
      b.second = &control;
      return;
    }
  }
  bound_.emplace_back(id, &control);
}

bool Dialog::PlaceControlWindow(Window& control, const ControlTemplate& entry, const Rect& r) {
  if (control.Parent() != this || !Exists()) return false;
  const bool hidden = (entry.style & kCtlHidden) != 0;
  WindowAttr& a = control.Attr();
  a.id = entry.id;
  // kCtlHidden is a template bit and is removed from the window's style; it is turned into the
  // absence of kWsVisible instead.
  a.style = (entry.style & ~kCtlHidden) | kWsChild | (hidden ? 0 : kWsVisible);
  a.x = r.left;
  a.y = r.top;
  a.width = r.Width();
  a.height = r.Height();
  if (!control.Create()) return false;
  // Listed with the controls, so that Item finds it and the next-control request walks through it.
  auto c = std::make_unique<ControlImpl>();
  c->owner = this;
  c->id = entry.id;
  c->kind = ControlKind::kCustom;
  // The template's own style is kept here, because FocusNextControl and Execute look for
  // kWsTabStop in it.
  c->style = entry.style;
  c->text = entry.text != nullptr ? entry.text : "";
  c->hidden = hidden;
  c->widget = WidgetOf(control);
  Impl().controls.push_back(std::move(c));
  return true;
}

namespace {

void PlaceFromTemplate(Dialog& d, const DialogTemplate& t, Window* owner, bool visible) {
  WindowAttr& a = d.Attr();
  // The caption only fills an empty title, so one set beforehand, as FileDialog's constructor
  // does, stays.
  if (a.title.empty() && t.caption) a.title = t.caption;
  a.style = (t.style & ~kWsVisible) | kWsCaption | kWsSysMenu | (visible ? kWsVisible : 0);
  int ox = 0;
  int oy = 0;
  if (owner != nullptr && owner->Exists()) {
    // Template positions count from the owner's client area. With that area at (100, 200) on the
    // screen and a base of 8 by 16, a template at (20, 20) lands at (140, 240).
    const QPoint origin = SurfaceOf(*owner)->mapToGlobal(QPoint(0, 0));
    ox = origin.x();
    oy = origin.y();
  }
  a.x = ox + d.UnitsToPixelsX(t.x);
  a.y = oy + d.UnitsToPixelsY(t.y);
  a.width = d.UnitsToPixelsX(t.cx);
  a.height = d.UnitsToPixelsY(t.cy);
}

}  // namespace

bool Dialog::Create() {
  if (Exists()) return true;
  if (template_ == nullptr) template_ = FindDialogTemplate(templateName_);
  if (template_ == nullptr) return false;
  modal_ = false;
  ended_ = false;
  Impl().qtParentForNext = nullptr;  // a modeless window is never blocked by another window's modal run
  PlaceFromTemplate(*this, *template_, TopOwner(Parent()), (template_->style & kWsVisible) != 0);
  return Window::Create();
}

int Dialog::Execute() {
  if (Exists() || running_) return -1;
  if (template_ == nullptr) template_ = FindDialogTemplate(templateName_);
  if (template_ == nullptr) return -1;
  modal_ = true;
  ended_ = false;
  // The result of a run that ends without EndDialog.
  result_ = kIdCancel;
  Window* owner = TopOwner(Parent());
  // A window-modal Qt window blocks its parent, so the frame needs the owner as Qt parent. The
  // setting is for this one creation and is cleared on both ways out.
  Impl().qtParentForNext = owner ? WidgetOf(*owner) : nullptr;
  // Made hidden, because Qt applies a window's modality when it is shown; Show follows
  // setWindowModality below.
  PlaceFromTemplate(*this, *template_, owner, false);
  if (!Window::Create()) {
    Impl().qtParentForNext = nullptr;
    modal_ = false;
    return -1;
  }
  Impl().qtParentForNext = nullptr;
  QWidget* frame = WidgetOf(*this);
  // A handler may have called EndDialog during creation. There was no loop to stop then, so ended_
  // alone tells that the dialog must not be shown.
  if (!ended_ && Exists()) {
    frame->setWindowModality(owner ? Qt::WindowModal : Qt::NonModal);
    Show(ShowState::kNormal);
    // A control that was given the focus during setup keeps it.
    if (frame->focusWidget() == nullptr) {
      // The first control in the Tab order takes the focus.
      for (const auto& c : Impl().controls) {
        if (c->widget && (c->style & kWsTabStop) && c->widget->isEnabled() && !c->hidden) {
          c->widget->setFocus(Qt::TabFocusReason);
          break;
        }
      }
    }
    QEventLoop loop;
    running_ = true;
    ModalDepthEnter(this);
    Impl().modalFrame = true;
    Impl().modalLoop = &loop;
    // Show and setFocus can run handlers that end the dialog. An exit asked of a loop that has not
    // started is lost, so the flag is tested once more.
    if (!ended_ && Exists()) RunNestedLoop(loop);
    Impl().modalLoop = nullptr;
    ModalDepthLeave();
    running_ = false;
  }
  // The window goes only here, so the handler that called EndDialog finished with its controls
  // still in place. running_ is already false, which keeps AbortRun from touching result_.
  Destroy();
  modal_ = false;
  return result_;
}

void Dialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  if (modal_) {
    if (Impl().modalLoop != nullptr) Impl().modalLoop->exit(0);
    return;
  }
  Destroy();
}

void Dialog::DefaultCommand(int id, int notifyCode, intptr_t lParam) {
  if ((id == kIdOk || id == kIdCancel) && notifyCode == kBnClicked) {
    EndDialog(id);
    return;
  }
  Window::DefaultCommand(id, notifyCode, lParam);
}

// Sent as a command and not ended directly, so that a command handler such as
// FileDialog::StandardCommand does its own clean-up first.
void Dialog::OnClose() { SendMessage(kWmCommand, MakeLong(kIdCancel, kBnClicked), 0); }

void Dialog::AbortRun() {
  if (modal_ && running_) {
    // A result already given through EndDialog survives the loss of the window.
    if (!ended_) result_ = kIdCancel;
    ended_ = true;
    if (Impl().modalLoop != nullptr) Impl().modalLoop->exit(0);
  }
}

}  // namespace csk
