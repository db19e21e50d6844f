// Creating files, folders and symbolic links below a destination directory by their host names, with no
// limit on a path's length but the host's on each name: the destination is opened once as a directory
// handle, and every step below it is taken relative to an open folder, never entering or writing through a
// symbolic link. This is how csk writes archive members whose paths no DOS path of 79 characters can hold;
// the program's own extraction keeps to the DOS calls of dos_files.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/host_tree.h"

namespace csk {

// An open folder: the destination itself or a folder below it. Move-only; the handle is released when the
// object goes or is opened again.
class HostFolder {
 public:
  HostFolder() = default;
  ~HostFolder();
  HostFolder(HostFolder&& other) noexcept;
  HostFolder& operator=(HostFolder&& other) noexcept;
  HostFolder(const HostFolder&) = delete;
  HostFolder& operator=(const HostFolder&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  // The host path the folder was reached by (for messages): the destination as given, joined with the
  // folders below it by '/'.
  const std::string& Path() const { return path_; }

 private:
  friend struct HostFolderAccess;
  int fd_ = -1;
  int drive_ = 0;  // 1 = A: the drive whose capacity the files made here count against; 0 for none
  std::string path_;
};

// Why a walk through folders stopped short.
enum class HostRefusal {
  kNone,
  kLink,       // the entry where a folder should be is a symbolic link, which is never entered
  kNotFolder,  // the entry exists and is not a folder
  kMissing,    // no entry of that name, and none was to be made
  kHost,       // the host refused (the result number says how)
};

struct HostStop {
  HostRefusal refusal = HostRefusal::kNone;
  size_t failedAt = 0;  // index into the folders of the one at fault
};

// Opens the destination directory, a host path (relative ones from the working directory) of any length
// the host takes; links on the way to it are followed, as the user named it. 3 when it is not a directory.
uint16_t HostOpenDestination(const std::string& hostDir, HostFolder& destination);

// Opens the folder reached from base through folders, one name at a time, each opened without following a
// link. With create set, a missing folder is made (0777 less the umask) and then opened. A name that is
// empty, ".", "..", or holds '/' or a zero byte is 3. A link or another entry where a folder should be is 5
// (stop says which, and where); a missing folder without create is 3.
uint16_t HostOpenFolders(const HostFolder& base, const std::vector<std::string>& folders, bool create,
                         HostFolder& out, HostStop& stop);

// Creates (or truncates) the file name in folder, open for reading and writing, as DosCreate does: a
// symbolic link under the name is replaced by the new file and what it led to is left alone; an existing
// read-only file, a folder or another kind of entry is 5; a name refused as above is 3. The file writes
// through the DOS calls (DosWrite, DosSetFileTime, DosClose); its DosPath is folder's path and the name.
uint16_t HostCreateFile(const HostFolder& folder, const std::string& name, DosFile& file);
// A new file name in folder, as HostCreateFile makes one, but never over an existing entry: 80 when the name
// is taken by anything (a link too). It touches nothing but the folder, so that threads may make files in
// one folder at once.
uint16_t HostCreateFreshFile(const HostFolder& folder, const std::string& name, DosFile& file);
// The permission bits HostCreateFreshFile gives a new file (what the process's file-creation mask leaves of
// rw-rw-rw-), or -1 when the mask cannot be read without changing it.
int HostFreshFileMode();
// The bytes that may still be written where folder lies: its drive's capacity less what is stored, for a
// drive with a capacity, else the host's free space there.
uint16_t HostFreeSpace(const HostFolder& folder, uint64_t& bytes);
// Removes the file (or link) name in folder: 2 when there is none, 5 for a folder or a read-only file.
uint16_t HostDeleteFile(const HostFolder& folder, const std::string& name);
// Makes a symbolic link name in folder whose content is target (taken as it is; what it leads to is the
// caller's judgement). An existing link or file under the name is replaced (a read-only file is 5, so is a
// folder).
uint16_t HostMakeLink(const HostFolder& folder, const std::string& name, const std::string& target);
// What lies under name in folder, without following it (as HostLookAtEntry describes it); 2 when nothing
// does.
uint16_t HostLookUp(const HostFolder& folder, const std::string& name, HostEntry& entry);
// Whether name in folder leads, through links, to the open file.
bool HostNameIsFile(const HostFolder& folder, const std::string& name, DosFile& file);

// Permission bits: the read, write and execute bits of owner, group and others as given; setuid, setgid and
// sticky are never set.
uint16_t HostSetFileMode(DosFile& file, uint32_t mode);
uint16_t HostSetFolderMode(const HostFolder& folder, uint32_t mode);
// The modification time of a folder, and of a link itself (never of what it leads to).
uint16_t HostSetFolderTime(const HostFolder& folder, DosDateTime stamp);
uint16_t HostSetLinkTime(const HostFolder& folder, const std::string& name, DosDateTime stamp);

}  // namespace csk
