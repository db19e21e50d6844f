// Reading an archive's directory: opening the current archive, the backward search for the end record,
// the archive comment, and the walk over the central headers into an EntryList.
#include "engine/directory.h"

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

}  // namespace

void Engine::OpenArchive(const std::string& path) {
  std::string cut = path.substr(0, kMaxDosPath);
  DosFile file;
  lastError = DosOpen(cut, DosAccess::kReadWrite, file);
  // A read-only archive (a write-protected file or medium) can still be listed, tested and extracted; only
  // the operations that write into it fail, at their first write.
  bool readOnly = false;
  if (lastError == kDosAccessDenied) {
    lastError = DosOpen(cut, DosAccess::kReadOnly, file);
    readOnly = true;
  }
  if (lastError != 0) return;
  CloseArchive();
  archive = std::move(file);
  endRecordPos = -1;
  if (FindEndRecord() != 0) {
    CloseArchive();
    return;
  }
  archivePath = cut;
  archiveReadOnly = readOnly;
  ClearOptions(OPT_KEEP_EXTRAS);
  archiveIsNew = false;
  refreshOnly = false;
  methodPreference = 0;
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

uint16_t Engine::ReadName(uint16_t storedLength, char* name, uint8_t& nameSize) {
  uint16_t keep = storedLength < kMaxNameLength ? storedLength : static_cast<uint16_t>(kMaxNameLength);
  nameSize = 0;
  name[0] = 0;
  uint16_t result = ReadInput(name, keep);
  if (result != 0) return result;
  name[keep] = 0;
  nameSize = static_cast<uint8_t>(keep);
  return SkipInput(storedLength - keep);
}

uint16_t Engine::ReadCentralHeader(CentralFields& central, char* name, uint8_t& nameSize, uint8_t*& comment,
                                   uint8_t*& extra) {
  comment = nullptr;
  extra = nullptr;
  uint16_t result = ReadInput(central.bytes, kCentralFieldsSize);
  if (result != 0) return result;
  result = ReadName(central.NameLength(), name, nameSize);
  if (result != 0) return result;

  // Reads a block of n bytes into a new engine block (kept) or skips it.
  auto readBlock = [&](uint16_t n, bool keep, uint8_t*& block) -> uint16_t {
    if (!keep || n == 0) return SkipInput(n);
    block = static_cast<uint8_t*>(memory.Allocate(n));
    if (!block) return kErrNoMemory;
    uint16_t r = ReadInput(block, n);
    if (r != 0) {
      memory.Release(block);
      block = nullptr;
    }
    return r;
  };
  result = readBlock(central.ExtraLength(), TestOptions(OPT_KEEP_EXTRAS), extra);
  if (result != 0) return result;
  result = readBlock(central.CommentLength(), TestOptions(OPT_KEEP_COMMENTS), comment);
  if (result != 0) {
    memory.Release(extra);
    extra = nullptr;
  }
  return result;
}

void Engine::ReleaseEntry(ZipEntry* entry) {
  if (!entry) return;
  memory.Release(entry->comment);
  memory.Release(entry->extra);
  entry->~ZipEntry();
  memory.Release(entry);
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
  void* block = list.count < kMaxEntries ? memory.Allocate(sizeof(ZipEntry) + n + 1) : nullptr;
  if (!block) {
    memory.Release(comment);
    memory.Release(extra);
    return false;
  }
  ZipEntry* entry = new (block) ZipEntry;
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

void Engine::ReadDirectory(EntryList& list, const SpecList& specs) {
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
  ArchiveCommentText[0] = 0;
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
  // ArchiveCommentText holds the first 8128 bytes; a longer comment stays whole in archiveComment so that a
  // rewrite keeps it.
  size_t shown = commentLength < kMaxCommentText ? commentLength : kMaxCommentText;
  if (shown) std::memcpy(ArchiveCommentText, comment, shown);
  ArchiveCommentText[shown] = 0;
  if (TestOptions(OPT_KEEP_EXTRAS)) {
    archiveComment = comment;
    archiveCommentLength = commentLength;
  } else {
    memory.Release(comment);
  }

  lastError = DosSeek(archive, endRecord.DirectoryOffset());
  if (lastError != 0) return;

  // Central headers until the end record's signature.
  while (true) {
    uint8_t sig[kSignatureSize];
    lastError = ReadInput(sig, kSignatureSize);
    if (lastError != 0) return;
    uint32_t value = Get32(sig);
    if (value == kEndRecordSig) break;
    if (value != kCentralHeaderSig) {
      lastError = kErrBadData;
      return;
    }
    CentralFields central;
    char name[kMaxNameLength + 1];
    uint8_t nameSize = 0;
    uint8_t* memberComment = nullptr;
    uint8_t* extra = nullptr;
    lastError = ReadCentralHeader(central, name, nameSize, memberComment, extra);
    if (lastError != 0) return;
    totalUncompressed += central.UncompressedSize();
    if (MatchSpecs(std::string_view(name, nameSize), specs)) {
      // The list's count is 16 bits, like the end record's; more matching headers than that cannot be a
      // directory this engine wrote or can rewrite.
      if (list.count == kMaxEntries) {
        memory.Release(memberComment);
        memory.Release(extra);
        lastError = kErrBadData;
        return;
      }
      if (!AppendEntry(list, central, std::string_view(name, nameSize), memberComment, extra)) {
        lastError = kErrNoMemory;
        return;
      }
    } else {
      memory.Release(memberComment);
      memory.Release(extra);
    }
  }
  if (list.count == 0) lastError = kErrNothingSelected;
}

}  // namespace csk
