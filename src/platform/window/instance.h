// One copy of the program per user: the first copy listens on a local socket in a per-user runtime
// directory that only its owner can enter (mode 0700, checked before use); a later copy finds it there
// and hands its command-line text over. The running copy looks up its top-level window by exact title,
// restores it when minimised or else brings it to the top, acknowledges, and then sends the window the
// command with a pointer to its own copy of the text (valid while that send lasts).
#pragma once

#include <memory>
#include <string>

namespace csk {

struct InstanceData;

// The per-user runtime directory: XDG_RUNTIME_DIR when set, else /tmp/caskell-<uid>, created with mode
// 0700. Empty when it is not a directory of this user that no one else can enter (then nothing listens).
std::string UserRuntimeDirectory();

class InstanceChannel {
 public:
  explicit InstanceChannel(const std::string& programName);
  ~InstanceChannel();
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;

  // Another copy of the program listens already.
  bool PreviousInstanceRunning() const;
  // Listens for later copies; false when the directory is not safe or the socket cannot be made.
  bool Listen();
  bool IsListening() const;
  const std::string& SocketPath() const;

  // From a later copy: true when the running copy found the window and took the text. Waits at most
  // timeoutMs for the answer.
  bool HandOver(const std::string& windowTitle, int command, const std::string& text, int timeoutMs = 5000) const;

 private:
  std::unique_ptr<InstanceData> data_;
};

}  // namespace csk
