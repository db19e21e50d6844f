// The zip run: the engine's writer driven through its call-backs with the rules of the four actions. A run
// goes through these steps, each of which may end it:
//   1. open the archive; when there is none, freshen and update end, add and move create it;
//   2. settings (method, level, stored names), the call-backs, and the writer's pass or passes;
//   3. after a run that succeeded and was not cancelled: the archive comment, the copy to the floppy disk,
//      and in move mode the deletion of the sources of the members written.
// A new archive that does not reach the end of step 3 intact is removed again, so that no empty or partial
// file is left under the archive's name (where it would also stand in the way of renaming an interrupted
// rewrite's ".!!!" copy back). An old archive is as it was after a failed or cancelled run: each writer pass
// undoes its own rewrite when it stops, and update, which rewrites twice, keeps a copy of the archive from
// before its first pass (NAME.!U!) that is put back when the second pass does not complete.
// A cancel stops the writer through its progress call-back: once the caller's cancelled hook has said so,
// the next file is let in only for its first block of data to stop the pass. A cancel that comes after the
// last file's data has been read can no longer stop the rewrite; the run then counts as cancelled, but an
// old archive holds what was written. (The program's dialog sees its Cancel only inside the progress
// call-back, so that its cancel always stops the writer.)
#include "actions/zip_run.h"

#include <cstring>
#include <memory>
#include <new>

#include "engine/engine_errors.h"
#include "engine/extract.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_tree.h"
#include "util/dos_path.h"
#include "util/file_helpers.h"
#include "util/format.h"

namespace csk::actions {

namespace {

constexpr uint32_t kFloppyCopyBuffer = 49152;

std::string AsciiUpper(std::string s) {
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return s;
}

bool IsRefresh(ZipAction action) { return action == ZipAction::kFreshen || action == ZipAction::kUpdate; }

// The name of update's copy of the archive from before its first pass: NAME.!U! beside it.
std::string UpdateBackupPath(const std::string& archive) {
  std::string path = Engine::TemporaryPath(archive);
  return path.substr(0, path.size() - 3) + "!U!";
}

// The end of a run that did not complete (the archive is closed): a new archive goes again.
void EndIncomplete(ZipResult& result, ZipOutcome outcome, uint16_t error) {
  result.outcome = outcome;
  result.lastError = error;
  if (result.created && !result.archivePath.empty()) DosDelete(result.archivePath);
}

// One run: the request, the hooks, the result being filled, and what the call-backs share.
class ZipRun {
 public:
  ZipRun(Engine& engine, const ZipRequest& request, const ZipHooks& hooks, ZipResult& result)
      : engine_(engine), request_(request), hooks_(hooks), result_(result), remaining_(request.files) {}
  // The engine's call-backs point into this object: none may outlive it.
  ~ZipRun() {
    engine_.ClearCallbacks();
    engine_.CloseArchive();
  }
  ZipRun(const ZipRun&) = delete;
  ZipRun& operator=(const ZipRun&) = delete;

  void Execute() {
    if (!OpenOrCreate()) return;
    Configure();
    uint16_t error = Compress();
    if (cancelSeen_ || error == kErrUserStop) {
      End(ZipOutcome::kCancelled, error);
      return;
    }
    if (error != 0) {
      End(ZipOutcome::kFailed, error);
      return;
    }
    if (!Finish()) return;
    DropBackup();
    if (request_.action == ZipAction::kMove) DeleteSources();
    result_.outcome = ZipOutcome::kDone;
  }

 private:
  void End(ZipOutcome outcome, uint16_t error) {
    engine_.CloseArchive();
    RestoreBackup();
    EndIncomplete(result_, outcome, error);
  }

  // Update: the copy of the archive from before the run, made before the first pass. False when it cannot
  // be made (the run then fails before anything is written).
  bool MakeBackup() {
    backup_ = UpdateBackupPath(result_.archivePath);
    if (FileExists(backup_)) {  // an earlier run's copy may be the only one of the archive: keep it
      backup_.clear();
      return false;
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kFloppyCopyBuffer]);
    if (buffer && CopyFile(result_.archivePath, backup_, buffer.get(), kFloppyCopyBuffer) == kCopyOk) return true;
    DosDelete(backup_);
    backup_.clear();
    return false;
  }
  void RestoreBackup() {
    if (backup_.empty()) return;
    DosDelete(result_.archivePath);
    if (DosRename(backup_, result_.archivePath) == 0) backup_.clear();
  }
  void DropBackup() {
    if (backup_.empty()) return;
    DosSetAttributes(backup_, 0);
    DosDelete(backup_);
    backup_.clear();
  }

  // The caller's cancel, or a break of the file services (DosSetBreak: csk's stop signals, which may come
  // while no hook runs). After a break the engine also rolls the rewrite back at its commit, so that a stop
  // between two files leaves an old archive as it was.
  bool Cancelled() {
    if (!cancelSeen_ && (DosBreakPending() || (hooks_.cancelled && hooks_.cancelled()))) cancelSeen_ = true;
    return cancelSeen_;
  }

  bool OpenOrCreate() {
    engine_.SetFloppyTarget(request_.floppyTarget, request_.workDir);
    // Held deny-all from the open on: no other program reads or changes the archive until the run ends.
    engine_.OpenArchive(request_.archivePath, DosShare::kDenyAll);
    if (engine_.LastEngineError() == 0) {
      result_.archivePath = engine_.ArchivePath();
      return true;
    }
    // An archive that was not there when it was opened counts as missing even when another program has
    // created it since: the exclusive create below then fails (9963) instead of the open being blamed.
    uint8_t attributes = 0;
    if (engine_.LastEngineError() != kDosFileNotFound && DosGetAttributes(request_.archivePath, attributes) == 0) {
      result_.outcome = ZipOutcome::kCannotOpen;
      result_.lastError = engine_.LastEngineError();
      return false;
    }
    if (IsRefresh(request_.action)) {
      result_.outcome = ZipOutcome::kNotFound;
      result_.lastError = engine_.LastEngineError();
      return false;
    }
    engine_.CreateArchive(request_.archivePath);
    if (engine_.LastEngineError() != 0) {
      result_.outcome = ZipOutcome::kCannotCreate;
      result_.lastError = engine_.LastEngineError();
      return false;
    }
    result_.created = true;
    result_.archivePath = engine_.ArchivePath();
    return true;
  }

  void Configure() {
    engine_.SetMethodPreference(request_.method);
    engine_.SetDeflateLevel(request_.level);
    engine_.SetCompressionWorkers(request_.workers);
    engine_.SetOptimalDeflate(request_.optimalDeflate);
    engine_.SetHostNames(request_.hostNames);
    engine_.SetStoreLinks(request_.storeLinks);
    engine_.ClearOptions(kOptNameOnly | kOptStripDrive);
    if (!request_.storePaths) engine_.SetOptions(kOptNameOnly);
    if (!request_.keepDrive) engine_.SetOptions(kOptStripDrive);

    engine_.ClearCallbacks();
    engine_.SetBeforeMember([this](uint8_t method, const std::string& name) {
      if (hooks_.beforeMember) hooks_.beforeMember(method, name);
    });
    engine_.SetProgress([this](uint32_t done, uint32_t total) {
      if (hooks_.progress) hooks_.progress(done, total);
      return !Cancelled();
    });
    engine_.SetAfterMember([this](const CentralFields& c, const std::string& name, uint16_t error) {
      // The refresh pass names the member by its file name; the file is the one the freshen rule chose.
      const std::string& file = refreshing_ ? replacement_ : name;
      if (hooks_.afterMember) hooks_.afterMember(c, file, error);
      if (error != 0) return false;  // the error stands: the run fails and is undone
      result_.bytesIn += c.UncompressedSize();
      result_.bytesOut += c.CompressedSize();
      ++result_.filesWritten;
      result_.written.push_back(file);
      if (request_.action != ZipAction::kMove) return true;
      // The host file behind the DOS path now, while the path still names it: an alias can pass to a
      // sibling when files of one short form are deleted (move mode deletes them one after another).
      std::string host = file;
      if (!request_.hostNames) {
        if (DosToHostPath(file, host) != 0) host.clear();
        writtenHost_.push_back(host);
      }
      // What a later deletion compares the source with: a file, with its member's size and stamp; a link
      // (stored as one, or followed), with the link itself as it is now.
      WrittenAs as{c.UncompressedSize(), c.Stamp(), false};
      HostEntry entry;
      if (!host.empty() && HostLookAtEntry(host, entry) == 0 && entry.kind == HostKind::kLink) {
        as = {entry.size, entry.stamp, true};
      }
      writtenAs_.push_back(as);
      return true;
    });
    if (hooks_.memberComment) {
      engine_.SetMemberComment([this](const CentralFields&, const std::string& name, uint8_t*& block,
                                      uint16_t& length) { return MemberComment(name, block, length); });
    }
  }

  bool MemberComment(const std::string& name, uint8_t*& block, uint16_t& length) {
    if (Cancelled()) return false;
    std::optional<std::string> text = hooks_.memberComment(name);
    if (!text || text->empty()) return false;
    size_t n = text->size() < kMemberCommentLimit ? text->size() : kMemberCommentLimit;
    auto* fresh = static_cast<uint8_t*>(engine_.Memory().Allocate(n));
    if (!fresh) return false;
    std::memcpy(fresh, text->data(), n);
    block = fresh;
    length = static_cast<uint16_t>(n);
    return true;
  }

  // The freshen rule for one member (by its file name): the first remaining file of that name, when it can
  // be looked at, is done with; it replaces the member when it is newer (a later date, or the same date and
  // a later time), and the member then takes the file's date and time.
  bool Freshen(const std::string& memberName, std::string& replacement, CentralFields& c) {
    if (Cancelled()) return false;
    if (request_.hostNames) return FreshenHost(memberName, replacement, c);
    const std::string key = AsciiUpper(memberName);
    for (size_t i = 0; i < remaining_.size(); ++i) {
      if (AsciiUpper(FileNamePart(remaining_[i])) != key) continue;
      DosFile f;
      DosDateTime stamp = 0;
      bool known = DosOpen(remaining_[i], DosAccess::kReadOnly, f) == 0 && DosGetFileTime(f, stamp) == 0;
      if (f.IsOpen()) DosClose(f);
      if (!known) return false;
      std::string file = remaining_[i];
      remaining_.erase(remaining_.begin() + static_cast<std::ptrdiff_t>(i));
      uint16_t date = static_cast<uint16_t>(stamp >> 16), time = static_cast<uint16_t>(stamp);
      bool newer = date > c.Date() || (date == c.Date() && time > c.Time());
      if (hooks_.freshenDecision) hooks_.freshenDecision(memberName, file, newer);
      if (!newer) return false;
      replacement = file;
      replacement_ = file;
      c.SetStamp(stamp);
      return true;
    }
    return false;
  }

  // The freshen rule with host names: the member meets the remaining source of exactly its whole stored name
  // (letter case counts, as on the host). A directory entry or a link stored as a link is done with but never
  // replaced.
  bool FreshenHost(const std::string& memberName, std::string& replacement, CentralFields& c) {
    for (size_t i = 0; i < remainingSources_.size(); ++i) {
      if (remainingSources_[i].storedName != memberName) continue;
      HostSource found = remainingSources_[i];
      remainingSources_.erase(remainingSources_.begin() + static_cast<std::ptrdiff_t>(i));
      HostEntry now;
      if (found.kind != HostKind::kFile || HostLookAt(found.path, now) != 0) return false;
      uint16_t date = static_cast<uint16_t>(now.stamp >> 16), time = static_cast<uint16_t>(now.stamp);
      bool newer = date > c.Date() || (date == c.Date() && time > c.Time());
      if (hooks_.freshenDecision) hooks_.freshenDecision(memberName, found.path, newer);
      if (!newer) return false;
      replacement = found.path;
      replacement_ = found.path;
      c.SetStamp(now.stamp);
      return true;
    }
    return false;
  }

  // Runs the writer's pass or passes; the engine's result.
  uint16_t Compress() {
    if (request_.hostNames) {
      engine_.ExpandHostArguments(request_.files, remainingSources_, result_.failedSource);
      if (engine_.LastEngineError() != 0) return engine_.LastEngineError();
      result_.filesListed = static_cast<unsigned>(remainingSources_.size());
    } else {
      result_.filesListed = static_cast<unsigned>(request_.files.size());
    }
    if (request_.action == ZipAction::kUpdate && !request_.files.empty() && !result_.created && !MakeBackup()) {
      return kErrWorkFileExists;
    }
    if (request_.hostNames && !IsRefresh(request_.action)) {
      engine_.SetReplaceQuery([](const std::string&, std::string&, CentralFields&) { return true; });
      engine_.ZipHostFiles(remainingSources_);
      return engine_.LastEngineError();
    }
    if (IsRefresh(request_.action)) {
      engine_.SetReplaceQuery([this](const std::string& memberName, std::string& replacement, CentralFields& c) {
        return Freshen(memberName, replacement, c);
      });
      refreshing_ = true;
      engine_.RefreshMembers();
      refreshing_ = false;
      uint16_t error = engine_.LastEngineError();
      if (request_.hostNames) {
        if (error != 0 || request_.action == ZipAction::kFreshen || remainingSources_.empty() || Cancelled()) {
          return error;
        }
        engine_.SetReplaceQuery([](const std::string&, std::string&, CentralFields&) { return true; });
        engine_.ZipHostFiles(remainingSources_);
        return engine_.LastEngineError();
      }
      if (error != 0 || request_.action == ZipAction::kFreshen || remaining_.empty() || Cancelled()) return error;
      return AddFiles(remaining_);
    }
    return AddFiles(request_.files);
  }

  uint16_t AddFiles(const std::vector<std::string>& files) {
    // After a cancel the next file is let in: its first progress call stops the pass, which undoes the
    // rewrite (dropping the file instead would let the pass complete with what it has written).
    engine_.SetReplaceQuery([](const std::string&, std::string&, CentralFields&) { return true; });
    ScopedSpecList specs(engine_);
    for (const std::string& f : files) {
      if (!engine_.AddExactName(specs, f)) return kErrNoMemory;
    }
    engine_.ZipFiles(specs);
    return engine_.LastEngineError();
  }

  // Step 3 up to the deletions; false when it ended the run.
  bool Finish() {
    if (hooks_.archiveComment) {
      if (std::optional<std::string> comment = hooks_.archiveComment()) {
        size_t n = comment->size() < kMaxCommentText ? comment->size() : kMaxCommentText;
        engine_.SetArchiveComment(reinterpret_cast<const uint8_t*>(comment->data()), static_cast<uint16_t>(n));
        if (engine_.LastEngineError() != 0) {
          End(ZipOutcome::kFailed, engine_.LastEngineError());
          return false;
        }
      }
    }
    engine_.CloseArchive();
    if (!request_.floppyTarget || !result_.created) return true;
    if (hooks_.copyingToFloppy) hooks_.copyingToFloppy();
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kFloppyCopyBuffer]);
    int copied = buffer ? CopyFile(engine_.WorkArchivePath(), engine_.FinalArchivePath(), buffer.get(),
                                   kFloppyCopyBuffer)
                        : kCopySourceFailed;
    if (copied != kCopyOk) {
      // Nothing is left on the floppy (the copy removes its file on most failures; this covers the rest);
      // the finished archive stays in the work directory for the user.
      DosDelete(engine_.FinalArchivePath());
      result_.outcome = ZipOutcome::kFloppyCopyFailed;
      result_.archivePath = engine_.WorkArchivePath();
      return false;
    }
    DosDelete(engine_.WorkArchivePath());
    result_.archivePath = engine_.FinalArchivePath();
    return true;
  }

  // Whether the source at path is still what was written: a file of its member's size and stamp (a file
  // that grew or was written to after it was read keeps what the archive lacks, and stays), a link as it
  // was when its member was written.
  bool StillAsWritten(const std::string& hostPath, size_t index) const {
    if (index >= writtenAs_.size()) return false;
    const WrittenAs& as = writtenAs_[index];
    HostEntry entry;
    if (HostLookAtEntry(hostPath, entry) != 0) return false;
    if ((entry.kind == HostKind::kLink) != as.link) return false;
    return entry.size == as.size && entry.stamp == as.stamp;
  }

  void DeleteSources() {
    if (request_.hostNames) {
      // Files and links go; then each directory written that is empty now, the deepest first (a directory
      // that still holds files not taken stays, and is no failure).
      std::vector<std::string> directories;
      for (size_t i = 0; i < result_.written.size(); ++i) {
        const std::string& file = result_.written[i];
        HostEntry entry;
        if (HostLookAtEntry(file, entry) == 0 && entry.kind == HostKind::kDirectory) {
          directories.push_back(file);
          continue;
        }
        if (!StillAsWritten(file, i)) {
          result_.changed.push_back(file);
          continue;
        }
        (HostDeleteFile(file) == 0 ? result_.moved : result_.notDeleted).push_back(file);
      }
      for (auto it = directories.rbegin(); it != directories.rend(); ++it) {
        if (HostRemoveEmptyDirectory(*it) == 0) result_.moved.push_back(*it);
      }
      return;
    }
    // Each file is deleted under the DOS path that names it now: deleting one file of a short form renumbers
    // the aliases of the others, so the path a member was written from may name another file by then (one
    // that was not written, say, because its stored name was taken). A file whose host path is not known is
    // left alone.
    for (size_t i = 0; i < result_.written.size(); ++i) {
      const std::string& file = result_.written[i];
      std::string now;
      bool deleted = false;
      if (i < writtenHost_.size() && DosPathNow(writtenHost_[i], now)) {
        if (!StillAsWritten(writtenHost_[i], i)) {
          result_.changed.push_back(file);
          continue;
        }
        DosSetAttributes(now, 0);
        deleted = DosDelete(now) == 0;
      }
      (deleted ? result_.moved : result_.notDeleted).push_back(file);
    }
  }

  Engine& engine_;
  const ZipRequest& request_;
  const ZipHooks& hooks_;
  ZipResult& result_;
  std::vector<std::string> remaining_;  // listed files not yet matched to a member by the freshen rule
  std::vector<HostSource> remainingSources_;  // the same with host names (all sources, for add and move)
  std::string replacement_;             // the file of the member being replaced in the refresh pass
  std::vector<std::string> writtenHost_;  // DOS paths: the host file of each entry of result_.written
  struct WrittenAs {
    uint64_t size;
    DosDateTime stamp;
    bool link;  // the source is a link: size and stamp are the link's own
  };
  std::vector<WrittenAs> writtenAs_;  // each entry of result_.written: what its source was
  std::string backup_;                  // update: the copy of the archive from before the run, while it exists
  bool refreshing_ = false;
  bool cancelSeen_ = false;
};

}  // namespace

int AvailableCores() { return static_cast<int>(csk::AvailableCores()); }

ZipResult RunZip(Engine& engine, const ZipRequest& request, const ZipHooks& hooks) {
  ZipResult result;
  try {
    ZipRun run(engine, request, hooks, result);
    run.Execute();
  } catch (const std::bad_alloc&) {
    // Memory for the run's own lists ran out outside the engine (inside it the engine reports 8); the run
    // has closed the archive and cleared the call-backs on its way out.
    EndIncomplete(result, ZipOutcome::kFailed, kErrNoMemory);
  }
  return result;
}

int CompressionPercent(int64_t bytesIn, int64_t bytesOut) {
  if (bytesIn == 0) return 0;
  double p = 100.0 - 100.0 * static_cast<double>(bytesOut) / static_cast<double>(bytesIn);
  return static_cast<int>(p < 0 ? p - 0.5 : p + 0.5);
}

std::vector<std::string> ZipSummary(const ZipResult& result, ZipAction action, const std::string& archiveName) {
  std::vector<std::string> lines = {
      "Compressed " + FormatNumber(result.filesWritten) + " files to " + archiveName,
      FormatCount(result.bytesIn) + " bytes compressed to " + FormatCount(result.bytesOut) + " bytes",
      std::to_string(CompressionPercent(result.bytesIn, result.bytesOut)) + " percent compression",
  };
  if (action == ZipAction::kMove) lines.push_back(FormatNumber(static_cast<int64_t>(result.moved.size())) +
                                                  " files were MOVED");
  return lines;
}

std::string ZipLogLine(const ZipResult& result, ZipAction action, const std::string& archiveName) {
  const char* verb = "";
  switch (action) {
    case ZipAction::kAdd: verb = "Created "; break;
    case ZipAction::kFreshen: verb = "Freshened "; break;
    case ZipAction::kUpdate: verb = "Updated "; break;
    case ZipAction::kMove: verb = "Created "; break;
  }
  return verb + archiveName + " [" + FormatCount(result.bytesIn) + " bytes in " + FormatNumber(result.filesWritten) +
         " files]";
}

uint64_t FloppySizeEstimate(uint64_t listBytes) { return (listBytes + 1) / 2 + 1024; }

}  // namespace csk::actions
