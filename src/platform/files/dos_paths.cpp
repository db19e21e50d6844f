// Operations on paths: delete, rename, attributes, make and remove directory.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/dos_files.h"
#include "platform/files/dos_internal.h"

namespace csk {

using dos::ErrorContext;

namespace dos {

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Other errors, EEXIST among them, are final answers. EINVAL can also mean a directory moved
  // into itself; the plain rename below then reports that again.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: the check and the rename are two steps.
  struct stat st;
  // lstat does not follow links, so a link whose target is gone still counts as an existing name.
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

uint8_t AttributesOf(const struct stat& st, const std::string& hostName) {
  uint8_t attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  // Only the owner's bit counts: mode 0464 is read-only although the group may write.
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  if (!hostName.empty() && hostName[0] == '.') attributes |= kAttrHidden;
  return attributes;
}

HostAttributes ReadAttributes(const std::string& hostPath, const std::string& hostName) {
  HostAttributes a;
  struct stat st;
  // stat follows a link to its target; when that fails, lstat still describes the link itself, so
  // a dangling link is reported as an entry instead of as missing.
  if (stat(hostPath.c_str(), &st) != 0 && lstat(hostPath.c_str(), &st) != 0) return a;
  a.ok = true;
  a.isDirectory = S_ISDIR(st.st_mode);
  a.attributes = AttributesOf(st, hostName);
  a.size = a.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
  a.mtime = static_cast<int64_t>(st.st_mtime);
  return a;
}

}  // namespace dos

uint16_t DosDelete(const std::string& path) {
  uint16_t fault = 0;
  // The fault seam is asked before the path is resolved, so an injected result also replaces
  // errors the path itself would have given.
  if (dos::FaultFires(DosFaultOp::kDelete, false, fault)) return fault;
  dos::Resolved r;
  if (uint16_t rc = dos::Resolve(path, r)) return rc;
  if (!r.exists) return kDosFileNotFound;
  if (r.IsRoot()) return kDosAccessDenied;
  dos::HostAttributes a = dos::ReadAttributes(r.hostPath, r.name);
  if (!a.ok) return kDosFileNotFound;
  // The read-only test has to be made here, because unlink on the host depends on the permissions
  // of the containing directory and not on those of the file.
  if (a.isDirectory || (a.attributes & kAttrReadOnly)) return kDosAccessDenied;
  if (unlink(r.hostPath.c_str()) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
  // The stored total is dropped instead of reduced, so the next DriveUsage counts again.
  dos::ForgetUsage(r.drive);
  return kDosOk;
}

// The source is resolved and judged before the target, so a missing source is reported even when
// the target path is bad too. A target that does not exist already carries its new name in
// hostPath.
uint16_t DosRename(const std::string& from, const std::string& to) {
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kRename, false, fault)) return fault;
  dos::Resolved source, target;
  if (uint16_t rc = dos::Resolve(from, source)) return rc;
  if (!source.exists) return kDosFileNotFound;
  if (source.IsRoot()) return kDosAccessDenied;
  if (uint16_t rc = dos::Resolve(to, target)) return rc;
  if (target.drive != source.drive) return kDosNotSameDevice;
  if (target.IsRoot()) return kDosAccessDenied;
  std::string destination = target.hostPath;
  if (target.exists) {
    // Only a change of spelling of the same entry may land on an existing name.
    if (target.hostPath != source.hostPath) return kDosAccessDenied;
    if (target.typed == source.name) return kDosOk;
    // Renaming "readme.txt" to "README.TXT" resolves both to the same entry, so the target's
    // hostPath still has the old spelling; the new path is built from the typed text. A parent of
    // "/" already ends in a slash.
    destination = target.hostParent + (target.hostParent.back() == '/' ? "" : "/") + target.typed;
  }
  // The host would replace an existing destination silently; DOS never does.
  if (int err = dos::RenameNoReplace(source.hostPath, destination)) {
    return err == EEXIST ? kDosAccessDenied : dos::FromErrno(err, ErrorContext::kPath);
  }
  return kDosOk;
}

uint16_t DosGetAttributes(const std::string& path, uint8_t& attributes) {
  attributes = 0;
  dos::Resolved r;
  if (uint16_t rc = dos::Resolve(path, r)) return rc;
  if (!r.exists) return kDosFileNotFound;
  dos::HostAttributes a = dos::ReadAttributes(r.hostPath, r.name);
  if (!a.ok) return kDosFileNotFound;
  // A root shows the directory bit alone, whatever its host name or permissions would add.
  attributes = r.IsRoot() ? kAttrDirectory : a.attributes;
  return kDosOk;
}

uint16_t DosSetAttributes(const std::string& path, uint8_t attributes) {
  dos::Resolved r;
  if (uint16_t rc = dos::Resolve(path, r)) return rc;
  if (!r.exists) return kDosFileNotFound;
  if (r.IsRoot() || (attributes & kAttrVolume)) return kDosAccessDenied;
  struct stat st;
  if (stat(r.hostPath.c_str(), &st) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
  // The directory bit is refused on a file, but leaving it out for a directory is accepted.
  if ((attributes & kAttrDirectory) && !S_ISDIR(st.st_mode)) return kDosAccessDenied;
  // Only read-only has a host form (the owner's write permission); hidden, system and archive are
  // accepted and have no effect, as hidden follows the name and archive is always set.
  mode_t mode = st.st_mode & 07777;
  // Setting read-only turns 0644 into 0444, and clearing it turns 0444 back into 0644; the bits of
  // group and others stay as they are.
  mode_t wanted = (attributes & kAttrReadOnly) ? (mode & ~static_cast<mode_t>(S_IWUSR)) : (mode | S_IWUSR);
  // An unchanged mode skips chmod, which the host would refuse to a caller who does not own the
  // file.
  if (wanted != mode && chmod(r.hostPath.c_str(), wanted) != 0) {
    return dos::FromErrno(errno, ErrorContext::kPath);
  }
  return kDosOk;
}

uint16_t DosMakeDir(const std::string& path) {
  dos::Resolved r;
  if (uint16_t rc = dos::Resolve(path, r)) return rc;
  if (r.exists) return kDosAccessDenied;
  // Resolve has already refused a missing inner directory, so at most the last component is
  // created. The process's umask reduces the mode.
  if (mkdir(r.hostPath.c_str(), 0777) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
  return kDosOk;
}

uint16_t DosRemoveDir(const std::string& path) {
  dos::Resolved r;
  if (uint16_t rc = dos::Resolve(path, r)) return rc;
  if (!r.exists) return kDosPathNotFound;
  if (r.IsRoot()) return kDosAccessDenied;
  struct stat st;
  // With lstat a link to a directory is not taken for a directory; rmdir could not remove it.
  if (lstat(r.hostPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosPathNotFound;
  std::vector<std::string> components = r.parent;
  components.push_back(r.name);
  const dos::State& s = dos::Drives();
  // The comparison uses the current directory of the drive named in the path, even when another
  // drive is current. It needs equality only: a directory above the current one is not empty, so
  // rmdir refuses it.
  if (s.drives[r.drive].current == components) return kDosCurrentDirectory;
  if (rmdir(r.hostPath.c_str()) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
  return kDosOk;
}

}  // namespace csk
