// Host-tree reading: stat and lstat, readlink, directory listing and opening for reading by host path, for
// callers that name files as the host does (csk's sources) rather than by DOS path.
#include "platform/files/host_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/dos_internal.h"

namespace csk {

namespace {

using dos::ErrorContext;

std::string LastComponent(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "";
  size_t start = path.rfind('/', end);
  return path.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

void Describe(const struct stat& st, const std::string& path, HostEntry& entry) {
  entry.mode = static_cast<uint32_t>(st.st_mode);
  if (S_ISREG(st.st_mode)) {
    entry.kind = HostKind::kFile;
  } else if (S_ISDIR(st.st_mode)) {
    entry.kind = HostKind::kDirectory;
  } else if (S_ISLNK(st.st_mode)) {
    entry.kind = HostKind::kLink;
  } else {
    entry.kind = HostKind::kOther;
  }
  entry.size = entry.kind == HostKind::kDirectory ? 0 : static_cast<uint64_t>(st.st_size);
  entry.stamp = DosStampFromHostTime(static_cast<int64_t>(st.st_mtime));
  entry.attributes = dos::AttributesOf(st, LastComponent(path));
  entry.device = static_cast<uint64_t>(st.st_dev);
  entry.inode = static_cast<uint64_t>(st.st_ino);
}

uint16_t Look(const std::string& path, HostEntry& entry, bool follow) {
  entry = HostEntry();
  if (path.empty()) return kDosFileNotFound;
  struct stat st;
  int rc = follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
  if (rc != 0) return dos::FromErrno(errno, ErrorContext::kPath);
  Describe(st, path, entry);
  return kDosOk;
}

}  // namespace

uint16_t HostLookAt(const std::string& path, HostEntry& entry) { return Look(path, entry, true); }

uint16_t HostLookAtEntry(const std::string& path, HostEntry& entry) { return Look(path, entry, false); }

uint16_t HostReadLink(const std::string& path, std::string& target) {
  target.clear();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
  if (!S_ISLNK(st.st_mode)) return kDosAccessDenied;
  // The size lstat gives may be 0 (some file systems) or stale: grow the buffer until the text fits.
  std::string buffer(static_cast<size_t>(std::max<off_t>(st.st_size, 255)) + 1, '\0');
  for (;;) {
    ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return dos::FromErrno(errno, ErrorContext::kPath);
    if (static_cast<size_t>(n) < buffer.size()) {
      target.assign(buffer.data(), static_cast<size_t>(n));
      return kDosOk;
    }
    buffer.resize(buffer.size() * 2);
  }
}

uint16_t HostListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = opendir(path.c_str());
  if (!dir) return errno == ENOTDIR ? kDosPathNotFound : dos::FromErrno(errno, ErrorContext::kPath);
  errno = 0;
  while (const dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
    errno = 0;
  }
  int err = errno;
  closedir(dir);
  if (err != 0) {
    names.clear();
    return dos::FromErrno(err, ErrorContext::kRead);
  }
  std::sort(names.begin(), names.end());
  return kDosOk;
}

namespace {

// Entry: file is closed and no fault fired. Opens path and leaves its stat in st.
uint16_t OpenRegular(const std::string& path, DosFile& file, bool followLink, struct stat& st) {
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW);
  int fd = open(path.c_str(), flags);
  if (fd < 0)
    return errno == ELOOP && !followLink ? kDosAccessDenied : dos::FromErrno(errno, ErrorContext::kPath);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kDosAccessDenied;
  }
  // Opened without blocking so that a FIFO put in the file's place cannot stop the open; for the regular
  // file kept, the flag changes nothing (reads of regular files never wait on it), so it is left set.
  DosFileAccess::Fd(file) = fd;
  DosFileAccess::Drive(file) = 0;  // on no drive: read-only, so no capacity is ever counted for it
  DosFileAccess::Writable(file) = false;
  DosFileAccess::HostPath(file) = path;
  DosFileAccess::DosPath(file) = path;
  DosFileAccess::StampPending(file) = false;
  return kDosOk;
}

}  // namespace

uint16_t HostOpenRead(const std::string& path, DosFile& file, bool followLink) {
  if (file.IsOpen()) DosClose(file);
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kOpen, false, fault)) return fault;
  struct stat st;
  return OpenRegular(path, file, followLink, st);
}

uint16_t HostOpenReadInfo(const std::string& path, DosFile& file, bool followLink, DosFileInfo& info,
                          HostFileId& id) {
  info = DosFileInfo();
  id = HostFileId();
  if (file.IsOpen()) DosClose(file);
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kOpen, false, fault)) return fault;
  struct stat st;
  if (uint16_t rc = OpenRegular(path, file, followLink, st)) return rc;
  id = HostFileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), true};
  // The fault a look at the open file can meet (as DosGetFileInfo's); the file stays open, as after a
  // failed look.
  if (dos::FaultFires(DosFaultOp::kAnyIo, false, fault)) return fault;
  info.size = static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX));
  info.size64 = static_cast<uint64_t>(st.st_size);
  info.stamp = DosStampFromHostTime(st.st_mtime);
  info.attributes = dos::AttributesOf(st, path.substr(path.rfind('/') + 1));
  return kDosOk;
}

HostReadHandle HostHandleOf(DosFile& file) {
  return HostReadHandle{file.IsOpen() ? DosFileAccess::Fd(file) : -1};
}

uint16_t HostReadCheck(DosFile& file) {
  if (!file.IsOpen()) return kDosFileNotOpen;
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kRead, true, fault)) return fault;
  return kDosOk;
}

uint16_t HostReadAt(HostReadHandle handle, uint64_t offset, void* buffer, uint32_t count, uint32_t& got) {
  got = 0;
  if (handle.fd < 0) return kDosFileNotOpen;
  auto* out = static_cast<char*>(buffer);
  while (got < count) {
    ssize_t n = pread(handle.fd, out + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dos::FromErrno(errno, ErrorContext::kRead);
    if (n == 0) break;  // end of file
    got += static_cast<uint32_t>(n);
  }
  return kDosOk;
}

HostFileId HostIdOf(DosFile& file) {
  struct stat st;
  if (!file.IsOpen() || fstat(DosFileAccess::Fd(file), &st) != 0) return HostFileId();
  return HostFileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), true};
}

bool HostIsOpenFile(const HostEntry& entry, DosFile& file) {
  struct stat st;
  if (!file.IsOpen() || fstat(DosFileAccess::Fd(file), &st) != 0) return false;
  return static_cast<uint64_t>(st.st_dev) == entry.device && static_cast<uint64_t>(st.st_ino) == entry.inode;
}

uint16_t HostDeleteFile(const std::string& path) {
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kDelete, false, fault)) return fault;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
  if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
  if (unlink(path.c_str()) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
  return kDosOk;
}

uint16_t HostRemoveEmptyDirectory(const std::string& path) {
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kDelete, false, fault)) return fault;
  if (rmdir(path.c_str()) == 0) return kDosOk;
  return errno == ENOTEMPTY || errno == EEXIST || errno == ENOTDIR
             ? kDosAccessDenied
             : dos::FromErrno(errno, ErrorContext::kPath);
}

}  // namespace csk
