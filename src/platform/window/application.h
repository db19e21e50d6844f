// The application object and its message loop. Run shows the main window and handles messages until the
// main window is destroyed; keys that match the loaded accelerator table reach the main window as
// commands while its own loop runs. The pump calls let long operations keep the interface alive:
// PumpOne handles at most one waiting message (a posted program message or one input event) and returns
// at once when there is none; PumpAll handles them until none waits. A message-filter hook sees the keys
// and mouse buttons that dialogs, message boxes and menus receive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/window/win_types.h"

namespace csk {

class Window;
struct ApplicationImpl;

// Hook codes: where the filtered message is going.
enum class FilterCode : uint8_t { kDialogBox, kMessageBox, kMenu };
// Sees a key (kWmKeyDown, kWmKeyUp, kWmChar) or mouse button message; true swallows it.
using MessageFilter = std::function<bool(FilterCode code, const Message& m)>;

class Application {
 public:
  // Makes the platform's application (once per process; offscreen when QT_QPA_PLATFORM says so), with
  // the look of the era: a gray palette and the classic style.
  Application(const std::string& name, int& argc, char** argv);
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application* Instance();
  // The one application of a test or tool: made on first use with the given name.
  static Application& Ensure(const std::string& name = "Caskell");

  const std::string& Name() const;

  // Makes the main window; the default does nothing (the caller may SetMainWindow instead).
  virtual void InitMainWindow() {}
  void SetMainWindow(Window* window);
  Window* MainWindow() const;
  // InitMainWindow, create and show the main window, handle messages until it is destroyed. Returns 0,
  // or 1 when there is no main window.
  int Run();

  // The accelerator table (by resource name), translated against the main window.
  bool LoadAccelerators(const std::string& tableName);

  // Pumping.
  bool PumpOne();
  void PumpAll();
  // Handles messages (waiting for them) until done() holds; quit requests are taken and dropped.
  void RunUntil(const std::function<bool()>& done);
  // A task run later by the message loop, after what is already waiting (tests arrange answers this way).
  void Post(std::function<void()> task);

  // Message-filter hooks; the one installed last sees a message first.
  int AddMessageFilter(MessageFilter filter);
  void RemoveMessageFilter(int id);

  // The innermost running modal dialog, or nullptr.
  Window* ActiveModal() const;

  // Seams for test drivers.
  // The watcher sees every modal dialog once it is shown, just before its loop starts; it may end the
  // dialog there (EndDialog), and the loop then does not run.
  using ModalWatcher = std::function<void(Window& dialog)>;
  void SetModalWatcher(ModalWatcher watcher);
  // Ends every running loop at once: modal dialogs (closed with 2), message boxes, RunUntil and Run. Until
  // ResumeLoops, a loop that starts returns at once. A test that fails inside a loop calls it, so that the
  // test ends instead of waiting for an answer that will never come.
  void EndAllLoops();
  void ResumeLoops();
  bool LoopsEnded() const;
  // Whether a posted message or task waits; DropPending forgets every one (those of a test that has
  // ended) and returns how many there were.
  bool HasPending() const;
  size_t DropPending();
  // How many loops and pumps run nested above the main loop now (a modal dialog's loop counts one).
  int LoopDepth() const;

  ApplicationImpl& Impl() { return *impl_; }

 private:
  std::unique_ptr<ApplicationImpl> impl_;
};

// The pump calls on the running application (nothing happens without one).
bool PumpOne();
void PumpAll();

// The platform's version as major and minor numbers (3.10 here, or CSK_WINVER's "major.minor" when the
// environment gives one, the minor as the platform reports it: "3.0", "3.95"); a test may set another.
struct PlatformVersion {
  int major = 3;
  int minor = 10;
};
PlatformVersion GetPlatformVersion();
void SetPlatformVersion(PlatformVersion v);

// The standard beep; the count lets tests see it.
void Beep();
int BeepCount();

// Shows the wait cursor while it lives.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};
bool IsWaitCursorShown();

}  // namespace csk
