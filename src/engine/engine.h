// The ZIP engine's state and operations for one current archive: opening it and reading its directory,
// file-spec lists and the option word, the call-back slots, extraction and testing, the writer and archive
// maintenance. The program owns one Engine, every test makes its own; nothing is global. Every operation
// reports its outcome in LastEngineError (0, an engine code of engine_errors.h, or a DOS file-service result)
// and never throws. Entry lists and spec lists that the engine fills belong to a scoped owner
// (ScopedEntryList, ScopedSpecList), which releases them on every path.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/archive_output.h"
#include "engine/callbacks.h"
#include "engine/codec_io.h"
#include "engine/directory.h"
#include "engine/engine_memory.h"
#include "engine/salvage.h"
#include "engine/spec_list.h"
#include "engine/zip_format.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_output.h"
#include "platform/files/host_tree.h"

namespace csk {

// Option word bits.
constexpr uint16_t kOptKeepComments = 0x0004;  // ReadDirectory keeps member comments
constexpr uint16_t kOptNameOnly = 0x0008;      // the writer stores file names without directories
constexpr uint16_t kOptStripDrive = 0x0400;    // the writer drops a leading drive from stored names
constexpr uint16_t kOptStripParent = 0x0800;   // the writer drops a leading ".." from stored names
constexpr uint16_t kOptKeepExtras = 0x8000;    // ReadDirectory keeps extra fields and the archive comment
constexpr uint16_t kInitialOptions = kOptStripParent;

// What became of the member in hand besides its result, for AfterExtract call-backs (with host paths).
enum class MemberNote : uint8_t {
  kNone,
  kLinkOutside,  // a stored symbolic link whose target leaves the destination: written as a file holding it
  kLinkTooLong,  // a stored symbolic link whose target no link can hold: written as a file holding it
};

// The compression method a writer run asks for; a member that it does not make smaller is stored.
enum class MethodPreference : uint8_t { kStore = 1, kShrink = 2, kImplode = 3, kDeflate = 4 };

// Extraction reads a member's compressed data in blocks of this size (a multiple of the 4096-byte blocks
// that the stored method reports progress for).
constexpr uint32_t kExtractReadBlock = 32768;
static_assert(kExtractReadBlock % kInBlockSize == 0);

class Engine;
struct CompressJob;

// A file of the add pass as the host names it, with the name it is stored under (host names, below).
struct HostSource {
  std::string path;        // the host path, as reached from the argument it came from
  std::string storedName;  // the member name: UTF-8, '/' separators, a final '/' for a directory
  HostKind kind = HostKind::kFile;  // a file (links followed), a directory entry, or a link stored as a link
  uint32_t mode = 0;                // the host's mode word (type and permissions), for the external attributes
  uint8_t attributes = 0;           // the DOS attribute byte of the entry
  DosDateTime stamp = 0;            // directories and links: the stamp stored (a file's is taken when opened)
};

// An entry list with its owner: the entries (and their comment and extra blocks) are released when it goes
// out of scope, or earlier with Free. It stands wherever an EntryList is read; the engine operations that
// fill a list take one of these, so that no filled list is without an owner. Belongs to one engine.
class ScopedEntryList : public EntryList {
 public:
  explicit ScopedEntryList(Engine& engine) : engine_(engine) {}
  ~ScopedEntryList() { Free(); }
  ScopedEntryList(const ScopedEntryList&) = delete;
  ScopedEntryList& operator=(const ScopedEntryList&) = delete;

  // Releases every entry; the list is empty afterwards and can be filled again.
  void Free();

 private:
  friend class Engine;
  Engine& engine_;
};

// A file-spec list with its owner, in the same way: its nodes are released when it goes out of scope or with
// Free. A plain empty SpecList still serves as "no specs" (every member).
class ScopedSpecList : public SpecList {
 public:
  explicit ScopedSpecList(Engine& engine) : engine_(engine) {}
  ~ScopedSpecList() { Free(); }
  ScopedSpecList(const ScopedSpecList&) = delete;
  ScopedSpecList& operator=(const ScopedSpecList&) = delete;

  void Free();

 private:
  friend class Engine;
  Engine& engine_;
};

class Engine {
 public:
  Engine() = default;
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- The current archive and its directory ---------------------------------------------------------
  // First 79 characters used. The archive is held in the share mode until it is closed: deny-write for
  // reading (no other program may change it meanwhile), deny-all for an archive about to be rewritten.
  void OpenArchive(const std::string& path, DosShare share = DosShare::kDenyWrite);
  // Creates an empty archive (default extension ZIP) exclusively and makes it current, held deny-all; 9963
  // when the file exists, 9965 (or 32) when a ".!!!" file lies beside it. With a floppy target
  // (SetFloppyTarget) the archive is built in the work directory instead.
  void CreateArchive(const std::string& path);
  void CloseArchive();
  uint16_t LastEngineError() const { return lastError; }
  const std::string& ArchivePath() const { return archivePath; }  // the current archive's path
  uint32_t MemberCount() const { return memberCount; }           // the end record's total entry count
  // Uncompressed sizes of every central header the last ReadDirectory read (selected or not).
  uint64_t TotalUncompressed() const { return totalUncompressed; }
  // The archive comment's first 8128 bytes and a zero byte, as the last directory read found it.
  const char* ArchiveCommentText() const { return commentText; }
  // Fills the comment text with zero bytes (the program does so around its settings editor).
  void ClearArchiveCommentText() { std::fill(std::begin(commentText), std::end(commentText), '\0'); }
  // The whole stored archive comment; empty unless the last directory read had kOptKeepExtras set.
  std::string_view ArchiveComment() const {
    return archiveComment ? std::string_view(reinterpret_cast<const char*>(archiveComment), archiveCommentLength)
                          : std::string_view();
  }
  // Appends the members whose names match specs (empty: all) to an empty list, in directory order; sets the
  // member count, the total and the comment above. 19906 when none matches.
  void ReadDirectory(ScopedEntryList& list, const SpecList& specs);
  // ReadDirectory for a directory too large to hold at once: the matching members are handed over in list
  // partSize at a time, in directory order, through part (which returns false to stop); list is emptied
  // before the next part is read. A directory whose end record counts at most partSize members is read
  // whole, as ReadDirectory reads it, and so is one that the first walk below finds at fault or with
  // members out of offset order (the list then holds what ReadDirectory leaves, handed over once if not
  // empty); a first walk short of memory gives 8 and hands nothing over. Otherwise the directory is first walked keeping nothing, so that its result is known before
  // the first part: while part runs, LastEngineError holds the directory's result; afterwards, the result
  // of the reading (also 0 when part stopped it). Member count, total and comment as after ReadDirectory.
  void ReadDirectoryInParts(ScopedEntryList& list, const SpecList& specs, uint32_t partSize,
                            const std::function<bool()>& part);

  // --- File-spec lists and options ------------------------------------------------------------------
  // Adds a spec with wildcard expansion, or a full path as it is; false when memory is short (callers report
  // 8).
  bool AddSpec(ScopedSpecList& list, std::string_view spec) { return AddSpecNode(list, spec, true); }
  bool AddExactName(ScopedSpecList& list, std::string_view path) { return AddSpecNode(list, path, false); }
  // Appends one exact node per existing disk file that a node of specs matches.
  void ExpandSpecs(const SpecList& specs, ScopedSpecList& files);
  void SetOptions(uint16_t bits) { options = static_cast<uint16_t>(options | bits); }
  void ClearOptions(uint16_t bits) { options = static_cast<uint16_t>(options & ~bits); }
  bool TestOptions(uint16_t bits) const { return (options & bits) == bits; }
  uint16_t Options() const { return options; }
  // Host names (off by default, and then the writer is the DOS program's): files are named by host paths
  // (HostSource) and stored under their host names with the paths zip-style tools store, made by Unix with
  // the mode in the external attributes; the refresh pass asks ReplaceQuery with whole member names and
  // opens the host path it returns. kOptNameOnly keeps only the names of files.
  void SetHostNames(bool on) { hostNames = on; }
  bool HostNames() const { return hostNames; }
  // With host names: a symbolic link is stored as a link (its target text, stored) instead of being followed.
  void SetStoreLinks(bool on) { storeLinks = on; }
  // The sources that the host paths of arguments name, in order: a file as itself, a directory as its own
  // entry and then everything below it, in byte order of the names, depth first. A stored name is the
  // argument as given, with a leading '/', "." components, leading ".." components and repeated slashes
  // dropped ("./a//b" and "/a/b" give "a/b"); with kOptNameOnly a file's bare name, and no directory
  // entries. Links are followed unless SetStoreLinks is on (a directory already being walked is not entered
  // again); links to nothing and special files met below a directory are left out, and so is the current
  // archive (the walk is made with it open). An argument that names
  // nothing, or a directory that cannot be read, ends the walk: lastError holds the result, failedPath the
  // path.
  void ExpandHostArguments(const std::vector<std::string>& arguments, std::vector<HostSource>& sources,
                           std::string& failedPath);

  // --- Call-backs -------------------------------------------------------------------------------------
  // Each slot keeps its call-back until it is set again; an empty one is skipped.
  void SetExtractQuery(ExtractQueryFn fn) { callbacks.extractQuery = std::move(fn); }
  void SetBeforeMember(BeforeMemberFn fn) { callbacks.beforeMember = std::move(fn); }
  void SetAfterExtract(AfterExtractFn fn) { callbacks.afterExtract = std::move(fn); }
  void SetProgress(ProgressFn fn) { callbacks.progress = std::move(fn); }
  void SetReplaceQuery(ReplaceQueryFn fn) { callbacks.replaceQuery = std::move(fn); }
  void SetAfterMember(AfterMemberFn fn) { callbacks.afterMember = std::move(fn); }
  void SetMemberComment(MemberCommentFn fn) { callbacks.memberComment = std::move(fn); }
  // Empties every slot (and the member folder below).
  void ClearCallbacks() {
    callbacks = EngineCallbacks{};
    memberFolder = nullptr;
    memberReport = nullptr;
    deleteQuery = nullptr;
  }
  // (entry) -> delete it? Asked by DeleteMembers for each member its name list selects, before it is
  // announced; false keeps it. The list matches the 1252 form of a name, which two stored names may share:
  // a caller that chose members by their stored names keeps the others so. None: every member selected goes.
  using DeleteQueryFn = std::function<bool(const ZipEntry& entry)>;
  void SetDeleteQuery(DeleteQueryFn fn) { deleteQuery = std::move(fn); }
  // (entry, folder) -> take the member? Where each member of ExtractSelected goes: called on the caller's
  // thread for every selected entry in list order (directory entries too, which are then passed over), before
  // anything else is asked or done for it, with folder set to the destination; the member goes to the DOS
  // folder it leaves there (at most 79 characters). False leaves the member out, as ExtractQuery does. None:
  // every member goes to the destination.
  using MemberFolderFn = std::function<bool(const ZipEntry& entry, std::string& folder)>;
  void SetMemberFolder(MemberFolderFn fn) { memberFolder = std::move(fn); }
  // (entry): the report of a selected entry begins. Called on the caller's thread in list order: for a member
  // after ExtractQuery agreed (or when its output was refused), before BeforeMember; for a directory entry,
  // and for a member the member folder call-back left out, where that member would have been reported. It
  // lets a caller say in order what the member folder call-back found, which may run ahead with workers.
  using MemberReportFn = std::function<void(const ZipEntry& entry)>;
  void SetMemberReport(MemberReportFn fn) { memberReport = std::move(fn); }
  // While ExtractSelected runs, from ExtractQuery to AfterExtract: the folder of the member in hand, as the
  // member folder call-back gave it (the destination without one).
  const std::string& MemberFolder() const { return memberFolderText; }
  // The same time: the entry of the member in hand.
  const ZipEntry* MemberEntry() const { return memberEntry; }

  // --- Extraction and testing -----------------------------------------------------------------------
  void SetDestination(const std::string& dir);
  void SetTestOnly(bool on) { testOnly = on; }  // decode and verify, write nothing
  // Threads that decode members at once in ExtractSelected (1, the default: the members one after another on
  // the caller's thread; 0 counts as 1). With more, each member is still asked about, announced, reported
  // and finished on the caller's thread in list order, and the run stops where the one-thread run would:
  // members after the one that ended it are neither reported nor left on disk. Only ExtractQuery may come
  // early: for a member whose output name is free (or in a test run) it is asked while members before it
  // are still being decoded; for one whose name is taken, after every member before it was reported, as the
  // one-thread run asks it.
  void SetWorkers(unsigned count) { workers = count == 0 ? 1 : count; }
  unsigned Workers() const { return workers; }
  // The last member decoded completely but its CRC-32 (or size) is wrong; for AfterExtract call-backs.
  bool CrcFailed() const { return crcFailed; }
  void ExtractByName(const std::string& spec);
  void ExtractMatching(const SpecList& specs);
  void ExtractSelected(const EntryList& list);
  void ExtractMember(const CentralFields& central, const std::string& outPath);
  // The destination followed by the bare file name of the whole member name (what follows its last '/',
  // '\\' or ':').
  std::string OutputPath(std::string_view name) const;
  // While ExtractSelected runs, from ExtractQuery to AfterExtract: the bare file name of the member in hand as
  // the host stores it (UTF-8). The output file is created under this name in the destination, whatever its
  // length; the output path the call-backs are given shows it as DOS text.
  const std::string& MemberHostName() const { return memberHostName; }

  // With on set (csk), extraction writes by host names below a host directory instead of DOS paths: the
  // next SetDestination takes a host path of any length and opens it as a directory (its result in
  // LastEngineError); each member goes to its whole stored name made safe (SafeMemberPath) below it, the
  // folders made as needed and never entered through a symbolic link (19966; 19967 for an entry that is no
  // folder); directory entries become folders and reach ExtractQuery's neighbours as members: AfterExtract
  // is called for them (ExtractQuery and BeforeMember are not). The call-backs' output path is the host
  // path, destination and member path joined by '/'. Members made by Unix get their stored permission bits
  // (never setuid, setgid or sticky); directory entries get theirs, and their time, once the run's members
  // are written. A stored symbolic link becomes a link when its target stays inside the destination
  // (LinkStaysInside), else a file holding the target (MemberNote). Off (the program): DOS paths. This is
  // apart from SetHostNames, which is the writer's: the program may store host names (HostNames=Yes) while
  // its extraction keeps to DOS paths.
  void SetHostPaths(bool on);
  // With host paths: every member under its bare name in the destination, and no folders made.
  void SetJunkFolders(bool on) { junkFolders = on; }
  // With host paths, while ExtractSelected runs: the member's path below the destination ('/' between its
  // host names), and what lies there now (the name not followed): false when nothing does, also when a
  // folder on the way is missing or no folder.
  const std::string& MemberHostPath() const { return memberHostPath; }
  bool MemberOutputInfo(HostEntry& entry);
  // For AfterExtract: the note on the member, a stored link's target, and, after 19966 or 19967, the path
  // below the destination of the entry where a folder was wanted.
  MemberNote LastMemberNote() const { return memberNote; }
  const std::string& MemberLinkTarget() const { return memberLinkTarget; }
  const std::string& MemberRefusedAt() const { return memberRefusedAt; }

  // --- Writer: creating and rewriting archives ---------------------------------------------------------
  // Every operation sets the error; a failed rewrite leaves the old archive as it was.
  void SetMethodPreference(MethodPreference preference) { methodPreference = preference; }
  void SetDeflateLevel(int level) {  // 1 to 9; other values leave the level unchanged
    if (level >= 1 && level <= 9) deflateLevel = static_cast<uint8_t>(level);
  }
  // Threads that compress members while the writer writes (1 to 64; 1, the default, compresses on the
  // caller's thread alone). Call-backs keep their order and run on the caller's thread either way, and a
  // member below 4 MiB gets the same bytes; a larger deflated member is cut into 1 MiB pieces compressed
  // apart (one valid stream, a few bytes larger).
  void SetCompressionWorkers(int workers) { compressionWorkers = workers < 1 ? 1 : (workers > 64 ? 64 : workers); }
  // Deflate with the thorough compressor (deflate_optimal.h): a 32 KiB reach and a priced parse, smaller and
  // slower than the lazy matcher. Off unless asked for.
  void SetOptimalDeflate(bool on) { optimalDeflate = on; }
  bool OptimalDeflate() const { return optimalDeflate; }
  int CompressionWorkers() const { return compressionWorkers; }
  // With on set, CreateArchive builds the archive in workDir under the same file name (WorkArchivePath) and
  // notes the path asked for (FinalArchivePath) for the caller to copy the finished archive to.
  void SetFloppyTarget(bool on, const std::string& workDir);
  const std::string& FinalArchivePath() const { return finalArchivePath; }
  const std::string& WorkArchivePath() const { return workArchivePath; }
  // Rewrites the current archive: its members copied, then the files of specs compressed and appended.
  void ZipFiles(const SpecList& specs);
  // The same with host names on: the archive's members copied, then the sources compressed and appended
  // (those whose stored name, letter case aside, is already a member's are skipped, as is the archive).
  void ZipHostFiles(const std::vector<HostSource>& sources);
  // Rewrites the current archive with each member for which ReplaceQuery names a file recompressed from it
  // in its place; nothing is added.
  void RefreshMembers();

  // --- Maintenance: removing members, member comments, the archive comment -----------------------------
  // Remove matching members; offer matching members to MemberComment; replace the archive comment in place
  // (the archive is closed afterwards).
  void DeleteMembers(const SpecList& specs);
  void RewriteComments(const SpecList& specs);
  void SetArchiveComment(const uint8_t* text, uint16_t length);

  // The name the archive of this path takes while it is rewritten: its directory and its base name (the
  // file name up to its first dot) with the extension ".!!!": C:\DATA\BACKUP.ZIP gives C:\DATA\BACKUP.!!!
  // and C:\DATA\backup.2024.zip gives C:\DATA\backup.!!!. Needs no open archive.
  static std::string TemporaryPath(const std::string& path);
  // True while a file of that name exists that no running rewrite holds: an earlier rewrite was interrupted,
  // that file may be the only copy of the old archive, and no rewrite of the archive starts
  // (kErrWorkFileExists). A rewrite of an archive reached through a symbolic link looks beside the file the
  // link leads to.
  static bool TemporaryCopyExists(const std::string& path);

  // --- Repair: the members of a damaged archive recovered into a new one (salvage.cpp) -------------------
  // Closes the current archive, reads input (opened for reading only, never changed) and writes every member
  // whose data decodes with the right size and CRC-32 into a new archive at output, through a temporary name
  // that takes output's name only when the archive is complete; report says member by member what was
  // recovered and what was lost. An existing output is refused (9963) unless replaceOutput; output may not
  // be the input by any name (19964) nor a directory (19963). 0 when the new archive was written, 19906 when
  // no member could be recovered (nothing is written), else the failure, and no output file is left.
  void SalvageArchive(const std::string& input, const std::string& output, bool replaceOutput,
                      SalvageReport& report);

  // --- Memory -------------------------------------------------------------------------------------------
  // Every engine allocation comes from here; a block handed to the engine (a MemberComment's comment) must
  // too. Tests make its allocations fail.
  EngineMemory& Memory() { return memory; }

 private:
  friend class ScopedEntryList;
  friend class ScopedSpecList;
  friend class EngineInternals;  // the engine tests' view of the working state (engine_internals.h)
  friend class Salvager;         // the repair's scan over a damaged archive (salvage.cpp)

  // Lists.
  void NewEntryList(EntryList& list) { list = EntryList{}; }
  void FreeEntryList(EntryList& list);
  // Takes ownership of comment and extra (released with the entry, also when this fails). False: no memory.
  // unicodeName: the name of a matching Unicode path field, kept beside the stored one (empty: none).
  bool AppendEntry(EntryList& list, const CentralFields& central, std::string_view name, uint8_t* comment,
                   uint8_t* extra, std::string_view unicodeName = std::string_view());
  // Releases one entry with its blocks (after it has been unlinked).
  void ReleaseEntry(ZipEntry* entry);
  void NewSpecList(SpecList& list) { list = SpecList{}; }
  void FreeSpecList(SpecList& list);
  bool AddSpecNode(SpecList& list, std::string_view spec, bool expand);

  // Directory reading.
  // What a walk over the central headers does with the members that match: appends them to the list
  // (ReadDirectory), only counts them (the first walk of ReadDirectoryInParts), or appends them and hands the
  // list over through part each time it holds partSize of them.
  struct DirectoryWalk {
    bool keep = true;
    uint32_t partSize = 0;                       // 0: the list is not handed over
    const std::function<bool()>* part = nullptr;
    uint32_t matched = 0;                        // members that matched, in every part
    uint64_t reached = 0;                        // end of the last matching member's local header and data
    bool ordered = true;                         // the matching members lie in offset order
    bool stopped = false;                        // part asked to stop
  };
  void ReadDirectoryBody(EntryList& list, const SpecList& specs, DirectoryWalk& walk);
  void ReadDirectoryInPartsBody(ScopedEntryList& list, const SpecList& specs, uint32_t partSize,
                                const std::function<bool()>& part);
  // Reads central headers from in until the end record's signature, taking the members that match specs.
  template <class Input>
  uint16_t WalkDirectory(Input& in, EntryList& list, const SpecList& specs, DirectoryWalk& walk);
  // Hands the list over to walk.part and empties it; false when part asked to stop.
  bool HandOverPart(EntryList& list, DirectoryWalk& walk);
  // Locates the end record (or reuses endRecordPos), sets memberCount, leaves the read position just after
  // the end record's signature. Returns the result (also in lastError).
  uint16_t FindEndRecord();
  // The file offset of the end record by today's readers' rule, or -1 (see directory.cpp).
  int64_t StrictEndRecord(uint64_t size);
  // True when two members of the list take bytes of one another (local header and data).
  bool MembersOverlap(const EntryList& list);
  // Advances the input archive's read position by n bytes; nothing for n <= 0. Returns the I/O result.
  uint16_t SkipInput(int64_t n);
  // Reads the Zip64 end record that the locator before the end record names (or that lies before the
  // locator, with leading data): member count, directory size and offset. Returns the result.
  uint16_t ReadZip64End(int64_t recordAt);
  // Exact read from the input archive: fewer bytes than asked is 100.
  uint16_t ReadInput(void* buffer, uint32_t count);
  void ReleaseArchiveComment();

  // Extraction.
  void ExtractSelectedBody(const EntryList& list);
  // ExtractSelectedBody with members decoded by worker threads (extract_workers.cpp), and one member's
  // decoding there (job: that file's Job).
  void ExtractSelectedInParallel(const EntryList& list);
  // With host paths, the caller's steps for one member before it goes to a worker (job): its path, its
  // refusal, the question, its folders made. drain reports every member in flight (false: the run ends).
  // space: the free space where the members go as last seen, the bytes in flight then, and the bytes
  // handed over since.
  enum class HostHandOver { kTake, kLeave, kEnd };
  struct FreeSpaceSeen {
    bool known = false;
    uint64_t free = 0;
    uint64_t inFlightThen = 0;
    uint64_t handedSince = 0;
  };
  HostHandOver HandOverHost(void* job, const std::function<bool()>& drain, std::set<std::string>& namesInFlight,
                            uint64_t& writing, size_t inFlight, FreeSpaceSeen& space);
  void DecodeJobBody(void* job, std::mutex& servicesLock, const std::function<bool(uint64_t, uint64_t)>& progress);
  // ExtractMember with the read position to restore: remembered when known is set, else asked for and kept
  // there for the next member of a run.
  // hostName: none, or the output file's host name in destinationDir (outPath then only names it).
  void ExtractMemberAt(const CentralFields& central, const std::string& outPath, const std::string* hostName,
                       uint64_t& remembered, bool& known);
  // The steps of one member that the caller's thread takes in every run, also when workers decode: why a
  // member cannot be decoded at all (its method, encryption, no archive; 0 when it can); the output file
  // created (0, or the member's result); and the output file given its stamp, closed, and removed when the
  // member failed (error: the member's result so far; the result afterwards).
  uint16_t MemberRefusal(const CentralFields& central) const;
  // dir: the folder a host name is created in (the member's destination).
  uint16_t CreateOutput(const std::string& dir, const std::string& outPath, const std::string* hostName,
                        DosFile& output);
  uint16_t FinishOutput(const std::string& dir, DosFile& output, const std::string& outPath,
                        const std::string* hostName, DosDateTime stamp, uint16_t error);
  // FinishOutput's two steps: the stamp (and a host mode other than 0, once the file is complete) and the
  // close (the result afterwards), and the removal. Only the removal (like the creation) uses the file
  // services' name tables; the first step touches the file alone.
  static uint16_t CloseOutput(DosFile& output, DosDateTime stamp, uint16_t error, uint32_t mode = 0);
  static void RemoveOutput(const std::string& dir, const std::string& outPath, const std::string* hostName);
  // Sets destinationDir (and the member's folder text) for one entry through the member folder call-back, and
  // puts the destination back when it goes; Take is false when the call-back leaves the member out.
  class MemberDestination {
   public:
    explicit MemberDestination(Engine& engine) : engine_(engine), base_(engine.destinationDir) {}
    ~MemberDestination() { engine_.destinationDir = base_; }
    MemberDestination(const MemberDestination&) = delete;
    MemberDestination& operator=(const MemberDestination&) = delete;
    bool Take(const ZipEntry& entry);

   private:
    Engine& engine_;
    std::string base_;
  };
  // Decodes the member's data into the output file, or only verifies it. preloaded: the member's whole data,
  // already in readBuffer; or none, and the read position is at its first byte. crc and produced: the CRC-32
  // register and the byte count of the decoded data. capture: none, or a text the data is appended to (a
  // stored link's target).
  void DecodeMember(DosFile* output, uint8_t* readBuffer, uint8_t* outBuffer, const uint8_t* preloaded,
                    uint32_t& crc, uint64_t& produced, std::string* capture = nullptr);
  // Host paths (SetHostPaths): one entry of the run, a file, a link or a directory entry, with its
  // call-backs; false when AfterExtract asked to stop.
  bool ExtractHostEntry(const ZipEntry& entry, uint64_t& remembered, bool& known);
  // The entry's host path set as the member in hand (memberFolders, memberHostName, memberHostPath; its
  // notes cleared); returns the output path, the destination joined with the member's path.
  std::string TakeHostMember(const ZipEntry& entry);
  // A directory entry of the member in hand: its folder made, its mode and time kept for the end. 0, or the
  // result.
  uint16_t MakeHostDirectory(const CentralFields& central);
  // Why the file member in hand is refused before it is asked about (no name, a link or a file on its
  // folders' way, a name that leads to the archive being read); 0 when it is not.
  uint16_t HostMemberRefusal();
  // The folder of the member in hand (memberFolders below the destination), opened, made when create is set;
  // the last one opened is kept for the members after it. 0, or the result (19966, 19967 with
  // memberRefusedAt set).
  uint16_t OpenMemberFolder(bool create, const HostFolder*& folder);
  // Creates the member's output file in its folder.
  uint16_t CreateHostOutput(DosFile& output);
  // A stored link decoded into target: the link made, or a file holding the target. Sets lastError.
  void WriteHostLink(const std::string& target);
  // Gives the directory entries of the run their modes and times, deepest first.
  void FinishHostFolders();

  // Writer internals.
  bool AllocateWriteBuffers();  // false: nothing is held and lastError is 8
  void FreeWriteBuffers();
  void ZipFilesBody(const SpecList& specs, ScopedEntryList& list);
  void CopyPass(ScopedEntryList& list);
  void AddPass(const SpecList& specs, EntryList& list);
  // The add pass over the expanded files.
  void AddFiles(const SpecList& files, EntryList& list);
  // The add pass over host sources (host_sources.cpp).
  void AddHostFiles(const std::vector<HostSource>& sources, EntryList& list);
  // Opens a source of the add pass and describes it for CompressMember (size, stamp, attributes, method);
  // false with lastError set when it cannot be read. skip: the source is the archive being written.
  bool OpenHostSource(const HostSource& source, bool& skip);
  uint16_t PreferredMethod() const;  // the method code methodPreference asks for
  // Reads the old archive's whole directory with comments and extra fields (also for an empty archive).
  void ReadAllMembers(ScopedEntryList& list);
  // Compresses the open source file into a new member described by entry (its name is the stored name).
  void CompressMember(ZipEntry& entry);
  // Fills sourceSize, sourceStamp and sourceAttributes from the open source; the result of the look.
  uint16_t TakeSourceInfo();
  void StoreSource(bool rewind);  // rewind: the source was read from, start it again
  // What the add pass prepares ahead of the member it writes (writer.cpp); present while a run has workers.
  struct WriteAhead;
  struct AheadItem;
  bool StartAheadJob(AheadItem& item);
  bool TakePrepared(uint64_t index, bool& skip);
  // The host add pass's files after the one at index prepared ahead (host_sources.cpp).
  void PrepareHostAhead(const std::vector<HostSource>& sources, uint64_t index,
                        const std::unordered_set<std::string>& names);
  // The member's data from its job: Progress replayed, the output written. The encoder's result.
  EncodeResult AwaitMemberJob(CompressJob& job);
  // A large source deflated in pieces by the workers, read here and written in order. The result.
  EncodeResult DeflateInPieces();
  EncodeResult DeflatePiecesHere();
  bool StartAheadPieces(AheadItem& item);
  bool GetsAheadJobs(uint64_t size) const;
  // The size from which a deflated member goes in pieces, and theirs (see write_pipeline.h).
  uint64_t PieceThreshold() const;
  uint32_t PieceSize() const;
  // The name a file of this full path is stored under, in backslash form, after the option word's rules.
  std::string StoredName(const std::string& fullPath) const;
  void RemoveEntry(EntryList& list, ZipEntry* entry);
  // The same when the entry before it (none for the head) is known: no walk along the list.
  void RemoveEntryAfter(EntryList& list, ZipEntry* previous, ZipEntry* entry);
  // Gives the entry the comment a MemberComment call-back handed back (none when length is 0).
  void TakeComment(ZipEntry& entry, uint8_t* comment, uint16_t length);
  // The frame shared by DeleteMembers and RewriteComments: the old directory, each entry deleted or
  // offered for a comment and copied, the new directory, commit or rollback.
  void MaintenanceRewrite(const SpecList& specs, bool deleting);

  // Whether a rewrite may begin beside the ".!!!" name workPath: 0 when no file has it; 9965 for the file of
  // an interrupted rewrite, which no rewrite holds (it may be the only copy of an archive); 32 for the file
  // of a rewrite that runs now.
  static uint16_t WorkFileResult(const std::string& workPath);
  // Rewrite routines shared by the writer and maintenance (rewrite.cpp).
  void PrepareRewrite();
  void CopyMember(ZipEntry& entry);
  void WriteDirectory(const EntryList& list);
  void CommitRewrite();
  void RollbackRewrite();
  // Advances the output archive's write position by n bytes; nothing for n <= 0. Returns the I/O result.
  uint16_t SkipOutput(int64_t n);
  // Writes n bytes to the output archive and counts them in bytesWritten; true when lastError is 0.
  bool WriteOut(const void* bytes, uint32_t n);

  // ===== State ==========================================================================================
  EngineMemory memory;  // every engine allocation comes from here
  EntryPool entryPool;  // the memory of every entry list's entries (from memory)
  uint16_t lastError = 0;
  uint16_t options = kInitialOptions;
  EngineCallbacks callbacks;

  // The current archive.
  DosFile archive;                  // open for reading and writing (reading only when archiveReadOnly)
  bool archiveReadOnly = false;     // the file refused write access; it was opened for reading
  std::string archivePath;          // at most 79 characters
  int64_t endRecordPos = -1;        // just after the end record's signature; -1 until located
  bool endRecordExact = false;      // the record was found by the exact rule (StrictEndRecord)
  EndRecord endRecord;              // the end record after its signature
  uint32_t memberCount = 0;         // the end record's total entry count (the Zip64 end record's)
  uint64_t directoryOffset = 0;     // where the first central header starts, as stored
  uint64_t directorySize = 0;       // bytes of central headers, as stored
  int64_t directoryEnd = -1;        // where the central headers end: the (Zip64) end record's position
  uint64_t archiveShift = 0;        // bytes of leading data not counted in the stored offsets
  uint64_t totalUncompressed = 0;   // uncompressed sizes of every central header read by ReadDirectory
  uint8_t* archiveComment = nullptr;  // the whole stored comment, held while kOptKeepExtras is set
  uint16_t archiveCommentLength = 0;  // bytes in archiveComment
  char commentText[kCommentTextSize] = {};        // the comment's first 8128 bytes and a zero byte
  DosShare archiveShare = DosShare::kDenyWrite;  // the share mode the archive was opened in

  // Extraction.
  std::string destinationDir;  // prefix of every output path; ends in '\' or ':' unless empty
  bool testOnly = false;       // decode and verify, write nothing
  bool crcFailed = false;      // the last member decoded completely but its CRC-32 (or size) is wrong
  CentralFields member;        // the member being extracted
  std::string memberHostName;  // its bare name as the host stores it, during ExtractSelected
  unsigned workers = 1;        // threads that decode members in ExtractSelected
  MemberFolderFn memberFolder;   // where each member goes; none: the destination
  MemberReportFn memberReport;   // the report of an entry begins
  DeleteQueryFn deleteQuery;     // a selected member is deleted
  std::string memberFolderText;  // the folder of the member in hand, during ExtractSelected
  const ZipEntry* memberEntry = nullptr;  // the member in hand, during ExtractSelected
  // Host paths.
  bool hostPaths = false;
  bool junkFolders = false;
  HostFolder hostDestination;               // the destination, opened by SetDestination
  std::vector<std::string> memberFolders;   // the member's folders below it
  std::string memberHostPath;               // the member's path below it, '/' between names
  std::shared_ptr<HostFolder> memberFolderOpen;  // the folder last opened for a member (workers share it)
  // The folders on the way to it, one per level below the destination (kFolderChainDepth at most), and
  // their names.
  static constexpr size_t kFolderChainDepth = 64;
  std::vector<std::shared_ptr<HostFolder>> folderChain;
  std::vector<std::string> folderChainNames;
  std::string memberFolderKey;              // its folders joined by '/', with a '/' after each; valid when open
  MemberNote memberNote = MemberNote::kNone;
  std::string memberLinkTarget;
  std::string memberRefusedAt;
  struct PendingFolder {                    // a directory entry's folder, to get its mode and time at the end
    std::vector<std::string> folders;
    uint32_t mode = 0;                      // 0: none stored
    DosDateTime stamp = 0;
  };
  std::vector<PendingFolder> pendingFolders;

  // Writer.
  bool archiveIsNew = false;
  bool refreshOnly = false;
  MethodPreference methodPreference = MethodPreference::kDeflate;
  uint8_t deflateLevel = 5;      // 1 to 9
  uint16_t implodeLazy = 4;
  uint16_t implodeChain = 4;
  bool floppyTarget = false;        // CreateArchive builds the archive in workDir
  std::string workDir;              // the work directory (TMP or ZWORK)
  std::string finalArchivePath;     // where the caller copies a work-directory archive to
  std::string workArchivePath;      // the archive built in the work directory

  DosFile output;                   // the new archive while a rewrite runs
  ArchiveOutput archiveOutput;      // every write to output goes through its buffer
  bool outputCreated = false;       // PrepareRewrite created output in this rewrite
  bool archiveRenamed = false;      // PrepareRewrite gave the old archive its temporary name
  std::string temporaryPath;        // that temporary name
  std::string rewritePath;  // the file a rewrite replaces: archivePath, or the file its symbolic link leads to
  DosFile source;                   // the file being compressed (read only)
  uint16_t memberMethod = 0;        // 0 store, 1 shrink, 6 implode, 8 deflate
  uint16_t memberFlags = 0;
  uint16_t nameFlags = 0;           // flag bits of the name's character set for the member CompressMember makes
  uint8_t textFlag = 0;
  bool hostNames = false;                     // see SetHostNames
  bool storeLinks = false;                    // see SetStoreLinks
  const std::vector<HostSource>* hostSources = nullptr;  // the sources of ZipHostFiles while it runs
  HostFileId outputId, archiveId;  // of output and archive during the host add pass: never sources
  std::string sourceText;                     // a link's target text, stored in place of a file's bytes
  bool sourceIsText = false;                  // the member's data is sourceText
  uint64_t sourceSize = 0;
  DosDateTime sourceStamp = 0;
  uint8_t sourceAttributes = 0;
  uint64_t bytesRead = 0;
  uint64_t bytesWritten = 0;
  uint32_t crc = 0;
  int compressionWorkers = 1;
  bool optimalDeflate = false;  // see SetOptimalDeflate
  WriteAhead* ahead = nullptr;      // while ZipFiles runs with workers
  CompressJob* memberJob = nullptr;  // the prepared compression of the member CompressMember makes, if any
  uint16_t memberReadResult = 0;    // reading the source for that job failed with this
  bool sourceWasRead = false;       // the source has been read from (for a job)
  EngineArray<uint8_t> readBuffer;  // source blocks for the store method
  EngineArray<uint8_t> copyBuffer;  // member copies
};

inline void ScopedEntryList::Free() { engine_.FreeEntryList(*this); }
inline void ScopedSpecList::Free() { engine_.FreeSpecList(*this); }

}  // namespace csk
