// Reading an archive's directory: opening the current archive, the backward search for the end record,
// the archive comment, the buffered walk over the central headers into an EntryList, and the pool of blocks
// that entries are cut from.
#include "engine/directory.h"

#include <cassert>
#include <cstring>
#include <new>

#include "engine/engine.h"
#include "engine/engine_errors.h"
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
  uint32_t position = 0;
  uint16_t result = DosPosition(archive, position);
  if (result != 0) return result;
  uint64_t target = static_cast<uint64_t>(position) + static_cast<uint64_t>(n);
  // Positions are 32 bits; a skip past that can only come from damaged lengths.
  if (target > 0xFFFFFFFFu) return kDosReadError;
  return DosSeek(archive, static_cast<uint32_t>(target));
}

uint16_t Engine::FindEndRecord() {
  if (endRecordPos < 0) {
    uint32_t size = 0;
    lastError = DosSize(archive, size);
    if (lastError != 0) return lastError;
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
      lastError = DosSeek(archive, chunkStart);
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
          found = static_cast<int64_t>(pos) + i;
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
  lastError = DosSeek(archive, static_cast<uint32_t>(endRecordPos));
  if (lastError != 0) return lastError;
  EndRecord record;
  lastError = ReadInput(record.bytes, kEndFieldsSize);
  if (lastError != 0) return lastError;
  memberCount = record.TotalEntries();
  lastError = DosSeek(archive, static_cast<uint32_t>(endRecordPos));
  return lastError;
}

namespace {

// The archive read through one buffer, for the walk over a whole central directory: each refill is one read
// of the file, so a directory of many small headers costs a few calls instead of several per header. Reads
// are exact and fail as ReadInput's do: the file's own result, or 100 when the file ends first. The
// file's read position only follows the buffer; Settle puts it where unbuffered reading would have left it.
class BufferedInput {
 public:
  BufferedInput(DosFile& file, uint8_t* buffer, uint32_t capacity, uint32_t position)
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
    uint64_t target = static_cast<uint64_t>(position_) + static_cast<uint64_t>(n);
    if (target > 0xFFFFFFFFu) return kDosReadError;  // as SkipInput: only damaged lengths get here
    if (static_cast<uint64_t>(n) <= count_ - next_) {
      next_ += static_cast<uint32_t>(n);
    } else {
      next_ = count_ = 0;  // past the buffer: the next read starts there
    }
    position_ = static_cast<uint32_t>(target);
    return 0;
  }

  // Moves the file's read position to the first byte not yet consumed.
  uint16_t Settle() {
    if (positioned_ && fileAt_ == position_) return 0;
    uint16_t result = DosSeek(file_, position_);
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
  uint32_t position_;      // file offset of the next byte to consume
  uint32_t next_ = 0;      // buffer_[next_, count_) are the file's bytes from position_ on
  uint32_t count_ = 0;
  uint32_t fileAt_ = 0;    // the file's own read position, once positioned_
  bool positioned_ = false;
};

template <class Input>
uint16_t ReadNameFrom(Input& in, uint16_t storedLength, char* name, uint8_t& nameSize) {
  uint16_t keep = storedLength < kMaxNameLength ? storedLength : static_cast<uint16_t>(kMaxNameLength);
  nameSize = 0;
  name[0] = 0;
  uint16_t result = in.Read(name, keep);
  if (result != 0) return result;
  name[keep] = 0;
  nameSize = static_cast<uint8_t>(keep);
  return in.Skip(storedLength - keep);
}

template <class Input>
uint16_t ReadCentralHeaderFrom(Input& in, EngineMemory& memory, bool keepExtras, bool keepComments,
                               CentralFields& central, char* name, uint8_t& nameSize, uint8_t*& comment,
                               uint8_t*& extra) {
  comment = nullptr;
  extra = nullptr;
  uint16_t result = in.Read(central.bytes, kCentralFieldsSize);
  if (result != 0) return result;
  result = ReadNameFrom(in, central.NameLength(), name, nameSize);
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
  result = readBlock(central.ExtraLength(), keepExtras, extra);
  if (result != 0) return result;
  result = readBlock(central.CommentLength(), keepComments, comment);
  if (result != 0) {
    memory.Release(extra);
    extra = nullptr;
  }
  return result;
}

}  // namespace

bool EntryPool::NewBlock(EngineMemory& memory) {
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
  auto* bytes = static_cast<uint8_t*>(memory.Allocate(kBlockSize));
  if (!bytes) {
    if (blocksInUse_ == 0) {  // nothing to keep the table for
      memory.Release(blocks_);
      blocks_ = nullptr;
      slots_ = capacity_ = 0;
    }
    return false;
  }
  if (slot == slots_) ++slots_;
  blocks_[slot] = Block{bytes, 0, 0};
  current_ = static_cast<uint16_t>(slot + 1);
  ++blocksInUse_;
  return true;
}

void* EntryPool::Take(EngineMemory& memory, size_t bytes, uint16_t& block) {
  if (bytes > kBlockSize) return nullptr;
  if (current_ == 0 || kBlockSize - blocks_[current_ - 1].used < bytes) {
    if (!NewBlock(memory)) return nullptr;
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
                         uint8_t* extra) {
  size_t n = name.size() < kMaxNameLength ? name.size() : kMaxNameLength;
  // The entry, its name and a zero byte, rounded up so that the next entry cut from the block is aligned.
  size_t bytes = (sizeof(ZipEntry) + n + 1 + alignof(ZipEntry) - 1) / alignof(ZipEntry) * alignof(ZipEntry);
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
  entry->name = reinterpret_cast<char*>(entry + 1);
  std::memcpy(entry->name, name.data(), n);
  entry->name[n] = 0;
  entry->nameSize = static_cast<uint8_t>(n);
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
uint16_t Engine::WalkDirectory(Input& in, EntryList& list, const SpecList& specs) {
  const bool keepExtras = TestOptions(kOptKeepExtras);
  const bool keepComments = TestOptions(kOptKeepComments);
  while (true) {
    uint8_t sig[kSignatureSize];
    uint16_t result = in.Read(sig, kSignatureSize);
    if (result != 0) return result;
    uint32_t value = Get32(sig);
    if (value == kEndRecordSig) return 0;
    if (value != kCentralHeaderSig) return kErrBadData;
    CentralFields central;
    char name[kMaxNameLength + 1];
    uint8_t nameSize = 0;
    uint8_t* memberComment = nullptr;
    uint8_t* extra = nullptr;
    result = ReadCentralHeaderFrom(in, memory, keepExtras, keepComments, central, name, nameSize, memberComment,
                                   extra);
    if (result != 0) return result;
    totalUncompressed += central.UncompressedSize();
    if (!MatchSpecs(std::string_view(name, nameSize), specs)) {
      memory.Release(memberComment);
      memory.Release(extra);
      continue;
    }
    // The list's count is 16 bits, like the end record's; more matching headers than that cannot be a
    // directory this engine wrote or can rewrite.
    if (list.count == kMaxEntries) {
      memory.Release(memberComment);
      memory.Release(extra);
      return kErrBadData;
    }
    if (!AppendEntry(list, central, std::string_view(name, nameSize), memberComment, extra)) {
      return kErrNoMemory;
    }
  }
}

void Engine::ReadDirectory(ScopedEntryList& list, const SpecList& specs) {
  assert(&list.engine_ == this);  // entries come from, and go back to, this engine's pool
  try {
    ReadDirectoryBody(list, specs);
  } catch (const std::bad_alloc&) {
    lastError = kErrNoMemory;
  }
}

void Engine::ReadDirectoryBody(EntryList& list, const SpecList& specs) {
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
  uint32_t directoryOffset = endRecord.DirectoryOffset();
  int64_t span = endRecordPos - static_cast<int64_t>(directoryOffset);
  uint32_t capacity = span < kMinDirectoryBuffer   ? kMinDirectoryBuffer
                      : span > kDirectoryBuffer ? kDirectoryBuffer
                                                : static_cast<uint32_t>(span);
  EngineArray<uint8_t> buffer(memory, capacity);
  if (!buffer) {
    lastError = kErrNoMemory;
    return;
  }
  BufferedInput in(archive, buffer.get(), capacity, directoryOffset);
  lastError = WalkDirectory(in, list, specs);
  // The read position ends after the last record read, as with unbuffered reading (after the end record's
  // signature for an intact directory).
  uint16_t settled = in.Settle();
  if (lastError == 0) lastError = settled;
  if (lastError != 0) return;
  if (list.count == 0) lastError = kErrNothingSelected;
}

}  // namespace csk
