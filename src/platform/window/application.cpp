// The application and its queue. Posted program messages, posted tasks and input events held back by
// PumpOne wait in one queue, in order; each entry has a wake event in the toolkit's queue that delivers
// the front entry, so that nested loops (modal dialogs, waits) keep delivering them. PumpOne lets at most
// one entry or one input event through: input events that arrive while its one event is spent are
// copied into the queue and delivered later, before anything newer. Every key also passes here on its
// way to a widget: message-filter hooks, a control's key filter, the dialog keys (Enter, Escape) and the
// main window's accelerators.
#include "platform/window/application.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QShortcutEvent>
#include <QStyleFactory>
#include <QTimer>
#include <cstdlib>
#include <deque>

#include "platform/window/dialog.h"
#include "platform/window/resources.h"
#include "platform/window/window_qt.h"

namespace csk {

namespace {

// The private event type that tells PumpObject one queue entry may be due. It carries no data: the
// entry stays in pending, so a wake that finds the queue empty does no harm.
constexpr QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 71);

// Names the events that count against PumpOne's budget and may be held back. Paint, timer and
// other events are not in the list and pass freely even when the budget is spent.
bool IsInputEvent(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel: return true;
    default: return false;
  }
}

class LayerApp;

}  // namespace

// One entry of the queue; kind decides which of the other fields are filled. A message uses
// target, serial and message, a task uses task, and a held back input event uses receiver and
// event.
struct Pending {
  enum class Kind { kMessage, kTask, kEvent };
  Kind kind = Kind::kMessage;
  Window* target = nullptr;
  // Copied from the target when the message is posted and handed to IsLiveWindow with the pointer
  // at delivery, since the pointer alone cannot tell whether the window is still the one the
  // message was meant for.
  uint64_t serial = 0;
  Message message;
  std::function<void()> task;
  // A QPointer becomes null when its object is deleted, so an event held for a widget window that
  // has since gone is dropped instead of sent.
  QPointer<QObject> receiver;
  std::unique_ptr<QEvent> event;
};

// The state shared by the pump, the nested loops and the key handling. Whoever adds an entry to
// pending must also post a wake or count one in owedWakes, or a plain event loop would never
// deliver the entry. Surplus wakes are harmless. Nested pumps and loops save budget and restore it
// on the way out.
struct ApplicationImpl {
  std::string name;
  std::unique_ptr<QApplication> ownedQApp;
  Window* main = nullptr;
  const AccelTableTemplate* accel = nullptr;
  // Points at the loop on Run's stack and is set only while Run is active, so it needs a null
  // check before use.
  QEventLoop* mainLoop = nullptr;
  std::deque<Pending> pending;
  int budget = -1;   // input events and entries PumpOne still lets through; -1 without a limit
  int handled = 0;   // what went through since the last PumpOne began
  int owedWakes = 0; // wake events not posted while the budget was spent
  int depth = 0;     // nested loops and pumps running above the main loop
  bool redelivering = false;
  std::vector<std::pair<int, MessageFilter>> filters;
  int nextFilter = 1;
  // Dialogs now running modally, outermost first; the last one is what ActiveModal returns.
  std::vector<Window*> modalStack;
  QObject* pump = nullptr;
  // Test seams: the modal watcher, and every loop ended at once (see EndAllLoops).
  Application::ModalWatcher modalWatcher;
  // Loops inside RunNestedLoop, each owned by its caller and listed only while it executes, so
  // that EndAllLoops can reach them.
  std::vector<QEventLoop*> runningLoops;
  bool loopsEnded = false;

  void PostWake();
  void DeliverFront();
  bool FilterKey(QWidget* w, QKeyEvent* e);
  bool HandleKey(QWidget* w, QKeyEvent* e);
};

namespace {

Application* gApp = nullptr;
int gBeeps = 0;
int gWaitCursors = 0;
PlatformVersion gVersion;
bool gVersionKnown = false;

// CSK_WINVER="major.minor" stands for the platform's version in a whole process (tests of the version
// check in a real process); without it, or when it is not of that form, the version is 3.10.
PlatformVersion VersionFromEnvironment() {
  // Both numbers must be 0 to 255 and nothing may follow the second. "3.95" gives major 3 and
  // minor 95; "3." has no minor digits and "3.95b" leaves a letter over, so both give the default.
  PlatformVersion v;
  const char* text = std::getenv("CSK_WINVER");
  if (text == nullptr) return v;
  char* end = nullptr;
  const long major = std::strtol(text, &end, 10);
  if (end == text || *end != '.') return v;
  const char* minorText = end + 1;
  const long minor = std::strtol(minorText, &end, 10);
  if (end == minorText || *end != '\0' || major < 0 || major > 255 || minor < 0 || minor > 255) return v;
  v.major = static_cast<int>(major);
  v.minor = static_cast<int>(minor);
  return v;
}

class PumpObject : public QObject {
 public:
  explicit PumpObject(ApplicationImpl* a) : app_(a) {}
  // Turns one wake into one delivered entry. With the budget spent the wake is swallowed but
  // counted, so that it can be posted again later; otherwise the entry would stay without a wake.
  // An unlimited budget of -1 is left as it is.
  bool event(QEvent* e) override {
    if (e->type() != kWakeEvent) return QObject::event(e);
    if (app_->budget == 0) {
      ++app_->owedWakes;
      return true;
    }
    if (!app_->pending.empty()) {
      if (app_->budget > 0) --app_->budget;
      ++app_->handled;
      app_->DeliverFront();
    }
    return true;
  }

 private:
  ApplicationImpl* app_;
};

class LayerApp : public QApplication {
 public:
  LayerApp(int& argc, char** argv) : QApplication(argc, argv) {}
  // Every event of the application comes through here before its receiver sees it. The budget is
  // settled first, then mnemonics, key handling and mouse filters may consume the event by
  // returning true; what remains goes to the toolkit.
  bool notify(QObject* receiver, QEvent* e) override {
    ApplicationImpl* a = gApp ? &gApp->Impl() : nullptr;
    // Input is counted only on its way to a QWindow. The toolkit then passes the same press on to
    // a widget through this method again, and counting that too would charge one click twice.
    // Redelivered events were already paid for as queue entries.
    if (a != nullptr && !a->redelivering && IsInputEvent(e->type()) && receiver->isWindowType()) {
      if (a->budget == 0) {
        // PumpOne has let its one event through: this one waits in the queue for the next pump.
        Pending p;
        p.kind = Pending::Kind::kEvent;
        p.receiver = receiver;
        // A copy is needed because the toolkit keeps ownership of the event and may destroy it as
        // soon as this call returns.
        p.event.reset(e->clone());
        a->pending.push_back(std::move(p));
        ++a->owedWakes;
        return true;
      }
      if (a->budget > 0) --a->budget;
      ++a->handled;
    }
    if (a != nullptr && e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
      // A mnemonic presses its button at once, as the platform's do (the toolkit would show the press and
      // click 100 ms later); a check box or radio button takes the focus as well.
      if (auto* button = qobject_cast<QAbstractButton*>(receiver)) {
        if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus)) {
          button->setFocus(Qt::ShortcutFocusReason);
        }
        button->click();
        return true;
      }
    }
    if (a != nullptr && receiver->isWidgetType() &&
        (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
      auto* w = static_cast<QWidget*>(receiver);
      auto* ke = static_cast<QKeyEvent*>(e);
      if (a->FilterKey(w, ke)) return true;
      // Releases reach the filters but not HandleKey, so a dialog key or accelerator acts once, on
      // the press.
      if (e->type() == QEvent::KeyPress && a->HandleKey(w, ke)) return true;
    }
    if (a != nullptr && receiver->isWidgetType() && !a->filters.empty() &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)) {
      auto* w = static_cast<QWidget*>(receiver);
      QWidget* top = w->window();
      FilterCode code = FilterCode::kDialogBox;
      // Becomes true only for menus, message boxes and dialogs; clicks in other windows skip the
      // filters.
      bool seen = false;
      if (qobject_cast<QMenu*>(top) || qobject_cast<QMenuBar*>(w)) {
        code = FilterCode::kMenu, seen = true;
      } else if (qobject_cast<QMessageBox*>(top)) {
        code = FilterCode::kMessageBox, seen = true;
      } else if (dynamic_cast<Dialog*>(WindowOfWidget(top)) != nullptr) {
        seen = true;
      }
      if (seen) {
        auto* me = static_cast<QMouseEvent*>(e);
        // The position is relative to the receiving widget and is packed with x in the low word
        // and y in the high one: (10, 20) becomes 20 * 65536 + 10 = 1310730. Negative coordinates
        // keep their low 16 bits, so -1 travels as 0xFFFF.
        const QPoint p = me->position().toPoint();
        const Message m{e->type() == QEvent::MouseButtonPress ? kWmLButtonDown : kWmLButtonUp, 0,
                        static_cast<intptr_t>(MakeLong(static_cast<uint16_t>(p.x()), static_cast<uint16_t>(p.y())))};
        // A copy, since a filter may add or remove filters while it runs. The newest filter is
        // asked first, and one that returns true keeps the click from the older ones and from the
        // widget.
        const auto filters = a->filters;
        for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
          if (it->second(code, m)) return true;
        }
      }
    }
    return QApplication::notify(receiver, e);
  }
};

// The palette of the era: light gray faces, white fields, navy selection.
QPalette GrayPalette() {
  QPalette p;
  const QColor face(192, 192, 192);
  p.setColor(QPalette::Window, face);
  p.setColor(QPalette::WindowText, Qt::black);
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::AlternateBase, QColor(224, 224, 224));
  p.setColor(QPalette::Text, Qt::black);
  p.setColor(QPalette::Button, face);
  p.setColor(QPalette::ButtonText, Qt::black);
  p.setColor(QPalette::BrightText, Qt::white);
  p.setColor(QPalette::Light, Qt::white);
  p.setColor(QPalette::Midlight, QColor(223, 223, 223));
  p.setColor(QPalette::Mid, QColor(160, 160, 160));
  p.setColor(QPalette::Dark, QColor(128, 128, 128));
  p.setColor(QPalette::Shadow, Qt::black);
  p.setColor(QPalette::Highlight, QColor(0, 0, 128));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
  p.setColor(QPalette::ToolTipText, Qt::black);
  // Setting a color without a group writes it to all groups, so the gray for disabled text has to
  // come after the black set above.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
  }
  return p;
}

}  // namespace

// --- Queue ----------------------------------------------------------------------------------------------

void ApplicationImpl::PostWake() { QCoreApplication::postEvent(pump, new QEvent(kWakeEvent)); }

// Removes the oldest entry and runs it. The entry leaves the queue before its handler is called,
// because the handler may post or pump itself and would otherwise meet the same entry again.
void ApplicationImpl::DeliverFront() {
  if (pending.empty()) return;
  Pending p = std::move(pending.front());
  pending.pop_front();
  switch (p.kind) {
    case Pending::Kind::kMessage:
      if (IsLiveWindow(p.target, p.serial)) p.target->Dispatch(p.message);
      return;
    case Pending::Kind::kTask:
      if (p.task) p.task();
      return;
    case Pending::Kind::kEvent:
      if (p.receiver) {
        // Tells LayerApp::notify to let this event past the budget check, which could otherwise
        // put it back at the end of the queue. Filters and key handling still apply to it.
        redelivering = true;
        QCoreApplication::sendEvent(p.receiver, p.event.get());
        redelivering = false;
      }
      return;
  }
}

// Queues a message for a later turn. The target must not be null, as its serial is read here;
// without an application the message is dropped.
void PostToQueue(Window* target, const Message& m) {
  if (gApp == nullptr) return;
  ApplicationImpl& a = gApp->Impl();
  Pending p;
  p.kind = Pending::Kind::kMessage;
  p.target = target;
  p.serial = target->Impl().serial;
  p.message = m;
  a.pending.push_back(std::move(p));
  a.PostWake();
}

ApplicationImpl* AppImpl() { return gApp ? &gApp->Impl() : nullptr; }

// Ends the loops that depend on a window being destroyed: a dialog's own run, and for the main
// window the loop in Run, which is how the program comes to its end.
void NoteWindowDestroyed(Window* w) {
  if (gApp == nullptr) return;
  ApplicationImpl& a = gApp->Impl();
  if (auto* d = dynamic_cast<Dialog*>(w)) d->AbortRun();
  if (w == a.main && a.mainLoop != nullptr) a.mainLoop->exit(0);
}

// Puts a dialog on the modal stack and returns the new depth, 1 for the first dialog, or 0 without
// an application. Each call needs a matching ModalDepthLeave, which removes whatever is on top.
int ModalDepthEnter(Window* dialog) {
  if (gApp == nullptr) return 0;
  ApplicationImpl& a = gApp->Impl();
  a.modalStack.push_back(dialog);
  const int depth = static_cast<int>(a.modalStack.size());
  if (a.modalWatcher && !a.loopsEnded) {
    const Application::ModalWatcher watcher = a.modalWatcher;  // a copy: the watcher may replace itself
    watcher(*dialog);
  }
  return depth;
}

void ModalDepthLeave() {
  if (gApp != nullptr && !gApp->Impl().modalStack.empty()) gApp->Impl().modalStack.pop_back();
}

// Runs a loop inside a handler, free of any budget of the pump that called the handler. For
// example, PumpOne lets a click through and has budget 0; the click opens a dialog, which needs
// more than that one event. Here the budget becomes -1, and on return it is 0 again, so the outer
// pump still ends after its one event.
void RunNestedLoop(QEventLoop& loop) {
  ApplicationImpl* a = AppImpl();
  if (a == nullptr) {
    loop.exec();
    return;
  }
  if (a->loopsEnded) return;
  const int savedBudget = a->budget;
  a->budget = -1;
  ++a->depth;
  // Entries held back by the outer pump get their wakes now. That pump cannot continue until this
  // loop ends, so a dialog waiting for one of those entries would wait forever.
  while (a->owedWakes > 0) {
    --a->owedWakes;
    a->PostWake();
  }
  a->runningLoops.push_back(&loop);
  loop.exec();
  std::erase(a->runningLoops, &loop);
  --a->depth;
  a->budget = savedBudget;
}

// --- Keys -----------------------------------------------------------------------------------------------

bool ApplicationImpl::FilterKey(QWidget* w, QKeyEvent* e) {
  if (filters.empty()) return false;
  QWidget* top = w->window();
  FilterCode code = FilterCode::kDialogBox;
  if (qobject_cast<QMenu*>(top) || qobject_cast<QMenuBar*>(w)) {
    code = FilterCode::kMenu;
  } else if (qobject_cast<QMessageBox*>(top)) {
    code = FilterCode::kMessageBox;
  } else if (dynamic_cast<Dialog*>(WindowOfWidget(top)) == nullptr) {
    return false;
  }
  const int vk = VirtualKeyOf(e->key());
  const bool press = e->type() == QEvent::KeyPress;
  // An auto-repeated key has bit 30 of the last field set, the platform's mark for a key that was
  // already down.
  const Message m{press ? kWmKeyDown : kWmKeyUp, static_cast<uintptr_t>(vk), e->isAutoRepeat() ? 0x40000000 : 0};
  const auto copy = filters;
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
    if (it->second(code, m)) return true;
  }
  if (press) {
    const int ch = AnsiCharOf(*e);
    if (ch >= 0) {
      const Message c{kWmChar, static_cast<uintptr_t>(ch), 0};
      for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        if (it->second(code, c)) return true;
      }
    }
  }
  return false;
}

// Gives a key press to its takers in a fixed order: the control's own filter, then Enter and
// Escape of a dialog, then the accelerators. The first that takes it returns true and the widget
// never sees the key.
bool ApplicationImpl::HandleKey(QWidget* w, QKeyEvent* e) {
  const int vk = VirtualKeyOf(e->key());
  ControlImpl* control = ControlOfWidget(w);
  if (control != nullptr && control->keyFilter) {
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    if (vk != 0 && control->keyFilter(KeyMessage{kWmKeyDown, vk, shift})) return true;
    const int ch = AnsiCharOf(*e);
    if (ch >= 0 && control->keyFilter(KeyMessage{kWmChar, ch, shift})) return true;
  }
  QWidget* top = w->window();
  Window* topWindow = WindowOfWidget(top);
  auto* dialog = dynamic_cast<Dialog*>(topWindow);
  const bool plain = !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
  if (dialog != nullptr && plain && (vk == kVkReturn || vk == kVkEscape)) {
    // A control can keep Enter and Escape for itself by asking for all keys. A multiline edit with
    // kEsWantReturn keeps Enter only, so Escape still cancels the dialog from there.
    bool wants = false;
    if (control != nullptr) {
      wants = (control->wantKeys & kWantAllKeys) != 0;
      if (vk == kVkReturn && control->kind == ControlKind::kEdit && (control->style & kEsMultiline) &&
          (control->style & kEsWantReturn)) {
        wants = true;
      }
    }
    if (!wants) {
      if (vk == kVkEscape) {
        dialog->Dispatch({kWmCommand, MakeLong(kIdCancel, kBnClicked), 0});
        return true;
      }
      // Enter presses the button that has the focus, if there is one, and otherwise the dialog's
      // default button. A disabled button only beeps; an id with no control behind it is still
      // sent as a command.
      int id = dialog->DefaultButton();
      if (control != nullptr &&
          (control->kind == ControlKind::kPushButton || control->kind == ControlKind::kOwnerButton)) {
        id = control->id;
      }
      Control target = dialog->Item(id);
      if (target.IsValid() && !target.IsEnabled()) {
        Beep();
        return true;
      }
      dialog->Dispatch({kWmCommand, MakeLong(static_cast<uint16_t>(id), kBnClicked), 0});
      return true;
    }
  }
  // Accelerators work only for keys typed in the main window while the main loop itself is
  // delivering. A modal dialog stops them, and so does a nonzero depth, which includes keys let
  // through by PumpOne or RunUntil.
  if (accel != nullptr && main != nullptr && main->Exists() && depth == 0 && modalStack.empty() &&
      top == WidgetOf(*main)) {
    const int ch = AnsiCharOf(*e);
    const auto mods = e->modifiers();
    for (const AccelTemplate& a : accel->entries) {
      bool match = false;
      if (a.flags & kAccVirtKey) {
        // Each modifier must agree both ways: an entry for Ctrl+S does not match Ctrl+Shift+S.
        // Entries without kAccVirtKey compare the character instead, where Shift is already part
        // of the result, and only Alt rules them out.
        match = a.key == vk && ((a.flags & kAccControl) != 0) == ((mods & Qt::ControlModifier) != 0) &&
                ((a.flags & kAccShift) != 0) == ((mods & Qt::ShiftModifier) != 0) &&
                ((a.flags & kAccAlt) != 0) == ((mods & Qt::AltModifier) != 0);
      } else {
        match = ch >= 0 && a.key == ch && !(mods & Qt::AltModifier);
      }
      if (match) {
        // The high word 1 marks the command as coming from an accelerator, where a button sends
        // its notification code.
        main->Dispatch({kWmCommand, MakeLong(static_cast<uint16_t>(a.command), 1), 0});
        return true;
      }
    }
  }
  return false;
}

// --- Application ----------------------------------------------------------------------------------------

Application::Application(const std::string& name, int& argc, char** argv) : impl_(std::make_unique<ApplicationImpl>()) {
  impl_->name = name;
  gApp = this;
  // The toolkit allows one application object. An existing one is used and not owned, and its
  // events then do not pass through LayerApp::notify; messages and tasks still arrive through the
  // pump object.
  if (QCoreApplication::instance() == nullptr) impl_->ownedQApp = std::make_unique<LayerApp>(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setPalette(GrayPalette());
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  QApplication::setFont(font);
  // Run ends when the main window is destroyed, so hiding or closing the last visible window must
  // not quit the toolkit.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(ToQ(name));
  impl_->pump = new PumpObject(impl_.get());
}

// The order matters. Deleting the pump also discards its posted wakes, which would use impl_; held
// events are freed while the toolkit still exists; and gApp is cleared before the toolkit goes, so
// that events sent during its shutdown take the plain path in notify.
Application::~Application() {
  delete impl_->pump;
  impl_->pending.clear();
  if (gApp == this) gApp = nullptr;
  impl_->ownedQApp.reset();
}

Application* Application::Instance() { return gApp; }

Application& Application::Ensure(const std::string& name) {
  if (gApp != nullptr) return *gApp;
  // The toolkit keeps references to argc and argv for as long as it lives, so they must outlast
  // this call.
  static int argc = 1;
  static char arg0[] = "csk";
  static char* argv[] = {arg0, nullptr};
  // Kept for the life of the process: tests and tools make one and use it throughout.
  auto* app = new Application(name, argc, argv);
  return *app;
}

const std::string& Application::Name() const { return impl_->name; }

void Application::SetMainWindow(Window* window) { impl_->main = window; }
Window* Application::MainWindow() const { return impl_->main; }

// Shows the main window and runs until it is destroyed or EndAllLoops is called. Returns 1 when
// there is no main window or it cannot be created, else 0. It does not raise depth, which is what
// lets accelerators work in this loop.
int Application::Run() {
  InitMainWindow();
  Window* main = impl_->main;
  if (main == nullptr) return 1;
  if (!main->Exists() && !main->Create()) return 1;
  if (!main->IsVisible()) main->Show(ShowState::kNormal);
  QEventLoop loop;
  impl_->mainLoop = &loop;
  if (main->Exists() && !impl_->loopsEnded) loop.exec();
  impl_->mainLoop = nullptr;
  return 0;
}

bool Application::LoadAccelerators(const std::string& tableName) {
  // A name that is not found also removes the table loaded before.
  impl_->accel = FindAccelTable(tableName);
  return impl_->accel != nullptr;
}

// Delivers at most one entry or input event and tells whether there was one. Waiting entries go
// first, since held back input is older than what the toolkit still has. Their wakes stay posted
// and later find one entry fewer.
bool Application::PumpOne() {
  ApplicationImpl& a = *impl_;
  if (!a.pending.empty()) {
    ++a.depth;
    a.DeliverFront();
    --a.depth;
    return true;
  }
  const int savedBudget = a.budget;
  const int savedHandled = a.handled;
  a.budget = 1;
  a.handled = 0;
  ++a.depth;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  --a.depth;
  const bool any = a.handled > 0;
  a.budget = savedBudget;
  // Adds the inner count to the outer one, so that a pump running around this one still reports
  // that something was handled.
  a.handled = savedHandled + a.handled;
  // With the outer budget spent, the owed wakes would only be swallowed again; they are left for
  // the pump or loop that can deliver them.
  if (a.budget != 0) {
    while (a.owedWakes > 0) {
      --a.owedWakes;
      a.PostWake();
    }
  }
  return any;
}

void Application::PumpAll() {
  // Everything that waits now; what handlers post meanwhile waits for the next pump.
  const size_t limit = impl_->pending.size() + 4096;
  size_t n = 0;
  // The limit keeps handlers that go on posting from holding the caller forever: with 3 entries
  // waiting at the start, PumpOne is called at most 4099 times.
  while (PumpOne() && ++n < limit) {
  }
  // Objects given to deleteLater are freed here by explicit request, because processEvents called
  // outside a running loop leaves them waiting.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Delivers events without limit until done returns true or EndAllLoops is called, so a caller
// cannot take its return as proof that the condition holds. The condition is tested first: if it
// is already true, no event is processed.
void Application::RunUntil(const std::function<bool()>& done) {
  ApplicationImpl& a = *impl_;
  const int savedBudget = a.budget;
  a.budget = -1;
  ++a.depth;
  while (a.owedWakes > 0) {
    --a.owedWakes;
    a.PostWake();
  }
  // The condition may change without any event of this thread (another thread, a process that ends): a
  // slow tick wakes the wait so that it is looked at again.
  QTimer tick;
  tick.start(50);
  while (!done() && !a.loopsEnded) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  --a.depth;
  a.budget = savedBudget;
}

void Application::Post(std::function<void()> task) {
  Pending p;
  p.kind = Pending::Kind::kTask;
  p.task = std::move(task);
  impl_->pending.push_back(std::move(p));
  impl_->PostWake();
}

// Ids count up from 1 and are not used again, so removing an old id cannot hit a newer filter.
int Application::AddMessageFilter(MessageFilter filter) {
  const int id = impl_->nextFilter++;
  impl_->filters.emplace_back(id, std::move(filter));
  return id;
}

void Application::RemoveMessageFilter(int id) {
  auto& f = impl_->filters;
  f.erase(std::remove_if(f.begin(), f.end(), [id](const auto& p) { return p.first == id; }), f.end());
}

Window* Application::ActiveModal() const {
  return impl_->modalStack.empty() ? nullptr : impl_->modalStack.back();
}

// --- Test seams -----------------------------------------------------------------------------------------

void Application::SetModalWatcher(ModalWatcher watcher) { impl_->modalWatcher = std::move(watcher); }

void Application::EndAllLoops() {
  ApplicationImpl& a = *impl_;
  // Set before any loop is told to stop, so that a nested loop started by a handler meanwhile
  // returns at once. It stays set until ResumeLoops.
  a.loopsEnded = true;
  // Works on a copy, as the stack may change while dialogs are being ended.
  for (Window* w : std::vector<Window*>(a.modalStack)) {
    if (auto* d = dynamic_cast<Dialog*>(w)) d->AbortRun();
  }
  for (QEventLoop* loop : a.runningLoops) loop->exit(0);
  if (a.mainLoop != nullptr) a.mainLoop->exit(0);
}

void Application::ResumeLoops() { impl_->loopsEnded = false; }
bool Application::LoopsEnded() const { return impl_->loopsEnded; }
bool Application::HasPending() const { return !impl_->pending.empty(); }
int Application::LoopDepth() const { return impl_->depth; }

// Empties the queue without running anything and returns how many entries were lost. Wakes already
// posted find nothing to deliver.
size_t Application::DropPending() {
  const size_t n = impl_->pending.size();
  impl_->pending.clear();
  return n;
}

// --- Pump calls -----------------------------------------------------------------------------------------

bool PumpOne() { return gApp != nullptr && gApp->PumpOne(); }

void PumpAll() {
  if (gApp != nullptr) gApp->PumpAll();
}

// Reads the environment once, on the first call; a version set earlier through SetPlatformVersion
// takes its place.
PlatformVersion GetPlatformVersion() {
  if (!gVersionKnown) {
    gVersion = VersionFromEnvironment();
    gVersionKnown = true;
  }
  return gVersion;
}

void SetPlatformVersion(PlatformVersion v) {
  gVersion = v;
  gVersionKnown = true;
}

void Beep() {
  ++gBeeps;
  if (gApp != nullptr) QApplication::beep();
}

int BeepCount() { return gBeeps; }

// Objects may be nested: the toolkit stacks override cursors, so each destructor takes off one and
// the wait cursor stays until the outermost ends. The count is kept even without an application,
// for IsWaitCursorShown.
WaitCursor::WaitCursor() {
  ++gWaitCursors;
  if (gApp != nullptr) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
  --gWaitCursors;
  if (gApp != nullptr) QApplication::restoreOverrideCursor();
}

bool IsWaitCursorShown() { return gWaitCursors > 0; }

}  // namespace csk
