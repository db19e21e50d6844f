// The system message box over the toolkit's message box, run in a nested loop like every modal dialog
// (so the message-filter hook sees its keys), with the preset answers of tests.
#include "platform/window/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <deque>

#include "platform/window/window_qt.h"

namespace csk {
namespace {

// Answers a box request in up to three stages: a queued preset answer wins, then the installed
// answerer is asked, and only then is a real box built and run in a nested loop. One shared state
// object serves the test calls and the box, so both see the same queue, record and count. A
// request is counted and recorded before its answer is known, and the answer is written into the
// record once found.
struct BoxState {
  std::deque<int> presets;
  MessageBoxAnswerer answerer;
  MessageBoxRecord last;
  int count = 0;
};

// Built on first use, so a box asked for during static initialisation finds it ready.
BoxState& State() {
  static BoxState state;
  return state;
}

struct ButtonDef {
  int id;
  const char* text;
  QMessageBox::ButtonRole role;
};

// The low four bits pick one set, so 0x34 gives Yes and No whatever its icon bits say. Order
// matters: the first button becomes the default, and without a Cancel the last one is the close
// answer. An unknown value gives OK alone, so the list is never empty.
std::vector<ButtonDef> ButtonsOf(uint32_t flags) {
  switch (flags & 0x0F) {
    case kMbOkCancel: return {{kIdOk, "OK", QMessageBox::AcceptRole}, {kIdCancel, "Cancel", QMessageBox::RejectRole}};
    case kMbAbortRetryIgnore:
      return {{kIdAbort, "&Abort", QMessageBox::RejectRole},
              {kIdRetry, "&Retry", QMessageBox::AcceptRole},
              {kIdIgnore, "&Ignore", QMessageBox::AcceptRole}};
    case kMbYesNoCancel:
      return {{kIdYes, "&Yes", QMessageBox::YesRole},
              {kIdNo, "&No", QMessageBox::NoRole},
              {kIdCancel, "Cancel", QMessageBox::RejectRole}};
    case kMbYesNo: return {{kIdYes, "&Yes", QMessageBox::YesRole}, {kIdNo, "&No", QMessageBox::NoRole}};
    case kMbRetryCancel:
      return {{kIdRetry, "&Retry", QMessageBox::AcceptRole}, {kIdCancel, "Cancel", QMessageBox::RejectRole}};
    default: return {{kIdOk, "OK", QMessageBox::AcceptRole}};
  }
}

}  // namespace

int MessageBox(Window* owner, const std::string& text, const std::string& caption, uint32_t flags) {
  BoxState& s = State();
  ++s.count;
  s.last = MessageBoxRecord{text, caption, flags, 0};
  if (!s.presets.empty()) {
    s.last.answer = s.presets.front();
    s.presets.pop_front();
    return s.last.answer;
  }
  if (s.answerer) {
    const MessageBoxAnswerer answerer = s.answerer;  // a copy: it may replace itself
    if (const std::optional<int> answer = answerer(s.last)) {
      s.last.answer = *answer;
      return *answer;
    }
  }
  Application::Ensure();
  // An owner that is null or does not exist gives a box without a parent, which then blocks the
  // whole application instead of one window.
  QWidget* parent = owner != nullptr && owner->Exists() ? WidgetOf(*owner)->window() : nullptr;
  QMessageBox box(parent);
  box.setWindowTitle(ToQ(caption));
  box.setText(ToQ(text));
  switch (flags & 0xF0) {
    case kMbIconStop: box.setIcon(QMessageBox::Critical); break;
    case kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case kMbIconExclamation: box.setIcon(QMessageBox::Warning); break;
    case kMbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  const std::vector<ButtonDef> defs = ButtonsOf(flags);
  std::vector<std::pair<QPushButton*, int>> buttons;
  const int escapeId = MessageBoxCloseAnswer(flags);
  for (const ButtonDef& d : defs) {
    QPushButton* b = box.addButton(ToQ(d.text), d.role);
    buttons.emplace_back(b, d.id);
    if (d.id == kIdCancel) box.setEscapeButton(b);
  }
  box.setDefaultButton(buttons.front().first);
  box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  int answer = escapeId;
  QEventLoop loop;
  // Connected before the box is shown, so that its end cannot go unnoticed and leave the nested
  // loop running.
  QObject::connect(&box, &QMessageBox::finished, &loop, [&loop]() { loop.exit(0); });
  box.show();
  RunNestedLoop(loop);
  for (const auto& [button, id] : buttons) {
    // No match leaves the close answer in place.
    if (box.clickedButton() == button) answer = id;
  }
  s.last.answer = answer;
  return answer;
}

int MessageBoxCloseAnswer(uint32_t flags) {
  const std::vector<ButtonDef> defs = ButtonsOf(flags);
  for (const ButtonDef& d : defs) {
    if (d.id == kIdCancel) return kIdCancel;
  }
  // For Yes and No, flags 0x04, no Cancel is found and the last button gives kIdNo, 7.
  return defs.back().id;
}

// An empty function removes the answerer.
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) { State().answerer = std::move(answerer); }

void PresetMessageBoxAnswer(int answer) { State().presets.push_back(answer); }
void ClearMessageBoxPresets() { State().presets.clear(); }
MessageBoxRecord LastMessageBox() { return State().last; }
int MessageBoxCount() { return State().count; }

}  // namespace csk
