// One zip run with the program's rules, shared by the zip dialog and csk: the archive opened (or, for add and
// move, created), the files compressed in by one of the four actions, the freshen rule that decides which
// members are replaced, the counts and byte totals of the summary, an optional archive comment, the copy of
// an archive built in the work directory to its floppy target, and in move mode the deletion of the sources
// once everything has succeeded. Nothing here shows anything: the caller reports through the hooks and the
// result, in its own windows or lines.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace csk::actions {

// add: every listed file whose stored name is not yet a member is compressed and appended. freshen: each
// member is replaced by the first listed file of its file name (letter case aside) when that file is newer;
// nothing is added. update: freshen, then add the listed files that matched no member. move: add, then delete
// the source of every member written once the run has succeeded.
enum class ZipAction { kAdd, kFreshen, kUpdate, kMove };

// A member comment keeps this many characters of the text the caller hands back.
constexpr size_t kMemberCommentLimit = 40;

struct ZipRequest {
  std::string archivePath;         // DOS path of the archive, with its extension
  std::vector<std::string> files;  // DOS full paths of the files, in list order
  ZipAction action = ZipAction::kAdd;
  MethodPreference method = MethodPreference::kDeflate;
  int level = 0;            // deflate level 1 to 9; another value keeps the engine's default
  bool storePaths = false;  // store directory paths in member names (else file names alone)
  bool keepDrive = false;   // keep the drive letter in stored paths
  int workers = 1;          // compression threads (Engine::SetCompressionWorkers)
  bool optimalDeflate = false;  // the thorough deflate compressor (Engine::SetOptimalDeflate)
  // Host names (the engine's option): files are host paths, each file or directory named as csk's
  // arguments are (a directory stands for itself and everything below it), stored under their host names
  // and paths; freshen and update match members by those whole stored names. storePaths off keeps files'
  // bare names; storeLinks stores symbolic links as links.
  bool hostNames = false;
  bool storeLinks = false;
  // A new archive is built in workDir and copied to archivePath once it is complete (a floppy disk).
  bool floppyTarget = false;
  std::string workDir;
};

// What the caller hears during a run. Every hook may be empty.
struct ZipHooks {
  // A member is about to be compressed: the method code it starts with (0, 1, 6 or 8) and its stored name.
  std::function<void(uint8_t method, const std::string& storedName)> beforeMember;
  // Bytes of the current file read so far, and its size.
  std::function<void(uint32_t done, uint32_t total)> progress;
  // A member is finished: its central fields, the file it came from and the engine's result (0: written).
  std::function<void(const CentralFields& member, const std::string& file, uint16_t error)> afterMember;
  // Freshen and update: the member met the listed file of its file name, and is replaced exactly when the
  // file is newer. Either way the file is done with: update does not add it, and the dialog takes it off the
  // master list.
  std::function<void(const std::string& memberName, const std::string& file, bool replaced)> freshenDecision;
  // Asked once for each member added: its comment (kMemberCommentLimit characters kept), or none.
  std::function<std::optional<std::string>(const std::string& storedName)> memberComment;
  // Asked after a run that succeeded and was not cancelled: the new archive comment (at most 8128
  // characters kept; an empty one removes the comment), or none to leave it.
  std::function<std::optional<std::string>()> archiveComment;
  // The finished archive is about to be copied from the work directory to the floppy disk.
  std::function<void()> copyingToFloppy;
  // Polled while the run goes on; true stops it: inside a member at once, between members at the next
  // file's first block; the rewrite is undone. Once true, the run counts as cancelled. A break of the file
  // services (DosSetBreak) stops the run in the same way.
  std::function<bool()> cancelled;
};

enum class ZipOutcome {
  kDone,              // the archive is written (and copied to the floppy); in move mode the sources deleted
  kNotFound,          // freshen or update: there is no archive of that path
  kCannotOpen,        // the archive is there but does not open (lastError)
  kCannotCreate,      // add or move: the new archive cannot be created (lastError)
  kFailed,            // the run failed (lastError): an old archive is as it was, a new one is removed
  kCancelled,         // stopped by the user: a new archive is removed, an old one is as it was (see the .cpp)
  // The archive does not fit on the floppy: nothing is left there; the finished archive stays in the work
  // directory (archivePath).
  kFloppyCopyFailed,
};

struct ZipResult {
  ZipOutcome outcome = ZipOutcome::kDone;
  uint16_t lastError = 0;    // the engine's result of the step that ended the run (0 for kDone)
  bool created = false;      // this run created the archive
  std::string archivePath;   // the archive written: the floppy's, or the work copy kept when it did not fit
  unsigned filesWritten = 0;
  unsigned filesListed = 0;  // the files the request named (with host names: every file and directory found)
  std::string failedSource;  // with host names: the path that could not be read when the files were looked for
  int64_t bytesIn = 0;   // uncompressed sizes of the members written
  int64_t bytesOut = 0;  // their compressed sizes
  std::vector<std::string> written;     // the files of the members written, in order
  std::vector<std::string> moved;       // move mode: the files deleted after the run
  std::vector<std::string> notDeleted;  // move mode: the files that could not be deleted
  std::vector<std::string> changed;     // move mode: files written to after they were read, kept
};

// Runs the request on the engine (whose current archive it replaces, and closes at the end). The hooks are
// installed as the engine's call-backs for the run only.
ZipResult RunZip(Engine& engine, const ZipRequest& request, const ZipHooks& hooks);

// The cores this process may run on (its affinity mask), at least 1: the default number of compression
// threads.
int AvailableCores();

// 100 - 100 * out / in, rounded to the nearest integer with halves away from zero; 0 when in is 0.
int CompressionPercent(int64_t bytesIn, int64_t bytesOut);

// The summary of a run: "Compressed N files to NAME", the bytes in and out, the percentage, and for move
// "M files were MOVED".
std::vector<std::string> ZipSummary(const ZipResult& result, ZipAction action, const std::string& archiveName);

// The transaction log's line of a completed run: "Created NAME [X bytes in N files]" (Freshened, Updated).
std::string ZipLogLine(const ZipResult& result, ZipAction action, const std::string& archiveName);

// The size a floppy target is expected to need for listBytes of files: half of it and 1024 bytes, rounded to
// the nearest byte (halves upwards).
uint64_t FloppySizeEstimate(uint64_t listBytes);

}  // namespace csk::actions
