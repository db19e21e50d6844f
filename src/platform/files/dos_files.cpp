// Open files: open, create, read, write (with the capacity of simulated small disks), seek, size,
// truncate, commit, close and file stamps; DosDateTime conversion from and to host time.
#include "platform/files/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "platform/files/ansi_text.h"
#include "platform/files/dos_internal.h"

namespace csk {

using dos::ErrorContext;

namespace {

// The date fills the upper 16 bits as years since 1980, month and day; the time fills the lower 16
// as hour, minute and seconds halved. Month 1 and day 1 give 0x00210000, so the earliest stamp is
// not zero.
constexpr DosDateTime kFirstStamp = (((0u << 9) | (1u << 5) | 1u) << 16);  // 1980-01-01 00:00:00
// Year 127 is 2107 and the final 29 stands for 58 seconds, the largest even second.
constexpr DosDateTime kLastStamp =
    (((127u << 9) | (12u << 5) | 31u) << 16) | (23u << 11) | (59u << 5) | 29u;  // 2107-12-31 23:59:58

// Sets the host's modification time (the access time stays); 0 or the host error.
int ApplyStamp(int fd, DosDateTime stamp) {
  // futimens takes the access time first and the modification time second; UTIME_OMIT leaves the
  // first as it is.
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(HostTimeFromDosStamp(stamp));
  times[1].tv_nsec = 0;
  return futimens(fd, times) == 0 ? 0 : errno;
}

// Closes the host file; a stamp set earlier is set again when writes after it moved the host's time.
int CloseHost(DosFile& file) {
  int& fd = DosFileAccess::Fd(file);
  // This has to come before close, since the stamp is set through the descriptor.
  if (DosFileAccess::StampPending(file)) ApplyStamp(fd, DosFileAccess::Stamp(file));
  int rc = close(fd);
  int err = errno;
  // Linux gives the descriptor up even when close reports an error, so the file counts as closed
  // either way; closing the number again could hit a file opened meanwhile.
  fd = -1;
  DosFileAccess::StampSet(file) = false;
  DosFileAccess::StampPending(file) = false;
  DosFileAccess::Writable(file) = false;
  return rc == 0 ? 0 : err;
}

// The owner's write bit stands for the DOS read-only attribute, whoever runs the program. Root,
// for whom the host would open a 0444 file for writing, is refused as well.
bool OwnerMayWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

// The drive a file counts against; a file made below a destination outside every drive (host_output.h)
// has none, and no capacity.
const dos::Drive& DriveOf(DosFile& file) {
  // The file keeps its drive one-based, with 0 for none, while the drive table counts from 0:
  // drive 3 is drives[2].
  static const dos::Drive kNoDrive;
  const int drive = DosFileAccess::Drive(file);
  return drive > 0 ? dos::Drives().drives[drive - 1] : kNoDrive;
}

}  // namespace

namespace dos {

// Expects a closed file: a descriptor still held here would be overwritten and leaked. The callers
// run CloseHost on an open file first, which also clears StampSet, so that flag is not touched
// here.
void BindFile(DosFile& file, int fd, const Resolved& r, bool writable, const std::string& typed) {
  DosFileAccess::Fd(file) = fd;
  // A resolved drive of -1 becomes 0, the value DriveOf reads as no drive.
  DosFileAccess::Drive(file) = r.drive + 1;
  DosFileAccess::Writable(file) = writable;
  DosFileAccess::HostPath(file) = r.hostPath;
  DosFileAccess::StampPending(file) = false;
  // When resolving gave no full DOS path, the path as the caller typed it is kept.
  DosFileAccess::DosPath(file) = r.dosFull.empty() ? typed : r.dosFull;
}

}  // namespace dos

DosFile::~DosFile() {
  // A destructor has no way to report a failed close; a caller that must know about lost data
  // calls DosClose first.
  if (fd_ >= 0) CloseHost(*this);
}

// Runs the assignment on a fresh object, so fd_ has to start out negative; otherwise the
// assignment would close a descriptor this object never owned.
DosFile::DosFile(DosFile&& other) noexcept { *this = std::move(other); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this == &other) return *this;
  // The file held so far is closed first, with its pending stamp applied, before its descriptor is
  // overwritten.
  if (fd_ >= 0) CloseHost(*this);
  fd_ = other.fd_;
  drive_ = other.drive_;
  writable_ = other.writable_;
  dosPath_ = std::move(other.dosPath_);
  hostPath_ = std::move(other.hostPath_);
  stampSet_ = other.stampSet_;
  stampPending_ = other.stampPending_;
  stamp_ = other.stamp_;
  // Ownership has moved: without this both objects would close the same descriptor.
  other.fd_ = -1;
  other.stampSet_ = false;
  other.stampPending_ = false;
  return *this;
}

uint16_t DosOpen(const std::string& path, DosAccess access, DosFile& file, DosShare share) {
  // The old file is closed before anything can fail, so after an error the caller holds a closed
  // file and not the previous one.
  if (file.IsOpen()) CloseHost(file);
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kOpen, false, fault)) return fault;
  dos::Resolved r;
  if (uint16_t rc = dos::Resolve(path, r, true)) return rc;
  if (!r.exists) return kDosFileNotFound;
  const bool writable = access == DosAccess::kReadWrite;
  // A name that another file takes while the lock is being had (a rewrite that ends just then) is opened
  // again; a name that keeps changing under the lock is a file that another program is changing.
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    struct stat st;
    if (stat(r.hostPath.c_str(), &st) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
    // Checked before open, because opening a FIFO could block and opening a device could have
    // effects of its own. stat follows links, so a link to a regular file passes.
    if (!S_ISREG(st.st_mode)) return kDosAccessDenied;  // a directory or device is not a file
    if (writable && !OwnerMayWrite(st)) return kDosAccessDenied;  // the read-only attribute
    int fd = open(r.hostPath.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return dos::FromErrno(errno, ErrorContext::kPath);
    // Without a lock there is no wait in which the name could change hands, so kDenyNone skips the
    // comparison below.
    if (share != DosShare::kDenyNone) {
      if (uint16_t rc = dos::LockForShare(fd, share, writable)) {
        close(fd);
        return rc;
      }
      // The lock belongs to the opened file, not to its name. If a rewrite renamed a new file over
      // the name meanwhile, device or inode differ and the lock guards the old contents, so both
      // are dropped and the name is looked up anew. If the name has vanished, the next round's
      // stat reports it.
      struct stat opened, named;
      if (fstat(fd, &opened) != 0 || stat(r.hostPath.c_str(), &named) != 0 || opened.st_dev != named.st_dev ||
          opened.st_ino != named.st_ino) {
        close(fd);
        continue;
      }
    }
    dos::BindFile(file, fd, r, writable, path);
    return kDosOk;
  }
  return kDosSharingViolation;
}

namespace {

// Creates (or truncates) the file r names: never through a link, also one that appears after the look
// below; a link under the name is removed and the file created in its place.
uint16_t CreateResolved(dos::Resolved& r, DosFile& file, const std::string& typed) {
  bool link = false;
  if (r.exists) {
    struct stat st;
    // lstat looks at the entry itself, so a link is seen as a link even when its target is
    // missing.
    if (lstat(r.hostPath.c_str(), &st) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
    link = S_ISLNK(st.st_mode);
    // A directory, a device or a read-only file is refused before O_TRUNC could empty anything. A
    // link skips this test, as it is replaced and its target stays untouched.
    if (!link && (!S_ISREG(st.st_mode) || !OwnerMayWrite(st))) return kDosAccessDenied;
  }
  // O_NOFOLLOW makes open fail with ELOOP when a link has taken the name since the lstat above.
  // The umask still narrows the 0666.
  int fd = link ? -1 : open(r.hostPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (link || (fd < 0 && errno == ELOOP)) {
    struct stat st;
    // ELOOP can also come from a cycle of links among the parent directories, so the entry must
    // prove to be a link before it is unlinked.
    if (lstat(r.hostPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return kDosAccessDenied;
    if (unlink(r.hostPath.c_str()) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
    // O_EXCL refuses whatever took the name after the unlink; the resulting EEXIST turns into
    // kDosAccessDenied through the error table.
    fd = open(r.hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  if (fd < 0) return dos::FromErrno(errno, ErrorContext::kPath);
  // Truncating an existing file frees a number of bytes that was not measured here, so a usage
  // figure for the drive would no longer hold.
  dos::ForgetUsage(r.drive);
  r.exists = true;
  dos::BindFile(file, fd, r, true, typed);
  return kDosOk;
}

}  // namespace

uint16_t DosCreate(const std::string& path, DosFile& file) {
  if (file.IsOpen()) CloseHost(file);
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kCreate, false, fault)) return fault;
  dos::Resolved r;
  if (uint16_t rc = dos::Resolve(path, r, true)) return rc;
  if (r.IsRoot()) return kDosAccessDenied;
  return CreateResolved(r, file, path);
}

uint16_t DosCreateNew(const std::string& path, DosFile& file, DosShare share) {
  if (file.IsOpen()) CloseHost(file);
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kCreate, false, fault)) return fault;
  dos::Resolved r;
  if (uint16_t rc = dos::Resolve(path, r, true)) return rc;
  if (r.IsRoot()) return kDosAccessDenied;
  // Unlike DosCreate, which empties an existing file, this refuses one. The look can be outdated
  // by the time of the creation, which is why CreateExclusive follows instead of a plain open.
  if (r.exists) return kDosFileExists;
  uint16_t result = 0;
  int fd = dos::CreateExclusive(r.hostParent, r.hostPath, share, nullptr, result);
  if (fd < 0) return result;
  dos::ForgetUsage(r.drive);
  r.exists = true;
  dos::BindFile(file, fd, r, true, path);
  return kDosOk;
}

namespace dos {

// The directory dir (a DOS path; empty for the current directory) with hostName in it: the drive, the
// containing directory's host path and the entry's. 3 for a name the rules refuse or a directory that is
// not one.
uint16_t ResolveIn(const std::string& dir, const std::string& hostName, Resolved& out) {
  // These names would lead to the directory itself or its parent, not to an entry in it.
  if (hostName.empty() || hostName == "." || hostName == "..") return kDosPathNotFound;
  for (char c : hostName) {
    // char may be signed: without the cast the bytes of a UTF-8 name from 0x80 up would be
    // negative and be refused as control characters. The slash and backslash in the set keep the
    // name from reaching another directory.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) return kDosPathNotFound;
  }
  std::string path = dir.empty() ? std::string(".") : dir;
  // A bare "C:" becomes "C:.", the current directory of that drive.
  if (path.back() == ':') path += '.';
  // "C:\DIR\" loses its last backslash, but "C:\" and a lone "\" keep theirs, since there it names
  // the root.
  if (path.size() > 1 && path.back() == '\\' && path[path.size() - 2] != ':') path.pop_back();
  Resolved d;
  if (uint16_t rc = Resolve(path, d, true)) return rc;
  if (!d.exists) return kDosPathNotFound;
  struct stat st;
  if (stat(d.hostPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosPathNotFound;
  out = Resolved{};
  out.drive = d.drive;
  out.parent = d.parent;
  // A root has no name of its own to add, so its entries get the parent list unchanged.
  if (!d.IsRoot()) out.parent.push_back(d.name);
  out.name = hostName;
  out.typed = hostName;
  out.hostParent = d.hostPath;
  out.hostPath = d.hostPath == "/" ? "/" + hostName : d.hostPath + "/" + hostName;
  std::string dosDir = d.dosFull.empty() ? dir : d.dosFull;
  // A directory still ending in a colon gets no backslash, which would turn a path relative to the
  // drive's current directory into one from its root.
  if (!dosDir.empty() && dosDir.back() != '\\' && dosDir.back() != ':') dosDir += '\\';
  // Characters outside Windows-1252 become '_', so two host names can share this DOS text;
  // hostPath is what identifies the entry.
  out.dosFull = dosDir + Utf8ToAnsiLossy(hostName, '_');
  // lstat counts a dangling link as existing, which lets CreateResolved find it and replace it.
  out.exists = lstat(out.hostPath.c_str(), &st) == 0;
  return kDosOk;
}

}  // namespace dos

uint16_t DosCreateIn(const std::string& dir, const std::string& hostName, DosFile& file) {
  if (file.IsOpen()) CloseHost(file);
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kCreate, false, fault)) return fault;
  dos::Resolved r;
  if (uint16_t rc = dos::ResolveIn(dir, hostName, r)) return rc;
  return CreateResolved(r, file, r.dosFull);
}

uint16_t DosOpenFolder(const std::string& dir, DosFolder& folder) {
  dos::Resolved r;
  if (uint16_t rc = dos::ResolveIn(dir, "_", r)) return rc;  // any valid name: the folder is what counts
  folder.drive = r.drive;
  folder.hostPath = r.hostParent;
  // Cuts the one-byte "_" off again and keeps the separator: "C:\DIR\_" leaves "C:\DIR\", ready
  // for a name to be appended.
  folder.dosPrefix = r.dosFull.substr(0, r.dosFull.size() - 1);
  return kDosOk;
}

uint16_t DosCreateFreshIn(const DosFolder& folder, const std::string& hostName, DosFile& file) {
  if (file.IsOpen()) CloseHost(file);
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kCreate, false, fault)) return fault;
  // The same name rules as in ResolveIn, repeated because this path skips it: the folder was
  // resolved once by DosOpenFolder and is not looked up for each file.
  if (hostName.empty() || hostName == "." || hostName == "..") return kDosPathNotFound;
  for (char c : hostName) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) return kDosPathNotFound;
  }
  std::string hostPath = folder.hostPath == "/" ? "/" + hostName : folder.hostPath + "/" + hostName;
  int fd = open(hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  // The error table would turn EEXIST into kDosAccessDenied; a taken name is told apart here so
  // that the caller can react to it.
  if (fd < 0) return errno == EEXIST ? kDosFileExists : dos::FromErrno(errno, ErrorContext::kPath);
  DosFileAccess::Fd(file) = fd;
  DosFileAccess::Drive(file) = folder.drive + 1;
  DosFileAccess::Writable(file) = true;
  DosFileAccess::HostPath(file) = hostPath;
  DosFileAccess::StampPending(file) = false;
  DosFileAccess::DosPath(file) = folder.dosPrefix + Utf8ToAnsiLossy(hostName, '_');
  return kDosOk;
}

uint16_t DosDeleteIn(const std::string& dir, const std::string& hostName) {
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kDelete, false, fault)) return fault;
  dos::Resolved r;
  if (uint16_t rc = dos::ResolveIn(dir, hostName, r)) return rc;
  if (!r.exists) return kDosFileNotFound;
  dos::HostAttributes a = dos::ReadAttributes(r.hostPath, r.name);
  if (!a.ok) return kDosFileNotFound;
  // The host's unlink asks for write permission on the directory, not on the file, so the
  // read-only attribute has to be enforced here.
  if (a.isDirectory || (a.attributes & kAttrReadOnly)) return kDosAccessDenied;
  if (unlink(r.hostPath.c_str()) != 0) return dos::FromErrno(errno, ErrorContext::kPath);
  dos::ForgetUsage(r.drive);
  return kDosOk;
}

bool DosNameTakenIn(const std::string& dir, const std::string& hostName) {
  dos::Resolved r;
  // A failure to resolve, such as a refused name or a missing directory, also reads as not taken.
  return dos::ResolveIn(dir, hostName, r) == 0 && r.exists;
}

uint16_t DosGetAttributesIn(const std::string& dir, const std::string& hostName, uint8_t& attributes) {
  attributes = 0;
  dos::Resolved r;
  if (uint16_t rc = dos::ResolveIn(dir, hostName, r)) return rc;
  if (!r.exists) return kDosFileNotFound;
  dos::HostAttributes a = dos::ReadAttributes(r.hostPath, r.name);
  if (!a.ok) return kDosFileNotFound;
  attributes = a.attributes;
  return kDosOk;
}

uint16_t DosRead(DosFile& file, void* buffer, uint32_t count, uint32_t& got) {
  got = 0;
  if (!file.IsOpen()) return kDosFileNotOpen;
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kRead, true, fault)) return fault;
  auto* out = static_cast<char*>(buffer);
  // One read may deliver fewer bytes than asked for, so it is repeated until the count is reached
  // or the file ends. On an error, got still tells how many bytes arrived before it.
  while (got < count) {
    ssize_t n = read(DosFileAccess::Fd(file), out + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dos::FromErrno(errno, ErrorContext::kRead);
    if (n == 0) break;  // end of file: fewer bytes, no error
    got += static_cast<uint32_t>(n);
  }
  return kDosOk;
}

uint16_t DosReadAt(DosFile& file, uint64_t offset, void* buffer, uint32_t count, uint32_t& got) {
  got = 0;
  if (!file.IsOpen()) return kDosFileNotOpen;
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kRead, true, fault)) return fault;
  auto* out = static_cast<char*>(buffer);
  while (got < count) {
    // pread leaves the file position alone, so a following DosRead or DosWrite goes on where it
    // was.
    ssize_t n = pread(DosFileAccess::Fd(file), out + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dos::FromErrno(errno, ErrorContext::kRead);
    if (n == 0) break;  // end of file: fewer bytes, no error
    got += static_cast<uint32_t>(n);
  }
  return kDosOk;
}

namespace {

// Writes all bytes or stops at the first host error.
uint16_t WriteAll(int fd, const char* data, uint32_t count, uint32_t& written) {
  written = 0;
  while (written < count) {
    ssize_t n = write(fd, data + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dos::FromErrno(errno, ErrorContext::kWrite);
    // Zero bytes without an error would make this loop spin forever, so it is reported as a failed
    // write.
    if (n == 0) return kDosWriteError;
    written += static_cast<uint32_t>(n);
  }
  return kDosOk;
}

}  // namespace

uint16_t DosWrite(DosFile& file, const void* buffer, uint32_t count, uint32_t& written) {
  written = 0;
  if (!file.IsOpen()) return kDosFileNotOpen;
  if (!DosFileAccess::Writable(file)) return kDosAccessDenied;
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kWrite, true, fault)) return fault;
  // Comes after the fault check, so an empty write still counts as an operation, but before the
  // stamp is marked, since it does not move the host's time.
  if (count == 0) return kDosOk;
  // Marked before writing, because a write that fails halfway may already have moved the
  // modification time.
  if (DosFileAccess::StampSet(file)) DosFileAccess::StampPending(file) = true;
  const int fd = DosFileAccess::Fd(file);
  const auto* data = static_cast<const char*>(buffer);
  const dos::Drive& drive = DriveOf(file);
  if (!drive.hasCapacity) return WriteAll(fd, data, count, written);

  // A drive with a capacity takes only the bytes that fit; the rest is a full disk.
  std::lock_guard<std::recursive_mutex> guard(dos::UsageLock());
  struct stat st;
  off_t pos = lseek(fd, 0, SEEK_CUR);
  if (pos < 0 || fstat(fd, &st) != 0) return dos::FromErrno(errno, ErrorContext::kWrite);
  const int index = DosFileAccess::Drive(file) - 1;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  const uint64_t end = static_cast<uint64_t>(pos) + count;
  // Bytes that overwrite existing ones need no room. With size 1000, position 900 and count 300,
  // the end is 1200 and the growth 200.
  const uint64_t growth = end > size ? end - size : 0;
  const uint64_t used = dos::DriveUsage(index);
  // Usage at or above the capacity counts as no room; the plain unsigned subtraction would wrap to
  // a huge number.
  const uint64_t room = used < drive.capacity ? drive.capacity - used : 0;
  uint32_t fit = count;
  // With the numbers above and room for 50, the limit is 1050 and 150 bytes fit: 100 overwritten
  // and 50 new.
  if (growth > room) {
    uint64_t limit = size + room;  // the file may grow up to here
    fit = limit > static_cast<uint64_t>(pos) ? static_cast<uint32_t>(std::min<uint64_t>(count, limit - pos))
                                             : 0;
  }
  uint16_t rc = WriteAll(fd, data, fit, written);
  uint64_t newEnd = static_cast<uint64_t>(pos) + written;
  if (newEnd > size) dos::AddUsage(index, static_cast<int64_t>(newEnd - size));
  // A host error goes before the disk-full result, which is reported when the shortened write
  // itself succeeded.
  if (rc != kDosOk) return rc;
  return fit < count ? kDosWriteError : kDosOk;
}

uint16_t DosSeek64(DosFile& file, uint64_t position) {
  if (!file.IsOpen()) return kDosFileNotOpen;
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kSeek, true, fault)) return fault;
  // off_t is signed, so a larger position would arrive as a negative one.
  if (position > static_cast<uint64_t>(INT64_MAX)) return kDosReadError;
  // A position past the end is accepted and does not lengthen the file by itself; DosWrite or
  // DosTruncate does that.
  if (lseek(DosFileAccess::Fd(file), static_cast<off_t>(position), SEEK_SET) < 0) {
    return dos::FromErrno(errno, ErrorContext::kRead);
  }
  return kDosOk;
}

uint16_t DosSeek(DosFile& file, uint32_t position) { return DosSeek64(file, position); }

uint16_t DosPosition64(DosFile& file, uint64_t& position) {
  position = 0;
  if (!file.IsOpen()) return kDosFileNotOpen;
  uint16_t fault = 0;
  // kAnyIo is passed with ioOp false, since true would count this one call twice under kAnyIo.
  if (dos::FaultFires(DosFaultOp::kAnyIo, false, fault)) return fault;
  off_t pos = lseek(DosFileAccess::Fd(file), 0, SEEK_CUR);
  if (pos < 0) return dos::FromErrno(errno, ErrorContext::kRead);
  position = static_cast<uint64_t>(pos);
  return kDosOk;
}

uint16_t DosPosition(DosFile& file, uint32_t& position) {
  uint64_t wide = 0;
  uint16_t result = DosPosition64(file, wide);
  // A position that needs more than 32 bits is reported as 4294967295 instead of its low bits,
  // which would look like a valid small one. After an error it is 0.
  position = static_cast<uint32_t>(std::min<uint64_t>(wide, UINT32_MAX));
  return result;
}

uint16_t DosSize64(DosFile& file, uint64_t& size) {
  size = 0;
  if (!file.IsOpen()) return kDosFileNotOpen;
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kAnyIo, false, fault)) return fault;
  struct stat st;
  if (fstat(DosFileAccess::Fd(file), &st) != 0) return dos::FromErrno(errno, ErrorContext::kRead);
  size = static_cast<uint64_t>(st.st_size);
  return kDosOk;
}

uint16_t DosSize(DosFile& file, uint32_t& size) {
  uint64_t wide = 0;
  uint16_t result = DosSize64(file, wide);
  // Capped in the same way: a 5 GiB file reads as 4294967295 bytes, not as 1 GiB.
  size = static_cast<uint32_t>(std::min<uint64_t>(wide, UINT32_MAX));
  return result;
}

uint16_t DosTruncate(DosFile& file) {
  if (!file.IsOpen()) return kDosFileNotOpen;
  if (!DosFileAccess::Writable(file)) return kDosAccessDenied;
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kAnyIo, false, fault)) return fault;
  const int fd = DosFileAccess::Fd(file);
  struct stat st;
  // The current position becomes the new end, so the call shortens or lengthens the file depending
  // on where it stands.
  off_t pos = lseek(fd, 0, SEEK_CUR);
  if (pos < 0 || fstat(fd, &st) != 0) return dos::FromErrno(errno, ErrorContext::kWrite);
  const int index = DosFileAccess::Drive(file) - 1;
  const dos::Drive& drive = DriveOf(file);
  if (drive.hasCapacity && pos > st.st_size) {  // lengthening a file needs room too
    uint64_t used = dos::DriveUsage(index);
    uint64_t room = used < drive.capacity ? drive.capacity - used : 0;
    if (static_cast<uint64_t>(pos - st.st_size) > room) return kDosWriteError;
  }
  if (DosFileAccess::StampSet(file)) DosFileAccess::StampPending(file) = true;
  if (ftruncate(fd, pos) != 0) return dos::FromErrno(errno, ErrorContext::kWrite);
  // Signed, as the usage may go either way: position 40 in a file of 100 bytes gives -60. A file
  // without a drive has index -1 and is not counted.
  if (index >= 0) dos::AddUsage(index, static_cast<int64_t>(pos) - static_cast<int64_t>(st.st_size));
  return kDosOk;
}

uint16_t DosCommit(DosFile& file) {
  if (!file.IsOpen()) return kDosFileNotOpen;
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kAnyIo, false, fault)) return fault;
  if (fsync(DosFileAccess::Fd(file)) != 0) return dos::FromErrno(errno, ErrorContext::kWrite);
  return kDosOk;
}

uint16_t DosClose(DosFile& file) {
  if (!file.IsOpen()) return kDosFileNotOpen;
  uint16_t fault = 0;
  bool failed = dos::FaultFires(DosFaultOp::kClose, true, fault);
  int err = CloseHost(file);  // the host file is released even when the close is made to fail
  if (failed) return fault;
  // The close may be the moment when delayed writes fail, so its error is translated as a write
  // error. The file is closed all the same, and a second DosClose returns kDosFileNotOpen.
  return err == 0 ? kDosOk : dos::FromErrno(err, ErrorContext::kWrite);
}

uint16_t DosGetFileTime(DosFile& file, DosDateTime& stamp) {
  stamp = 0;
  if (!file.IsOpen()) return kDosFileNotOpen;
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kAnyIo, false, fault)) return fault;
  struct stat st;
  if (fstat(DosFileAccess::Fd(file), &st) != 0) return dos::FromErrno(errno, ErrorContext::kRead);
  // This is the host's present time: when a write followed DosSetFileTime, the stamp set there
  // shows again once CloseHost has applied it.
  stamp = DosStampFromHostTime(st.st_mtime);
  return kDosOk;
}

uint16_t DosGetFileInfo(DosFile& file, DosFileInfo& info) {
  info = DosFileInfo();
  if (!file.IsOpen()) return kDosFileNotOpen;
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kAnyIo, false, fault)) return fault;
  struct stat st;
  if (fstat(DosFileAccess::Fd(file), &st) != 0) return dos::FromErrno(errno, ErrorContext::kRead);
  info.size = static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX));
  info.size64 = static_cast<uint64_t>(st.st_size);
  info.stamp = DosStampFromHostTime(st.st_mtime);
  const std::string& host = DosFileAccess::HostPath(file);
  // The attributes depend on the name as well as on the mode, so the last component goes along.
  // Without a slash, rfind gives npos, which plus 1 is 0, and the whole string is taken.
  info.attributes = dos::AttributesOf(st, host.substr(host.rfind('/') + 1));
  return kDosOk;
}

bool DosPathNow(const std::string& hostPath, std::string& dosPath) {
  std::string now;
  std::string back;
  // HostToDosPath gives a name that no longer exists its host form; only a path that leads back counts.
  if (hostPath.empty() || HostToDosPath(hostPath, now) != kDosOk) return false;
  // Converting back must give the very same host path. On false, dosPath keeps its old value.
  if (DosToHostPath(now, back) != kDosOk || back != hostPath) return false;
  dosPath = now;
  return true;
}

uint16_t DosSetFileTime(DosFile& file, DosDateTime stamp) {
  if (!file.IsOpen()) return kDosFileNotOpen;
  uint16_t fault = 0;
  if (dos::FaultFires(DosFaultOp::kAnyIo, false, fault)) return fault;
  if (int err = ApplyStamp(DosFileAccess::Fd(file), stamp)) return dos::FromErrno(err, ErrorContext::kWrite);
  // Remembered only after the host took the stamp. From here on DosWrite and DosTruncate mark it
  // pending, and CloseHost sets it again.
  DosFileAccess::StampSet(file) = true;
  // The stamp was just applied, which settles earlier writes too.
  DosFileAccess::StampPending(file) = false;
  DosFileAccess::Stamp(file) = stamp;
  return kDosOk;
}

DosDateTime DosStampFromHostTime(int64_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm local;
  // Times that a stamp cannot hold become the nearest end of its range, and a failed conversion
  // gives the first stamp.
  if (localtime_r(&t, &local) == nullptr) return kFirstStamp;
  int year = local.tm_year + 1900;
  if (year < 1980) return kFirstStamp;
  if (year > 2107) return kLastStamp;
  // 2024-03-15 gives 44, 3 and 15, packed as 0x586F. With 13:45:31 the time below is 0x6DAF, and
  // the odd second is lost: it reads back as 30.
  uint32_t date = (static_cast<uint32_t>(year - 1980) << 9) | (static_cast<uint32_t>(local.tm_mon + 1) << 5) |
                  static_cast<uint32_t>(local.tm_mday);
  int sec = std::min(local.tm_sec, 59);  // a leap second reads as 58
  uint32_t time = (static_cast<uint32_t>(local.tm_hour) << 11) | (static_cast<uint32_t>(local.tm_min) << 5) |
                  static_cast<uint32_t>(sec / 2);
  return (date << 16) | time;
}

int64_t HostTimeFromDosStamp(DosDateTime stamp) {
  // Fields out of range (month 0, second 62 ...) are brought to the nearest valid value.
  const auto clamp = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
  struct tm local = {};
  // tm_year counts from 1900 and the stamp from 1980, hence the 80.
  local.tm_year = 80 + static_cast<int>((stamp >> 25) & 0x7F);
  local.tm_mon = clamp(static_cast<int>((stamp >> 21) & 0x0F), 1, 12) - 1;
  // The day is not checked against its month: 31 February passes, and mktime carries it into
  // March.
  local.tm_mday = clamp(static_cast<int>((stamp >> 16) & 0x1F), 1, 31);
  local.tm_hour = clamp(static_cast<int>((stamp >> 11) & 0x1F), 0, 23);
  // Minutes and seconds stay out of local, so mktime below is asked for the start of the hour and
  // its answer serves the whole hour.
  const int minutes = clamp(static_cast<int>((stamp >> 5) & 0x3F), 0, 59);
  const int seconds = clamp(static_cast<int>(stamp & 0x1F) * 2, 0, 58);
  // A negative value lets mktime find out whether daylight saving time applies to that date.
  local.tm_isdst = -1;
  // The host's conversion takes a process-wide lock and looks at the zone file each time; members of one
  // archive share dates and hours, so the start of the hour is remembered per thread (and per TZ setting)
  // and the minutes and seconds added to it.
  struct HourCache {
    // Needed because stamp 0 has hour value 0, which would match the fresh cache before anything
    // was converted.
    bool valid = false;
    uint32_t hour = 0;  // the stamp's date and hour
    int64_t start = 0;  // the host time of that hour's first second
    std::string zone;   // TZ when it was found
  };
  // One copy per thread, so that extraction workers can convert stamps at once without a lock of
  // their own.
  thread_local HourCache cache;
  const char* zone = std::getenv("TZ");
  // Dropping the 11 bits of minutes and seconds leaves the raw date and hour as the key, so stamps
  // from 13:00:00 to 13:59:58 on one day share an entry.
  const uint32_t hour = stamp >> 11;
  if (!cache.valid || cache.hour != hour || cache.zone != (zone ? zone : "")) {
    cache.valid = true;
    cache.hour = hour;
    cache.zone = zone ? zone : "";
    cache.start = static_cast<int64_t>(mktime(&local));
  }
  // For 13:45:30 this adds 45 * 60 + 30 = 2730 seconds to the host time of 13:00.
  return cache.start + minutes * 60 + seconds;
}

}  // namespace csk
