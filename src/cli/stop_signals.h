// csk's stop signals. SIGHUP, SIGINT, SIGTERM and SIGQUIT ask the running command to stop at its next step,
// so that a rewrite is rolled back and a partial output file removed, instead of ending the process half
// way; SIGPIPE (output to a reader that has gone) asks the same, and the write that met it fails. The
// handlers do not restart the call they interrupt, so that a wait for an answer or for room in a full pipe
// ends at once. Each stop also sets the file services' break, which a rewrite looks at before its steps.
#pragma once

#include <csignal>

namespace csk::cli {

// Installs the handlers; once, when csk starts.
void CatchStopSignals();
// The running command's own flag: set by every later stop signal, and at once when one came before.
void StopOnSignals(volatile std::sig_atomic_t* flag);
// True once a stop signal came.
bool StopRequested();
// Waits until the descriptor has input (or its end) to read: true; false once a stop signal came, also one
// that came before the wait began.
bool WaitForInput(int fd);

}  // namespace csk::cli
