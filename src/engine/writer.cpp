// The archive writer: creating an archive, ZipFiles with its copy pass (existing members copied, or replaced
// from newer files in a refresh) and its add pass (new files compressed and appended), the stored names of
// new members, and CompressMember, the frame around every compressor: the local header is reserved before
// the data and written in place afterwards, and a member that compression does not make strictly smaller
// is stored instead, with no trace of the attempt left in the archive. With compression workers, the add
// pass opens, looks at and reads the next files ahead of the member it writes and hands their compression
// to the workers (WriteAhead); every call-back still runs here, in member order.
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <unordered_set>

#include "engine/deflate.h"
#include "engine/deflate_optimal.h"
#include "engine/engine.h"
#include "engine/engine_errors.h"
#include "engine/member_names.h"
#include "engine/implode.h"
#include "engine/shrink.h"
#include "engine/write_ahead.h"
#include "engine/write_pipeline.h"
#include "util/dos_path.h"
#include "util/text.h"

namespace csk {

namespace {

constexpr uint32_t kReadBlock = 4096;    // source block of the store method, one Progress call each
constexpr uint32_t kCopyBlock = 65536;   // member copies
constexpr uint16_t kVersionMadeBy = 20;  // format 2.0, host system MS-DOS
constexpr uint16_t kVersionStored = 10;  // version needed for store, shrink and implode
constexpr uint16_t kVersionDeflated = 20;
// kNotSmaller (write_pipeline.h), the internal answer of the output sink that the member will be stored,
// never leaves CompressMember.

uint16_t MethodFor(MethodPreference preference) {
  switch (preference) {
    case MethodPreference::kStore: return kMethodStored;
    case MethodPreference::kShrink: return kMethodShrunk;
    case MethodPreference::kImplode: return kMethodImploded;
    case MethodPreference::kDeflate: return kMethodDeflated;
  }
  return kMethodDeflated;  // another number cast to the type: the default
}

bool DeviceError(uint16_t error) { return error >= 100 && error <= 163; }

// The key under which names are compared for the duplicate test: backslash form, ASCII upper case.
std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = c == '/' ? '\\' : (c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  return key;
}

std::string WithSlashes(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

}  // namespace

bool Engine::AllocateWriteBuffers() {
  if (readBuffer.Reset(memory, kReadBlock) && copyBuffer.Reset(memory, kCopyBlock)) return true;
  FreeWriteBuffers();
  lastError = kErrNoMemory;
  return false;
}

void Engine::FreeWriteBuffers() {
  readBuffer.Free();
  copyBuffer.Free();
}

void Engine::CreateArchive(const std::string& pathIn) {
  std::string path = DefaultExtension(pathIn.substr(0, kMaxDosPath), "ZIP");
  if (floppyTarget) {
    finalArchivePath = path;
    path = AddBackslash(workDir) + FileNamePart(path);
    workArchivePath = path;
  }
  uint8_t attributes = 0;
  if (DosGetAttributes(path, attributes) == 0) {
    lastError = kErrArchiveExists;
    return;
  }
  // A ".!!!" file beside a missing archive may be all that is left of it: nothing is created over its name.
  lastError = WorkFileResult(TemporaryPath(path));
  if (lastError != 0) return;
  // Created exclusively, so that an archive that appeared since the look above is never truncated, and held
  // deny-all from the start: it is built, not yet an archive.
  DosFile file;
  lastError = DosCreateNew(path, file, DosShare::kDenyAll);
  if (lastError == kDosFileExists) lastError = kErrArchiveExists;
  if (lastError != 0) return;
  CloseArchive();
  archive = std::move(file);
  archiveShare = DosShare::kDenyAll;
  archiveReadOnly = false;
  archivePath = path;
  endRecordPos = -1;
  memberCount = 0;
  ReleaseArchiveComment();
  commentText[0] = 0;
  archiveIsNew = true;
  refreshOnly = false;
  methodPreference = MethodPreference::kDeflate;
  implodeLazy = 4;
  implodeChain = 4;
  deflateLevel = 5;
}

void Engine::SetFloppyTarget(bool on, const std::string& dir) {
  floppyTarget = on;
  workDir = dir;
}

void Engine::RefreshMembers() {
  refreshOnly = true;
  SpecList none;
  NewSpecList(none);
  ZipFiles(none);
  refreshOnly = false;
}

void Engine::ZipFiles(const SpecList& specs) {
  lastError = 0;
  if (!AllocateWriteBuffers()) return;
  ScopedEntryList list(*this);
  std::unique_ptr<WriteAhead> workers;
  try {
    if (compressionWorkers > 1) {
      try {
        workers = std::make_unique<WriteAhead>(memory, compressionWorkers);
        // The thorough compressor holds about 1 MiB of its own on each worker: its jobs get 2 MiB a
        // worker, so that the whole stays within 16 MiB and 4 MiB a worker (with the pieces of the member
        // being written, a worker's share and a half, and the compressors' own memory).
        if (optimalDeflate) workers->pipeline.SetWorkerShare(2u << 20);
        workers->maxItems = MaxAheadItems(workers->pipeline.Workers(), optimalDeflate);
      } catch (const std::system_error&) {
        // No threads to be had: the run compresses on this thread alone.
      }
      ahead = workers.get();
    }
    ZipFilesBody(specs, list);
  } catch (...) {
    // Out of memory, or a call-back that threw: the rewrite is undone and what it built released.
    lastError = kErrNoMemory;
    workers.reset();
    ahead = nullptr;
    FreeEntryList(list);
    RollbackRewrite();
  }
  workers.reset();
  ahead = nullptr;
  memberJob = nullptr;
  memberReadResult = 0;
  sourceWasRead = false;
  if (source.IsOpen()) DosClose(source);
  FreeWriteBuffers();
}

void Engine::ZipFilesBody(const SpecList& specs, ScopedEntryList& list) {
  PrepareRewrite();
  if (lastError == 0) {
    if (!archiveIsNew) {
      CopyPass(list);
    } else {
      ReleaseArchiveComment();
    }
  }
  if (lastError == 0 && !refreshOnly) AddPass(specs, list);
  if (lastError == 0) WriteDirectory(list);
  FreeEntryList(list);
  if (lastError == 0) {
    CommitRewrite();
  } else {
    RollbackRewrite();
  }
}

void Engine::CopyPass(ScopedEntryList& list) {
  ReadAllMembers(list);
  if (lastError != 0) return;
  for (ZipEntry* entry = list.head; entry && lastError == 0; entry = entry->next) {
    std::string name(entry->Name());
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    std::string filePart = ShortFileNamePart(name);
    memberMethod = MethodFor(methodPreference);
    std::string replacement;
    // With host names the query hears the whole stored name, and the file it names is a host path.
    const std::string queried = hostNames ? std::string(entry->Name()) : filePart;
    if (refreshOnly && callbacks.replaceQuery && !callbacks.replaceQuery(queried, replacement, entry->central)) {
      replacement.clear();
    }
    auto openReplacement = [&] {
      return hostNames ? HostOpenRead(replacement, source, true) : DosOpen(replacement, DosAccess::kReadOnly, source);
    };
    if (replacement.empty() || openReplacement() != 0) {
      CopyMember(*entry);
      continue;
    }

    // Replacement: the member keeps its place, name, comment, attributes and version made by; its extra
    // field is dropped.
    CentralFields old = entry->central;
    uint64_t start = archiveOutput.Position();
    nameFlags = old.Flags() & kFlagUtf8Name;  // the name stays as it was stored
    lastError = TakeSourceInfo();
    if (lastError == 0) CompressMember(*entry);
    DosClose(source);
    bool failed = lastError != 0;
    if (callbacks.afterMember && callbacks.afterMember(entry->central, filePart, lastError) &&
        !DeviceError(lastError)) {
      lastError = 0;
    }
    if (lastError != 0) return;
    if (failed) {
      // The caller chose to go on: the old member is copied as it was instead.
      entry->central = old;
      lastError = archiveOutput.Seek(start);
      if (lastError == 0) lastError = archiveOutput.Truncate();
      if (lastError == 0) CopyMember(*entry);
      continue;
    }
    memory.Release(entry->extra);
    entry->extra = nullptr;
    entry->central.SetExtraLength(0);
  }
}

std::string Engine::StoredName(const std::string& fullPath) const {
  std::string name = fullPath.substr(0, kMaxDosPath);
  auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  if (TestOptions(kOptStripParent) && name.compare(0, 2, "..") == 0) {
    name.erase(0, name.size() > 2 && isSeparator(name[2]) ? 3 : 2);
  }
  if (TestOptions(kOptStripDrive) && name.size() >= 2 && name[1] == ':') {
    name.erase(0, name.size() > 2 && isSeparator(name[2]) ? 3 : 2);
  }
  if (TestOptions(kOptNameOnly)) name = ShortFileNamePart(name);
  return name;
}

void Engine::RemoveEntry(EntryList& list, ZipEntry* entry) {
  ZipEntry* previous = nullptr;
  for (ZipEntry* e = list.head; e && e != entry; e = e->next) previous = e;
  RemoveEntryAfter(list, previous, entry);
}

void Engine::RemoveEntryAfter(EntryList& list, ZipEntry* previous, ZipEntry* entry) {
  if (previous) {
    previous->next = entry->next;
  } else {
    list.head = entry->next;
  }
  if (list.tail == entry) list.tail = previous;
  --list.count;
  ReleaseEntry(entry);
}

uint16_t Engine::PreferredMethod() const { return MethodFor(methodPreference); }

uint64_t Engine::PieceThreshold() const {
  return optimalDeflate && PreferredMethod() == kMethodDeflated ? kOptimalPieceThreshold : kPieceThreshold;
}

uint32_t Engine::PieceSize() const { return optimalDeflate ? kOptimalPieceSize : kPieceSize; }

// Whether a file of this size prepared ahead gets jobs for the workers: a whole-member job below the piece
// threshold, pieces from it on (deflate only). Stored files need none, and implode keeps the matches of a
// larger source in a work file, which only the writer's thread may use.
bool Engine::GetsAheadJobs(uint64_t size) const {
  const uint16_t method = PreferredMethod();
  if (method == kMethodStored) return false;
  if (size >= PieceThreshold()) return method == kMethodDeflated;
  return method != kMethodImploded || size <= kImplodeInMemory;
}

void Engine::ZipHostFiles(const std::vector<HostSource>& sources) {
  hostSources = &sources;
  ZipFiles(SpecList{});
  hostSources = nullptr;
}

void Engine::AddPass(const SpecList& specs, EntryList& list) {
  if (hostSources) {
    AddHostFiles(*hostSources, list);
    return;
  }
  ScopedSpecList files(*this);
  ExpandSpecs(specs, files);
  if (lastError == 0) AddFiles(files, list);
}

// Hands the item's job to the workers when there is room for it (false: not now), reading the file for it.
bool Engine::StartAheadJob(AheadItem& item) {
  if (item.info.size64 >= PieceThreshold()) return StartAheadPieces(item);
  WriteAhead& a = *ahead;
  auto job = std::make_unique<CompressJob>();
  job->method = PreferredMethod();
  job->level = deflateLevel;
  job->optimal = optimalDeflate;
  job->implodeLazy = implodeLazy;
  job->implodeChain = implodeChain;
  job->length = static_cast<uint32_t>(item.info.size64);
  uint64_t inFlight = a.Cost();
  if (inFlight != 0 && inFlight + job->Cost() > a.pipeline.Budget()) return false;
  item.deferred = false;
  // Exactly the recorded size, as the encoder would take it: fewer bytes is an error of the member.
  if (!job->input.Reset(memory, job->length)) {
    item.readResult = kErrNoMemory;
  } else if (job->length != 0) {
    // The worker reads the file itself, at its own positions: the file's position stays at 0.
    item.readResult = HostReadCheck(item.file);
    job->readFrom = HostHandleOf(item.file);
  }
  if (item.readResult == 0) {
    a.pipeline.Submit(job.get());
    a.Hold(*job);
    item.job = std::move(job);
  }
  return true;
}

// Hands the pieces of a file deflated in pieces to the workers, in order, as long as there is room for them
// (false: more later). Each worker reads its piece and the dictionary before it from the file itself.
bool Engine::StartAheadPieces(AheadItem& item) {
  WriteAhead& a = *ahead;
  const uint64_t size = item.info.size64;
  const uint32_t reach = optimalDeflate ? kOptimalDictionary : kDeflateDictionary;
  const uint32_t pieceSize = PieceSize();
  if (item.piecesMade == 0 && item.pieces.empty()) {
    item.readResult = HostReadCheck(item.file);
    if (item.readResult != 0) {
      item.deferred = false;
      return true;
    }
  }
  while (item.piecesMade < size) {
    const uint64_t at = item.piecesMade;
    auto job = std::make_unique<CompressJob>();
    job->piece = true;
    job->method = kMethodDeflated;
    job->level = deflateLevel;
    job->optimal = optimalDeflate;
    job->length = size - at < pieceSize ? static_cast<uint32_t>(size - at) : pieceSize;
    job->dictionaryLength = at < reach ? static_cast<uint32_t>(at) : reach;
    job->readOffset = at - job->dictionaryLength;
    job->readFrom = HostHandleOf(item.file);
    job->progressBase = at;
    job->progressTotal = size;
    job->last = at + job->length == size;
    const uint64_t inFlight = a.Cost();
    if (inFlight != 0 && inFlight + job->Cost() > a.pipeline.Budget()) return false;
    if (!job->input.Reset(memory, static_cast<size_t>(job->dictionaryLength) + job->length)) {
      item.readResult = kErrNoMemory;
      a.DropPieces(item.pieces);
      item.deferred = false;
      return true;
    }
    a.pipeline.Submit(job.get());
    a.Hold(*job);
    item.pieces.push_back(std::move(job));
    item.piecesMade = at + item.pieces.back()->length;
  }
  item.deferred = false;
  return true;
}

// The prepared open, look and job of the file at index, when it was prepared (into source, the source
// fields, memberJob); files prepared before it that were skipped since are dropped. False: none.
bool Engine::TakePrepared(uint64_t index, bool& skip) {
  memberJob = nullptr;
  memberReadResult = 0;
  sourceWasRead = false;
  skip = false;
  while (!ahead->items.empty() && ahead->items.front().index < index) {
    ahead->keys.erase(ahead->items.front().storedKey);
    ahead->Drop(ahead->items.front());
    ahead->items.pop_front();
  }
  if (ahead->items.empty() || ahead->items.front().index != index) return false;
  AheadItem& item = ahead->items.front();
  source = std::move(item.file);
  lastError = item.result;
  if (lastError == 0) {
    sourceSize = item.info.size64;
    sourceStamp = item.info.stamp;
    sourceAttributes = item.info.attributes;
  }
  skip = item.skip;
  ahead->DropCurrent();
  ahead->current = std::move(item.job);
  memberJob = ahead->current.get();
  ahead->currentPieces = std::move(item.pieces);
  ahead->currentPiecesMade = item.piecesMade;
  memberReadResult = item.readResult;
  sourceWasRead = item.read;
  ahead->keys.erase(item.storedKey);
  ahead->items.pop_front();
  return true;
}

void Engine::AddFiles(const SpecList& files, EntryList& list) {
  // The archive and its ".!!!" file are never added. Both exist now (the new archive was just created), so
  // their DOS names are known; a file is compared through its full DOS path when its name part is one of
  // theirs, whatever spelling (long name, alias, relative path) either was given in.
  auto fullKey = [](const std::string& path) {
    std::string full;
    return NameKey(DosFullPath(path, full) == 0 ? full : path);
  };
  std::string archiveKey = fullKey(archivePath);
  std::string targetKey = fullKey(rewritePath);  // the file a link of that name leads to
  std::string temporaryKey = fullKey(temporaryPath);
  std::string archiveName = NameKey(FileNamePart(archiveKey));
  std::string targetName = NameKey(FileNamePart(targetKey));
  std::string temporaryName = NameKey(FileNamePart(temporaryKey));

  // A file is skipped when the name it would be stored under is already an entry's name (letter case
  // aside): the same file given twice, or two files of one name with paths stripped.
  std::unordered_set<std::string> names;
  for (const ZipEntry* e = list.head; e; e = e->next) names.insert(NameKey(std::string(e->Name())));

  // The full path of a file of the list and the name it would be stored under; false for a file that is
  // skipped (the archive, its ".!!!" file, a stored name already taken in taken or taken too).
  struct Planned {
    std::string fullPath;
    std::string stored;
    std::string storedKey;
    bool utf8Name = false;
  };
  auto plan = [&](const SpecNode* node, const std::unordered_set<std::string>* takenToo, Planned& p) {
    std::string dir = node->dir ? node->dir : "";
    p.fullPath = AddBackslash(dir) + node->name + "." + node->ext;
    std::string namePart = NameKey(FileNamePart(p.fullPath));
    if (namePart == archiveName || namePart == targetName || namePart == temporaryName) {
      std::string key = fullKey(p.fullPath);
      if (key == archiveKey || key == targetKey || key == temporaryKey) return false;
    }
    // A name that is not plain ASCII goes into the headers as UTF-8, flagged; ASCII names byte for byte.
    p.utf8Name = false;
    p.stored = HeaderNameFromAnsi(StoredName(p.fullPath), p.utf8Name);
    p.storedKey = NameKey(p.stored);
    return !p.stored.empty() && !names.count(p.storedKey) && !(takenToo && takenToo->count(p.storedKey));
  };
  // With workers: the files after the one at index are opened, looked at and read ahead, their compression
  // handed over, as far as the bound on memory and open files allows. A file opened when there was no room
  // for its job waits (deferred) for room, before any later one gets a job.
  auto prepareAhead = [&](const SpecNode* node, uint64_t index) {
    WriteAhead& a = *ahead;
    for (auto it = a.FirstDeferred(); it != a.items.end(); ++it) {
      if (!StartAheadJob(*it)) return;
    }
    if (a.nextIndex <= index) {
      a.nextNode = node->next;
      a.nextIndex = index + 1;
    }
    const size_t maxItems = a.maxItems;
    while (a.nextNode && a.items.size() < maxItems) {
      const SpecNode* next = a.nextNode;
      a.nextNode = next->next;
      ++a.nextIndex;
      Planned p;
      if (!plan(next, &a.keys, p)) continue;
      WriteAhead::Prepared item;
      item.index = a.nextIndex - 1;
      item.storedKey = p.storedKey;
      item.result = DosOpen(p.fullPath, DosAccess::kReadOnly, item.file);
      if (item.result == 0) item.result = DosGetFileInfo(item.file, item.info);
      item.deferred = item.result == 0 && GetsAheadJobs(item.info.size64);
      bool room = !item.deferred || StartAheadJob(item);
      a.keys.insert(item.storedKey);
      a.items.push_back(std::move(item));
      if (!room) break;
    }
  };

  uint64_t index = 0;
  for (const SpecNode* node = files.head; node && lastError == 0; node = node->next, ++index) {
    Planned planned;
    if (!plan(node, nullptr, planned)) continue;
    const std::string& fullPath = planned.fullPath;
    const std::string& storedKey = planned.storedKey;
    const bool utf8Name = planned.utf8Name;

    CentralFields blank;
    if (list.count == kMaxEntries) {  // a list counts its members in 32 bits
      lastError = kErrTooLarge;
      break;
    }
    if (!AppendEntry(list, blank, planned.stored, nullptr, nullptr)) {
      lastError = kErrNoMemory;
      break;
    }
    ZipEntry* entry = list.tail;
    memberJob = nullptr;
    memberReadResult = 0;
    sourceWasRead = false;
    bool skip = false;  // (only host sources are skipped when prepared)
    const bool prepared = ahead && TakePrepared(index, skip);
    if (!prepared) {
      lastError = DosOpen(fullPath, DosAccess::kReadOnly, source);
      if (lastError == 0) lastError = TakeSourceInfo();
    }
    if (ahead) prepareAhead(node, index);
    if (lastError != 0) {
      // A source that cannot be opened is reported by its path, as a member that failed is; the caller may
      // go on without it.
      if (ahead) ahead->DropCurrent();  // first: its worker may still be reading the source
      if (source.IsOpen()) DosClose(source);
      memberJob = nullptr;
      if (callbacks.afterMember && callbacks.afterMember(entry->central, fullPath, lastError) &&
          !DeviceError(lastError)) {
        lastError = 0;
        RemoveEntry(list, entry);
        continue;
      }
      break;
    }
    memberMethod = MethodFor(methodPreference);
    std::string replacement;
    if (callbacks.replaceQuery && !callbacks.replaceQuery(fullPath, replacement, entry->central)) {
      if (ahead) ahead->DropCurrent();  // first: its worker may still be reading the source
      DosClose(source);
      memberJob = nullptr;
      RemoveEntry(list, entry);
      continue;
    }

    uint64_t start = archiveOutput.Position();
    nameFlags = utf8Name ? kFlagUtf8Name : 0;
    CompressMember(*entry);
    if (ahead) ahead->DropCurrent();
    memberJob = nullptr;
    CentralFields& c = entry->central;
    Put16(c.bytes + central::kVersionMadeBy, kVersionMadeBy);
    c.SetCommentLength(0);
    Put16(c.bytes + central::kDiskStart, 0);
    Put16(c.bytes + central::kInternalAttr, textFlag);
    DosClose(source);
    Put32(c.bytes + central::kExternalAttr, sourceAttributes);
    bool failed = lastError != 0;
    if (callbacks.afterMember && callbacks.afterMember(c, fullPath, lastError) && !DeviceError(lastError)) {
      lastError = 0;
    }
    if (lastError != 0) break;
    if (failed) {
      // The caller chose to go on without this file: nothing of the attempt stays in the archive.
      RemoveEntry(list, entry);
      lastError = archiveOutput.Seek(start);
      if (lastError == 0) lastError = archiveOutput.Truncate();
      continue;
    }
    names.insert(storedKey);
    if (callbacks.memberComment) {
      uint8_t* comment = entry->comment;
      uint16_t length = c.CommentLength();
      if (callbacks.memberComment(c, WithSlashes(std::string(entry->Name())), comment, length)) {
        TakeComment(*entry, comment, length);
      }
    }
  }
}

uint16_t Engine::TakeSourceInfo() {
  DosFileInfo info;
  uint16_t result = DosGetFileInfo(source, info);
  sourceSize = info.size64;
  sourceStamp = info.stamp;
  sourceAttributes = info.attributes;
  return result;
}

// Entry: the source is open at its first byte; sourceSize and sourceStamp describe it.
void Engine::CompressMember(ZipEntry& entry) {
  textFlag = 0;
  memberFlags = 0;
  bool rewind = sourceWasRead;  // the source has been read from
  // A source of 4 GiB or more takes Zip64 sizes: its local header marks both and carries them in a Zip64
  // extra block (reserved now, filled in with the header); its central header marks the ones that do not fit.
  const bool wideMember = sourceSize >= Zip64SizeFrom();
  constexpr uint32_t kLocalZip64Extra = 20;  // id, length, uncompressed and compressed size
  std::string name = WithSlashes(std::string(entry.Name()));
  const uint64_t headerOffset = archiveOutput.Position();
  uint32_t headerSize = kLocalHeaderSize + static_cast<uint32_t>(name.size()) + (wideMember ? kLocalZip64Extra : 0);
  lastError = SkipOutput(headerSize);
  if (lastError != 0) return;

  const DosDateTime stamp = sourceStamp;
  CentralFields& c = entry.central;
  Put16(c.bytes + central::kVersionNeeded, kVersionStored);
  Put16(c.bytes + central::kFlags, nameFlags);
  Put16(c.bytes + central::kMethod, kMethodStored);
  c.SetStamp(stamp);
  Put32(c.bytes + central::kCrc, 0);
  c.wide = 0;
  c.SetCompressedSize(0);
  c.SetUncompressedSize(sourceSize);
  Put16(c.bytes + central::kNameLength, static_cast<uint16_t>(name.size()));
  c.SetExtraLength(0);
  c.SetLocalOffset(0);

  if (callbacks.beforeMember) callbacks.beforeMember(static_cast<uint8_t>(memberMethod), name);

  if (memberMethod != kMethodStored) {
    CompressJob* job = memberJob;
    if (job && (job->method != memberMethod || job->level != deflateLevel || job->optimal != optimalDeflate ||
                job->implodeLazy != implodeLazy ||
                job->implodeChain != implodeChain || job->length != sourceSize)) {
      // A call-back changed the settings since the job was handed over: compressed here instead.
      ahead->DropCurrent();
      memberJob = job = nullptr;
    }
    if (memberReadResult != 0) {
      lastError = memberReadResult;
      return;
    }
    EncodeResult r;
    bytesWritten = 0;
    if (job) {
      r = AwaitMemberJob(*job);
    } else if ((ahead || optimalDeflate) && memberMethod == kMethodDeflated && sourceSize >= PieceThreshold()) {
      if (rewind) lastError = DosSeek64(source, 0);
      if (lastError != 0) return;
      r = ahead ? DeflateInPieces() : DeflatePiecesHere();
    } else {
      if (rewind) lastError = DosSeek(source, 0);
      if (lastError != 0) return;
      EncodeIo io;
      io.readSource = [this](uint8_t* dst, uint32_t want, uint32_t& got) { return DosRead(source, dst, want, got); };
      io.writeOut = [this](const uint8_t* bytes, uint32_t n) -> uint16_t {
        if (static_cast<uint64_t>(bytesWritten) + n >= sourceSize) return kNotSmaller;
        return WriteOut(bytes, n) ? 0 : lastError;
      };
      if (callbacks.progress) io.progress = callbacks.progress;
      io.sourceSize = sourceSize;
      io.memory = &memory;
      switch (memberMethod) {
        case kMethodShrunk: r = ShrinkMember(io); break;
        case kMethodImploded: r = ImplodeMember(io, implodeLazy, implodeChain); break;
        default: r = optimalDeflate ? DeflateOptimalMember(io, deflateLevel) : DeflateMember(io, deflateLevel); break;
      }
    }
    rewind = true;
    bytesRead = r.bytesRead;
    lastError = r.error == kNotSmaller ? 0 : r.error;
    if (lastError != 0) return;
    textFlag = r.textFlag;
    memberFlags = r.flags;
    crc = r.crc;
    if (r.error == kNotSmaller || bytesWritten >= sourceSize) {
      // Not strictly smaller: store it, over the attempt.
      lastError = archiveOutput.Seek(headerOffset + headerSize);
      if (lastError != 0) return;
      memberMethod = kMethodStored;
    }
  }
  if (memberMethod == kMethodStored) {
    StoreSource(rewind);
    if (lastError != 0) return;
  }

  const uint64_t memberEnd = archiveOutput.Position();
  if (memberMethod == kMethodDeflated) {
    Put16(c.bytes + central::kVersionNeeded, kVersionDeflated);
    Put16(c.bytes + central::kFlags, static_cast<uint16_t>(memberFlags | nameFlags));
  } else if (memberMethod == kMethodImploded) {
    Put16(c.bytes + central::kFlags, static_cast<uint16_t>(memberFlags | nameFlags));
  }
  Put16(c.bytes + central::kMethod, memberMethod);
  Put32(c.bytes + central::kCrc, ~crc);
  c.SetCompressedSize(bytesWritten);
  c.SetLocalOffset(headerOffset);

  uint8_t header[kLocalHeaderSize];
  Put32(header, kLocalHeaderSig);
  std::memcpy(header + kSignatureSize, c.bytes + central::kLocalImage, kLocalFieldsSize);
  uint8_t wideExtra[kLocalZip64Extra] = {};
  if (wideMember) {
    Put16(c.bytes + central::kVersionNeeded, kVersionZip64);
    Put16(header + kSignatureSize, kVersionZip64);
    constexpr size_t kCompressed = kSignatureSize + (central::kCompressedSize - central::kLocalImage);
    constexpr size_t kUncompressed = kSignatureSize + (central::kUncompressedSize - central::kLocalImage);
    Put32(header + kCompressed, kMarker32);
    Put32(header + kUncompressed, kMarker32);
    Put16(header + kSignatureSize + local::kExtraLength, kLocalZip64Extra);
    Put16(wideExtra, kZip64ExtraId);
    Put16(wideExtra + 2, kLocalZip64Extra - 4);
    Put64(wideExtra + 4, sourceSize);
    Put64(wideExtra + 12, bytesWritten);
  }
  lastError = archiveOutput.Seek(headerOffset);
  if (lastError != 0) return;
  uint64_t counted = bytesWritten;
  if (!WriteOut(header, kLocalHeaderSize) || !WriteOut(name.data(), static_cast<uint32_t>(name.size()))) return;
  if (wideMember && !WriteOut(wideExtra, kLocalZip64Extra)) return;
  bytesWritten = counted;
  lastError = archiveOutput.Seek(memberEnd);
}

EncodeResult Engine::AwaitMemberJob(CompressJob& job) {
  EncodeResult r;
  if (!ahead->pipeline.Await(job, callbacks.progress, sourceSize)) {
    r.error = kErrUserStop;
    return r;
  }
  r = job.result;
  if (r.error == 0 && !WriteOut(job.output.get(), job.outputLength)) r.error = lastError;
  if (r.error == 0) {
    // The source was read before its Progress calls were heard; one that has shrunk since (a call-back
    // cut it) fails as it would have failed being read then.
    DosFileInfo now;
    if (DosGetFileInfo(source, now) == 0 && now.size64 < sourceSize) r.error = kDosReadError;
  }
  return r;
}

EncodeResult Engine::DeflateInPieces() {
  WritePipeline& pipeline = ahead->pipeline;
  // The pieces handed over and not yet written, in order; withdrawn on every way out.
  struct InFlight {
    WritePipeline& pipeline;
    std::deque<std::unique_ptr<CompressJob>> jobs;
    uint64_t cost = 0;
    ~InFlight() {
      for (auto& job : jobs) pipeline.Withdraw(*job);
    }
  } inFlight{pipeline, {}, 0};
  const size_t maxPieces = 2 * static_cast<size_t>(pipeline.Workers());
  EngineArray<uint8_t> tail;  // the end of the last piece read: the next one's dictionary
  const uint32_t reach = optimalDeflate ? kOptimalDictionary : kDeflateDictionary;
  const uint32_t pieceSize = PieceSize();
  if (!tail.Reset(memory, reach)) return EncodeResult{kErrNoMemory};
  uint32_t tailLength = 0;
  uint64_t readAt = 0;
  // Pieces handed over ahead are taken as they are, unless a call-back changed the settings since.
  std::deque<std::unique_ptr<CompressJob>>& ready = ahead->currentPieces;
  if (!ready.empty() && (ready.front()->level != deflateLevel || ready.front()->optimal != optimalDeflate)) {
    ahead->DropPieces(ready);
  }
  if (!ready.empty()) {
    readAt = ahead->currentPiecesMade;
    for (auto& job : ready) {
      ahead->Release(*job);  // counted here from now on
      inFlight.cost += job->Cost();
      inFlight.jobs.push_back(std::move(job));
    }
    ready.clear();
    if (readAt < sourceSize) {
      // The next piece's dictionary: the bytes just before it, read here.
      tailLength = readAt < reach ? static_cast<uint32_t>(readAt) : reach;
      uint32_t got = 0;
      uint16_t result = DosSeek64(source, readAt - tailLength);
      if (result == 0) result = DosRead(source, tail.get(), tailLength, got);
      if (result == 0 && got != tailLength) result = kDosReadError;
      if (result != 0) return EncodeResult{result};
    }
  }
  EncodeResult r;
  bool first = true;
  for (;;) {
    while (readAt < sourceSize &&
           (inFlight.jobs.empty() ||
            (inFlight.jobs.size() < maxPieces && inFlight.cost + 2ull * pieceSize + reach <= pipeline.Budget()))) {
      auto job = std::make_unique<CompressJob>();
      uint32_t n = sourceSize - readAt < pieceSize ? static_cast<uint32_t>(sourceSize - readAt) : pieceSize;
      job->piece = true;
      job->method = kMethodDeflated;
      job->level = deflateLevel;
      job->optimal = optimalDeflate;
      job->dictionaryLength = tailLength;
      job->length = n;
      job->progressBase = readAt;
      job->progressTotal = sourceSize;
      job->last = readAt + n == sourceSize;
      if (!job->input.Reset(memory, static_cast<size_t>(tailLength) + n)) return EncodeResult{kErrNoMemory};
      std::memcpy(job->input.get(), tail.get(), tailLength);
      uint32_t got = 0;
      uint16_t result = DosRead(source, job->input.get() + tailLength, n, got);
      if (result == 0 && got != n) result = kDosReadError;
      if (result != 0) return EncodeResult{result};
      uint32_t keep = tailLength + n < reach ? tailLength + n : reach;
      std::memmove(tail.get(), job->input.get() + tailLength + n - keep, keep);
      tailLength = keep;
      readAt += n;
      inFlight.cost += job->Cost();
      pipeline.Submit(job.get(), true);
      inFlight.jobs.push_back(std::move(job));
    }
    if (inFlight.jobs.empty()) break;
    CompressJob& job = *inFlight.jobs.front();
    if (!pipeline.Await(job, callbacks.progress, sourceSize)) return EncodeResult{kErrUserStop};
    // A piece that outgrew its buffer did not shrink: neither does the member.
    if (job.result.error != 0) return EncodeResult{job.result.error};
    if (bytesWritten + job.outputLength >= sourceSize) return EncodeResult{kNotSmaller};
    if (!WriteOut(job.output.get(), job.outputLength)) return EncodeResult{lastError};
    if (first) {
      r.crc = job.result.crc;
      r.flags = job.result.flags;
      r.textFlag = job.result.textFlag;
    } else {
      r.crc = CombineCrc(r.crc, job.result.crc, job.length);
    }
    first = false;
    r.bytesRead += job.length;
    inFlight.cost -= job.Cost();
    inFlight.jobs.pop_front();
  }
  r.bytesWritten = bytesWritten;
  return r;
}

// The thorough compressor's pieces of a member on this thread, one after the other: the same calls with
// the same bytes as on workers, so the same output.
EncodeResult Engine::DeflatePiecesHere() {
  const uint32_t pieceSize = PieceSize();
  EngineArray<uint8_t> input;  // the piece's dictionary (the end of the bytes before it), then the piece
  if (!input.Reset(memory, static_cast<size_t>(kOptimalDictionary) + pieceSize)) return EncodeResult{kErrNoMemory};
  uint32_t dictionaryLength = 0;
  uint64_t readAt = 0;
  EncodeResult r;
  bytesWritten = 0;
  while (readAt < sourceSize) {
    uint32_t n = sourceSize - readAt < pieceSize ? static_cast<uint32_t>(sourceSize - readAt) : pieceSize;
    uint8_t* piece = input.get() + dictionaryLength;
    uint32_t got = 0;
    uint16_t result = DosRead(source, piece, n, got);
    if (result == 0 && got != n) result = kDosReadError;
    if (result != 0) return EncodeResult{result};
    uint32_t at = 0;
    EncodeIo io;
    io.readSource = [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
      got = std::min(want, n - at);
      if (got != 0) std::memcpy(dst, piece + at, got);
      at += got;
      return 0;
    };
    io.writeOut = [this](const uint8_t* bytes, uint32_t count) -> uint16_t {
      if (static_cast<uint64_t>(bytesWritten) + count >= sourceSize) return kNotSmaller;
      return WriteOut(bytes, count) ? 0 : lastError;
    };
    const uint64_t offset = readAt;
    if (callbacks.progress) {
      io.progress = [this, offset](uint64_t done, uint64_t) { return callbacks.progress(offset + done, sourceSize); };
    }
    io.sourceSize = n;
    io.memory = &memory;
    const bool last = readAt + n == sourceSize;
    EncodeResult p = DeflateOptimalPiece(io, deflateLevel, input.get(), dictionaryLength, last);
    if (p.error != 0) return EncodeResult{p.error};
    if (readAt == 0) {
      r.crc = p.crc;
      r.flags = p.flags;
      r.textFlag = p.textFlag;
    } else {
      r.crc = CombineCrc(r.crc, p.crc, n);
    }
    r.bytesRead += n;
    readAt += n;
    // The next piece's dictionary: the last bytes up to here.
    uint32_t held = dictionaryLength + n;
    uint32_t keep = held < kOptimalDictionary ? held : kOptimalDictionary;
    std::memmove(input.get(), input.get() + held - keep, keep);
    dictionaryLength = keep;
  }
  r.bytesWritten = bytesWritten;
  return r;
}

void Engine::StoreSource(bool rewind) {
  lastError = rewind ? DosSeek(source, 0) : 0;
  if (lastError != 0) return;
  crc = kCrcPreset;
  bytesWritten = 0;
  bytesRead = 0;
  // Entry: the source is at its start; exactly sourceSize bytes are taken, so that the member holds what its
  // header records. A source that ends early (or fails) is an error, never a shorter member.
  while (bytesRead < sourceSize) {
    uint32_t want = sourceSize - bytesRead < kReadBlock ? static_cast<uint32_t>(sourceSize - bytesRead) : kReadBlock;
    uint32_t got = 0;
    if (sourceIsText) {  // a link's target text
      got = static_cast<uint32_t>(std::min<uint64_t>(want, sourceText.size() - bytesRead));
      std::memcpy(readBuffer.get(), sourceText.data() + bytesRead, got);
    } else {
      lastError = DosRead(source, readBuffer.get(), want, got);
    }
    if (lastError == 0 && got == 0) lastError = kDosReadError;
    if (lastError != 0) return;
    crc = UpdateCrc(crc, readBuffer.get(), got);
    if (callbacks.progress && !callbacks.progress(bytesRead, sourceSize)) {
      lastError = kErrUserStop;
      return;
    }
    bytesRead += got;
    if (!WriteOut(readBuffer.get(), got)) return;
  }
  memberMethod = kMethodStored;
  // A longer compressed attempt may lie beyond; the member ends here.
  lastError = archiveOutput.Truncate();
}

}  // namespace csk
