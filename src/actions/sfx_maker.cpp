// The self-extractor maker: reads the archive's directory records from its end, checks that they describe a
// sound single-disk archive (every central header in place, every local header where the directory says),
// and writes the stub, the archive's bytes up to its central directory unchanged, and the directory records
// with each offset moved by the stub's length (and by any leading data the input's offsets left out).
#include "actions/sfx_maker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

namespace csk::sfx {
namespace {

// Record signatures and fixed lengths of the ZIP format, in bytes.
constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kZip64EndSig = 0x06064b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
constexpr uint64_t kCentralFixed = 46;     // central header up to the name
constexpr uint64_t kEndFixed = 22;         // end record up to the comment
constexpr uint64_t kZip64EndFixed = 56;    // Zip64 end record without extensible data
constexpr uint64_t kZip64LocatorSize = 20;
constexpr uint64_t kMaxComment = 65535;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint32_t kMax32 = 0xFFFFFFFF;
constexpr uint16_t kMax16 = 0xFFFF;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16; }
uint64_t Get64(const uint8_t* p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// An open descriptor, closed when it goes.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

bool ReadAt(int fd, uint64_t at, void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    ssize_t n = pread(fd, out, count, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    at += static_cast<uint64_t>(n);
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* buffer, size_t count) {
  auto* in = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    ssize_t n = write(fd, in, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    in += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Copies count bytes from the input's position at to the end of out.
bool CopyRange(int in, uint64_t at, uint64_t count, int out) {
  std::vector<uint8_t> buffer(1 << 20);
  while (count > 0) {
    size_t part = static_cast<size_t>(std::min<uint64_t>(count, buffer.size()));
    if (!ReadAt(in, at, buffer.data(), part) || !WriteAll(out, buffer.data(), part)) return false;
    at += part;
    count -= part;
  }
  return true;
}

// Where the directory records lie. Positions are in the file; the records' stated offsets may leave out
// data before the archive (leadingShift is what they leave out).
struct Layout {
  uint64_t endRecord = 0;
  uint64_t directory = 0;
  uint64_t directorySize = 0;
  uint64_t members = 0;
  uint64_t leadingShift = 0;
  bool zip64 = false;
  uint64_t zip64End = 0;
};

// Finds the end record: the last signature from which a record and its whole comment reach the file's end
// exactly (a signature inside the comment does not), else the last one whose comment fits.
bool FindEndRecord(int fd, uint64_t size, uint64_t& at) {
  if (size < kEndFixed) return false;
  uint64_t span = std::min<uint64_t>(size, kEndFixed + kMaxComment);
  std::vector<uint8_t> tail(span);
  if (!ReadAt(fd, size - span, tail.data(), span)) return false;
  bool found = false;
  for (uint64_t i = span - kEndFixed + 1; i-- > 0;) {
    if (Get32(&tail[i]) != kEndSig) continue;
    uint64_t comment = Get16(&tail[i + 20]);
    if (i + kEndFixed + comment == span) {
      at = size - span + i;
      return true;
    }
    if (!found && i + kEndFixed + comment <= span) {
      at = size - span + i;
      found = true;
    }
  }
  return found;
}

bool ReadLayout(int fd, uint64_t size, Layout& layout, std::string& why) {
  if (!FindEndRecord(fd, size, layout.endRecord)) {
    why = "it has no end of central directory record";
    return false;
  }
  uint8_t end[kEndFixed];
  if (!ReadAt(fd, layout.endRecord, end, sizeof end)) {
    why = "its end record cannot be read";
    return false;
  }
  if (Get16(end + 4) != 0 || Get16(end + 6) != 0 || Get16(end + 8) != Get16(end + 10)) {
    why = "it spans several disks";
    return false;
  }
  layout.members = Get16(end + 10);
  layout.directorySize = Get32(end + 12);
  uint64_t statedDirectory = Get32(end + 16);
  uint64_t directoryEnd = layout.endRecord;  // where the central directory ends: the next record begins
  uint8_t locator[kZip64LocatorSize];
  if (layout.endRecord >= kZip64LocatorSize + kZip64EndFixed &&
      ReadAt(fd, layout.endRecord - kZip64LocatorSize, locator, sizeof locator) &&
      Get32(locator) == kZip64LocatorSig) {
    // The Zip64 end record stands at its stated offset, or (with leading data left out of the offsets)
    // right before the locator.
    uint64_t stated = Get64(locator + 8);
    uint8_t record[kZip64EndFixed];
    uint64_t candidates[2] = {stated, layout.endRecord - kZip64LocatorSize - kZip64EndFixed};
    bool found = false;
    for (uint64_t at : candidates) {
      if (at <= layout.endRecord - kZip64LocatorSize - kZip64EndFixed && ReadAt(fd, at, record, sizeof record) &&
          Get32(record) == kZip64EndSig) {
        layout.zip64End = at;
        found = true;
        break;
      }
    }
    if (!found) {
      why = "its Zip64 end record is missing";
      return false;
    }
    if (Get32(record + 16) != 0 || Get32(record + 20) != 0 || Get64(record + 24) != Get64(record + 32) ||
        Get32(locator + 4) != 0 || Get32(locator + 16) > 1) {
      why = "it spans several disks";
      return false;
    }
    layout.zip64 = true;
    layout.members = Get64(record + 32);
    layout.directorySize = Get64(record + 40);
    statedDirectory = Get64(record + 48);
    directoryEnd = layout.zip64End;
  }
  if (layout.members == 0) {
    why = "it has no members";
    return false;
  }
  if (layout.directorySize > directoryEnd) {
    why = "its central directory is larger than the file";
    return false;
  }
  // The directory normally ends where the next record begins; an input whose offsets are right needs no
  // shift whatever lies between.
  uint8_t sig[4];
  if (statedDirectory + layout.directorySize <= directoryEnd && ReadAt(fd, statedDirectory, sig, 4) &&
      Get32(sig) == kCentralSig) {
    layout.directory = statedDirectory;
  } else {
    layout.directory = directoryEnd - layout.directorySize;
    if (layout.directory < statedDirectory) {
      why = "its central directory is not where its end record says";
      return false;
    }
  }
  layout.leadingShift = layout.directory - statedDirectory;
  return true;
}

// Walks the central directory in records (which starts at file position layout.directory), checks every
// header and the local header it names, and moves each local header offset by shift. False with the reason.
bool ShiftDirectory(int fd, const Layout& layout, std::vector<uint8_t>& records, uint64_t shift, std::string& why) {
  uint64_t at = 0;
  for (uint64_t i = 0; i < layout.members; ++i) {
    if (at + kCentralFixed > layout.directorySize || Get32(&records[at]) != kCentralSig) {
      why = "its central directory is damaged at member " + std::to_string(i + 1);
      return false;
    }
    uint8_t* h = &records[at];
    uint64_t nameLength = Get16(h + 28), extraLength = Get16(h + 30), commentLength = Get16(h + 32);
    uint64_t next = at + kCentralFixed + nameLength + extraLength + commentLength;
    if (next > layout.directorySize) {
      why = "its central directory is damaged at member " + std::to_string(i + 1);
      return false;
    }
    if (Get16(h + 34) != 0 && Get16(h + 34) != kMax16) {
      why = "it spans several disks";
      return false;
    }
    // The offset is in the header, or in the Zip64 extra field after the sizes it stands for.
    uint8_t* offsetField = nullptr;
    bool wide = false;
    if (Get32(h + 42) != kMax32) {
      offsetField = h + 42;
    } else {
      uint8_t* extra = h + kCentralFixed + nameLength;
      for (uint64_t e = 0; e + 4 <= extraLength;) {
        uint16_t id = Get16(extra + e), length = Get16(extra + e + 2);
        if (e + 4 + length > extraLength) break;
        if (id == kZip64ExtraId) {
          uint64_t skip = (Get32(h + 24) == kMax32 ? 8 : 0) + (Get32(h + 20) == kMax32 ? 8 : 0);
          if (skip + 8 <= length) {
            offsetField = extra + e + 4 + skip;
            wide = true;
          }
          break;
        }
        e += 4 + length;
      }
      if (!offsetField) {
        why = "member " + std::to_string(i + 1) + " has no Zip64 offset for its local header";
        return false;
      }
    }
    uint64_t local = (wide ? Get64(offsetField) : Get32(offsetField)) + layout.leadingShift;
    uint8_t sig[4];
    if (local + 30 > layout.directory || !ReadAt(fd, local, sig, 4) || Get32(sig) != kLocalSig) {
      why = "the local header of member " + std::to_string(i + 1) + " is not where the directory says";
      return false;
    }
    uint64_t moved = local + shift - layout.leadingShift;
    if (wide) {
      Put64(offsetField, moved);
    } else if (moved >= kMax32) {
      why = "its offsets would pass 4 GiB after the stub";
      return false;
    } else {
      Put32(offsetField, static_cast<uint32_t>(moved));
    }
    at = next;
  }
  return true;
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::string StubBesideProgram() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return kStubFileName;
  return (self.parent_path() / kStubFileName).string();
}

std::string ExeNameFor(const std::string& archiveFileName) {
  size_t slash = archiveFileName.find_last_of('/');
  std::string name = slash == std::string::npos ? archiveFileName : archiveFileName.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot != 0) name.resize(dot);
  return name + ".EXE";
}

bool MakeSelfExtractor(const std::string& stubPath, const std::string& archivePath, const std::string& outPath,
                       MakeSummary& summary, std::string& error) {
  Fd stub, in;
  stub.fd = open(stubPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (stub.fd < 0) {
    error = Errno("the self-extractor stub " + stubPath + " cannot be opened");
    return false;
  }
  in.fd = open(archivePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) {
    error = Errno(archivePath + " cannot be opened");
    return false;
  }
  struct stat stubStat, inStat, outStat;
  if (fstat(stub.fd, &stubStat) != 0 || fstat(in.fd, &inStat) != 0) {
    error = Errno("cannot read the size of " + archivePath);
    return false;
  }
  if (!S_ISREG(inStat.st_mode)) {
    error = archivePath + " is not a file";
    return false;
  }
  if (stat(outPath.c_str(), &outStat) == 0 && outStat.st_dev == inStat.st_dev && outStat.st_ino == inStat.st_ino) {
    error = outPath + " is the archive itself; name another output";
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(inStat.st_size);
  const uint64_t stubBytes = static_cast<uint64_t>(stubStat.st_size);
  Layout layout;
  std::string why;
  if (!ReadLayout(in.fd, size, layout, why)) {
    error = archivePath + " is not a sound archive: " + why;
    return false;
  }
  // The directory records, from the central directory to the file's end, patched in memory.
  std::vector<uint8_t> records;
  try {
    records.resize(static_cast<size_t>(size - layout.directory));
  } catch (const std::bad_alloc&) {
    error = "not enough memory for the central directory of " + archivePath;
    return false;
  }
  if (!ReadAt(in.fd, layout.directory, records.data(), records.size())) {
    error = Errno(archivePath + " cannot be read");
    return false;
  }
  const uint64_t shift = stubBytes + layout.leadingShift;  // added to every stated offset
  if (!ShiftDirectory(in.fd, layout, records, shift, why)) {
    error = archivePath + " is not a sound archive: " + why;
    return false;
  }
  uint8_t* end = &records[layout.endRecord - layout.directory];
  const uint64_t newDirectory = layout.directory + stubBytes;
  if (Get32(end + 16) != kMax32 || !layout.zip64) {
    if (newDirectory >= kMax32) {
      error = archivePath + " is too large for a self-extractor without Zip64 records";
      return false;
    }
    Put32(end + 16, static_cast<uint32_t>(newDirectory));
  }
  if (layout.zip64) {
    Put64(&records[layout.zip64End - layout.directory] + 48, newDirectory);
    Put64(end - kZip64LocatorSize + 8, layout.zip64End + stubBytes);
  }

  // The output under a temporary name in its folder, renamed once whole.
  std::string temp = outPath + ".partXXXXXX";
  Fd out;
  out.fd = mkstemp(temp.data());
  if (out.fd < 0) {
    error = Errno(outPath + " cannot be created");
    return false;
  }
  auto fail = [&](const std::string& text) {
    error = text;
    unlink(temp.c_str());
    return false;
  };
  if (!CopyRange(stub.fd, 0, stubBytes, out.fd) || !CopyRange(in.fd, 0, layout.directory, out.fd) ||
      !WriteAll(out.fd, records.data(), records.size())) {
    return fail(Errno(outPath + " cannot be written"));
  }
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(out.fd, 0755 & ~mask) != 0 || fsync(out.fd) != 0) return fail(Errno(outPath + " cannot be written"));
  close(out.fd);
  out.fd = -1;
  if (rename(temp.c_str(), outPath.c_str()) != 0) return fail(Errno(outPath + " cannot be written"));
  summary.stubBytes = stubBytes;
  summary.members = layout.members;
  summary.outputBytes = stubBytes + size;
  return true;
}

}  // namespace csk::sfx
