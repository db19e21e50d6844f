// Reading an archive's directory: opening the current archive, the backward search for the end record,
// the archive comment, the buffered walk over the central headers into an EntryList, and the pool of blocks
// that entries are cut from.
#include "engine/directory.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_errors.h"
#include "engine/member_names.h"
#include "util/text.h"

namespace csk {

namespace {

// The end record search looks at windows of kWindow bytes, stepping back kStep bytes each time, so that
// consecutive windows overlap by the 4 bytes of a signature. Windows are searched from the end of the file
// backwards and, inside a window, the earliest occurrence wins. For speed many windows are read at once;
// the windows themselves, and so the result, stay the same.
constexpr uint32_t kWindow = 64;
constexpr uint32_t kStep = 60;
static_assert(kWindow - kStep == kSignatureSize, "windows must overlap by one signature");
constexpr uint32_t kSearchChunkSteps = 1024;  // windows per read

// The central directory is read through one buffer of at most kDirectoryBuffer bytes (smaller for a smaller
// directory).
constexpr uint32_t kDirectoryBuffer = 65536;
constexpr uint32_t kMinDirectoryBuffer = 256;

}  // namespace

void Engine::OpenArchive(const std::string& path, DosShare share) {
  std::string cut = path.substr(0, kMaxDosPath);
  // Opening the current archive again: its own share mode would refuse the new open.
  if (DosPathIsFile(cut, archive)) CloseArchive();
  DosFile file;
  lastError = DosOpen(cut, DosAccess::kReadWrite, file, share);
  // A read-only archive (a write-protected file or medium) can still be listed, tested and extracted; only
  // the operations that write into it fail, at their first write. It cannot be held deny-all (which needs
  // write access); no rewrite starts on it.
  bool readOnly = false;
  if (lastError == kDosAccessDenied) {
    lastError = DosOpen(cut, DosAccess::kReadOnly, file, share == DosShare::kDenyAll ? DosShare::kDenyWrite : share);
    readOnly = true;
  }
  if (lastError != 0) return;
  CloseArchive();
  archive = std::move(file);
  archiveShare = share;
  endRecordPos = -1;
  if (FindEndRecord() != 0) {
    CloseArchive();
    return;
  }
  archivePath = cut;
  archiveReadOnly = readOnly;
  ClearOptions(kOptKeepExtras);
  archiveIsNew = false;
  refreshOnly = false;
  methodPreference = MethodPreference::kDeflate;
  implodeLazy = 4;
  implodeChain = 4;
  deflateLevel = 5;
}

void Engine::CloseArchive() {
  if (archive.IsOpen()) DosClose(archive);
}

uint16_t Engine::ReadInput(void* buffer, uint32_t count) {
  uint32_t got = 0;
  uint16_t result = DosRead(archive, buffer, count, got);
  if (result == 0 && got != count) result = kDosReadError;
  return result;
}

uint16_t Engine::SkipInput(int64_t n) {
  if (n <= 0) return 0;
  uint64_t position = 0;
  uint16_t result = DosPosition64(archive, position);
  if (result != 0) return result;
  return DosSeek64(archive, position + static_cast<uint64_t>(n));
}

// The end record of today's readers: searching back from the end of the file, the first signature whose
// record and comment reach exactly the end of the file and whose directory can lie before it. -1 when none
// does (the caller then searches as before, for archives with bytes after their comment).
int64_t Engine::StrictEndRecord(uint64_t size) {
  if (size < kEndRecordSize) return -1;
  const uint32_t reach = kEndRecordSize + 0xFFFF;  // a record and the longest comment
  const uint64_t start = size > reach ? size - reach : 0;
  const uint32_t span = static_cast<uint32_t>(size - start);
  EngineArray<uint8_t> tail(memory, span);
  if (!tail) return -1;
  uint32_t got = 0;
  if (DosSeek64(archive, start) != 0 || DosRead(archive, tail.get(), span, got) != 0 || got != span) {
    return -1;
  }
  for (int64_t i = static_cast<int64_t>(span) - kEndRecordSize; i >= 0; --i) {
    const uint8_t* at = tail.get() + i;
    if (std::memcmp(at, kEndRecordSigBytes, kSignatureSize) != 0) continue;
    const uint8_t* fields = at + kSignatureSize;
    const uint64_t position = start + static_cast<uint64_t>(i);
    if (position + kEndRecordSize + Get16(fields + endrec::kCommentLength) != size) continue;
    const uint32_t directorySize = Get32(fields + endrec::kDirectorySize);
    const uint32_t directoryOffset = Get32(fields + endrec::kDirectoryOffset);
    const bool zip64 = directorySize == 0xFFFFFFFFu || directoryOffset == 0xFFFFFFFFu;
    // The directory lies before the record: where the record says, or shifted by leading data.
    if (!zip64 && directorySize > position) continue;
    return static_cast<int64_t>(position);
  }
  return -1;
}

uint16_t Engine::FindEndRecord() {
  if (endRecordPos < 0) {
    uint64_t size = 0;
    lastError = DosSize64(archive, size);
    if (lastError != 0) return lastError;
    // A split archive's parts begin with the split signature.
    uint8_t first[kSignatureSize] = {};
    uint32_t firstGot = 0;
    lastError = DosSeek(archive, 0);
    if (lastError == 0) lastError = DosRead(archive, first, kSignatureSize, firstGot);
    if (lastError != 0) return lastError;
    if (firstGot == kSignatureSize && Get32(first) == kSplitSig) return lastError = kErrSplit;
    int64_t strict = StrictEndRecord(size);
    endRecordExact = strict >= 0;
    if (strict >= 0) endRecordPos = strict + kSignatureSize;
  }
  if (endRecordPos < 0) {
    // The old search looks at the last 4 GiB at most (an end record is never further from the end).
    uint64_t wholeSize = 0;
    lastError = DosSize64(archive, wholeSize);
    if (lastError != 0) return lastError;
    const uint64_t base = wholeSize > 0xFFFFFFFFu ? wholeSize - 0xFFFFFFFFu : 0;
    const uint32_t size = static_cast<uint32_t>(wholeSize - base);
    // Window k covers the file bytes [pos_k, min(pos_k + 64, size)) with pos_0 = max(size - 64, 0) and
    // pos_{k+1} = max(pos_k - 60, 0); the search ends after the window at 0.
    uint32_t pos = size > kWindow ? size - kWindow : 0;
    EngineArray<uint8_t> chunk(memory, kSearchChunkSteps * kStep + kWindow);
    if (!chunk) return lastError = kErrNoMemory;
    int64_t found = -1;
    bool more = true;
    while (more && found < 0) {
      // Read the bytes of this window and of up to kSearchChunkSteps - 1 windows before it.
      uint32_t chunkEnd = pos + kWindow < size ? pos + kWindow : size;
      uint32_t back = (kSearchChunkSteps - 1) * kStep;
      uint32_t chunkStart = pos > back ? pos - back : 0;
      lastError = DosSeek64(archive, base + chunkStart);
      if (lastError != 0) return lastError;
      uint32_t got = 0;
      lastError = DosRead(archive, chunk.get(), chunkEnd - chunkStart, got);
      if (lastError != 0) return lastError;
      if (got != chunkEnd - chunkStart) return lastError = kDosReadError;  // the file shrank under us
      // Windows inside this chunk, from its end backwards.
      while (true) {
        uint32_t windowEnd = pos + kWindow < size ? pos + kWindow : size;
        int i = FindBytes(chunk.get() + (pos - chunkStart), windowEnd - pos, kEndRecordSigBytes, kSignatureSize);
        if (i >= 0) {
          found = static_cast<int64_t>(base + pos) + i;
          break;
        }
        if (pos == 0) {
          more = false;
          break;
        }
        uint32_t nextPos = pos > kStep ? pos - kStep : 0;
        if (nextPos < chunkStart) break;  // the next window needs the next chunk
        pos = nextPos;
      }
      if (found < 0 && more) pos = pos > kStep ? pos - kStep : 0;
    }
    if (found < 0) return lastError = kErrNoEndRecord;
    endRecordPos = found + kSignatureSize;
  }
  lastError = DosSeek64(archive, static_cast<uint64_t>(endRecordPos));
  if (lastError != 0) return lastError;
  EndRecord record;
  lastError = ReadInput(record.bytes, kEndFieldsSize);
  if (lastError != 0) return lastError;
  memberCount = record.TotalEntries();
  directoryOffset = record.DirectoryOffset();
  directorySize = record.DirectorySize();
  directoryEnd = endRecordPos - kSignatureSize;
  // Zip64: a 16- or 32-bit field holds its marker and the locator lies just before the record; its end
  // record then holds the values.
  bool zip64 = false;
  if (record.TotalEntries() == kMarker16 || record.DirectorySize() == kMarker32 ||
      record.DirectoryOffset() == kMarker32 || record.ThisDisk() == kMarker16) {
    const uint16_t result = ReadZip64End(endRecordPos - kSignatureSize);
    if (result == 0) zip64 = true;
    if (result != 0 && result != kErrNoEndRecord) return lastError = result;
  }
  // Disk numbers count only in a record found by the exact rule: bytes that merely hold a signature are not
  // taken for a split archive's last part.
  if (!zip64 && endRecordExact && (record.ThisDisk() != 0 || record.DirectoryDisk() != 0)) return lastError = kErrSplit;
  lastError = DosSeek64(archive, static_cast<uint64_t>(endRecordPos));
  return lastError;
}

uint16_t Engine::ReadZip64End(int64_t recordAt) {
  // kErrNoEndRecord: there is no locator; the end record's markers are then taken as its values.
  const int64_t locatorAt = recordAt - kZip64LocatorSize;
  if (locatorAt < 0) return kErrNoEndRecord;
  uint8_t locator[kZip64LocatorSize];
  if (DosSeek64(archive, static_cast<uint64_t>(locatorAt)) != 0 || ReadInput(locator, kZip64LocatorSize) != 0 ||
      Get32(locator) != kZip64LocatorSig) {
    return kErrNoEndRecord;
  }
  if (Get32(locator + zip64::kLocatorDisk) != 0 || Get32(locator + zip64::kLocatorDisks) > 1) return kErrSplit;
  // The record where the locator says, else (leading data not counted in the offsets) just before the
  // locator.
  uint8_t end[kZip64EndSize];
  auto readAt = [&](uint64_t at) {
    return at + kZip64EndSize <= static_cast<uint64_t>(locatorAt) && DosSeek64(archive, at) == 0 &&
           ReadInput(end, kZip64EndSize) == 0 && Get32(end) == kZip64EndSig;
  };
  uint64_t at = Get64(locator + zip64::kLocatorEndOffset);
  if (!readAt(at)) {
    at = static_cast<uint64_t>(locatorAt) - kZip64EndSize;
    if (locatorAt < static_cast<int64_t>(kZip64EndSize) || !readAt(at)) return kErrBadData;
  }
  if (Get32(end + zip64::kEndThisDisk) != 0 || Get32(end + zip64::kEndDirectoryDisk) != 0) return kErrSplit;
  const uint64_t total = Get64(end + zip64::kEndTotalEntries);
  if (total > 0xFFFFFFFFu) return kErrBadData;
  memberCount = static_cast<uint32_t>(total);
  directorySize = Get64(end + zip64::kEndDirectorySize);
  directoryOffset = Get64(end + zip64::kEndDirectoryOffset);
  directoryEnd = static_cast<int64_t>(at);
  return 0;
}

namespace {

// The archive read through one buffer, for the walk over a whole central directory: each refill is one read
// of the file, so a directory of many small headers costs a few calls instead of several per header. Reads
// are exact and fail as ReadInput's do: the file's own result, or 100 when the file ends first. The
// file's read position only follows the buffer; Settle puts it where unbuffered reading would have left it.
class BufferedInput {
 public:
  BufferedInput(DosFile& file, uint8_t* buffer, uint32_t capacity, uint64_t position)
      : file_(file), buffer_(buffer), capacity_(capacity), position_(position) {}

  uint16_t Read(void* dst, uint32_t n) {
    auto* out = static_cast<uint8_t*>(dst);
    while (n > 0) {
      if (next_ == count_) {
        uint16_t result = Fill();
        if (result != 0) return result;
        if (count_ == 0) return kDosReadError;  // the file ends inside the record
      }
      uint32_t take = count_ - next_ < n ? count_ - next_ : n;
      std::memcpy(out, buffer_ + next_, take);
      next_ += take;
      position_ += take;
      out += take;
      n -= take;
    }
    return 0;
  }

  uint16_t Skip(int64_t n) {
    if (n <= 0) return 0;
    uint64_t target = position_ + static_cast<uint64_t>(n);
    if (static_cast<uint64_t>(n) <= count_ - next_) {
      next_ += static_cast<uint32_t>(n);
    } else {
      next_ = count_ = 0;  // past the buffer: the next read starts there
    }
    position_ = target;
    return 0;
  }

  // Something else moved the file's read position (a part handed over was extracted): the next Fill or
  // Settle seeks again.
  void Unsettle() { positioned_ = false; }

  // Moves the file's read position to the first byte not yet consumed.
  uint16_t Settle() {
    if (positioned_ && fileAt_ == position_) return 0;
    uint16_t result = DosSeek64(file_, position_);
    if (result == 0) {
      positioned_ = true;
      fileAt_ = position_;
    }
    return result;
  }

 private:
  uint16_t Fill() {
    next_ = count_ = 0;
    uint16_t result = Settle();
    if (result != 0) return result;
    uint32_t got = 0;
    result = DosRead(file_, buffer_, capacity_, got);
    if (result != 0) return result;
    count_ = got < capacity_ ? got : capacity_;
    fileAt_ += count_;
    return 0;
  }

  DosFile& file_;
  uint8_t* buffer_;
  uint32_t capacity_;
  uint64_t position_;      // file offset of the next byte to consume
  uint32_t next_ = 0;      // buffer_[next_, count_) are the file's bytes from position_ on
  uint32_t count_ = 0;
  uint64_t fileAt_ = 0;    // the file's own read position, once positioned_
  bool positioned_ = false;
};


template <class Input>
uint16_t ReadCentralHeaderFrom(Input& in, EngineMemory& memory, bool keepExtras, bool keepComments,
                               CentralFields& central, char* name, uint8_t* scratch, uint8_t*& comment,
                               uint8_t*& extra, const uint8_t*& extraBytes) {
  extraBytes = nullptr;
  comment = nullptr;
  extra = nullptr;
  uint16_t result = in.Read(central.bytes, kCentralFieldsSize);
  if (result != 0) return result;
  // name has room for the longest name a header can give.
  result = in.Read(name, central.NameLength());
  if (result != 0) return result;

  // Reads a block of n bytes into a new engine block (kept) or skips it.
  auto readBlock = [&](uint16_t n, bool keep, uint8_t*& block) -> uint16_t {
    if (!keep || n == 0) return in.Skip(n);
    block = static_cast<uint8_t*>(memory.Allocate(n));
    if (!block) return kErrNoMemory;
    uint16_t r = in.Read(block, n);
    if (r != 0) {
      memory.Release(block);
      block = nullptr;
    }
    return r;
  };
  // An extra field not kept is still read (into scratch) when the name's character set may depend on it.
  // So is one that holds the Zip64 values of marked fields.
  const bool scan = (!(central.Flags() & kFlagUtf8Name) && central.ExtraLength() >= 9) || central.NeedsZip64() ||
                    Get16(central.bytes + central::kDiskStart) == kMarker16;
  if (!keepExtras && scan) {
    result = in.Read(scratch, central.ExtraLength());
    extraBytes = scratch;
  } else {
    result = readBlock(central.ExtraLength(), keepExtras, extra);
    if (scan) extraBytes = extra;
  }
  if (result != 0) return result;
  result = readBlock(central.CommentLength(), keepComments, comment);
  if (result != 0) {
    memory.Release(extra);
    extra = nullptr;
  }
  return result;
}

}  // namespace

bool EntryPool::NewBlock(EngineMemory& memory, size_t size) {
  uint32_t slot = 0;
  while (slot < slots_ && blocks_[slot].bytes) ++slot;
  if (slot == slots_ && slots_ == capacity_) {
    // Block numbers are 16 bits (0 stands for none): 65535 blocks hold far more than an EntryList can.
    if (capacity_ == 0xFFFF) return false;
    uint32_t grown = capacity_ ? capacity_ * 2 : 16;
    if (grown > 0xFFFF) grown = 0xFFFF;
    auto* table = static_cast<Block*>(memory.Allocate(grown * sizeof(Block)));
    if (!table) return false;
    if (slots_) std::memcpy(static_cast<void*>(table), blocks_, slots_ * sizeof(Block));
    memory.Release(blocks_);
    blocks_ = table;
    capacity_ = grown;
  }
  auto* bytes = static_cast<uint8_t*>(memory.Allocate(size));
  if (!bytes) {
    if (blocksInUse_ == 0) {  // nothing to keep the table for
      memory.Release(blocks_);
      blocks_ = nullptr;
      slots_ = capacity_ = 0;
    }
    return false;
  }
  if (slot == slots_) ++slots_;
  blocks_[slot] = Block{bytes, static_cast<uint32_t>(size), 0, 0};
  current_ = static_cast<uint16_t>(slot + 1);
  ++blocksInUse_;
  return true;
}

void* EntryPool::Take(EngineMemory& memory, size_t bytes, uint16_t& block) {
  if (bytes > kBlockSize) {
    // A block of its own, which new entries are not cut from; the block entries were cut from stays current.
    uint16_t current = current_;
    if (!NewBlock(memory, bytes)) return nullptr;
    Block& own = blocks_[current_ - 1];
    own.used = own.size;
    own.live = 1;
    block = current_;
    current_ = current;
    return own.bytes;
  }
  if (current_ == 0 || blocks_[current_ - 1].size - blocks_[current_ - 1].used < bytes) {
    if (!NewBlock(memory, kBlockSize)) return nullptr;
  }
  Block& b = blocks_[current_ - 1];
  void* p = b.bytes + b.used;
  b.used += static_cast<uint32_t>(bytes);
  ++b.live;
  block = current_;
  return p;
}

void EntryPool::Give(EngineMemory& memory, uint16_t block) {
  Block& b = blocks_[block - 1];
  if (--b.live != 0) return;
  memory.Release(b.bytes);
  b = Block{};
  if (current_ == block) current_ = 0;
  while (slots_ > 0 && !blocks_[slots_ - 1].bytes) --slots_;
  if (--blocksInUse_ == 0) {
    memory.Release(blocks_);
    blocks_ = nullptr;
    slots_ = capacity_ = 0;
  }
}

void Engine::ReleaseEntry(ZipEntry* entry) {
  if (!entry) return;
  memory.Release(entry->comment);
  memory.Release(entry->extra);
  uint16_t block = entry->poolBlock;
  entry->~ZipEntry();
  entryPool.Give(memory, block);
}

void Engine::FreeEntryList(EntryList& list) {
  ZipEntry* entry = list.head;
  while (entry) {
    ZipEntry* next = entry->next;
    ReleaseEntry(entry);
    entry = next;
  }
  list = EntryList{};
}

bool Engine::AppendEntry(EntryList& list, const CentralFields& central, std::string_view name, uint8_t* comment,
                         uint8_t* extra, std::string_view unicodeName) {
  size_t n = name.size() < kMaxStoredName ? name.size() : kMaxStoredName;
  size_t u = unicodeName.size() < kMaxStoredName ? unicodeName.size() : kMaxStoredName;
  // The entry, its name and a zero byte (and the Unicode name's length, bytes and zero byte), rounded up so
  // that the next entry cut from the block is aligned.
  size_t used = sizeof(ZipEntry) + n + 1 + (u ? u + 3 : 0);
  size_t bytes = (used + alignof(ZipEntry) - 1) / alignof(ZipEntry) * alignof(ZipEntry);
  uint16_t poolBlock = 0;
  void* block = list.count < kMaxEntries ? entryPool.Take(memory, bytes, poolBlock) : nullptr;
  if (!block) {
    memory.Release(comment);
    memory.Release(extra);
    return false;
  }
  ZipEntry* entry = new (block) ZipEntry;
  entry->poolBlock = poolBlock;
  entry->central = central;
  char* text = entry->NameBytes();
  std::memcpy(text, name.data(), n);
  text[n] = 0;
  entry->nameSize = static_cast<uint16_t>(n);
  if (u) {
    char* at = text + n + 1;
    at[0] = static_cast<char>(u & 0xFF);
    at[1] = static_cast<char>(u >> 8);
    std::memcpy(at + 2, unicodeName.data(), u);
    at[2 + u] = 0;
    entry->hasUnicodeName = 1;
  }
  entry->comment = comment;
  entry->extra = extra;
  entry->selected = 1;
  if (list.tail) {
    list.tail->next = entry;
  } else {
    list.head = entry;
  }
  list.tail = entry;
  ++list.count;
  return true;
}

// Reads central headers from in until the end record's signature, appending the members that match specs.
// Returns the result.
template <class Input>
uint16_t Engine::WalkDirectory(Input& in, EntryList& list, const SpecList& specs, DirectoryWalk& walk) {
  const bool keepExtras = walk.keep && TestOptions(kOptKeepExtras);
  const bool keepComments = walk.keep && TestOptions(kOptKeepComments);
  EngineArray<char> name(memory, kMaxStoredName + 1);
  EngineArray<uint8_t> scratch(memory, kMaxStoredName);
  if (!name || !scratch) return kErrNoMemory;
  std::string unicodeName;
  while (true) {
    uint8_t sig[kSignatureSize];
    uint16_t result = in.Read(sig, kSignatureSize);
    if (result != 0) return result;
    uint32_t value = Get32(sig);
    // The directory ends at the end record, or at the Zip64 end record that writers put before it (also when
    // every value of the archive fits the 32-bit fields, as for a member written from a pipe).
    if (value == kEndRecordSig || value == kZip64EndSig) return 0;
    if (value != kCentralHeaderSig) return kErrBadData;
    CentralFields central;
    uint8_t* memberComment = nullptr;
    uint8_t* extra = nullptr;
    const uint8_t* extraBytes = nullptr;
    result = ReadCentralHeaderFrom(in, memory, keepExtras, keepComments, central, name.get(), scratch.get(),
                                   memberComment, extra, extraBytes);
    if (result != 0) return result;
    if (central.NeedsZip64() || Get16(central.bytes + central::kDiskStart) == kMarker16) {
      if (!ReadZip64Extra(central, extraBytes, extraBytes ? central.ExtraLength() : 0)) {
        memory.Release(memberComment);
        memory.Release(extra);
        return kErrBadData;
      }
    }
    totalUncompressed += central.UncompressedSize();
    if (archiveShift != 0) central.SetLocalOffset(central.LocalOffset() + archiveShift);
    const std::string_view memberName(name.get(), central.NameLength());
    unicodeName.clear();
    if (extraBytes) FindUnicodePath(extraBytes, central.ExtraLength(), memberName, unicodeName);
    // Specs are 1252 texts, matched against the name's 1252 form.
    if (specs.head && !MatchSpecs(AnsiName(central.Flags(), memberName, unicodeName), specs)) {
      memory.Release(memberComment);
      memory.Release(extra);
      continue;
    }
    // More matching headers than a list can count cannot be a directory this engine can rewrite.
    if (walk.matched == kMaxEntries) {
      memory.Release(memberComment);
      memory.Release(extra);
      return kErrBadData;
    }
    // The order MembersOverlap checks first, followed over the whole walk.
    if (walk.matched != 0 && central.LocalOffset() < walk.reached) walk.ordered = false;
    walk.reached = central.LocalOffset() + kLocalHeaderSize + central.CompressedSize();
    ++walk.matched;
    if (!walk.keep) continue;
    if (!AppendEntry(list, central, memberName, memberComment, extra, unicodeName)) {
      return kErrNoMemory;
    }
    if (walk.part && list.count == walk.partSize) {
      if (!HandOverPart(list, walk)) return 0;
      in.Unsettle();
    }
  }
}

bool Engine::HandOverPart(EntryList& list, DirectoryWalk& walk) {
  lastError = 0;
  const bool go = (*walk.part)();
  FreeEntryList(list);
  if (!go) walk.stopped = true;
  return go;
}

void Engine::ReadDirectory(ScopedEntryList& list, const SpecList& specs) {
  assert(&list.engine_ == this);  // entries come from, and go back to, this engine's pool
  try {
    DirectoryWalk walk;
    ReadDirectoryBody(list, specs, walk);
  } catch (const std::bad_alloc&) {
    lastError = kErrNoMemory;
  }
}

void Engine::ReadDirectoryInParts(ScopedEntryList& list, const SpecList& specs, uint32_t partSize,
                                  const std::function<bool()>& part) {
  assert(&list.engine_ == this);
  try {
    ReadDirectoryInPartsBody(list, specs, partSize, part);
  } catch (const std::bad_alloc&) {
    lastError = kErrNoMemory;
  }
}

void Engine::ReadDirectoryInPartsBody(ScopedEntryList& list, const SpecList& specs, uint32_t partSize,
                                      const std::function<bool()>& part) {
  if (!archive.IsOpen()) {
    lastError = kDosFileNotOpen;
    return;
  }
  if (FindEndRecord() != 0) return;
  bool whole = partSize == 0 || memberCount <= partSize;
  if (!whole) {
    // The first walk keeps nothing: a directory at fault, or one whose members need the sorted overlap
    // check, is read whole instead, so that every result and what the list holds with it stay those of
    // ReadDirectory.
    DirectoryWalk check;
    check.keep = false;
    ReadDirectoryBody(list, specs, check);
    if (lastError == kErrNoMemory) return;  // nothing to read it whole with
    whole = lastError != 0 || !check.ordered;
  }
  if (whole) {
    DirectoryWalk walk;
    ReadDirectoryBody(list, specs, walk);
    const uint16_t result = lastError;
    if (list.count != 0) part();
    lastError = result;
    return;
  }
  DirectoryWalk walk;
  walk.partSize = partSize;
  walk.part = &part;
  ReadDirectoryBody(list, specs, walk);
}

void Engine::ReadDirectoryBody(EntryList& list, const SpecList& specs, DirectoryWalk& walk) {
  totalUncompressed = 0;
  if (!archive.IsOpen()) {
    lastError = kDosFileNotOpen;
    return;
  }
  if (FindEndRecord() != 0) return;

  // The end record and the archive comment.
  lastError = ReadInput(endRecord.bytes, kEndFieldsSize);
  if (lastError != 0) return;
  ReleaseArchiveComment();
  commentText[0] = 0;
  uint16_t commentLength = endRecord.CommentLength();
  uint8_t* comment = nullptr;
  if (commentLength != 0) {
    comment = static_cast<uint8_t*>(memory.Allocate(commentLength));
    lastError = comment ? ReadInput(comment, commentLength) : kErrNoMemory;
    if (lastError != 0) {
      memory.Release(comment);
      endRecord.SetCommentLength(0);
      return;
    }
  }
  // commentText holds the first 8128 bytes; a longer comment stays whole in archiveComment so that a
  // rewrite keeps it.
  size_t shown = commentLength < kMaxCommentText ? commentLength : kMaxCommentText;
  if (shown) std::memcpy(commentText, comment, shown);
  commentText[shown] = 0;
  if (TestOptions(kOptKeepExtras)) {
    archiveComment = comment;
    archiveCommentLength = commentLength;
  } else {
    memory.Release(comment);
  }

  // Central headers until the end record's signature, read through one buffer. The directory and the end
  // signature lie between the directory offset and endRecordPos; a buffer of that size (within bounds) reads
  // an intact directory in one go.
  archiveShift = 0;
  uint64_t firstHeader = directoryOffset;
  {
    // Leading data (a program or script in front of the archive, offsets not adjusted): the directory ends
    // where the end record starts, so its size gives where it begins. Taken only when the directory is not
    // where the record says and is found there.
    const int64_t expected = directoryEnd - static_cast<int64_t>(directorySize);
    if (directorySize <= static_cast<uint64_t>(directoryEnd) && expected > static_cast<int64_t>(firstHeader) &&
        memberCount != 0) {
      auto centralAt = [this](uint64_t at) {
        uint8_t sig[kSignatureSize];
        return DosSeek64(archive, at) == 0 && ReadInput(sig, kSignatureSize) == 0 && Get32(sig) == kCentralHeaderSig;
      };
      if (!centralAt(firstHeader) && centralAt(static_cast<uint64_t>(expected))) {
        archiveShift = static_cast<uint64_t>(expected) - firstHeader;
        firstHeader = static_cast<uint64_t>(expected);
      }
    }
  }
  int64_t span = endRecordPos - static_cast<int64_t>(firstHeader);
  uint32_t capacity = span < kMinDirectoryBuffer   ? kMinDirectoryBuffer
                      : span > kDirectoryBuffer ? kDirectoryBuffer
                                                : static_cast<uint32_t>(span);
  EngineArray<uint8_t> buffer(memory, capacity);
  if (!buffer) {
    lastError = kErrNoMemory;
    return;
  }
  BufferedInput in(archive, buffer.get(), capacity, firstHeader);
  uint16_t result = WalkDirectory(in, list, specs, walk);
  // The last part, unless part asked to stop.
  if (result == 0 && walk.part && !walk.stopped && list.count != 0) {
    HandOverPart(list, walk);
    in.Unsettle();
  }
  // The read position ends after the last record read, as with unbuffered reading (after the end record's
  // signature for an intact directory).
  uint16_t settled = in.Settle();
  lastError = result != 0 ? result : settled;
  if (lastError != 0 || walk.stopped) return;
  if (walk.matched == 0) {
    lastError = kErrNothingSelected;
    return;
  }
  // Parts are only handed over for a directory whose first walk found its members in offset order.
  if (walk.keep && !walk.part && MembersOverlap(list)) lastError = kErrOverlap;
}

bool Engine::MembersOverlap(const EntryList& list) {
  // Each member takes at least its 30-byte local header and its compressed data from its local offset on.
  // Members in offset order (as nearly every writer leaves them) are checked in one walk; others are sorted.
  auto extentEnd = [](const ZipEntry& e) {
    return static_cast<uint64_t>(e.central.LocalOffset()) + kLocalHeaderSize + e.central.CompressedSize();
  };
  uint64_t reached = 0;
  bool ordered = true;
  for (const ZipEntry* e = list.head; e && ordered; e = e->next) {
    if (e != list.head && e->central.LocalOffset() < reached) {
      ordered = false;
      break;
    }
    reached = extentEnd(*e);
  }
  if (ordered) return false;
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  ranges.reserve(list.count);
  for (const ZipEntry* e = list.head; e; e = e->next) ranges.emplace_back(e->central.LocalOffset(), extentEnd(*e));
  std::sort(ranges.begin(), ranges.end());
  for (size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].first < ranges[i - 1].second) return true;
  }
  return false;
}

}  // namespace csk
