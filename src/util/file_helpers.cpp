// The existence test and the file copy over the DOS file services. The copy keeps the source's date,
// time and attributes and reports each way it can fail with its own code; every failure after the
// destination was created, except a failed close, deletes the partial destination again.
#include "util/file_helpers.h"

#include <filesystem>

#include "platform/files/dos_files.h"
#include "util/dos_path.h"

namespace csk {
namespace {

constexpr uint32_t kFallbackBufferSize = 4096;

// True when both DOS paths reach the same host file. Creating the destination would then truncate the
// source before a byte of it was read.
bool SameFile(const std::string& a, const std::string& b) {
  std::string hostA;
  std::string hostB;
  if (DosToHostPath(a, hostA) != kDosOk || DosToHostPath(b, hostB) != kDosOk) return false;
  std::error_code ec;
  return std::filesystem::equivalent(hostA, hostB, ec) && !ec;
}

}  // namespace

std::string FreeWorkName(const std::string& dir, const std::string& prefix) {
  const size_t digits = prefix.size() < 8 ? 8 - prefix.size() : 0;
  size_t limit = 1;
  for (size_t i = 0; i < digits; ++i) limit *= 10;
  for (size_t n = 0; n < limit; ++n) {
    std::string number = std::to_string(limit + n).substr(1);
    std::string name = AddBackslash(dir) + prefix + number + ".$$$";
    uint8_t attributes = 0;
    if (DosGetAttributes(name, attributes) == kDosFileNotFound) return name;
  }
  return std::string();
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  uint8_t attributes = 0;
  if (DosGetAttributes(path, attributes) != kDosOk) return false;
  return (attributes & (kAttrDirectory | kAttrVolume)) == 0;
}

int CopyFile(const std::string& source, const std::string& destination, uint8_t* buffer, uint32_t size) {
  uint8_t attributes = 0;
  if (DosGetAttributes(source, attributes) != kDosOk) return kCopySourceFailed;
  if ((attributes & (kAttrDirectory | kAttrVolume)) != 0) return kCopySourceFailed;
  if (SameFile(source, destination)) return kCopyCreateFailed;

  DosFile in;
  if (DosOpen(source, DosAccess::kReadOnly, in) != kDosOk) return kCopySourceFailed;
  DosFile out;
  if (DosCreate(destination, out) != kDosOk) {
    DosClose(in);
    return kCopyCreateFailed;
  }
  auto fail = [&](int code) {
    DosClose(in);
    DosClose(out);
    DosDelete(destination);
    return code;
  };

  // Without a usable buffer of the caller's the copy would read nothing and report an empty file as done.
  uint8_t fallback[kFallbackBufferSize];
  if (buffer == nullptr || size == 0) {
    buffer = fallback;
    size = kFallbackBufferSize;
  }
  for (;;) {
    uint32_t got = 0;
    if (DosRead(in, buffer, size, got) != kDosOk) return fail(kCopyReadFailed);
    if (got == 0) break;
    uint32_t written = 0;
    uint16_t result = DosWrite(out, buffer, got, written);
    // A short write is the full disk; the file services report it as a write error (101).
    if (result == kDosWriteError || (result == kDosOk && written < got)) return fail(kCopyDiskFull);
    if (result != kDosOk) return fail(kCopyWriteFailed);
  }

  DosDateTime stamp = 0;
  if (DosGetFileTime(in, stamp) != kDosOk) return fail(kCopyGetStampFailed);
  if (DosSetFileTime(out, stamp) != kDosOk) return fail(kCopySetStampFailed);
  DosClose(in);
  int code = DosClose(out) == kDosOk ? kCopyOk : kCopyCloseFailed;
  // Last, so that a read-only source does not stop the stamp from being set.
  DosSetAttributes(destination, attributes);
  return code;
}

}  // namespace csk
