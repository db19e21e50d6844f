// Share modes over the host's locks, files that must not be replaced by accident, and the two steps of a
// rewrite that change names (setting the old file aside and putting it back).
//
// The locks are open file description locks over the whole file: they belong to one open, not to the
// process, so a second open in the same process is refused as another program's would be, and closing some
// other descriptor of the file does not drop them. A lock on a new file is taken before its name appears
// where the host can make a file without a name (O_TMPFILE, then a link to the name), so that no other open
// can come between the creation and the lock.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/files/dos_files.h"
#include "platform/files/dos_internal.h"

namespace csk {

using dos::ErrorContext;

namespace dos {

uint16_t LockForShare(int fd, DosShare share, bool writable) {
  struct flock lock = {};
  lock.l_whence = SEEK_SET;
  switch (share) {
    case DosShare::kDenyNone:
      lock.l_type = F_UNLCK;
      break;
    case DosShare::kDenyWrite:
      lock.l_type = F_RDLCK;
      break;
    case DosShare::kDenyAll:
      lock.l_type = F_WRLCK;
      break;
  }
  if (share == DosShare::kDenyAll && !writable) return kDosAccessDenied;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return kDosOk;
  if (errno == EAGAIN || errno == EACCES) return kDosSharingViolation;
  // A file system (or host) without these locks: every share mode is granted, as without the services'
  // share support on a DOS machine.
  if (errno == EINVAL || errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return kDosOk;
  return FromErrno(errno, ErrorContext::kPath);
}

namespace {

// Gives a new file the permissions, group and owner of another: the owner where the host allows it (the
// superuser), the group where the user belongs to it; group permissions only with the group.
void TakeOwnership(int fd, const struct stat& like) {
  if (fchown(fd, like.st_uid, like.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), like.st_gid) != 0) {
    // Neither; the new file keeps the user's own.
  }
  struct stat now;
  mode_t mode = like.st_mode & 0777;
  if (fstat(fd, &now) == 0 && now.st_gid != like.st_gid) mode &= ~static_cast<mode_t>(S_IRWXG);
  if (fchmod(fd, mode) != 0) {
    // The host's default permissions stay (0600, as the file was made).
  }
}

}  // namespace

int CreateExclusive(const std::string& hostDir, const std::string& hostPath, DosShare share,
                    const struct stat* like, uint16_t& result) {
  result = kDosOk;
  // A file of no name first, with its lock, mode and owner, then the name: linking fails when it exists.
  const mode_t mode = like ? 0600 : 0666;
  int fd = open(hostDir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd >= 0) {
    if (like) TakeOwnership(fd, *like);
    result = LockForShare(fd, share, true);
    if (result != kDosOk) {
      close(fd);
      return -1;
    }
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, self, AT_FDCWD, hostPath.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
    int err = errno;
    close(fd);
    if (err != ENOENT && err != EOPNOTSUPP && err != EPERM) {
      result = err == EEXIST ? kDosFileExists : FromErrno(err, ErrorContext::kPath);
      return -1;
    }
    // No /proc to name the file by, or a link the host refuses: made with its name instead.
  }
  fd = open(hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    result = errno == EEXIST ? kDosFileExists : FromErrno(errno, ErrorContext::kPath);
    return -1;
  }
  if (like) TakeOwnership(fd, *like);
  result = LockForShare(fd, share, true);
  if (result != kDosOk) {
    // Another open came between the creation and the lock; the file is ours to take back.
    unlink(hostPath.c_str());
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace dos

uint16_t DosSetShare(DosFile& file, DosShare share) {
  if (!file.IsOpen()) return kDosFileNotOpen;
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kAnyIo, false, fault)) return fault;
  return dos::LockForShare(DosFileAccess::Fd(file), share, DosFileAccess::Writable(file));
}

DosHeld DosHeldState(const std::string& path) {
  // The lock is tried on the file opened; the answer holds for the name only while the name still leads
  // to that file afterwards.
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    dos::Resolved r;
    if (dos::Resolve(path, r) != kDosOk || !r.exists) return DosHeld::kNoFile;
    int fd = open(r.hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      if (errno == ENOENT) continue;  // gone since it was named
      return DosHeld::kFree;          // a file this user cannot open is held by no one it could know
    }
    bool held = dos::LockForShare(fd, DosShare::kDenyWrite, false) == kDosSharingViolation;
    struct stat opened, named;
    bool same = fstat(fd, &opened) == 0 && stat(r.hostPath.c_str(), &named) == 0 &&
                opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    close(fd);
    if (held) return DosHeld::kHeld;
    if (same) return DosHeld::kFree;
  }
  return DosHeld::kHeld;
}

bool DosBeingChanged(const std::string& path) { return DosHeldState(path) == DosHeld::kHeld; }

bool DosSameFile(DosFile& a, DosFile& b) {
  if (!a.IsOpen() || !b.IsOpen()) return false;
  struct stat sa, sb;
  if (fstat(DosFileAccess::Fd(a), &sa) != 0 || fstat(DosFileAccess::Fd(b), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool DosPathIsFile(const std::string& path, DosFile& file) {
  if (!file.IsOpen()) return false;
  dos::Resolved r;
  if (dos::Resolve(path, r) != kDosOk || !r.exists) return false;
  struct stat named, opened;
  if (stat(r.hostPath.c_str(), &named) != 0 || fstat(DosFileAccess::Fd(file), &opened) != 0) return false;
  return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

uint16_t DosFollowLinks(const std::string& path, std::string& target) {
  target = path;
  dos::Resolved r;
  if (uint16_t rc = dos::Resolve(path, r)) return rc;
  struct stat st;
  if (!r.exists || lstat(r.hostPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return kDosOk;
  char* real = realpath(r.hostPath.c_str(), nullptr);
  if (real == nullptr) return dos::FromErrno(errno, ErrorContext::kPath);
  std::string host = real;
  std::free(real);
  std::string dos;
  if (uint16_t rc = HostToDosPath(host, dos)) return rc;
  if (dos.empty() || dos.size() > kMaxDosPath) return kDosPathNotFound;
  target = dos;
  return kDosOk;
}

namespace {

// Moves the recorded names of an open file to where it now lies.
void Rename(DosFile& file, const dos::Resolved& r) {
  DosFileAccess::HostPath(file) = r.hostPath;
  DosFileAccess::DosPath(file) = r.dosFull;
}

}  // namespace

uint16_t DosSetAside(const std::string& path, DosFile& file, const std::string& asidePath, DosFile& fresh) {
  if (!file.IsOpen()) return kDosFileNotOpen;
  if (fresh.IsOpen()) DosClose(fresh);
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kCreate, false, fault)) return fault;
  dos::Resolved r, a;
  if (uint16_t rc = dos::Resolve(path, r, true)) return rc;
  if (uint16_t rc = dos::Resolve(asidePath, a, true)) return rc;
  if (!r.exists) return kDosFileNotFound;
  if (a.drive != r.drive) return kDosNotSameDevice;
  if (a.IsRoot() || a.hostParent != r.hostParent) return kDosAccessDenied;
  if (a.exists) return kDosFileExists;
  struct stat named, opened;
  if (lstat(r.hostPath.c_str(), &named) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
  if (!S_ISREG(named.st_mode)) return kDosAccessDenied;  // a link is followed by the caller, never replaced
  if (fstat(DosFileAccess::Fd(file), &opened) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
  if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) return kDosSharingViolation;

  uint16_t result = kDosOk;
  int fd = -1;
  uint16_t renameFault = 0;
  bool renameFails = dos::FaultFires(DosFaultOp::kRename, false, renameFault);
  if (!dos::ExchangeDisabled()) {
    // The new file under the aside name, then both names exchanged in one step.
    fd = dos::CreateExclusive(a.hostParent, a.hostPath, DosShare::kDenyAll, &named, result);
    if (fd < 0) return result;
    if (!renameFails &&
        renameat2(AT_FDCWD, a.hostPath.c_str(), AT_FDCWD, r.hostPath.c_str(), RENAME_EXCHANGE) == 0) {
      dos::BindFile(fresh, fd, r, true, path);
      Rename(file, a);
      dos::ForgetUsage(r.drive);
      return kDosOk;
    }
    int err = errno;
    unlink(a.hostPath.c_str());
    close(fd);
    if (renameFails) return renameFault;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return dos::FromErrno(err, ErrorContext::kPath);
    // The host cannot exchange names here: the two steps follow.
  }
  if (renameFails) return renameFault;
  if (int err = dos::RenameNoReplace(r.hostPath, a.hostPath)) {
    return err == EEXIST ? kDosFileExists : dos::FromErrno(err, ErrorContext::kPath);
  }
  // The name is free until the new file takes it; a program that made a file of that name meanwhile
  // keeps it, and the old file gets its name back (or, when that too is taken, stays aside).
  fd = dos::CreateExclusive(r.hostParent, r.hostPath, DosShare::kDenyAll, &named, result);
  if (fd < 0) {
    dos::RenameNoReplace(a.hostPath, r.hostPath);
    return result == kDosFileExists ? kDosSharingViolation : result;
  }
  dos::BindFile(fresh, fd, r, true, path);
  Rename(file, a);
  dos::ForgetUsage(r.drive);
  return kDosOk;
}

uint16_t DosPutBack(DosFile& aside, DosFile& fresh) {
  if (!aside.IsOpen() || !fresh.IsOpen()) return kDosFileNotOpen;
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kRename, false, fault)) return fault;
  // One step: the name leads to the new file until it leads to the old one.
  if (rename(DosFileAccess::HostPath(aside).c_str(), DosFileAccess::HostPath(fresh).c_str()) != 0) {
    return dos::FromErrno(errno, ErrorContext::kPath);
  }
  DosFileAccess::HostPath(aside) = DosFileAccess::HostPath(fresh);
  DosFileAccess::DosPath(aside) = DosFileAccess::DosPath(fresh);
  dos::ForgetUsage(DosFileAccess::Drive(aside) - 1);
  return kDosOk;
}

}  // namespace csk
