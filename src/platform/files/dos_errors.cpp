// Host errors as DOS result numbers, the fault seam that lets tests fail the Nth operation of a kind, and the
// break flag.
#include <cerrno>
#include <csignal>
#include <mutex>
#include <vector>

#include "platform/files/dos_internal.h"

namespace csk {
namespace dos {
namespace {

// Each host error with the DOS result it stands for after a path operation (open, create, delete,
// rename, directories, attributes), a read, and a write (including close, commit and truncate, which
// may flush data).
struct ErrorRow {
  int hostError;
  uint16_t path, read, write;
};
constexpr ErrorRow kErrorTable[] = {
    {ENOENT, kDosFileNotFound, kDosFileNotFound, kDosFileNotFound},   // the entry went away
    {ENOTDIR, kDosPathNotFound, kDosPathNotFound, kDosPathNotFound},  // a file where a directory must be
    {ENAMETOOLONG, kDosPathNotFound, kDosPathNotFound, kDosPathNotFound},
    {ELOOP, kDosPathNotFound, kDosPathNotFound, kDosPathNotFound},               // a symbolic link cycle
    {EMFILE, kDosTooManyOpenFiles, kDosTooManyOpenFiles, kDosTooManyOpenFiles},  // process handle table full
    {ENFILE, kDosTooManyOpenFiles, kDosTooManyOpenFiles, kDosTooManyOpenFiles},  // system handle table full
    {EACCES, kDosAccessDenied, kDosAccessDenied, kDosAccessDenied},              // permissions
    {EPERM, kDosAccessDenied, kDosAccessDenied, kDosAccessDenied},
    {EROFS, kDosAccessDenied, kDosAccessDenied, kDosAccessDenied},      // a read-only mount
    {EEXIST, kDosAccessDenied, kDosAccessDenied, kDosAccessDenied},     // DOS refuses to replace by name
    {ENOTEMPTY, kDosAccessDenied, kDosAccessDenied, kDosAccessDenied},  // removing a non-empty directory
    {EISDIR, kDosAccessDenied, kDosAccessDenied, kDosAccessDenied},
    {EBUSY, kDosAccessDenied, kDosAccessDenied, kDosAccessDenied},
    {ETXTBSY, kDosAccessDenied, kDosAccessDenied, kDosAccessDenied},
    {EINVAL, kDosAccessDenied, kDosAccessDenied, kDosAccessDenied},    // e.g. a directory moved into itself
    {EXDEV, kDosNotSameDevice, kDosNotSameDevice, kDosNotSameDevice},  // rename across file systems
    {ENOMEM, kDosNoMemory, kDosNoMemory, kDosNoMemory},
    {EBADF, kDosInvalidHandle, kDosInvalidHandle, kDosInvalidHandle},
    {ENOSPC, kDosWriteError, kDosWriteError, kDosWriteError},          // disk full
    {EDQUOT, kDosWriteError, kDosWriteError, kDosWriteError},          // quota: full for this user
    {EFBIG, kDosWriteError, kDosWriteError, kDosWriteError},           // past the largest file size
    {EIO, kDosDriveNotReady, kDosReadError, kDosWriteError},           // the device failed
    {ENXIO, kDosDriveNotReady, kDosDriveNotReady, kDosDriveNotReady},  // no medium or device behind it
    {ENODEV, kDosDriveNotReady, kDosDriveNotReady, kDosDriveNotReady},
    {ENOMEDIUM, kDosDriveNotReady, kDosDriveNotReady, kDosDriveNotReady},
    {ESTALE, kDosDriveNotReady, kDosDriveNotReady, kDosDriveNotReady},  // a network share went away
    {ETIMEDOUT, kDosDriveNotReady, kDosDriveNotReady, kDosDriveNotReady},
};
// Anything else: a refusal for path operations, a device error for reads and writes (so that it stays
// in the class of errors no call-back may clear).
constexpr ErrorRow kOtherError = {0, kDosAccessDenied, kDosReadError, kDosWriteError};

struct Fault {
  DosFaultOp op;
  int nth;
  uint16_t result;
};

struct FaultState {
  std::vector<Fault> faults;
  int counts[static_cast<int>(DosFaultOp::kDelete) + 1] = {};
  bool noExchange = false;
};

FaultState& Faults() {
  static FaultState* state = new FaultState;  // lives for the whole process
  return *state;
}

std::mutex& FaultLock() {
  static std::mutex* lock = new std::mutex;  // lives for the whole process
  return *lock;
}

bool CountAndCheck(FaultState& s, DosFaultOp op, uint16_t& result) {
  int count = ++s.counts[static_cast<int>(op)];
  for (auto it = s.faults.begin(); it != s.faults.end(); ++it) {
    if (it->op == op && it->nth == count) {
      result = it->result;
      s.faults.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace

uint16_t FromErrno(int hostError, ErrorContext context) {
  const ErrorRow* row = &kOtherError;
  for (const ErrorRow& r : kErrorTable) {
    if (r.hostError == hostError) {
      row = &r;
      break;
    }
  }
  switch (context) {
    case ErrorContext::kPath:
      return row->path;
    case ErrorContext::kRead:
      return row->read;
    case ErrorContext::kWrite:
      return row->write;
  }
  return row->path;
}

bool FaultFires(DosFaultOp op, bool ioOp, uint16_t& result) {
  // Extraction workers read and write their own files at once: the counts are shared, so they are taken
  // one at a time.
  std::lock_guard<std::mutex> guard(FaultLock());
  FaultState& s = Faults();
  bool fired = CountAndCheck(s, op, result);
  if (ioOp) {
    uint16_t anyResult = 0;
    if (CountAndCheck(s, DosFaultOp::kAnyIo, anyResult) && !fired) {
      result = anyResult;
      fired = true;
    }
  }
  return fired;
}

bool ExchangeDisabled() { return Faults().noExchange; }

namespace {
// Set from signal handlers: a plain flag of the one type they may write.
volatile std::sig_atomic_t breakPending = 0;
}  // namespace

}  // namespace dos

void DosSetBreak() { dos::breakPending = 1; }
bool DosBreakPending() { return dos::breakPending != 0; }
void DosClearBreak() { dos::breakPending = 0; }

void DosDisableExchange() { dos::Faults().noExchange = true; }

void DosInjectFault(DosFaultOp op, int nth, uint16_t result) {
  std::lock_guard<std::mutex> guard(dos::FaultLock());
  dos::FaultState& s = dos::Faults();
  s.counts[static_cast<int>(op)] = 0;
  if (nth > 0) s.faults.push_back({op, nth, result});
}

void DosClearFaults() {
  std::lock_guard<std::mutex> guard(dos::FaultLock());
  dos::FaultState& s = dos::Faults();
  s.faults.clear();
  for (int& c : s.counts) c = 0;
  s.noExchange = false;
}

int DosFaultCount(DosFaultOp op) {
  std::lock_guard<std::mutex> guard(dos::FaultLock());
  return dos::Faults().counts[static_cast<int>(op)];
}

}  // namespace csk
