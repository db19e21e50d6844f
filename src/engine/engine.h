// The ZIP engine's state and operations for one current archive: opening it and reading its directory,
// file-spec lists and the option word, the call-back slots, extraction and testing. The program owns one
// Engine, every test makes its own; nothing is global. Every operation reports its outcome in lastError
// (0, an engine code of engine_errors.h, or a DOS file-service result) and never throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/archive_output.h"
#include "engine/callbacks.h"
#include "engine/codec_io.h"
#include "engine/directory.h"
#include "engine/engine_memory.h"
#include "engine/spec_list.h"
#include "engine/zip_format.h"
#include "platform/files/dos_files.h"

namespace csk {

// Option word bits.
constexpr uint16_t OPT_KEEP_COMMENTS = 0x0004;  // ReadDirectory keeps member comments
constexpr uint16_t OPT_NAME_ONLY = 0x0008;      // the writer stores file names without directories
constexpr uint16_t OPT_STRIP_DRIVE = 0x0400;    // the writer drops a leading drive from stored names
constexpr uint16_t OPT_STRIP_PARENT = 0x0800;   // the writer drops a leading ".." from stored names
constexpr uint16_t OPT_KEEP_EXTRAS = 0x8000;    // ReadDirectory keeps extra fields and the archive comment
constexpr uint16_t kInitialOptions = OPT_STRIP_PARENT;

// Extraction reads a member's compressed data in blocks of this size (a multiple of the 4096-byte blocks
// that the stored method reports progress for).
constexpr uint32_t kExtractReadBlock = 32768;
static_assert(kExtractReadBlock % kInBlockSize == 0);

// Whether a rewrite may begin beside the ".!!!" name workPath: 0 when no file has it; 9965 for the file of
// an interrupted rewrite, which no rewrite holds (it may be the only copy of an archive); 32 for the file of
// a rewrite that runs now.
uint16_t WorkFileResult(const std::string& workPath);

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
  void CloseArchive();

  void NewEntryList(EntryList& list) { list = EntryList{}; }
  void FreeEntryList(EntryList& list);
  // Takes ownership of comment and extra (released with the entry, also when this fails). False: no memory.
  bool AppendEntry(EntryList& list, const CentralFields& central, std::string_view name, uint8_t* comment,
                   uint8_t* extra);
  // Releases one entry with its blocks (after it has been unlinked).
  void ReleaseEntry(ZipEntry* entry);
  // Appends the members whose names match specs (empty: all), sets memberCount, totalUncompressed,
  // endRecord and ArchiveCommentText, and with OPT_KEEP_EXTRAS holds the archive comment in archiveComment.
  void ReadDirectory(EntryList& list, const SpecList& specs);

  // Locates the end record (or reuses endRecordPos), sets memberCount, leaves the read position just after
  // the end record's signature. Returns the result (also in lastError).
  uint16_t FindEndRecord();
  // Reads one central header after its signature: the 42 fields, the name (cut to 79), and the extra
  // field and comment as blocks (kept by option) or skipped. Blocks are none when not kept.
  uint16_t ReadCentralHeader(CentralFields& central, char* name, uint8_t& nameSize, uint8_t*& comment,
                             uint8_t*& extra);
  // Reads a stored name of storedLength bytes, keeping the first 79.
  uint16_t ReadName(uint16_t storedLength, char* name, uint8_t& nameSize);
  // Advances the input archive's read position by n bytes; nothing for n <= 0. Returns the I/O result.
  uint16_t SkipInput(int64_t n);
  // Exact read from the input archive: fewer bytes than asked is 100.
  uint16_t ReadInput(void* buffer, uint32_t count);
  // Releases archiveComment.
  void ReleaseArchiveComment();

  // --- File-spec lists and options ------------------------------------------------------------------
  void NewSpecList(SpecList& list) { list = SpecList{}; }
  bool AddSpec(SpecList& list, std::string_view spec) { return AddSpecNode(list, spec, true); }
  bool AddExactName(SpecList& list, std::string_view path) { return AddSpecNode(list, path, false); }
  void FreeSpecList(SpecList& list);
  void ExpandSpecs(const SpecList& specs, SpecList& files);
  void SetOptions(uint16_t bits) { options = static_cast<uint16_t>(options | bits); }
  void ClearOptions(uint16_t bits) { options = static_cast<uint16_t>(options & ~bits); }
  bool TestOptions(uint16_t bits) const { return (options & bits) == bits; }

  // --- Call-backs -------------------------------------------------------------------------------------
  void SetExtractQuery(ExtractQueryFn fn) { callbacks.extractQuery = std::move(fn); }
  void SetBeforeMember(BeforeMemberFn fn) { callbacks.beforeMember = std::move(fn); }
  void SetAfterExtract(AfterExtractFn fn) { callbacks.afterExtract = std::move(fn); }
  void SetProgress(ProgressFn fn) { callbacks.progress = std::move(fn); }
  void SetReplaceQuery(ReplaceQueryFn fn) { callbacks.replaceQuery = std::move(fn); }
  void SetAfterMember(AfterMemberFn fn) { callbacks.afterMember = std::move(fn); }
  void SetMemberComment(MemberCommentFn fn) { callbacks.memberComment = std::move(fn); }

  // --- Extraction and testing -----------------------------------------------------------------------
  void SetDestination(const std::string& dir);
  void ExtractByName(const std::string& spec);
  void ExtractMatching(const SpecList& specs);
  void ExtractSelected(const EntryList& list);
  void ExtractMember(const CentralFields& central, const std::string& outPath);
  // destinationDir followed by the bare file name of the member name, cut to 79 characters.
  std::string OutputPath(std::string_view name) const;

  uint16_t LastEngineError() const { return lastError; }

  // --- State ------------------------------------------------------------------------------------------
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
  EndRecord endRecord;              // the end record after its signature
  uint16_t memberCount = 0;         // the end record's total entry count
  uint32_t totalUncompressed = 0;   // uncompressed sizes of every central header read by ReadDirectory
  uint8_t* archiveComment = nullptr;  // the whole stored comment, held while OPT_KEEP_EXTRAS is set
  uint16_t archiveCommentLength = 0;  // bytes in archiveComment
  char ArchiveCommentText[kCommentTextSize] = {};  // the comment's first 8128 bytes and a zero byte
  DosShare archiveShare = DosShare::kDenyWrite;    // the share mode the archive was opened in

  // Extraction.
  std::string destinationDir;  // prefix of every output path; ends in '\' or ':' unless empty
  bool testOnly = false;       // decode and verify, write nothing
  bool crcFailed = false;      // the last member decoded completely but its CRC-32 (or size) is wrong
  CentralFields member;        // the member being extracted

  // ===== Writer: creating and rewriting archives (writer.cpp, rewrite.cpp) and maintenance ==========
  // (maintenance.cpp). Every operation sets lastError; a failed rewrite leaves the old archive as it was.

  // Creates an empty archive (default extension ZIP) and makes it current. 9963 when the file exists. With
  // floppyTarget set the archive is built in workDir under the same file name (workArchivePath) and the
  // path asked for is noted as finalArchivePath for the caller to copy to.
  void CreateArchive(const std::string& path);
  // Rewrites the current archive: its members copied (or, with refreshOnly, replaced where ReplaceQuery
  // names a newer file), then the files of specs compressed and appended.
  void ZipFiles(const SpecList& specs);
  void RefreshMembers();
  void SetMethodPreference(uint8_t preference) { methodPreference = preference; }
  void SetDeflateLevel(int level) {
    if (level >= 1 && level <= 9) deflateLevel = static_cast<uint8_t>(level);
  }
  // Maintenance: remove matching members; offer matching members to MemberComment; replace the archive
  // comment in place (the archive is closed afterwards).
  void DeleteMembers(const SpecList& specs);
  void RewriteComments(const SpecList& specs);
  void SetArchiveComment(const uint8_t* text, uint16_t length);

  // Rewrite routines shared by the writer and maintenance.
  void PrepareRewrite();
  void CopyMember(ZipEntry& entry);
  void WriteDirectory(const EntryList& list);
  void CommitRewrite();
  void RollbackRewrite();
  // Advances the output archive's write position by n bytes; nothing for n <= 0. Returns the I/O result.
  uint16_t SkipOutput(int64_t n);
  // Writes n bytes to the output archive and counts them in bytesWritten; true when lastError is 0.
  bool WriteOut(const void* bytes, uint32_t n);
  // Compresses the open source file into a new member described by entry (its name is the stored name).
  void CompressMember(ZipEntry& entry);
  // Fills sourceSize, sourceStamp and sourceAttributes from the open source; the result of the look.
  uint16_t TakeSourceInfo();
  // The ".!!!" name the archive takes while it is rewritten.
  std::string TemporaryPath() const;
  // The name a file of this full path is stored under, in backslash form, after the option word's rules.
  std::string StoredName(const std::string& fullPath) const;
  // The whole stored name of an entry (the entry itself keeps at most 79 characters).
  std::string FullName(const ZipEntry& entry) const;

  bool archiveIsNew = false;
  bool refreshOnly = false;
  uint8_t methodPreference = 0;  // 1 store, 2 shrink, 3 implode, 0 and 4 deflate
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
  DosFile source;                   // the file being compressed (read only)
  uint16_t memberMethod = 0;        // 0 store, 1 shrink, 6 implode, 8 deflate
  uint16_t memberFlags = 0;
  uint8_t textFlag = 0;
  uint32_t sourceSize = 0;
  DosDateTime sourceStamp = 0;
  uint8_t sourceAttributes = 0;
  uint32_t bytesRead = 0;
  uint32_t bytesWritten = 0;
  uint32_t crc = 0;
  EngineArray<uint8_t> readBuffer;  // source blocks for the store method
  EngineArray<uint8_t> copyBuffer;  // member copies
  // Stored names longer than the 79 characters an entry keeps, by entry, so that rewrites keep them whole.
  std::unordered_map<const ZipEntry*, std::string> fullNames;
  std::string rewritePath;  // the file a rewrite replaces: archivePath, or the file its symbolic link leads to

 private:
  bool AddSpecNode(SpecList& list, std::string_view spec, bool expand);
  void ReadDirectoryBody(EntryList& list, const SpecList& specs);
  void ExtractSelectedBody(const EntryList& list);
  // ExtractMember with the read position to restore: remembered when known is set, else asked for and kept
  // there for the next member of a run.
  void ExtractMemberAt(const CentralFields& central, const std::string& outPath, uint32_t& remembered, bool& known);
  // Decodes the member's data into the output file, or only verifies it. preloaded: the member's whole data,
  // already in readBuffer; or none, and the read position is at its first byte. crc and produced: the CRC-32
  // register and the byte count of the decoded data.
  void DecodeMember(DosFile* output, uint8_t* readBuffer, uint8_t* outBuffer, const uint8_t* preloaded,
                    uint32_t& crc, uint32_t& produced);
  void CopyStored(DosFile* output, uint8_t* buffer, uint32_t bufferSize, const uint8_t* preloaded, uint32_t& crc,
                  uint32_t& produced);

  // Writer internals.
  bool AllocateWriteBuffers();  // false: nothing is held and lastError is 8
  void FreeWriteBuffers();
  void ZipFilesBody(const SpecList& specs, EntryList& list);
  void CopyPass(EntryList& list);
  void AddPass(const SpecList& specs, EntryList& list);
  // The add pass over the expanded files (AddPass owns and releases that list).
  void AddFiles(const SpecList& files, EntryList& list);
  // Reads the old archive's whole directory with comments and extra fields (also for an empty archive).
  void ReadAllMembers(EntryList& list);
  // Fills fullNames for entries whose stored names were cut when read.
  void LoadFullNames(const EntryList& list);
  void StoreSource(bool rewind);  // rewind: the source was read from, start it again
  void RemoveEntry(EntryList& list, ZipEntry* entry);
  // The same when the entry before it (none for the head) is known: no walk along the list.
  void RemoveEntryAfter(EntryList& list, ZipEntry* previous, ZipEntry* entry);
  // Gives the entry the comment a MemberComment call-back handed back (none when length is 0).
  void TakeComment(ZipEntry& entry, uint8_t* comment, uint16_t length);
  // The frame shared by DeleteMembers and RewriteComments: the old directory, each entry deleted or
  // offered for a comment and copied, the new directory, commit or rollback.
  void MaintenanceRewrite(const SpecList& specs, bool deleting);
};

}  // namespace csk
