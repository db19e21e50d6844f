// Creation below a destination by host names: every call works relative to an open folder handle
// (openat, mkdirat, symlinkat, unlinkat and fstatat), so that a path is never handed to the host whole and
// its length never matters, and every name is opened with O_NOFOLLOW, so that no symbolic link is entered
// on the way or written through at the end.
#include "platform/files/host_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/files/ansi_text.h"
#include "platform/files/dos_internal.h"

namespace csk {

using dos::ErrorContext;

// Reaches the private members of HostFolder as its friend, so that the functions here can fill and
// read a folder while the public class exposes only its path and whether it is open. Drive numbers
// start at 1 for A:, with 0 for none, whereas the dos:: calls count from 0; hence the "- 1" at
// each call of dos::ForgetUsage.
struct HostFolderAccess {
  static int& Fd(HostFolder& f) { return f.fd_; }
  static int Fd(const HostFolder& f) { return f.fd_; }
  static int& Drive(HostFolder& f) { return f.drive_; }
  static int Drive(const HostFolder& f) { return f.drive_; }
  static std::string& Path(HostFolder& f) { return f.path_; }
};

namespace {

constexpr uint32_t kPermissionBits = 0777;  // owner, group, others; never setuid, setgid or sticky

// A single name below a folder: not empty, not "." or "..", no '/' and no zero byte.
bool ValidName(const std::string& name) {
  // Each name goes to the host in a single call, and O_NOFOLLOW guards only the last component of
  // what is passed. A name such as "a/b" would therefore pass through a link at "a" unnoticed,
  // ".." would climb out of the folder, and a zero byte would cut the name short at c_str().
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Builds paths for messages and for DosFile only; the opening of entries below a folder never uses
// them. "out" and "a" give "out/a", "/" and "a" give "/a", and an empty path gives the bare name.
std::string Joined(const std::string& path, const std::string& name) {
  if (path.empty() || path.back() == '/') return path + name;
  return path + "/" + name;
}

// What stands under a name in a folder, not followed.
enum class Found { kNone, kFile, kFolder, kLink, kOther };

// The kind of entry under name in the folder fd, not followed.
Found KindAt(int fd, const std::string& name, struct stat& st) {
  // A failure of the call counts as kNone and leaves st unfilled, so callers read st only after
  // another kind has come back.
  if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Found::kNone;
  if (S_ISLNK(st.st_mode)) return Found::kLink;
  if (S_ISDIR(st.st_mode)) return Found::kFolder;
  if (S_ISREG(st.st_mode)) return Found::kFile;
  return Found::kOther;
}

// Stands for the DOS read-only attribute: the owner's write bit alone decides, whatever rights the
// process itself has. A file of mode 0444 is refused even where the host would let the process
// write to it.
bool OwnerMayWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

// Sets the modification time and leaves the access time as it is (UTIME_OMIT). With a name, the
// entry under it in the folder fd is changed according to flags; with a null name, fd itself is,
// and flags are unused. Returns 0 or the errno value, which the callers turn into a DOS result.
int SetTime(int fd, const char* name, DosDateTime stamp, int flags) {
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(HostTimeFromDosStamp(stamp));
  times[1].tv_nsec = 0;
  int rc = name ? utimensat(fd, name, times, flags) : futimens(fd, times);
  return rc == 0 ? 0 : errno;
}

}  // namespace

HostFolder::~HostFolder() { Close(); }

// The member initialisers have already set fd_ to -1 when the assignment runs, so its Close()
// finds no handle to release.
HostFolder::HostFolder(HostFolder&& other) noexcept { *this = std::move(other); }

// Takes over the handle. Without the test for self-assignment, Close() would release the very
// handle that is to be kept; without the -1 left in other, both destructors would close the same
// number, which may by then belong to another open file.
HostFolder& HostFolder::operator=(HostFolder&& other) noexcept {
  if (this == &other) return *this;
  Close();
  fd_ = other.fd_;
  drive_ = other.drive_;
  path_ = std::move(other.path_);
  other.fd_ = -1;
  return *this;
}

// May be called repeatedly. Only the handle goes: drive_ and path_ keep their values, which
// HostOpenFolders relies on when out and base are the same object.
void HostFolder::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

uint16_t HostOpenDestination(const std::string& hostDir, HostFolder& destination) {
  destination.Close();
  if (hostDir.empty()) return kDosPathNotFound;
  // No O_NOFOLLOW here, unlike the opens below the destination: a destination that is itself a
  // link is entered.
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOTDIR ? kDosPathNotFound : dos::FromErrno(errno, ErrorContext::kPath);
  HostFolderAccess::Fd(destination) = fd;
  HostFolderAccess::Path(destination) = hostDir;
  // The drive whose capacity the files made here count against: that of the directory itself.
  std::string absolute = hostDir;
  if (absolute[0] != '/') {
    char cwd[PATH_MAX];
    absolute = getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + hostDir : std::string();
  }
  // If the working directory can't be read, absolute is empty, the index is -1 and the drive
  // becomes 0, so no capacity is counted. Otherwise index 0 becomes drive 1, which is A:.
  int index = absolute.empty() ? -1 : dos::DriveIndexOfHostPath(absolute);
  HostFolderAccess::Drive(destination) = index + 1;
  return kDosOk;
}

// Walks down one handle at a time, holding only the current folder open. An empty list gives out a
// second handle on base itself. When the walk fails, out is left as it was, but folders already
// made on the way remain.
uint16_t HostOpenFolders(const HostFolder& base, const std::vector<std::string>& folders, bool create,
                         HostFolder& out, HostStop& stop) {
  stop = HostStop{};
  if (!base.IsOpen()) return kDosFileNotOpen;
  // The walk closes each handle it leaves behind, so it starts from a duplicate and base's own
  // handle stays open.
  int fd = dup(HostFolderAccess::Fd(base));
  if (fd < 0) return dos::FromErrno(errno, ErrorContext::kPath);
  std::string path = base.Path();
  // The result is worked out from errno before the body runs, so the close() here can't disturb
  // it.
  auto fail = [&](size_t at, HostRefusal refusal, uint16_t result) {
    close(fd);
    stop.refusal = refusal;
    stop.failedAt = at;
    return result;
  };
  for (size_t i = 0; i < folders.size(); ++i) {
    const std::string& name = folders[i];
    if (!ValidName(name)) return fail(i, HostRefusal::kHost, kDosPathNotFound);
    int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && create) {
      // Made now, or by someone else meanwhile; either way it is opened as a folder that is no link.
      if (mkdirat(fd, name.c_str(), 0777) != 0 && errno != EEXIST) {
        return fail(i, HostRefusal::kHost, dos::FromErrno(errno, ErrorContext::kWrite));
      }
      // A new folder may change what is stored on the drive, so the remembered usage is dropped.
      if (HostFolderAccess::Drive(base) > 0) dos::ForgetUsage(HostFolderAccess::Drive(base) - 1);
      next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0) {
      // Kept at once because the look in KindAt may overwrite errno. The look is needed because
      // errno alone doesn't tell the cases apart: with O_DIRECTORY and O_NOFOLLOW together, a link
      // can fail with ENOTDIR just as a plain file does.
      int error = errno;
      struct stat st;
      switch (KindAt(fd, name, st)) {
        case Found::kLink:
          return fail(i, HostRefusal::kLink, kDosAccessDenied);
        case Found::kFile:
        case Found::kOther:
          return fail(i, HostRefusal::kNotFolder, kDosAccessDenied);
        case Found::kNone:
          return fail(i, HostRefusal::kMissing, kDosPathNotFound);
        case Found::kFolder:
          return fail(i, HostRefusal::kHost, dos::FromErrno(error, ErrorContext::kPath));
      }
    }
    close(fd);
    fd = next;
    path = Joined(path, name);
  }
  // Only now is out touched. It may be the same object as base: the walk has its own handle and
  // path, and Close() leaves the drive to be read on the next line but one.
  out.Close();
  HostFolderAccess::Fd(out) = fd;
  HostFolderAccess::Drive(out) = HostFolderAccess::Drive(base);
  HostFolderAccess::Path(out) = path;
  return kDosOk;
}

// Closes file first, so after any failure it is not left open on what it held before. A fault that
// fires returns its result before the folder or the name is examined.
uint16_t HostCreateFile(const HostFolder& folder, const std::string& name, DosFile& file) {
  if (file.IsOpen()) DosClose(file);
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kCreate, false, fault)) return fault;
  if (!folder.IsOpen()) return kDosFileNotOpen;
  if (!ValidName(name)) return kDosPathNotFound;
  const int dir = HostFolderAccess::Fd(folder);
  struct stat st;
  // The kind must be known before the open, since O_TRUNC would already have emptied a read-only
  // file by the time its mode could be checked.
  Found kind = KindAt(dir, name, st);
  if (kind == Found::kFolder || kind == Found::kOther) return kDosAccessDenied;
  if (kind == Found::kFile && !OwnerMayWrite(st)) return kDosAccessDenied;  // the read-only attribute
  int fd = -1;
  if (kind != Found::kLink)
    fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  // A link under the name, there before or come meanwhile, is replaced; the new file is made exclusively.
  if (kind == Found::kLink || (fd < 0 && errno == ELOOP)) {
    // Looked at again so that only a link is removed. O_EXCL then makes the open fail if another
    // entry takes the name after the unlink.
    if (KindAt(dir, name, st) != Found::kLink) return kDosAccessDenied;
    if (unlinkat(dir, name.c_str(), 0) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
    fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  if (fd < 0) return dos::FromErrno(errno, ErrorContext::kPath);
  const int drive = HostFolderAccess::Drive(folder);
  // Truncating an old file or adding a new one alters the space in use, so the remembered figure
  // must not be reused.
  if (drive > 0) dos::ForgetUsage(drive - 1);
  std::string hostPath = Joined(folder.Path(), name);
  DosFileAccess::Fd(file) = fd;
  DosFileAccess::Drive(file) = drive;
  DosFileAccess::Writable(file) = true;
  DosFileAccess::HostPath(file) = hostPath;
  DosFileAccess::StampPending(file) = false;
  DosFileAccess::DosPath(file) = Utf8ToAnsiLossy(hostPath, '_');
  return kDosOk;
}

uint16_t HostCreateFreshFile(const HostFolder& folder, const std::string& name, DosFile& file) {
  if (file.IsOpen()) DosClose(file);
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kCreate, false, fault)) return fault;
  if (!folder.IsOpen()) return kDosFileNotOpen;
  if (!ValidName(name)) return kDosPathNotFound;
  // O_EXCL has the host test and take the name in one step, so no look with KindAt comes first: of
  // two threads asking for the same name, one gets the file and the other 80. A link counts as
  // taken even if it leads nowhere.
  int fd = openat(HostFolderAccess::Fd(folder), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0666);
  if (fd < 0) return errno == EEXIST ? kDosFileExists : dos::FromErrno(errno, ErrorContext::kPath);
  const int drive = HostFolderAccess::Drive(folder);
  DosFileAccess::Fd(file) = fd;
  DosFileAccess::Drive(file) = drive;
  DosFileAccess::Writable(file) = true;
  DosFileAccess::HostPath(file) = Joined(folder.Path(), name);
  DosFileAccess::StampPending(file) = false;
  DosFileAccess::DosPath(file) = Utf8ToAnsiLossy(DosFileAccess::HostPath(file), '_');
  return kDosOk;
}

int HostFreshFileMode() {
  // The mask is read from the process's status once: umask() would change it for a moment, under the feet
  // of threads that create files meanwhile.
  static const int mode = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("Umask:", 0) != 0) continue;
      try {
        const unsigned long mask = std::stoul(line.substr(6), nullptr, 8);
        // The text after "Umask:" is octal, and stoul skips the blank before it. "0022" leaves
        // 0666 & ~022 = 0644, and "0077" leaves 0600.
        return static_cast<int>(0666u & ~mask);
      } catch (...) {
        return -1;
      }
    }
    return -1;
  }();
  return mode;
}

// A folder on a numbered drive is answered by DosFreeSpace; the host is asked only for drive 0.
// bytes is cleared first, so a closed folder or a failed host call leaves it at 0.
uint16_t HostFreeSpace(const HostFolder& folder, uint64_t& bytes) {
  bytes = 0;
  if (!folder.IsOpen()) return kDosFileNotOpen;
  const int drive = HostFolderAccess::Drive(folder);
  if (drive > 0) return DosFreeSpace(drive, bytes);
  struct statvfs vfs;
  if (fstatvfs(HostFolderAccess::Fd(folder), &vfs) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
  // f_bavail counts the blocks open to unprivileged processes, in units of f_frsize. The cast
  // comes before the product so that it is formed in 64 bits: 2,000,000 blocks of 4096 bytes are
  // 8,192,000,000 bytes, more than 32 bits hold.
  bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return kDosOk;
}

uint16_t HostDeleteFile(const HostFolder& folder, const std::string& name) {
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kDelete, false, fault)) return fault;
  if (!folder.IsOpen()) return kDosFileNotOpen;
  if (!ValidName(name)) return kDosPathNotFound;
  const int dir = HostFolderAccess::Fd(folder);
  struct stat st;
  switch (KindAt(dir, name, st)) {
    case Found::kNone:
      return kDosFileNotFound;
    case Found::kFolder:
      return kDosAccessDenied;
    case Found::kFile:
      // The host's unlink goes by the rights on the folder, not on the file, so the read-only
      // attribute has to be enforced here. Links and other kinds of entry are removed without this
      // test.
      if (!OwnerMayWrite(st)) return kDosAccessDenied;
      break;
    case Found::kLink:
    case Found::kOther:
      break;
  }
  if (unlinkat(dir, name.c_str(), 0) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
  if (HostFolderAccess::Drive(folder) > 0) dos::ForgetUsage(HostFolderAccess::Drive(folder) - 1);
  return kDosOk;
}

uint16_t HostMakeLink(const HostFolder& folder, const std::string& name, const std::string& target) {
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kCreate, false, fault)) return fault;
  if (!folder.IsOpen()) return kDosFileNotOpen;
  if (!ValidName(name) || target.empty() || target.find('\0') != std::string::npos) return kDosPathNotFound;
  const int dir = HostFolderAccess::Fd(folder);
  struct stat st;
  // symlinkat never replaces an entry, so whatever may be replaced is unlinked first. A writable
  // file falls through to the same unlink as a link; a read-only file, a folder or another kind
  // ends the call with nothing changed.
  switch (KindAt(dir, name, st)) {
    case Found::kNone:
      break;
    case Found::kFolder:
    case Found::kOther:
      return kDosAccessDenied;
    case Found::kFile:
      if (!OwnerMayWrite(st)) return kDosAccessDenied;
      [[fallthrough]];
    case Found::kLink:
      if (unlinkat(dir, name.c_str(), 0) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
      break;
  }
  if (symlinkat(target.c_str(), dir, name.c_str()) != 0) return dos::FromErrno(errno, ErrorContext::kWrite);
  return kDosOk;
}

uint16_t HostLookUp(const HostFolder& folder, const std::string& name, HostEntry& entry) {
  // Reset first, so that a failed look-up leaves a default entry and not the values of an earlier
  // one.
  entry = HostEntry{};
  if (!folder.IsOpen()) return kDosFileNotOpen;
  if (!ValidName(name)) return kDosPathNotFound;
  struct stat st;
  switch (KindAt(HostFolderAccess::Fd(folder), name, st)) {
    case Found::kNone:
      return kDosFileNotFound;
    case Found::kFile:
      entry.kind = HostKind::kFile;
      break;
    case Found::kFolder:
      entry.kind = HostKind::kDirectory;
      break;
    case Found::kLink:
      entry.kind = HostKind::kLink;
      break;
    case Found::kOther:
      entry.kind = HostKind::kOther;
      break;
  }
  // Holds the file type bits as well as the permissions; HostSetFileMode and HostSetFolderMode
  // mask the former away, so the value can be handed to them as it is.
  entry.mode = static_cast<uint32_t>(st.st_mode);
  // The host's size for a folder describes its own bookkeeping, so 0 is given instead. For a link
  // the size is the length of its target text.
  entry.size = entry.kind == HostKind::kDirectory ? 0 : static_cast<uint64_t>(st.st_size);
  entry.stamp = DosStampFromHostTime(static_cast<int64_t>(st.st_mtime));
  entry.attributes = dos::AttributesOf(st, name);
  entry.device = static_cast<uint64_t>(st.st_dev);
  entry.inode = static_cast<uint64_t>(st.st_ino);
  return kDosOk;
}

bool HostNameIsFile(const HostFolder& folder, const std::string& name, DosFile& file) {
  if (!folder.IsOpen() || !file.IsOpen() || !ValidName(name)) return false;
  struct stat named, opened;
  // Flags of 0 make this look follow links, unlike KindAt, so a link that leads to the open file
  // counts as that file.
  if (fstatat(HostFolderAccess::Fd(folder), name.c_str(), &named, 0) != 0) return false;
  if (fstat(DosFileAccess::Fd(file), &opened) != 0) return false;
  // Inode numbers are unique only within one device, so both must agree. A second hard link to the
  // open file therefore matches too.
  return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

uint16_t HostSetFileMode(DosFile& file, uint32_t mode) {
  if (!file.IsOpen()) return kDosFileNotOpen;
  // fchmod is not subject to the process's mask, so the bits arrive as given: 0100755 becomes
  // 0755, and so does 04755.
  if (fchmod(DosFileAccess::Fd(file), static_cast<mode_t>(mode & kPermissionBits)) != 0) {
    return dos::FromErrno(errno, ErrorContext::kWrite);
  }
  return kDosOk;
}

uint16_t HostSetFolderMode(const HostFolder& folder, uint32_t mode) {
  if (!folder.IsOpen()) return kDosFileNotOpen;
  if (fchmod(HostFolderAccess::Fd(folder), static_cast<mode_t>(mode & kPermissionBits)) != 0) {
    return dos::FromErrno(errno, ErrorContext::kWrite);
  }
  return kDosOk;
}

// To be called once the folder's contents are complete, since making or removing an entry in it
// sets its modification time anew.
uint16_t HostSetFolderTime(const HostFolder& folder, DosDateTime stamp) {
  if (!folder.IsOpen()) return kDosFileNotOpen;
  int error = SetTime(HostFolderAccess::Fd(folder), nullptr, stamp, 0);
  return error == 0 ? kDosOk : dos::FromErrno(error, ErrorContext::kWrite);
}

uint16_t HostSetLinkTime(const HostFolder& folder, const std::string& name, DosDateTime stamp) {
  if (!folder.IsOpen()) return kDosFileNotOpen;
  if (!ValidName(name)) return kDosPathNotFound;
  // AT_SYMLINK_NOFOLLOW makes the stamp land on the link; without it, the file or folder the link
  // leads to would be changed, possibly outside the destination.
  int error = SetTime(HostFolderAccess::Fd(folder), name.c_str(), stamp, AT_SYMLINK_NOFOLLOW);
  return error == 0 ? kDosOk : dos::FromErrno(error, ErrorContext::kWrite);
}

}  // namespace csk
