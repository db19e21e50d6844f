// Reading host trees as the host names them, beside the DOS view: entries of a directory, what an entry is
// (with or without following a symbolic link), a link's target text, and a host file opened for reading
// into the usual DosFile handle. Paths are UTF-8 host paths of any length the host takes (relative ones from
// the host's working directory); no drive map and no 79-character limit apply. Nothing here follows a link
// unless asked. Results are DOS result numbers through the one host error table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"

namespace csk {

enum class HostKind { kFile, kDirectory, kLink, kOther };

struct HostEntry {
  HostKind kind = HostKind::kOther;
  uint32_t mode = 0;       // the host's whole mode word: file type and permission bits
  uint64_t size = 0;       // bytes of a file; the target text's length for a link; 0 for a directory
  DosDateTime stamp = 0;   // the modification time as a DOS stamp
  uint8_t attributes = 0;  // the DOS attribute byte the file services give the entry
  uint64_t device = 0;     // device and inode: one pair names one host file
  uint64_t inode = 0;
};

// What the entry of path is: HostLookAt follows a link to what it leads to (2 for a link to nothing),
// HostLookAtEntry describes the link itself.
uint16_t HostLookAt(const std::string& path, HostEntry& entry);
uint16_t HostLookAtEntry(const std::string& path, HostEntry& entry);
// The target text of a symbolic link, exactly as stored (5 when path is not a link).
uint16_t HostReadLink(const std::string& path, std::string& target);
// The names in a directory in byte order, without "." and ".." (3 when path is not a directory).
uint16_t HostListDirectory(const std::string& path, std::vector<std::string>& names);
// Opens a regular host file for reading at position 0; file then works with every DosFile call that reads.
// A symbolic link is refused (5) unless followLink is set; anything but a regular file is 5.
uint16_t HostOpenRead(const std::string& path, DosFile& file, bool followLink = false);
// HostOpenRead and DosGetFileInfo in one: what the open saw of the file is its info, and its device and
// inode are given for HostSameId (one stat instead of one per question, for adding many small files).
// Fails as either would fail, in the same order.
struct HostFileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool valid = false;
};
uint16_t HostOpenReadInfo(const std::string& path, DosFile& file, bool followLink, DosFileInfo& info,
                          HostFileId& id);
// The device and inode of an open file (not valid when it is closed or the host will not say).
HostFileId HostIdOf(DosFile& file);
inline bool HostSameId(const HostFileId& a, const HostFileId& b) {
  return a.valid && b.valid && a.device == b.device && a.inode == b.inode;
}
// Positioned reads of an open file from another thread, for compression workers: the thread that owns
// the DosFile makes the read's fault check (HostReadCheck: the same check, and count, as one DosRead), then
// hands the handle over; HostReadAt may then run on any thread while the file stays open. It touches no
// shared state of the file services and leaves the file's position alone.
struct HostReadHandle {
  int fd = -1;
};
HostReadHandle HostHandleOf(DosFile& file);
uint16_t HostReadCheck(DosFile& file);
// count bytes from offset (fewer only at the end of the file).
uint16_t HostReadAt(HostReadHandle handle, uint64_t offset, void* buffer, uint32_t count, uint32_t& got);
// Whether the entry described is the open file (the same device and inode).
bool HostIsOpenFile(const HostEntry& entry, DosFile& file);
inline bool HostIsFile(const HostEntry& entry, const HostFileId& id) {
  return id.valid && entry.device == id.device && entry.inode == id.inode;
}
// Deletes a host file or link (never a directory: 5), as a move deletes its sources.
uint16_t HostDeleteFile(const std::string& path);
// Removes a directory that is empty (5 when it holds anything, or is not a directory).
uint16_t HostRemoveEmptyDirectory(const std::string& path);

}  // namespace csk
