// DOS file services over the host file system.
// The program sees a DOS machine: drive letters mapped onto host directories, 8.3 names (with generated
// BASE~N.EXT aliases for every other host name), DOS result numbers, DosDateTime stamps and attribute bytes.
// Every file access of the program goes through these calls, so that drive maps, simulated small disks and
// injected I/O faults reach the callers exactly as a real disk would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace csk {

// Result numbers (0 is success).
constexpr uint16_t kDosOk = 0;
constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosPathNotFound = 3;
constexpr uint16_t kDosTooManyOpenFiles = 4;
constexpr uint16_t kDosAccessDenied = 5;  // also: target name exists, directory not empty, read-only file
constexpr uint16_t kDosInvalidHandle = 6;
constexpr uint16_t kDosNoMemory = 8;
constexpr uint16_t kDosInvalidDrive = 15;
constexpr uint16_t kDosCurrentDirectory = 16;  // removing a directory that is a drive's current directory
constexpr uint16_t kDosNotSameDevice = 17;     // rename from one drive to another
constexpr uint16_t kDosNoMoreFiles = 18;
constexpr uint16_t kDosSharingViolation = 32;  // another open of the file refuses this one by its share mode
constexpr uint16_t kDosFileExists = 80;        // DosCreateNew: a file of that name exists
constexpr uint16_t kDosReadError = 100;    // a block read delivered fewer bytes than the caller requires
constexpr uint16_t kDosWriteError = 101;   // a block write stored fewer bytes than asked (disk full)
constexpr uint16_t kDosFileNotOpen = 103;  // an operation on a DosFile that is not open
constexpr uint16_t kDosDriveNotReady = 152;

// Longest DOS path text, without its terminator.
constexpr size_t kMaxDosPath = 79;

// MS-DOS file stamp: date in the high 16 bits, time in the low 16 bits.
using DosDateTime = uint32_t;

// Attribute bits.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

enum class DosAccess { kReadOnly, kReadWrite };

// Share modes: what an open allows other opens of the same file meanwhile. They stand on the host's advisory
// locks (open file description locks over the whole file), which every program using these services takes:
// deny-write is a shared lock (a reader: others may read, no one may change the file), deny-all an exclusive
// one (a rewrite: no one else may use the file); deny-none takes no lock and no lock refuses it. An open
// that another open's share mode refuses is 32 at once; nothing waits. Opens of one process refuse each other
// as those of two processes do. On a file system without locks every share mode is granted.
enum class DosShare { kDenyNone, kDenyWrite, kDenyAll };

// An open file. Move-only; closing is explicit (DosClose), and a DosFile destroyed while open is closed
// silently.
class DosFile {
 public:
  DosFile() = default;
  ~DosFile();
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& DosPath() const { return dosPath_; }

 private:
  friend struct DosFileAccess;
  int fd_ = -1;
  int drive_ = 0;  // 1 = A; for capacity accounting
  bool writable_ = false;
  std::string dosPath_;  // as opened, fully qualified
  std::string hostPath_;
  bool stampSet_ = false;      // a stamp was set on this handle
  bool stampPending_ = false;  // and writes (which move the host's time) followed it: it is set again at close
  DosDateTime stamp_ = 0;
};

// Files. Paths are DOS paths (drive optional, relative to the drive's current directory when not rooted),
// Windows-1252 texts of at most kMaxDosPath characters (a longer text is 3, path not found). '\' and '/'
// both separate; "." and ".." work (".." above a root is 3); trailing dots and blanks of a name are ignored
// ("README." names README).
//
// Names: a host name that is a valid 8.3 name in Windows-1252 is seen as it is, in its own case (a host
// readme.txt is "readme.txt", café.txt is "caf\xE9.txt"); when two such names differ only in case, the
// first in byte order keeps it. Every other host name is seen under an upper-case alias BASE~N.EXT, the
// first free N for its base, numbered in the host names' byte order within the directory (so an alias can
// change when names are added before it). A component resolves, without regard to case, to the entry
// whose DOS name it is, else to the entry of that exact long name, else to one whose long name matches
// it without regard to case; a new name (also a long one, with characters such as blanks or '+') is
// created on the host as given, in UTF-8. Characters no host name may take here (controls and
// " * / : < > ? \ |) make the path 3.
//
// Read-only is the owner's write permission and is enforced also where the host would allow the access
// (as the superuser): opening such a file for writing, creating over it or deleting it is 5.
//
// A symbolic link is followed when a file is opened, never when one is created: DosCreate over a link
// replaces the link by a new file and leaves what it pointed to alone.
//
// With a share mode other than deny-none, DosOpen takes its lock once the file is open and then checks that
// the name still leads to that file; a name that was given to another file meanwhile (a rewrite finished)
// is opened again.
uint16_t DosOpen(const std::string& path, DosAccess access, DosFile& file,
                 DosShare share = DosShare::kDenyNone);  // position 0
uint16_t DosCreate(const std::string& path, DosFile& file);  // truncates; read/write
// Creates a new file, never over an existing name (80, also for a link of that name). Where the host can
// make a file before it has a name, the lock of the share mode is held before the name appears, so that no
// other open can come between.
uint16_t DosCreateNew(const std::string& path, DosFile& file, DosShare share = DosShare::kDenyNone);
// Whether another open holds a file deny-all (a program is changing it: a rewrite that runs now). kNoFile
// when no file has that name; kHeld while one is held, or while the name keeps leading to other files as
// such programs begin and end; kFree for a file that no one holds so.
enum class DosHeld { kNoFile, kHeld, kFree };
DosHeld DosHeldState(const std::string& path);
bool DosBeingChanged(const std::string& path);  // DosHeldState is kHeld
// Changes the share mode of an open file (a reader becoming a rewrite, or back): 32 when another open
// refuses it, and then the old mode stays; deny-all needs a file open for writing (5).
uint16_t DosSetShare(DosFile& file, DosShare share);
// A file whose name is given as the host stores it: dir is a DOS path of an existing directory (empty: the
// current directory; "A:" the current directory of A), hostName one UTF-8 name component, of any length the
// host takes, created there as it is given. This is how archive members with names DOS cannot hold reach
// the disk. The name may hold neither '/' nor a zero byte, nor the characters no DOS name may take
// (controls and " * : < > ? \ |), and is not "." or ".." (3 otherwise). An existing file is truncated;
// read-only, a directory or another kind of entry is 5. The file's DosPath is dir joined with the name's
// 1252 form, with '_' for characters 1252 cannot hold.
uint16_t DosCreateIn(const std::string& dir, const std::string& hostName, DosFile& file);
// A folder found once through the name tables, so that new files can be made in it from several threads at
// once (DosCreateFreshIn touches no table: extraction workers make their output files so).
struct DosFolder {
  int drive = 0;          // table index (0 = A)
  std::string hostPath;   // the folder on the host
  std::string dosPrefix;  // its DOS path with the separator a name follows
};
uint16_t DosOpenFolder(const std::string& dir, DosFolder& folder);  // dir as DosCreateIn takes it
// A new file of that host name in the folder, by DosCreateIn's rules for names, never over an existing
// entry (80, also for a link of that name: DosCreateIn replaces one); counted as a create by the fault seam.
uint16_t DosCreateFreshIn(const DosFolder& folder, const std::string& hostName, DosFile& file);
// Deletes the file of that host name in dir, by the same rules (and DosDelete's).
uint16_t DosDeleteIn(const std::string& dir, const std::string& hostName);
// Whether any entry has that host name in dir: a file, a folder, a link (also one that leads nowhere).
bool DosNameTakenIn(const std::string& dir, const std::string& hostName);
// Attributes of the entry of that host name in dir: 2 when there is none.
uint16_t DosGetAttributesIn(const std::string& dir, const std::string& hostName, uint8_t& attributes);
uint16_t DosRead(DosFile& file, void* buffer, uint32_t count, uint32_t& got);
// A read at a given offset that leaves the read position alone. Several threads may read one open file so
// at once, each at its own offsets (extraction workers share the archive's handle); it counts as a read
// for the fault seam. Fewer bytes than asked at the end of the file, as DosRead.
uint16_t DosReadAt(DosFile& file, uint64_t offset, void* buffer, uint32_t count, uint32_t& got);
uint16_t DosWrite(DosFile& file, const void* buffer, uint32_t count, uint32_t& written);  // short: 101
// Positions and sizes in 32 bits: a position or size past that reads as 0xFFFFFFFF.
uint16_t DosSeek(DosFile& file, uint32_t position);
uint16_t DosPosition(DosFile& file, uint32_t& position);
uint16_t DosSize(DosFile& file, uint32_t& size);
// The same in 64 bits, for archives and members of 4 GiB and more. A seek may pass the end of the file
// (a write there extends it; a capacity-limited drive counts the bytes as DosWrite and DosTruncate do).
uint16_t DosSeek64(DosFile& file, uint64_t position);
uint16_t DosPosition64(DosFile& file, uint64_t& position);
uint16_t DosSize64(DosFile& file, uint64_t& size);
uint16_t DosTruncate(DosFile& file);  // the file ends at the current position
uint16_t DosCommit(DosFile& file);    // flushes the file's data to the disk
uint16_t DosClose(DosFile& file);
uint16_t DosGetFileTime(DosFile& file, DosDateTime& stamp);
uint16_t DosSetFileTime(DosFile& file, DosDateTime stamp);
// Size, stamp and attributes of an open file, from one look at it: what DosSize, DosGetFileTime and
// DosGetAttributes of its path would give.
struct DosFileInfo {
  uint32_t size = 0;    // 0xFFFFFFFF for a file of 4 GiB or more
  uint64_t size64 = 0;  // the whole size
  DosDateTime stamp = 0;
  uint8_t attributes = 0;
};
uint16_t DosGetFileInfo(DosFile& file, DosFileInfo& info);

// DosDateTime and host time (seconds since 1970) in local time. Stamps step by 2 seconds (odd seconds
// round down); times before 1980 read as 1 January 1980, 00:00:00, times after 2107 as its last second.
DosDateTime DosStampFromHostTime(int64_t seconds);
int64_t HostTimeFromDosStamp(DosDateTime stamp);

// Whether two open files are one file, and whether a path leads (through links) to an open file.
bool DosSameFile(DosFile& a, DosFile& b);
bool DosPathIsFile(const std::string& path, DosFile& file);
// The DOS path of the file that path leads to when its last component is a symbolic link (after every link
// on the way); otherwise path itself. 2 for a link to nothing; 15 when the file lies outside every drive.
uint16_t DosFollowLinks(const std::string& path, std::string& target);

// The two steps of a rewrite that change names. DosSetAside gives the open file under path the name
// asidePath (in the same directory) and puts a new, empty file in its place under path: open for reading
// and writing, held deny-all, with the old file's permissions, group and, where the host allows, owner
// (group permissions are dropped when the group cannot be kept). Both files keep their locks, and each
// DosFile afterwards names where its file now lies. Where the host can exchange two names in one step, the
// name path is never free: the new file is made under asidePath, then the names are exchanged. Elsewhere
// the file is renamed and the new one created after it. 80 when asidePath exists; 32 when path no longer
// leads to the open file (another program replaced it); after any failure nothing has changed.
// DosPutBack undoes it: the set-aside file takes its name back in one step, over the new file, which goes.
uint16_t DosSetAside(const std::string& path, DosFile& file, const std::string& asidePath, DosFile& fresh);
uint16_t DosPutBack(DosFile& aside, DosFile& fresh);

// Break: a stop that the user asked for outside the program's own call-backs, as Ctrl-Break stopped a DOS
// program between its system calls (csk's signal handlers ask for it). The engine looks at it before each
// step of a rewrite and rolls the rewrite back. DosSetBreak may be called from a signal handler.
void DosSetBreak();
bool DosBreakPending();
void DosClearBreak();

// Paths.
uint16_t DosDelete(const std::string& path);
uint16_t DosRename(const std::string& from, const std::string& to);
uint16_t DosGetAttributes(const std::string& path, uint8_t& attributes);
uint16_t DosSetAttributes(const std::string& path, uint8_t attributes);
uint16_t DosMakeDir(const std::string& path);
uint16_t DosRemoveDir(const std::string& path);

// Directory search. The pattern's directory part selects the directory; its file part is matched against
// DOS names with FindFirst's rules for '*' and '?' in the 8 and 3 fields ('*' alone matches only names
// without an extension; "*.*" matches all). A file part without wildcards is looked up as a path component
// is (so a long name finds its entry). Normal files always match; hidden, system and directory entries
// only when the mask asks; volume labels never (a mask of kAttrVolume alone finds nothing). Below a root,
// "." and ".." come first, as directories. Matches come in host byte order. The end, and a search that
// finds nothing, is 18; a missing directory 3; an unmapped drive 15.
struct DosFindData {
  std::string name;  // the DOS name (8.3), as DOS shows it
  uint32_t size = 0;
  DosDateTime stamp = 0;
  uint8_t attributes = 0;
  // Search state: the matches not yet returned (host names, and their DOS names).
  std::vector<std::string> pending;
  std::vector<std::string> pendingNames;
  std::string directory;
  size_t nextIndex = 0;
  uint8_t mask = 0;
  std::string pattern;
};
uint16_t DosFindFirst(const std::string& pattern, uint8_t attributeMask, DosFindData& found);  // 18 at end
uint16_t DosFindNext(DosFindData& found);

// Drives and directories. drive: 0 = current drive, 1 = A, 2 = B, ... An unmapped drive is 15; a mapped
// drive whose host directory is missing (a drive without its disk) is 152. At start the current drive and
// directory are those holding the host's working directory (the deepest root that contains it), else the
// first drive of the map at its root. A directory whose full DOS path would pass kMaxDosPath cannot become
// current (3); the current directory of a drive cannot be removed (16).
int DosCurrentDrive();  // 1 = A
uint16_t DosSetCurrentDrive(int drive);
uint16_t DosGetCurrentDir(int drive, std::string& dir);  // "C:\DOCS" form, fully qualified
uint16_t DosChangeDir(const std::string& path);          // also makes its drive current
uint16_t DosFreeSpace(int drive, uint64_t& bytes);  // capacity less bytes stored, or the host's free space
bool DosDriveExists(int drive);

// Host and DOS paths through the drive map. HostToDosPath takes a UTF-8 host path (relative ones from the
// host's working directory), picks the drive with the deepest root containing it (15 when none does) and
// gives each existing component its DOS name. DosToHostPath resolves every component; the last may be
// missing (then it is the host form of the text given), a missing inner one is 3. DosFullPath gives the
// canonical "C:\DIR\NAME.EXT" with DOS names (3 when it passes kMaxDosPath).
uint16_t HostToDosPath(const std::string& hostPath, std::string& dosPath);
// True when a host path is absolute and in normal form: no empty, "." or ".." component, no trailing '/'.
bool IsNormalAbsolutePath(const std::string& path);
uint16_t DosToHostPath(const std::string& dosPath, std::string& hostPath);
// The DOS path that names the host file hostPath now, when one still names it: the aliases of long names
// pass from file to file as names of one short form come and go, so a DOS path kept across deletions or
// renames in its folder may name another file by then. False when no DOS path leads to that file.
bool DosPathNow(const std::string& hostPath, std::string& dosPath);
uint16_t DosFullPath(const std::string& path, std::string& full);

// The drive map: letters to host directories, with optional capacities. Read from CSK_DRIVES at first
// use ("C=/;D=/srv/data;A=/tmp/floppy:1457664"); the default maps C: onto "/", and so does a map with no
// usable entry (each needs a letter, '=' and an absolute host path). With ":BYTES" the drive's free space
// is BYTES less the bytes of the regular files below its root, and a write past it stores what fits and
// is 101. DosResetDrives re-reads the environment and resets every current directory (tests use it after
// changing CSK_DRIVES).
void DosResetDrives();

// Test seam: make the nth matching operation (counted from 1 after this call) fail with result.
// kAnyIo counts every operation on an open file (read, write, seek, position, size, truncate, commit, file
// stamp, close) besides its own kind. A failed read or write moves no bytes; a failed close still releases
// the host file; failed path operations change nothing. DosCreateNew and DosSetAside count as creates,
// DosSetAside and DosPutBack also as renames (a fault in either step of DosSetAside undoes the other);
// DosSetShare counts with the operations on an open file.
enum class DosFaultOp { kRead, kWrite, kAnyIo, kOpen, kCreate, kRename, kSeek, kClose, kDelete };
void DosInjectFault(DosFaultOp op, int nth, uint16_t result);
// As on a host that cannot exchange two names in one step: DosSetAside then renames and creates.
void DosDisableExchange();
void DosClearFaults();  // also makes the exchange available again
// How many operations of the kind have been counted since the last DosInjectFault or DosClearFaults.
int DosFaultCount(DosFaultOp op);

}  // namespace csk
