// Archive maintenance without recompression: deleting members and giving members new comments (both rewrite
// the archive through the rewrite routines of rewrite.cpp, so that a failure leaves it as it was), and
// replacing the archive comment in place at the archive's end.
#include <new>

#include "engine/engine.h"
#include "engine/engine_errors.h"
#include "engine/member_names.h"

namespace csk {

namespace {

constexpr uint32_t kReserveBlock = 4096;  // zero bytes written per step when the archive is lengthened

}  // namespace

void Engine::TakeComment(ZipEntry& entry, uint8_t* comment, uint16_t length) {
  if (comment != entry.comment) memory.Release(entry.comment);
  entry.comment = length != 0 ? comment : nullptr;
  if (length == 0 && comment) memory.Release(comment);
  entry.central.SetCommentLength(length);
}

void Engine::DeleteMembers(const SpecList& specs) { MaintenanceRewrite(specs, true); }

void Engine::RewriteComments(const SpecList& specs) {
  lastError = 0;
  if (!callbacks.memberComment) return;
  MaintenanceRewrite(specs, false);
}

void Engine::MaintenanceRewrite(const SpecList& specs, bool deleting) {
  lastError = 0;
  if (!AllocateWriteBuffers()) return;
  ScopedEntryList list(*this);
  try {
    PrepareRewrite();
    if (lastError == 0) ReadAllMembers(list);
    ZipEntry* entry = list.head;
    ZipEntry* previous = nullptr;  // the last entry kept
    while (entry && lastError == 0) {
      ZipEntry* next = entry->next;
      bool matches = MatchSpecs(MemberNameAnsi(*entry), specs);
      if (deleting && matches && deleteQuery && !deleteQuery(*entry)) matches = false;
      if (deleting && matches) {
        if (callbacks.beforeMember) callbacks.beforeMember(1, std::string(entry->Name()));
        RemoveEntryAfter(list, previous, entry);
      } else {
        previous = entry;
        if (!deleting && matches) {
          uint8_t* comment = entry->comment;
          uint16_t length = entry->central.CommentLength();
          if (callbacks.memberComment(entry->central, std::string(entry->Name()), comment, length)) {
            TakeComment(*entry, comment, length);
          }
        }
        CopyMember(*entry);
      }
      entry = next;
    }
    if (lastError == 0) WriteDirectory(list);
  } catch (...) {
    // Out of memory, or a call-back that threw: rolled back below like any other failure.
    lastError = kErrNoMemory;
  }
  FreeEntryList(list);
  FreeWriteBuffers();
  if (lastError == 0) {
    CommitRewrite();
  } else {
    RollbackRewrite();
  }
}

void Engine::SetArchiveComment(const uint8_t* text, uint16_t length) {
  // Written in place: no other program may read or change the archive meanwhile.
  lastError = DosBreakPending() ? kErrUserStop : DosSetShare(archive, DosShare::kDenyAll);
  if (lastError != 0) {
    CloseArchive();
    return;
  }
  EndRecord record;
  uint32_t size = 0;
  if (FindEndRecord() == 0) lastError = ReadInput(record.bytes, kEndFieldsSize);
  if (lastError == 0) lastError = DosSize(archive, size);
  if (lastError == 0 && size < endRecordPos + kEndFieldsSize) lastError = kDosReadError;
  if (lastError != 0) {
    CloseArchive();
    return;
  }
  const uint32_t recordAt = static_cast<uint32_t>(endRecordPos);
  // The old end of the archive (end record, comment and whatever followed) is kept, so that a write that
  // fails anywhere below can put the archive back as it was.
  const uint32_t oldTailSize = size - recordAt;
  EngineArray<uint8_t> oldTail(memory, oldTailSize);
  if (!oldTail) {
    lastError = kErrNoMemory;
    CloseArchive();
    return;
  }
  lastError = DosSeek(archive, recordAt);
  if (lastError == 0) lastError = ReadInput(oldTail.get(), oldTailSize);
  if (lastError != 0) {
    CloseArchive();
    return;
  }

  auto write = [this](const void* bytes, uint32_t n) {
    uint32_t written = 0;
    uint16_t result = DosWrite(archive, bytes, n, written);
    return result == 0 && written != n ? kDosWriteError : result;
  };
  uint64_t newEnd = static_cast<uint64_t>(recordAt) + kEndFieldsSize + length;
  if (newEnd > size) {
    // Reserve the room first: a disk too full for the longer comment fails here, before the end record
    // changes. Once the room is there the writes below cannot run out of it.
    uint8_t zeros[kReserveBlock] = {};
    lastError = DosSeek(archive, size);
    uint64_t left = newEnd - size;
    while (lastError == 0 && left > 0) {
      uint32_t n = left < kReserveBlock ? static_cast<uint32_t>(left) : kReserveBlock;
      lastError = write(zeros, n);
      left -= n;
    }
  }
  if (lastError == 0) {
    record.SetCommentLength(length);
    lastError = DosSeek(archive, recordAt);
  }
  if (lastError == 0) lastError = write(record.bytes, kEndFieldsSize);
  if (lastError == 0 && length != 0) lastError = write(text, length);
  // The archive ends right after the new comment.
  if (lastError == 0) lastError = DosTruncate(archive);
  if (lastError == 0) lastError = DosCommit(archive);
  if (lastError != 0) {
    // Back to the old end and the old length; the outcomes are ignored, the first failure is the result.
    if (DosSeek(archive, recordAt) == 0 && write(oldTail.get(), oldTailSize) == 0 && DosSeek(archive, size) == 0) {
      DosTruncate(archive);
      DosCommit(archive);
    }
  }
  CloseArchive();
}

}  // namespace csk
