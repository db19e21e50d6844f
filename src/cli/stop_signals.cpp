// The stop signals' handlers: they only set flags and wake a wait, which is all a handler may safely do.
// A wait for input also watches a pipe that every stop signal writes a byte into, so that a signal that
// comes just before the wait begins still ends it.
#include "cli/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/files/dos_files.h"

namespace csk::cli {

namespace {

volatile std::sig_atomic_t stopped = 0;
std::atomic<volatile std::sig_atomic_t*> commandFlag{nullptr};
static_assert(std::atomic<volatile std::sig_atomic_t*>::is_always_lock_free, "read from a signal handler");
int wakeRead = -1;
int wakeWrite = -1;

void OnStop(int) {
  const int savedErrno = errno;
  stopped = 1;
  if (volatile std::sig_atomic_t* flag = commandFlag.load()) *flag = 1;
  DosSetBreak();
  if (wakeWrite >= 0) {
    char byte = 1;
    if (write(wakeWrite, &byte, 1) < 0) {
      // The pipe is full: a wake-up is already waiting in it.
    }
  }
  errno = savedErrno;
}

}  // namespace

void CatchStopSignals() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
  struct sigaction action = {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: an interrupted read or write returns
  for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE}) sigaction(signal, &action, nullptr);
}

void StopOnSignals(volatile std::sig_atomic_t* flag) {
  commandFlag.store(flag);
  if (stopped) *flag = 1;
}

bool StopRequested() { return stopped != 0; }

bool WaitForInput(int fd) {
  while (!stopped) {
    pollfd watched[2] = {{fd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    int ready = poll(watched, wakeRead >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno != EINTR) return true;  // let the read itself report what is wrong
    if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return !stopped;
  }
  return false;
}

}  // namespace csk::cli
