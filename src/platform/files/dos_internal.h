// Shared inner workings of the DOS file services: the drive table, path resolution, the host error table
// and the fault seam. Only the files of this folder include it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/dos_names.h"

namespace csk::dos {

// One drive letter.
struct Drive {
  bool mapped = false;
  std::string root;  // host directory, without a trailing slash (except "/")
  bool hasCapacity = false;
  uint64_t capacity = 0;             // bytes, when hasCapacity
  int64_t usage = -1;                // bytes stored below root; -1 until counted again
  std::vector<std::string> current;  // current directory: host names below root
};

struct State {
  bool loaded = false;
  Drive drives[26];
  int current = 2;  // index: 0 = A
};

// The process's drive table, loaded from CSK_DRIVES at first use.
State& Drives();

// 0 when the drive (1 = A; 0 = current) is mapped and its root exists; 15 when not mapped; 152 when its
// root directory is missing (a drive without its disk). Sets index to the table index.
uint16_t CheckDrive(int drive, int& index);

// The name index of a host directory, current as of this call (cached while the host reports its
// changes); nullptr with errno set when it cannot be read. Valid until the next call.
// With a drive (table index), the caller has checked that drive's root in this operation (CheckDrive), and
// root is its host path: a directory reached from the root through trusted directories is then served
// without asking the host. -1 asks the host as always.
DosNameIndex* DirectoryIndex(const std::string& hostDir, int drive = -1, const std::string* root = nullptr);
// Forgets which paths are trusted and which directories the drive roots were, keeping the indexes (which
// the notifications keep exact): for a new drive map, whose roots may lie elsewhere.
void ForgetTrust();
// A number that changes whenever a cached index changes or trust is lost. A result worked out from trusted
// directories alone (TrustedDirectory) stays right while the number stays the same.
uint64_t NameGeneration();

// Records the directory found at a drive's root (st from stat), after applying queued notifications;
// when another directory stands there now, the paths trusted below that root are forgotten.
void CheckRoot(int drive, const struct stat& st);

// True when hostDir, below the checked root of the drive, is known to be a directory without asking the host.
bool TrustedDirectory(const std::string& hostDir, int drive);

// The table index of the drive whose root holds an absolute host path (the deepest root; roots are also
// compared after resolving their links), or -1 when none does.
int DriveIndexOfHostPath(const std::string& absolute);

// Host path of the drive's root joined with host components.
std::string HostPath(int index, const std::vector<std::string>& components);

// A DOS path resolved onto the host.
struct Resolved {
  int drive = 0;                    // table index
  std::vector<std::string> parent;  // host names from the root to the containing directory
  std::string name;   // host name of the last component (new text when !exists); empty for a root
  std::string typed;  // the last component as typed (dots stripped), in UTF-8
  bool exists = false;
  std::string hostPath;    // full host path
  std::string hostParent;  // host path of the containing directory
  std::string dosFull;     // the path as typed, made absolute: "C:\DIR\Name given" (when asked for)
  bool IsRoot() const { return name.empty(); }
};

// Resolves every component that exists; the last one may be missing (exists false, name its host form).
// Results: 3 for a text longer than kMaxDosPath, an empty or malformed path, a missing or non-directory
// inner component, characters DOS refuses, or ".." above the root; 15 and 152 as CheckDrive.
// dosFull is filled only when wantFull is set.
uint16_t Resolve(const std::string& dosPath, Resolved& out, bool wantFull = false);

// "C:\DIR\NAME" of host components below a drive's root, each as its DOS name (the long name converted
// when an entry is gone). 3 when longer than kMaxDosPath.
// rootChecked: the caller checked the drive's root in this operation (CheckDrive).
uint16_t DosPathOf(int index, const std::vector<std::string>& components, std::string& dosPath,
                   bool rootChecked = false);

// The DOS attribute byte of a host entry: directory or archive, read-only when the owner may not write,
// hidden when the name begins with a dot.
struct HostAttributes {
  bool ok = false;
  bool isDirectory = false;
  uint8_t attributes = 0;
  uint64_t size = 0;
  int64_t mtime = 0;
};
HostAttributes ReadAttributes(const std::string& hostPath, const std::string& hostName);
// The attribute byte of a host entry from its stat, by those rules.
uint8_t AttributesOf(const struct stat& st, const std::string& hostName);

// Bytes stored below a drive's root (counted when unknown) and its accounting after a change. The
// accounting is shared by every thread that writes (extraction workers write their own files at once):
// each step takes UsageLock, and a write to a drive with a capacity holds it from its look at the room
// left to its count of what it stored.
std::recursive_mutex& UsageLock();
uint64_t DriveUsage(int index);
void ForgetUsage(int index);
void AddUsage(int index, int64_t delta);

// Host error numbers to DOS result numbers, by the kind of operation that failed.
enum class ErrorContext { kPath, kRead, kWrite };
uint16_t FromErrno(int hostError, ErrorContext context);

// Counts an operation for the fault seam; true (with the chosen result) when an injected fault fires.
// File I/O operations (ioOp) are also counted as kAnyIo.
bool FaultFires(DosFaultOp op, bool ioOp, uint16_t& result);
// True while the seam makes the host's exchange of two names unavailable.
bool ExchangeDisabled();

// The host lock of a share mode on an open descriptor (writable: open for writing): 0, 32 when another
// open's lock refuses it, 5 for deny-all on a descriptor open for reading only.
uint16_t LockForShare(int fd, DosShare share, bool writable);
// Creates a new host file hostPath in the directory hostDir, never over an existing entry or through a link,
// open for reading and writing and holding the lock of share; where the host can make a file without a name
// first, the lock (and the mode and owner) are there before the name appears. like: a file whose
// permissions, group and owner the new file takes (none: 0666 less the umask). The descriptor, or -1 with
// result set (80 when the name exists).
int CreateExclusive(const std::string& hostDir, const std::string& hostPath, DosShare share, const struct stat* like,
                    uint16_t& result);
// Fills in an opened file; its DOS path is the path as given (typed), made absolute.
void BindFile(DosFile& file, int fd, const Resolved& r, bool writable, const std::string& typed);
// Renames a host entry without replacing an existing one: 0 or the host error.
int RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace csk::dos

namespace csk {

// Access to the private members of DosFile.
struct DosFileAccess {
  static int& Fd(DosFile& f) { return f.fd_; }
  static int& Drive(DosFile& f) { return f.drive_; }
  static bool& Writable(DosFile& f) { return f.writable_; }
  static std::string& DosPath(DosFile& f) { return f.dosPath_; }
  static std::string& HostPath(DosFile& f) { return f.hostPath_; }
  static bool& StampPending(DosFile& f) { return f.stampPending_; }
  static bool& StampSet(DosFile& f) { return f.stampSet_; }
  static DosDateTime& Stamp(DosFile& f) { return f.stamp_; }
};

}  // namespace csk
