// Controls over toolkit widgets: one widget kind per control kind, their user actions turned into the
// platform's command notifications, and the item, text and check calls of the Control handle.
#include "platform/window/control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyleFactory>
#include <QTextBlock>
#include <algorithm>

#include "platform/window/application.h"
#include "platform/window/text_compare.h"
#include "platform/window/window_qt.h"

namespace csk {
namespace {

// The list box: the layout is brought up to date before the top line or scroll range is read, so that
// the calls work before the dialog has been shown.
class ListBoxWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;
  // A widget that got its size while hidden has only a pending resize, and its inner view still
  // has the old size. The event is delivered here by hand and the flag cleared so that it is not
  // sent again. Then the rows are laid out and the scroll range computed, in this order, because
  // the range depends on both.
  void ForceLayout() {
    if (testAttribute(Qt::WA_PendingResizeEvent)) {
      QResizeEvent re(size(), QSize());
      QCoreApplication::sendEvent(this, &re);
      setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    doItemsLayout();
    updateGeometries();
  }
};

// The owner-drawn push button: every paint asks the owner window to draw it, telling what changed.
class OwnerButtonWidget : public QAbstractButton {
 public:
  OwnerButtonWidget(ControlImpl* c, QWidget* parent) : QAbstractButton(parent), control(c) {}
  ControlImpl* control;

 protected:
  // Works out what changed by comparing with the state of the last paint. The first paint asks for
  // everything, then a changed press wins over a changed focus, and a paint with no change asks
  // for everything again. When both changed only kOdaSelect is reported, but the state bits still
  // carry both.
  void paintEvent(QPaintEvent*) override {
    Window* owner = control->owner;
    if (owner == nullptr) return;
    const bool down = isDown();
    const bool focus = hasFocus();
    DrawItemInfo info;
    info.id = control->id;
    info.kind = ControlKind::kOwnerButton;
    if (!painted_) {
      info.action = kOdaDrawEntire;
    } else if (down != lastDown_) {
      info.action = kOdaSelect;
    } else if (focus != lastFocus_) {
      info.action = kOdaFocus;
    } else {
      info.action = kOdaDrawEntire;
    }
    info.state = (down ? kOdsSelected : 0) | (focus ? kOdsFocus : 0) | (isEnabled() ? 0 : kOdsDisabled);
    info.rect = Rect{0, 0, width(), height()};
    QPainter p(this);
    // The canvas and the painter live only during this call, so the drawing code must not keep the
    // pointer in info.canvas.
    Canvas canvas(MakeCanvasImpl(&p, control->font));
    info.canvas = &canvas;
    // The state is remembered before the owner is called, so that the next paint compares with
    // what this one was asked to show. The owner's hook goes first; OnDrawItem runs only when
    // there is no hook or it returns false.
    painted_ = true;
    lastDown_ = down;
    lastFocus_ = focus;
    const WindowHooks& hooks = owner->Impl().hooks;
    if (hooks.drawItem && hooks.drawItem(info)) return;
    owner->OnDrawItem(info);
  }
  void focusInEvent(QFocusEvent* e) override {
    QAbstractButton::focusInEvent(e);
    // Draws at once, inside the focus change. Losing focus only schedules a paint, which may be
    // merged with other pending ones.
    repaint();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QAbstractButton::focusOutEvent(e);
    update();
  }

 private:
  bool painted_ = false;
  bool lastDown_ = false;
  bool lastFocus_ = false;
};

// The caret's width of a one-line edit comes from its style.
class CaretStyle : public QProxyStyle {
 public:
  // The proxy style takes ownership of the Fusion style created here and passes every question on
  // to it except the caret width.
  explicit CaretStyle(int width) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), width_(width) {}
  int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
    if (m == PM_TextCursorWidth) return width_;
    return QProxyStyle::pixelMetric(m, o, w);
  }

 private:
  int width_;
};

// Focus notifications of lists, edits and combo boxes.
class FocusWatcher : public QObject {
 public:
  FocusWatcher(ControlImpl* c, uint16_t in, uint16_t out, QObject* parent)
      : QObject(parent), control_(c), in_(in), out_(out) {}

 protected:
  // Runs before the widget handles the event, so the owner hears of the focus change first. The
  // event is passed on and the widget still reacts to it.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) control_->Notify(in_);
    if (e->type() == QEvent::FocusOut) control_->Notify(out_);
    return QObject::eventFilter(o, e);
  }

 private:
  ControlImpl* control_;
  uint16_t in_;
  uint16_t out_;
};

// A control's mouse filter: the toolkit's mouse events on the control's widget, as platform messages.
class MouseWatcher : public QObject {
 public:
  MouseWatcher(ControlImpl* c, QObject* parent) : QObject(parent), control_(c) {}

 protected:
  // Turns left-button and move events into messages with widget coordinates; a filter that returns
  // true keeps the event from the widget. Other events, and all events while no filter is set,
  // pass through untouched.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!control_->mouseFilter) return QObject::eventFilter(o, e);
    uint32_t msg = 0;
    switch (e->type()) {
      case QEvent::MouseMove: msg = kWmMouseMove; break;
      case QEvent::MouseButtonPress: msg = kWmLButtonDown; break;
      case QEvent::MouseButtonRelease: msg = kWmLButtonUp; break;
      case QEvent::MouseButtonDblClick: msg = kWmLButtonDblClk; break;
      default: return QObject::eventFilter(o, e);
    }
    auto* me = static_cast<QMouseEvent*>(e);
    // A move event names no button, so it is exempt from the left-button test, which would
    // otherwise drop it.
    if (msg != kWmMouseMove && me->button() != Qt::LeftButton) return QObject::eventFilter(o, e);
    const QPoint p = me->position().toPoint();
    // A copy: the filter may replace itself.
    const MouseFilter filter = control_->mouseFilter;
    if (filter(MouseMessage{msg, p.x(), p.y()})) return true;
    return QObject::eventFilter(o, e);
  }

 private:
  ControlImpl* control_;
};

// A one-line or a multi-line edit.
QLineEdit* LineOf(const ControlImpl* c) { return qobject_cast<QLineEdit*>(c->widget.data()); }
QPlainTextEdit* TextOf(const ControlImpl* c) { return qobject_cast<QPlainTextEdit*>(c->widget.data()); }
// The kind decides here, and the static cast relies on CreateControlWidget making a ListBoxWidget
// for every list box. The class has no toolkit meta-object of its own, so qobject_cast cannot be
// used to find it.
ListBoxWidget* ListOf(const ControlImpl* c) {
  return c->kind == ControlKind::kListBox ? static_cast<ListBoxWidget*>(c->widget.data()) : nullptr;
}
QComboBox* ComboOf(const ControlImpl* c) {
  return c->kind == ControlKind::kComboBox ? qobject_cast<QComboBox*>(c->widget.data()) : nullptr;
}

// Line ends: the platform's edits speak "\r\n", the toolkit's '\n'.
std::string ToCrLf(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  // Expects plain '\n' line ends: "a\nb" becomes "a\r\nb", but text that already has "\r\n" would
  // get a second '\r'.
  for (char ch : s) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

std::string FromCrLf(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Only a '\r' directly before '\n' is dropped; one that stands alone or at the end is kept.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i];
  }
  return out;
}

// The length the text has with "\r\n" line ends, without building that text: "ab\ncd" has 5
// characters and one line end, so it counts 6.
size_t PlatformLength(const QString& plain) {
  return static_cast<size_t>(plain.size()) + static_cast<size_t>(plain.count(QLatin1Char('\n')));
}

// Silences a control's notifications while it lives, so that changes made by the program do not
// look like the user's. It puts back the earlier value instead of false, so one Quiet inside
// another does not end the silence early.
struct Quiet {
  explicit Quiet(ControlImpl* c) : c_(c), was_(c->quiet) { c_->quiet = true; }
  ~Quiet() { c_->quiet = was_; }
  ControlImpl* c_;
  bool was_;
};

// Binary search for the place behind the last item that is not greater than the text, so equal
// items keep the order they were added in. With b, d, f and a new d, mid 1 moves lo to 2, mid 2
// moves hi to 2, and the result is 2. The items must already be in this order; InsertString at
// other places breaks that.
int SortedIndex(QListWidget* list, const QString& text) {
  const std::string key = FromQ(text);
  int lo = 0;
  int hi = list->count();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (CompareNoCase(FromQ(list->item(mid)->text()), key) <= 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

int SortedIndex(QComboBox* combo, const QString& text) {
  const std::string key = FromQ(text);
  int lo = 0;
  int hi = combo->count();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (CompareNoCase(FromQ(combo->itemText(mid)), key) <= 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace

// The owner is called directly, so its handler has run before the toolkit's signal returns.
// Nothing is sent while the control is quiet or has no widget, which also covers signals during
// its construction. The id is cut to 16 bits: -1 arrives as 65535.
void ControlImpl::Notify(uint16_t code) {
  if (quiet || owner == nullptr || !widget) return;
  owner->Dispatch({kWmCommand, MakeLong(static_cast<uint16_t>(id), code), 0});
}

ControlImpl* CreateControlWidget(Window* owner, ControlKind kind, int id, const std::string& text,
                                 const QRect& r, uint32_t style) {
  // Builds the widget, connects its signals, and gives the record to the window's list at the very
  // end. The signal handlers hold the raw pointer, which stays good as the list grows because the
  // list owns each record through its own pointer. Returns null without adding anything when the
  // window has no surface or the kind is custom.
  WindowImpl& W = owner->Impl();
  QWidget* parent = W.surface;
  if (parent == nullptr) return nullptr;
  auto c = std::make_unique<ControlImpl>();
  ControlImpl* ctl = c.get();
  ctl->owner = owner;
  ctl->id = id;
  ctl->kind = kind;
  ctl->style = style;
  ctl->text = text;
  ctl->hidden = (style & 0x04000000) != 0;  // kCtlHidden
  const bool tabStop = (style & kWsTabStop) != 0;
  // Without the tab-stop style a control can still take the focus by a click, but the Tab key
  // passes it by.
  const Qt::FocusPolicy focusable = tabStop ? Qt::StrongFocus : Qt::ClickFocus;
  const bool endsGroup = (style & kWsGroup) != 0;
  QWidget* w = nullptr;
  switch (kind) {
    case ControlKind::kPushButton: {
      auto* b = new QPushButton(MnemonicText(text), parent);
      // The toolkit would otherwise let push buttons of a dialog become the default by getting the
      // focus; here only the style chooses the default button.
      b->setAutoDefault(false);
      b->setDefault((style & kBsDefPushButton) != 0);
      // The signal comes from clicks, not from state changes made by the program, so for check
      // boxes and radio buttons too SetCheck sends no notification.
      QObject::connect(b, &QPushButton::clicked, b, [ctl]() { ctl->Notify(kBnClicked); });
      w = b;
      w->setFocusPolicy(focusable);
      break;
    }
    case ControlKind::kOwnerButton: {
      auto* b = new OwnerButtonWidget(ctl, parent);
      b->setText(MnemonicText(text));
      QObject::connect(b, &QAbstractButton::clicked, b, [ctl]() { ctl->Notify(kBnClicked); });
      w = b;
      w->setFocusPolicy(focusable);
      break;
    }
    case ControlKind::kCheckBox: {
      auto* b = new QCheckBox(MnemonicText(text), parent);
      QObject::connect(b, &QCheckBox::clicked, b, [ctl]() { ctl->Notify(kBnClicked); });
      w = b;
      w->setFocusPolicy(focusable);
      break;
    }
    case ControlKind::kRadioButton: {
      auto* b = new QRadioButton(MnemonicText(text), parent);
      b->setAutoExclusive(false);
      // A radio button joins the last group only if the control made just before it is also a
      // radio button and its own style lacks kWsGroup. Four in a row with that style on the first
      // and third form two pairs; a label between two radio buttons also separates them. Creation
      // order therefore decides the grouping.
      const bool continues = !W.controls.empty() && W.controls.back()->kind == ControlKind::kRadioButton &&
                             !W.radioGroups.empty() && !endsGroup;
      if (!continues) {
        auto* g = new QButtonGroup(parent);
        g->setExclusive(true);
        W.radioGroups.push_back(g);
      }
      W.radioGroups.back()->addButton(b);
      QObject::connect(b, &QRadioButton::clicked, b, [ctl]() { ctl->Notify(kBnClicked); });
      w = b;
      w->setFocusPolicy(focusable);
      break;
    }
    case ControlKind::kGroupBox: {
      auto* g = new QGroupBox(MnemonicText(text), parent);
      w = g;
      w->setFocusPolicy(Qt::NoFocus);
      break;
    }
    case ControlKind::kStatic: {
      auto* l = new QLabel(parent);
      // Plain text keeps the label from reading something like a tag in the text as markup.
      l->setTextFormat(Qt::PlainText);
      l->setText((style & kSsNoPrefix) ? ToQ(text) : StripMnemonic(text));
      l->setWordWrap(true);
      Qt::Alignment a = Qt::AlignTop | Qt::AlignLeft;
      if ((style & 3) == kSsCenter) a = Qt::AlignTop | Qt::AlignHCenter;
      if ((style & 3) == kSsRight) a = Qt::AlignTop | Qt::AlignRight;
      l->setAlignment(a);
      w = l;
      w->setFocusPolicy(Qt::NoFocus);
      break;
    }
    case ControlKind::kFrame: {
      auto* f = new QFrame(parent);
      f->setFrameShape(QFrame::Box);
      f->setFrameShadow(QFrame::Plain);
      f->setLineWidth(1);
      QPalette pal = f->palette();
      pal.setColor(QPalette::WindowText, Qt::black);
      f->setPalette(pal);
      w = f;
      w->setFocusPolicy(Qt::NoFocus);
      // A frame may lie over the controls it surrounds, and clicks have to get through to them.
      w->setAttribute(Qt::WA_TransparentForMouseEvents);
      break;
    }
    case ControlKind::kIcon: {
      auto* l = new QLabel(parent);
      const Icon icon = LoadIcon(text);
      if (!icon.IsNull()) l->setPixmap(QPixmap::fromImage(icon.Data()->image));
      w = l;
      w->setFocusPolicy(Qt::NoFocus);
      break;
    }
    case ControlKind::kEdit: {
      if (style & kEsMultiline) {
        auto* e = new QPlainTextEdit(parent);
        e->setTabChangesFocus(true);
        e->setLineWrapMode((style & kEsAutoHScroll) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        e->setPlainText(ToQ(FromCrLf(text)));
        e->setReadOnly((style & kEsReadOnly) != 0);
        // The last accepted text, which the change handler falls back to. The toolkit reports a
        // change only after it has happened, so the earlier text must be kept here; it is freed
        // when the edit is destroyed.
        auto* last = new QString(e->toPlainText());
        QObject::connect(e, &QObject::destroyed, [last]() { delete last; });
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [ctl, e, last]() {
          const QString now = e->toPlainText();
          // Text set while the control is quiet is not checked here, since SetText cuts it
          // beforehand; it is simply taken as the new last text.
          if (ctl->limit > 0 && PlatformLength(now) > ctl->limit && !ctl->quiet) {
            // Over the limit: the change is refused as a whole, as the platform's edit refuses a key.
            const int pos = std::min<int>(e->textCursor().position() - (now.size() - last->size()), last->size());
            // Putting the old text back would raise the same signal and enter this handler again.
            // For the caret, take a limit of 5, "abcd" and "xyz" pasted after "ab": the new text
            // has 7 characters with the caret at 5, and 5 - (7 - 4) returns it to 2. The owner
            // gets no kEnChange, as nothing has changed in the end.
            const QSignalBlocker block(e);
            e->setPlainText(*last);
            QTextCursor cur = e->textCursor();
            cur.setPosition(std::max(0, pos));
            e->setTextCursor(cur);
            Beep();
            return;
          }
          *last = now;
          ctl->Notify(kEnChange);
        });
        e->installEventFilter(new FocusWatcher(ctl, kEnSetFocus, kEnKillFocus, e));
        w = e;
      } else {
        auto* e = new QLineEdit(ToQ(text), parent);
        e->setReadOnly((style & kEsReadOnly) != 0);
        e->setFrame(true);
        QObject::connect(e, &QLineEdit::textChanged, e, [ctl]() { ctl->Notify(kEnChange); });
        e->installEventFilter(new FocusWatcher(ctl, kEnSetFocus, kEnKillFocus, e));
        w = e;
      }
      w->setFocusPolicy(focusable);
      break;
    }
    case ControlKind::kListBox: {
      auto* l = new ListBoxWidget(parent);
      // Scrolling by whole items makes the scroll bar's value a row number, which GetTopIndex and
      // SetTopIndex rely on.
      l->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
      l->setUniformItemSizes(true);
      l->setHorizontalScrollBarPolicy((style & kWsHScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      if (style & kLbsExtendedSel) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
      } else if (style & kLbsMultipleSel) {
        l->setSelectionMode(QAbstractItemView::MultiSelection);
      } else {
        l->setSelectionMode(QAbstractItemView::SingleSelection);
      }
      // This signal also follows selection changes made by the program, which is why the selection
      // calls of Control hold a Quiet.
      QObject::connect(l, &QListWidget::itemSelectionChanged, l, [ctl]() { ctl->Notify(kLbnSelChange); });
      QObject::connect(l, &QListWidget::doubleClicked, l, [ctl]() { ctl->Notify(kLbnDblClk); });
      l->installEventFilter(new FocusWatcher(ctl, kLbnSetFocus, kLbnKillFocus, l));
      w = l;
      w->setFocusPolicy(focusable);
      break;
    }
    case ControlKind::kComboBox: {
      auto* cb = new QComboBox(parent);
      const uint32_t kind3 = style & 3;
      cb->setEditable(kind3 == kCbsDropDown || kind3 == kCbsSimple);
      // Comes only when the user picks an item, even the one already chosen; a changed index alone
      // does not raise it.
      QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), cb, [ctl]() { ctl->Notify(kCbnSelChange); });
      if (cb->isEditable()) {
        QObject::connect(cb, &QComboBox::editTextChanged, cb, [ctl]() { ctl->Notify(kCbnEditChange); });
      }
      cb->installEventFilter(new FocusWatcher(ctl, kCbnSetFocus, kCbnKillFocus, cb));
      w = cb;
      w->setFocusPolicy(focusable);
      break;
    }
    case ControlKind::kCustom:
      return nullptr;  // made by its class (Dialog::CreateControls)
  }
  // From here on Notify lets messages through. What follows sets up only font, place and state.
  ctl->widget = w;
  if (!W.font.IsNull()) w->setFont(ToQFont(W.font));
  QRect geometry = r;
  // The given height of a combo box may include its dropped-down list. With a height of 80 and a
  // closed box that needs 24, the widget gets 24; a smaller given height is kept.
  if (kind == ControlKind::kComboBox) geometry.setHeight(std::min(r.height(), w->sizeHint().height()));
  w->setGeometry(geometry);
  if (style & kWsDisabled) w->setEnabled(false);
  w->setVisible(!ctl->hidden);
  W.controls.push_back(std::move(c));
  return ctl;
}

// --- Control handle -------------------------------------------------------------------------------------

bool Control::IsValid() const { return impl_ != nullptr && impl_->widget; }
int Control::Id() const { return impl_ ? impl_->id : 0; }
// An empty handle answers kStatic, so IsValid is needed to tell it from a real static control.
ControlKind Control::Kind() const { return impl_ ? impl_->kind : ControlKind::kStatic; }
Window* Control::Owner() const { return impl_ ? impl_->owner : nullptr; }

// Edits and combo boxes answer from the widget, as the user may have changed them, and multi-line
// text gets "\r\n" line ends. A list box gives its current row. The other kinds return the text as
// it was last set, so any '&' marks are still in it.
std::string Control::GetText() const {
  if (!IsValid()) return std::string();
  if (QLineEdit* e = LineOf(impl_)) return FromQ(e->text());
  if (QPlainTextEdit* e = TextOf(impl_)) return ToCrLf(FromQ(e->toPlainText()));
  if (QComboBox* cb = ComboOf(impl_)) return FromQ(cb->currentText());
  if (ListBoxWidget* l = ListOf(impl_)) {
    const int row = l->currentRow();
    return row >= 0 ? FromQ(l->item(row)->text()) : std::string();
  }
  return impl_->text;
}

void Control::SetText(const std::string& text) {
  if (!IsValid()) return;
  impl_->text = text;
  QWidget* w = impl_->widget;
  switch (impl_->kind) {
    case ControlKind::kEdit:
      if (QLineEdit* e = LineOf(impl_)) {
        // A one-line edit sends kEnChange for text set by the program; the multi-line edit below
        // is quiet and does not.
        e->setText(ToQ(text));
      } else if (QPlainTextEdit* t = TextOf(impl_)) {
        // The silence both holds back kEnChange and turns off the limit check of the change
        // handler. The text is therefore cut to the limit here instead of being refused.
        const Quiet q(impl_);
        std::string s = FromCrLf(text);
        if (impl_->limit > 0 && s.size() > impl_->limit) s.resize(impl_->limit);
        t->setPlainText(ToQ(s));
      }
      return;
    case ControlKind::kStatic:
      static_cast<QLabel*>(w)->setText((impl_->style & kSsNoPrefix) ? ToQ(text) : StripMnemonic(text));
      return;
    case ControlKind::kPushButton:
    case ControlKind::kOwnerButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton: static_cast<QAbstractButton*>(w)->setText(MnemonicText(text)); return;
    case ControlKind::kGroupBox: static_cast<QGroupBox*>(w)->setTitle(MnemonicText(text)); return;
    case ControlKind::kComboBox:
      if (QComboBox* cb = ComboOf(impl_); cb->isEditable()) {
        const Quiet q(impl_);
        cb->setEditText(ToQ(text));
      }
      return;
    case ControlKind::kIcon: {
      const Icon icon = LoadIcon(text);
      // A name with no icon leaves the present picture in place.
      if (!icon.IsNull()) static_cast<QLabel*>(w)->setPixmap(QPixmap::fromImage(icon.Data()->image));
      return;
    }
    case ControlKind::kCustom:
      // A child window of a registered class takes the text as the set-text message.
      if (Window* child = impl_->owner->ChildWindow(impl_->id)) {
        // The message carries a pointer into the caller's string, so a child that keeps the text
        // beyond the call needs its own copy.
        child->SendMessage(kWmSetText, 0, reinterpret_cast<intptr_t>(text.c_str()));
      }
      return;
    case ControlKind::kFrame:
    case ControlKind::kListBox: return;
  }
}

// Zero lifts the limit for a multi-line edit, while one-line fields then get 32767, which is also
// their ceiling: a limit of 100000 becomes 32767 there. The multi-line edit has no limit of its
// own in the toolkit, so its change handler reads the stored number at each change.
void Control::SetTextLimit(size_t maxChars) {
  if (!IsValid()) return;
  impl_->limit = maxChars;
  const int qtLimit = maxChars == 0 ? 32767 : static_cast<int>(std::min<size_t>(maxChars, 32767));
  if (QLineEdit* e = LineOf(impl_)) e->setMaxLength(qtLimit);
  if (QComboBox* cb = ComboOf(impl_); cb && cb->lineEdit()) cb->lineEdit()->setMaxLength(qtLimit);
}

size_t Control::TextLimit() const { return impl_ ? impl_->limit : 0; }

int Control::GetCheck() const {
  if (!IsValid()) return kUnchecked;
  if (auto* c = qobject_cast<QCheckBox*>(impl_->widget.data())) {
    switch (c->checkState()) {
      case Qt::Unchecked: return kUnchecked;
      case Qt::PartiallyChecked: return kIndeterminate;
      case Qt::Checked: return kChecked;
    }
  }
  if (auto* r = qobject_cast<QRadioButton*>(impl_->widget.data())) return r->isChecked() ? kChecked : kUnchecked;
  return kUnchecked;
}

void Control::SetCheck(int state) {
  if (!IsValid()) return;
  if (auto* c = qobject_cast<QCheckBox*>(impl_->widget.data())) {
    if (state == kIndeterminate) c->setTristate(true);
    c->setCheckState(state == kChecked ? Qt::Checked : state == kIndeterminate ? Qt::PartiallyChecked : Qt::Unchecked);
    return;
  }
  if (auto* r = qobject_cast<QRadioButton*>(impl_->widget.data())) {
    // An exclusive group keeps its checked button; unchecking needs the group's rule lifted for a moment.
    QButtonGroup* g = r->group();
    if (g && state != kChecked) g->setExclusive(false);
    r->setChecked(state == kChecked);
    if (g && state != kChecked) g->setExclusive(true);
  }
}

void Control::Show(bool show) {
  if (!IsValid()) return;
  impl_->hidden = !show;
  impl_->widget->setVisible(show);
}

// Answers from the stored wish, not from the widget, which counts as invisible until its window is
// shown. A control of a dialog still being set up thus gives the right answer.
bool Control::IsVisible() const { return IsValid() && !impl_->hidden; }

void Control::Enable(bool enable) {
  if (IsValid()) impl_->widget->setEnabled(enable);
}

bool Control::IsEnabled() const { return IsValid() && impl_->widget->isEnabled(); }

void Control::Focus() {
  if (IsValid()) impl_->widget->setFocus(Qt::OtherFocusReason);
}

bool Control::HasFocus() const {
  if (!IsValid()) return false;
  QWidget* f = QApplication::focusWidget();
  // While the application has no active window there is no focus widget, so the one remembered by
  // the control's own window is used. The ancestor test covers an editable combo box, where the
  // focus sits in its inner line edit.
  if (f == nullptr) f = impl_->widget->window()->focusWidget();
  return f != nullptr && (f == impl_->widget || impl_->widget->isAncestorOf(f));
}

void Control::Move(const Rect& r, bool repaint) {
  if (!IsValid()) return;
  impl_->widget->setGeometry(ToQ(r));
  if (repaint) impl_->widget->update();
}

Rect Control::GetRect() const { return IsValid() ? FromQ(impl_->widget->geometry()) : Rect{}; }

void Control::Invalidate() {
  if (IsValid()) impl_->widget->update();
}

void Control::SetFont(const Font& font) {
  if (!IsValid()) return;
  impl_->font = font;
  impl_->widget->setFont(ToQFont(font));
}

Font Control::GetFont() const { return impl_ ? impl_->font : Font(); }

void Control::SetColors(Color text, Color background) {
  if (!IsValid()) return;
  QWidget* w = impl_->widget;
  QPalette pal = w->palette();
  // Kinds of widgets take their colours from different palette roles, so each colour goes into all
  // that may apply. The automatic fill is needed for widgets such as labels, which otherwise do
  // not paint a background.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) pal.setColor(role, ToQ(text));
  for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) pal.setColor(role, ToQ(background));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

// Returns the row the text got, which in a sorted control need not be the last, or -1 for a
// control without items.
int Control::AddString(const std::string& text) {
  if (!IsValid()) return -1;
  const Quiet q(impl_);
  const QString t = ToQ(text);
  if (ListBoxWidget* l = ListOf(impl_)) {
    const int at = (impl_->style & kLbsSort) ? SortedIndex(l, t) : l->count();
    l->insertItem(at, t);
    return at;
  }
  if (QComboBox* cb = ComboOf(impl_)) {
    const int at = (impl_->style & kCbsSort) ? SortedIndex(cb, t) : cb->count();
    cb->insertItem(at, t);
    // The toolkit selects the first item put into an empty combo box. Undoing this keeps the
    // selection empty until the user or SetCurSel chooses.
    if (!cb->isEditable() && cb->count() == 1) cb->setCurrentIndex(-1);
    return at;
  }
  return -1;
}

int Control::InsertString(int index, const std::string& text) {
  if (!IsValid()) return -1;
  const Quiet q(impl_);
  if (ListBoxWidget* l = ListOf(impl_)) {
    // A negative index or one past the end appends, and the sort style is not looked at. An index
    // equal to the count is already the end.
    if (index < 0 || index > l->count()) index = l->count();
    l->insertItem(index, ToQ(text));
    return index;
  }
  if (QComboBox* cb = ComboOf(impl_)) {
    if (index < 0 || index > cb->count()) index = cb->count();
    cb->insertItem(index, ToQ(text));
    return index;
  }
  return -1;
}

int Control::DeleteString(int index) {
  if (!IsValid()) return -1;
  const Quiet q(impl_);
  if (ListBoxWidget* l = ListOf(impl_)) {
    if (index < 0 || index >= l->count()) return -1;
    // Taking an item out hands its ownership to the caller, so it has to be deleted. The result is
    // the number of items left, or -1 for an index out of range.
    delete l->takeItem(index);
    return l->count();
  }
  if (QComboBox* cb = ComboOf(impl_)) {
    if (index < 0 || index >= cb->count()) return -1;
    cb->removeItem(index);
    return cb->count();
  }
  return -1;
}

void Control::ResetContent() {
  if (!IsValid()) return;
  const Quiet q(impl_);
  if (ListBoxWidget* l = ListOf(impl_)) l->clear();
  if (QComboBox* cb = ComboOf(impl_)) cb->clear();
}

int Control::GetCount() const {
  if (!IsValid()) return 0;
  if (ListBoxWidget* l = ListOf(impl_)) return l->count();
  if (QComboBox* cb = ComboOf(impl_)) return cb->count();
  return 0;
}

std::string Control::GetItemText(int index) const {
  if (!IsValid()) return std::string();
  if (ListBoxWidget* l = ListOf(impl_)) {
    return index >= 0 && index < l->count() ? FromQ(l->item(index)->text()) : std::string();
  }
  if (QComboBox* cb = ComboOf(impl_)) {
    return index >= 0 && index < cb->count() ? FromQ(cb->itemText(index)) : std::string();
  }
  return std::string();
}

// Starts behind the given index and wraps around, so the item at that index is tested last: with 4
// items and after 2 the order is 3, 0, 1, 2, and -1 starts at the first item. An empty list skips
// the loop and with it the division by zero.
int Control::FindStringExact(const std::string& text, int after) const {
  const int n = GetCount();
  for (int k = 0; k < n; ++k) {
    const int i = (after + 1 + k) % n;
    if (CompareNoCase(GetItemText(i), text) == 0) return i;
  }
  return -1;
}

int Control::GetCurSel() const {
  if (!IsValid()) return -1;
  if (ListBoxWidget* l = ListOf(impl_)) {
    // With several items selectable this is the row with the caret, selected or not. In a
    // single-selection list the selected item is asked instead, because the current row can remain
    // after the selection has been cleared.
    if (l->selectionMode() != QAbstractItemView::SingleSelection) return l->currentRow();
    const QList<QListWidgetItem*> sel = l->selectedItems();
    return sel.isEmpty() ? -1 : l->row(sel.front());
  }
  if (QComboBox* cb = ComboOf(impl_)) return cb->currentIndex();
  return -1;
}

int Control::SetCurSel(int index) {
  if (!IsValid()) return -1;
  const Quiet q(impl_);
  if (ListBoxWidget* l = ListOf(impl_)) {
    // Only single-selection lists are handled here; SetSel serves the others. An index out of
    // range clears the selection and returns -1, so -1 is both the request for no selection and
    // its result.
    if (l->selectionMode() != QAbstractItemView::SingleSelection) return -1;
    if (index < 0 || index >= l->count()) {
      l->clearSelection();
      return -1;
    }
    l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    l->scrollToItem(l->item(index));
    return index;
  }
  if (QComboBox* cb = ComboOf(impl_)) {
    if (index < 0 || index >= cb->count()) {
      cb->setCurrentIndex(-1);
      return -1;
    }
    cb->setCurrentIndex(index);
    return index;
  }
  return -1;
}

bool Control::GetSel(int index) const {
  if (!IsValid()) return false;
  ListBoxWidget* l = ListOf(impl_);
  if (l == nullptr || index < 0 || index >= l->count()) return false;
  return l->item(index)->isSelected();
}

void Control::SetSel(int index, bool select) {
  if (!IsValid()) return;
  ListBoxWidget* l = ListOf(impl_);
  if (l == nullptr || l->selectionMode() == QAbstractItemView::SingleSelection) return;
  const Quiet q(impl_);
  // A negative index stands for all items. An index past the end is ignored.
  if (index < 0) {
    if (select) {
      l->selectAll();
    } else {
      l->clearSelection();
    }
    return;
  }
  if (index < l->count()) l->item(index)->setSelected(select);
}

int Control::GetSelCount() const {
  if (!IsValid()) return 0;
  ListBoxWidget* l = ListOf(impl_);
  return l ? static_cast<int>(l->selectedItems().size()) : 0;
}

std::vector<int> Control::GetSelItems() const {
  std::vector<int> rows;
  if (!IsValid()) return rows;
  if (ListBoxWidget* l = ListOf(impl_)) {
    for (QListWidgetItem* item : l->selectedItems()) rows.push_back(l->row(item));
  }
  // The toolkit does not promise its selected items in row order, so the rows are sorted for the
  // caller.
  std::sort(rows.begin(), rows.end());
  return rows;
}

int Control::GetCaretIndex() const {
  if (!IsValid()) return -1;
  ListBoxWidget* l = ListOf(impl_);
  return l ? l->currentRow() : -1;
}

void Control::SetCaretIndex(int index) {
  if (!IsValid()) return;
  ListBoxWidget* l = ListOf(impl_);
  if (l == nullptr || index < 0 || index >= l->count()) return;
  const Quiet q(impl_);
  // Moves the caret row alone. The NoUpdate flag is essential, since the usual way of setting the
  // current row would also change the selection.
  l->selectionModel()->setCurrentIndex(l->model()->index(index, 0), QItemSelectionModel::NoUpdate);
  l->scrollToItem(l->item(index));
}

int Control::GetTopIndex() const {
  if (!IsValid()) return 0;
  ListBoxWidget* l = ListOf(impl_);
  if (l == nullptr) return 0;
  l->ForceLayout();
  return l->verticalScrollBar()->value();
}

void Control::SetTopIndex(int index) {
  if (!IsValid()) return;
  ListBoxWidget* l = ListOf(impl_);
  if (l == nullptr || index < 0 || index >= l->count()) return;
  l->ForceLayout();
  // The scroll bar holds the value within its range, so the last rows cannot always come to the
  // top: with 10 rows and 4 in view the range ends at 6, and asking for 8 gives 6. Bringing the
  // layout up to date first matters, as the range would otherwise still be that of the old
  // contents.
  l->verticalScrollBar()->setValue(index);
}

void Control::GetSelection(int& start, int& end) const {
  start = end = 0;
  if (!IsValid()) return;
  if (QLineEdit* e = LineOf(impl_)) {
    if (e->hasSelectedText()) {
      start = e->selectionStart();
      end = start + static_cast<int>(e->selectedText().size());
    } else {
      // With nothing selected both ends are the caret position, so equal values mean an empty
      // selection.
      start = end = e->cursorPosition();
    }
  } else if (QPlainTextEdit* t = TextOf(impl_)) {
    const QTextCursor c = t->textCursor();
    start = c.selectionStart();
    end = c.selectionEnd();
  }
}

void Control::SetSelection(int start, int end) {
  if (!IsValid()) return;
  if (QLineEdit* e = LineOf(impl_)) {
    const int n = static_cast<int>(e->text().size());
    // A negative end means the end of the text: with 5 characters, (2, -1) selects the last 3, and
    // (0, -1) selects everything.
    if (end < 0 || end > n) end = n;
    start = std::clamp(start, 0, n);
    e->setSelection(start, end - start);
  } else if (QPlainTextEdit* t = TextOf(impl_)) {
    QTextCursor c = t->textCursor();
    const int n = static_cast<int>(t->toPlainText().size());
    if (end < 0 || end > n) end = n;
    c.setPosition(std::clamp(start, 0, n));
    // The first call set both anchor and caret; keeping the anchor now stretches the selection to
    // end, where the caret then stands.
    c.setPosition(end, QTextCursor::KeepAnchor);
    t->setTextCursor(c);
  }
}

void Control::ReplaceSelection(const std::string& text) {
  if (!IsValid()) return;
  // With no selection the text goes in at the caret. No Quiet is held, so the owner hears of the
  // change and the length limit applies as it does to typing; a multi-line edit refuses the whole
  // text if it would be too long.
  if (QLineEdit* e = LineOf(impl_)) e->insert(ToQ(text));
  if (QPlainTextEdit* t = TextOf(impl_)) t->insertPlainText(ToQ(FromCrLf(text)));
}

void Control::SetReadOnly(bool readOnly) {
  if (QLineEdit* e = IsValid() ? LineOf(impl_) : nullptr) e->setReadOnly(readOnly);
  if (QPlainTextEdit* t = IsValid() ? TextOf(impl_) : nullptr) t->setReadOnly(readOnly);
}

void Control::SetCaretWidth(int pixels) {
  if (!IsValid()) return;
  if (QLineEdit* e = LineOf(impl_)) {
    auto* style = new CaretStyle(std::max(pixels, 1));
    // Setting a style on a widget does not pass ownership, so the edit is made its parent and
    // frees it. The multi-line edit has a caret width of its own and needs no style.
    style->setParent(e);
    e->setStyle(style);
    e->update();
  }
  if (QPlainTextEdit* t = TextOf(impl_)) t->setCursorWidth(std::max(pixels, 1));
}

void Control::SetWantKeys(uint32_t want) {
  if (!IsValid()) return;
  impl_->wantKeys = want;
  // A multi-line edit that wants the Tab key, or all keys, inserts a tab; otherwise Tab moves the
  // focus on. For other kinds the wish is only stored.
  if (QPlainTextEdit* t = TextOf(impl_)) t->setTabChangesFocus(!(want & (kWantTab | kWantAllKeys)));
}

void Control::SetKeyFilter(KeyFilter filter) {
  if (impl_ != nullptr) impl_->keyFilter = std::move(filter);
}

void Control::SetMouseFilter(MouseFilter filter) {
  if (!IsValid()) return;
  const bool first = !impl_->mouseFilter;
  impl_->mouseFilter = std::move(filter);
  if (first) {
    // Without tracking, moves arrive only while a button is held. The watcher reads the filter
    // from the record at each event, so replacing one filter by another needs no new watcher, and
    // as a child of the widget it goes away with it.
    impl_->widget->setMouseTracking(true);
    impl_->widget->installEventFilter(new MouseWatcher(impl_, impl_->widget));
  }
}

void Control::SetFocusable(bool focusable) {
  if (!IsValid()) return;
  if (!focusable) {
    impl_->widget->setFocusPolicy(Qt::NoFocus);
  } else {
    // Returns to the policy that the style gave a focusable control at creation, so one without a
    // tab stop is again reached by a click only.
    impl_->widget->setFocusPolicy((impl_->style & kWsTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

QWidget* WidgetOf(Control c) { return c.IsValid() ? c.Impl()->widget.data() : nullptr; }

}  // namespace csk
