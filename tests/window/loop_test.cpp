// The message loop: modal runs and their results, sent and posted messages, the one-message pump, a
// modeless window that stays usable beside a modal dialog, accelerators and the message-filter hook.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "platform/window/message_box.h"
#include "window_test_support.h"

namespace csk::test {
namespace {

// A top-level window that records every message and command it gets.
class LogWindow : public Window {
 public:
  LogWindow() : Window(nullptr) {
    Attr().title = "Log window";
    Attr().x = 0, Attr().y = 0, Attr().width = 300, Attr().height = 200;
  }
  // Answers with 40 plus the offset from kWmUser, so kWmUser + 3 is logged as 3 and returns 43.
  // Messages below kWmUser return false and stay out of the log, which keeps the window's ordinary
  // traffic from upsetting the exact comparisons in the tests.
  bool OnMessage(const Message& m, intptr_t& result) override {
    if (m.msg >= kWmUser) {
      log.push_back(static_cast<int>(m.msg - kWmUser));
      result = 40 + static_cast<intptr_t>(m.msg - kWmUser);
      return true;
    }
    return false;
  }
  // Claims every command id, so whatever reaches this window ends up in the list and nothing is
  // passed on as unhandled.
  bool OnCommand(int id, int code, intptr_t) override {
    commands.emplace_back(id, code);
    return true;
  }
  std::vector<int> log;
  std::vector<std::pair<int, int>> commands;
};

// One way of closing a modal dialog: act runs while the dialog's loop is running, and expected is
// what Execute() must then return.
struct CloseCase {
  const char* name;
  std::function<void(RecordingDialog&)> act;
  int expected;
};

TEST(ModalDialog, ReturnsTheNumberItWasClosedWith) {
  App();
  const std::vector<CloseCase> cases = {
      {"button handler", [](RecordingDialog& d) { Click(WidgetOf(d.Item(kSevenButton))); }, 7},
      {"Cancel button", [](RecordingDialog& d) { Click(WidgetOf(d.Item(kIdCancel))); }, kIdCancel},
      {"Escape key", [](RecordingDialog& d) { Key(WidgetOf(d.Item(kEdit)), Qt::Key_Escape); }, kIdCancel},
      {"Enter gives the default button",
       [](RecordingDialog& d) { Key(WidgetOf(d.Item(kEdit)), Qt::Key_Return); }, kIdOk},
      {"Enter on a focused button gives that button",
       [](RecordingDialog& d) {
         // The focus decides the result: the same key sent to the edit control in the case above
         // gives kIdOk, here it must give the button's 7.
         d.Item(kSevenButton).Focus();
         Key(WidgetOf(d.Item(kSevenButton)), Qt::Key_Return);
       },
       7},
      {"system close", [](RecordingDialog& d) { WidgetOf(d)->close(); }, kIdCancel},
      {"EndDialog with any number", [](RecordingDialog& d) { d.EndDialog(1234); }, 1234},
  };
  for (const CloseCase& c : cases) {
    RecordingDialog dlg(nullptr);
    // Queued before Execute(), because that call does not return until the dialog is closed; the
    // closure then runs from inside the modal loop. Its references stay valid, since dlg and c
    // both outlive the run.
    Application::Instance()->Post([&]() {
      ASSERT_TRUE(dlg.Exists()) << c.name;
      EXPECT_EQ(Application::Instance()->ActiveModal(), &dlg);
      c.act(dlg);
    });
    EXPECT_EQ(dlg.Execute(), c.expected) << c.name;
    // Only the window is gone at this point. The C++ object lives until the end of the loop body,
    // so it can still be asked.
    EXPECT_FALSE(dlg.Exists()) << c.name;
  }
}

TEST(ModalDialog, MissingTemplateGivesMinusOne) {
  App();
  Dialog dlg(nullptr, "NOSUCHDLG");
  // A template that cannot be found is told apart from a user's answer: Execute() gives -1 instead
  // of a button's number, and Create() gives false.
  EXPECT_EQ(dlg.Execute(), -1);
  EXPECT_FALSE(dlg.Create());
}

TEST(ModalDialog, NestedRunsReturnInnerFirstAndOtherWindowsKeepGettingMessages) {
  App();
  LogWindow other;
  ASSERT_TRUE(other.Create());
  RecordingDialog outer(nullptr);
  int innerResult = 0;
  // Runs inside the outer dialog's loop and starts a second loop there. The steps must be queued
  // before inner.Execute(): the message for the other window first, then the call that ends the
  // inner run with 55. Only when that run has returned does the outer one get its 66.
  Application::Instance()->Post([&]() {
    RecordingDialog inner(&outer, SmallTemplate());
    other.PostMessage(kWmUser + 1);
    Application::Instance()->Post([&]() { inner.EndDialog(55); });
    innerResult = inner.Execute();
    outer.EndDialog(66);
  });
  EXPECT_EQ(outer.Execute(), 66);
  EXPECT_EQ(innerResult, 55);
  // Nothing is pumped between Execute() and this check, so the message must have been delivered by
  // the modal loops themselves.
  EXPECT_EQ(other.log, std::vector<int>{1});
}

TEST(Messages, SentReturnAtOnceAndPostedComeLaterInOrder) {
  App();
  LogWindow w;
  ASSERT_TRUE(w.Create());
  w.PostMessage(kWmUser + 1);
  w.PostMessage(kWmUser + 2);
  // The sent message overtakes the two already waiting: the result is 40 + 3 = 43, and the log
  // holds only the 3 until the queue is pumped.
  EXPECT_EQ(w.SendMessage(kWmUser + 3), 43);
  EXPECT_EQ(w.log, std::vector<int>{3});
  w.PostCommand(500, 0);
  w.PostMessage(kWmUser + 4);
  PumpAll();
  EXPECT_EQ(w.log, (std::vector<int>{3, 1, 2, 4}));
  // Commands and messages are kept in separate lists, so this shows that the posted command
  // arrived once, not where it fell between messages 2 and 4.
  ASSERT_EQ(w.commands.size(), 1u);
  EXPECT_EQ(w.commands[0].first, 500);
}

TEST(Messages, PostedToADestroyedWindowAreDropped) {
  App();
  auto w = std::make_unique<LogWindow>();
  ASSERT_TRUE(w->Create());
  w->PostMessage(kWmUser + 1);
  // The window dies while its message still waits in the queue. The pump has to drop that message,
  // as delivering it would call into a deleted object.
  w.reset();
  // A second window shows that the queue goes on past the dropped entry, and that the old message
  // is not handed to a newer window.
  LogWindow after;
  ASSERT_TRUE(after.Create());
  after.PostMessage(kWmUser + 2);
  PumpAll();
  EXPECT_EQ(after.log, std::vector<int>{2});
}

TEST(Pump, PumpOneHandlesAtMostOneWaitingMessage) {
  App();
  PumpAll();
  LogWindow w;
  ASSERT_TRUE(w.Create());
  // Creating the window may queue events of its own. They have to be gone before the three
  // messages are posted, or the single steps below would count them too.
  PumpAll();
  w.PostMessage(kWmUser + 1);
  w.PostMessage(kWmUser + 2);
  w.PostMessage(kWmUser + 3);
  EXPECT_TRUE(PumpOne());
  EXPECT_EQ(w.log, std::vector<int>{1});
  EXPECT_TRUE(PumpOne());
  EXPECT_EQ(w.log, (std::vector<int>{1, 2}));
  EXPECT_TRUE(PumpOne());
  // With the three messages handled, false reports that nothing was waiting.
  EXPECT_FALSE(PumpOne());
  EXPECT_EQ(w.log, (std::vector<int>{1, 2, 3}));
}

TEST(Pump, PumpOneLetsOneInputEventThroughAndKeepsTheRestInOrder) {
  App();
  RecordingDialog dlg(nullptr);
  ASSERT_TRUE(dlg.Create());
  dlg.Show(ShowState::kNormal);
  dlg.Item(kEdit).Focus();
  PumpAll();
  // The keys are posted to the native window, so they take Qt's own way to the focused edit
  // control. The handle is null until a native window exists, which is why the dialog is shown
  // first.
  QWindow* window = WidgetOf(dlg)->windowHandle();
  ASSERT_NE(window, nullptr);
  for (const char* letter : {"a", "b", "c"}) {
    // The key code is counted from the letter: 'c' - 'a' is 2, giving Qt::Key_A + 2, which is
    // Key_C. postEvent() takes ownership of the event, so it is not deleted here.
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (letter[0] - 'a'),
                                                      Qt::NoModifier, QString::fromLatin1(letter)));
  }
  EXPECT_TRUE(PumpOne());
  EXPECT_EQ(dlg.Item(kEdit).GetText(), "a");
  EXPECT_TRUE(PumpOne());
  EXPECT_EQ(dlg.Item(kEdit).GetText(), "ab");
  PumpAll();
  EXPECT_EQ(dlg.Item(kEdit).GetText(), "abc");
  EXPECT_FALSE(PumpOne());
}

TEST(Modeless, StatusWindowStaysClickableWhileAModalDialogRuns) {
  App();
  LogWindow main;
  ASSERT_TRUE(main.Create());
  main.Show(ShowState::kNormal);
  main.AddControl(ControlKind::kPushButton, 300, "Main", MakeRect(10, 10, 80, 24), kWsTabStop);
  RecordingDialog status(&main, SmallTemplate());
  ASSERT_TRUE(status.Create());
  status.Show(ShowState::kNormal);
  RecordingDialog modal(&main);
  // Both clicks have to happen while modal.Execute() is running, so they are queued ahead of it.
  Application::Instance()->Post([&]() {
    Click(WidgetOf(main.Item(300)));            // blocked: the modal dialog owns the main window
    Click(WidgetOf(status.Item(kIdCancel)));    // the modeless window is not
    modal.EndDialog(kIdOk);
  });
  EXPECT_EQ(modal.Execute(), kIdOk);
  EXPECT_TRUE(main.commands.empty());
  // The status window's Cancel came through as a command (its default handling then closed it).
  ASSERT_FALSE(status.commands.empty());
  EXPECT_EQ(status.commands[0], std::make_pair(kIdCancel, static_cast<int>(kBnClicked)));
  // After the modal run the main window takes clicks again.
  Click(WidgetOf(main.Item(300)));
  // A count of exactly one also shows that the blocked click was thrown away and not kept for
  // delivery after the modal run.
  ASSERT_EQ(main.commands.size(), 1u);
  EXPECT_EQ(main.commands[0].first, 300);
}

// Each entry holds a key, its flags and the command. The first, without flags, is matched by
// Return and gives 701; the second is the key after F1 as a virtual key with Control, so Ctrl+F2
// gives 702.
constexpr AccelTemplate kTestAccels[] = {{13, 0, 701}, {kVkF1 + 1, kAccVirtKey | kAccControl, 702}};
constexpr AccelTableTemplate kAccelTables[] = {{"TESTACCEL", kTestAccels}};
constexpr ResourceSet kAccelResources = {{}, {}, kAccelTables, {}, {}};

TEST(Accelerators, KeysReachTheMainWindowAsCommandsOnlyInItsOwnLoop) {
  App();
  AddResources(kAccelResources);
  LogWindow main;
  ASSERT_TRUE(main.Create());
  main.Show(ShowState::kNormal);
  Application& app = *Application::Instance();
  app.SetMainWindow(&main);
  ASSERT_TRUE(app.LoadAccelerators("TESTACCEL"));
  RecordingDialog dlg(&main);
  app.Post([&]() {
    Key(SurfaceOf(main), Qt::Key_Return);
    Key(SurfaceOf(main), Qt::Key_F2, Qt::ControlModifier);
    Key(SurfaceOf(main), Qt::Key_F2);  // no control: no match
    // Inside a modal run the table is not used: Enter belongs to the dialog.
    app.Post([&]() { Key(WidgetOf(dlg.Item(kEdit)), Qt::Key_Return); });
    EXPECT_EQ(dlg.Execute(), kIdOk);
    // Destroying the main window is what ends Run() below; without it the loop would keep waiting.
    main.Destroy();
  });
  EXPECT_EQ(app.Run(), 0);
  // Accelerator commands arrive with code 1. Plain F2 and the Return typed in the dialog have
  // added nothing.
  EXPECT_EQ(main.commands, (std::vector<std::pair<int, int>>{{701, 1}, {702, 1}}));
  // The application object outlives this test while the window is a local, so the pointer is
  // cleared before the window goes out of scope.
  app.SetMainWindow(nullptr);
  RemoveResources(kAccelResources);
}

TEST(MessageFilter, SeesDialogKeysButNotThoseOfOtherWindows) {
  App();
  Application& app = *Application::Instance();
  std::vector<std::pair<FilterCode, int>> seen;
  // Returning false lets each key go on to its target, so the filter only watches. It holds a
  // reference to seen and must therefore be removed before the test ends.
  const int id = app.AddMessageFilter([&](FilterCode code, const Message& m) {
    if (m.msg == kWmKeyDown) seen.emplace_back(code, static_cast<int>(m.wParam));
    return false;
  });
  LogWindow plain;
  ASSERT_TRUE(plain.Create());
  plain.Show(ShowState::kNormal);
  Key(SurfaceOf(plain), Qt::Key_F1);
  EXPECT_TRUE(seen.empty());
  RecordingDialog dlg(nullptr);
  app.Post([&]() {
    Key(WidgetOf(dlg.Item(kEdit)), Qt::Key_F1);
    dlg.EndDialog(1);
  });
  dlg.Execute();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, FilterCode::kDialogBox);
  EXPECT_EQ(seen[0].second, kVkF1);
  // A message box is seen with its own code.
  seen.clear();
  app.Post([&]() {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    Key(box, Qt::Key_F1);
    Key(box, Qt::Key_Escape);
  });
  EXPECT_EQ(MessageBox(nullptr, "Text", "Caption", kMbOkCancel), kIdCancel);
  // The Escape that closes the box may be recorded as well, so only the first entry is compared
  // and no count is required.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], std::make_pair(FilterCode::kMessageBox, kVkF1));
  app.RemoveMessageFilter(id);
}

TEST(MessageBox, PresetAnswersAreReturnedWithoutShowingTheBox) {
  App();
  // The preset serves one call only: the next MessageBox() returns it, and the one after that
  // shows a real box again.
  PresetMessageBoxAnswer(kIdYes);
  EXPECT_EQ(MessageBox(nullptr, "Requires more", "Title", kMbYesNo | kMbIconQuestion), kIdYes);
  const MessageBoxRecord r = LastMessageBox();
  EXPECT_EQ(r.text, "Requires more");
  EXPECT_EQ(r.caption, "Title");
  EXPECT_EQ(r.answer, kIdYes);
  // A real box, answered with its button.
  Application::Instance()->Post([]() {
    auto* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    Key(box, Qt::Key_Return);
  });
  EXPECT_EQ(MessageBox(nullptr, "Unable to go on.", "Caskell", kMbOk | kMbIconStop), kIdOk);
}

}  // namespace
}  // namespace csk::test
