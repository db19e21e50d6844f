// Rewriting an archive through a temporary copy: the old archive takes its ".!!!" name, members are copied
// into a new file under the archive's own name, a new central directory is written, and the copy is then
// deleted (commit) or given its name back (rollback). Shared by the writer and by archive maintenance.
//
// The steps of a rewrite, and what is on the disk after each:
//   1. PrepareRewrite holds the archive deny-all (it stays open from OpenArchive or CreateArchive on, so no
//      other program can start a rewrite of its own, or read a half-written archive, until this one ends;
//      a program already at it makes this one fail with 32 before anything changes). It refuses to start on
//      a read-only archive, or while a ".!!!" file lies beside the archive that no running rewrite holds
//      (after a crash it may be the only copy of the archive). An archive reached through a symbolic link
//      is rewritten where the link leads, and the link stays. DosSetAside then gives the archive its ".!!!"
//      name and puts a new, empty file under its own name, with its permissions, group and owner, held
//      deny-all too: where the host can exchange two names at once, the new file is made under the ".!!!"
//      name and the names are exchanged, so the archive's name is never free and the old bytes are under
//      exactly one of the two names at every moment; elsewhere a rename and an exclusive create follow
//      each other.
//   2. The new archive is filled (copied members, new members, the central directory). The old bytes stay
//      whole under the ".!!!" name; they are only read.
//   3. CommitRewrite flushes the new archive to the disk (DosCommit), and only then deletes the ".!!!" file,
//      while both files are still held; the new archive stays open as the current one. RollbackRewrite
//      gives the old archive its name back in one step, over the new file.
// The one window in which a crash could lose data would be the deletion of the old copy before the new
// archive is complete on the disk; step 3's order closes it: when the delete runs, the new archive has
// been flushed. A process killed anywhere leaves the old archive whole under one of its two names (and csk
// tells the user how to recover a ".!!!" file that no rewrite holds). A break (DosBreakPending) before a
// member is copied or before the commit rolls the rewrite back.
#include <cstring>
#include <new>
#include <string>

#include "engine/engine.h"
#include "engine/engine_errors.h"
#include "platform/files/dos_files.h"
#include "util/dos_path.h"
#include "util/text.h"

namespace csk {

namespace {

// The name as it goes into a header: forward slashes as separators.
std::string HeaderName(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

}  // namespace

std::string Engine::TemporaryPath(const std::string& path) {
  return AddBackslash(DirectoryPart(path)) + BaseName(path) + ".!!!";
}

bool Engine::TemporaryCopyExists(const std::string& path) {
  return WorkFileResult(TemporaryPath(path)) == kErrWorkFileExists;
}

uint16_t Engine::WorkFileResult(const std::string& workPath) {
  switch (DosHeldState(workPath)) {
    case DosHeld::kNoFile: return 0;
    case DosHeld::kHeld: return kDosSharingViolation;
    case DosHeld::kFree: return kErrWorkFileExists;
  }
  return kErrWorkFileExists;
}

std::string Engine::FullName(const ZipEntry& entry) const {
  auto it = fullNames.find(&entry);
  if (it != fullNames.end()) return it->second;
  return std::string(entry.Name());
}

uint16_t Engine::SkipOutput(int64_t n) {
  if (n <= 0) return 0;
  uint64_t target = static_cast<uint64_t>(archiveOutput.Position()) + static_cast<uint64_t>(n);
  if (target > 0xFFFFFFFFu) return kDosWriteError;  // archives are limited to 32-bit offsets
  return archiveOutput.Seek(static_cast<uint32_t>(target));
}

bool Engine::WriteOut(const void* bytes, uint32_t n) {
  uint32_t written = 0;
  lastError = archiveOutput.Write(bytes, n, written);
  bytesWritten += written;
  if (lastError == 0 && written != n) lastError = kDosWriteError;
  return lastError == 0;
}

void Engine::PrepareRewrite() {
  outputCreated = false;
  archiveRenamed = false;
  rewritePath = archivePath;
  if (DosBreakPending()) {
    lastError = kErrUserStop;
    return;
  }
  if (!archive.IsOpen()) {  // closed by an earlier rollback
    archiveReadOnly = false;
    lastError = DosOpen(archivePath, DosAccess::kReadWrite, archive, DosShare::kDenyAll);
    if (lastError != 0) return;
  }
  // A read-only archive is not replaced: the new file would not be read-only, and the old copy could not
  // be deleted afterwards. Refused before anything changes.
  uint8_t attributes = 0;
  if (archiveReadOnly || (DosGetAttributes(archivePath, attributes) == 0 && (attributes & kAttrReadOnly))) {
    lastError = kDosAccessDenied;
    return;
  }
  lastError = DosSetShare(archive, DosShare::kDenyAll);
  if (lastError == 0) lastError = DosFollowLinks(archivePath, rewritePath);
  if (lastError != 0) return;
  temporaryPath = TemporaryPath(rewritePath);
  // A ".!!!" file that no rewrite holds is left by one that was interrupted and may be the only copy of
  // the archive; one that is held belongs to a rewrite of another archive of the same base name.
  lastError = WorkFileResult(temporaryPath);
  if (lastError == 0) lastError = DosSetAside(rewritePath, archive, temporaryPath, output);
  if (lastError == kDosFileExists) lastError = WorkFileResult(temporaryPath);
  if (lastError == 0 && !output.IsOpen()) lastError = kDosSharingViolation;  // the work file came and went
  if (lastError != 0) return;
  archiveRenamed = true;
  outputCreated = true;
  if (!archiveOutput.Start(output, memory)) lastError = kErrNoMemory;
}

void Engine::CopyMember(ZipEntry& entry) {
  if (DosBreakPending()) {
    lastError = kErrUserStop;
    return;
  }
  // Each member is found through its own local header, not by assuming that it starts where the previous
  // one ended: archives of other programs have gaps, leading programs, data descriptors and local extra
  // fields of other lengths than the central ones.
  uint8_t local[kLocalHeaderSize];
  lastError = DosSeek(archive, entry.central.LocalOffset());
  if (lastError == 0) lastError = ReadInput(local, kLocalHeaderSize);
  if (lastError != 0) return;
  if (Get32(local) != kLocalHeaderSig) {
    lastError = kErrBadData;
    return;
  }
  uint16_t localNameLength = Get16(local + kSignatureSize + local::kNameLength);
  uint16_t localExtraLength = Get16(local + kSignatureSize + local::kExtraLength);

  // The new local header: the central fields, with the local extra field kept as it was. A data
  // descriptor is normally not copied; the header then carries the CRC and sizes and the flag says so, in
  // both headers. An encrypted member keeps its descriptor: the flag decides what the last byte of its
  // encryption header is checked against (the time with a descriptor, else the CRC), so dropping it would
  // make the password check fail. Its local header then keeps the CRC and sizes it had (zeros, or the
  // markers of 64-bit sizes in its extra field), and a descriptor with the central values follows the data,
  // with 64-bit sizes when the local extra field has a 64-bit size block.
  const bool keepDescriptor = (entry.central.Flags() & kFlagDataDescriptor) && (entry.central.Flags() & kFlagEncrypted);
  if (!keepDescriptor) {
    Put16(entry.central.bytes + central::kFlags, static_cast<uint16_t>(entry.central.Flags() & ~kFlagDataDescriptor));
  }
  std::string name = HeaderName(FullName(entry));
  uint8_t header[kLocalHeaderSize];
  Put32(header, kLocalHeaderSig);
  std::memcpy(header + kSignatureSize, entry.central.bytes + central::kLocalImage, kLocalFieldsSize);
  Put16(header + kSignatureSize + local::kExtraLength, localExtraLength);
  constexpr size_t kLocalCrc = kSignatureSize + (central::kCrc - central::kLocalImage);
  if (keepDescriptor) std::memcpy(header + kLocalCrc, local + kLocalCrc, 12);

  Put32(entry.central.bytes + central::kLocalOffset, archiveOutput.Position());
  if (!WriteOut(header, kLocalHeaderSize)) return;
  if (!WriteOut(name.data(), static_cast<uint32_t>(name.size()))) return;
  lastError = SkipInput(localNameLength);
  if (lastError != 0) return;

  uint64_t remaining = static_cast<uint64_t>(localExtraLength) + entry.central.CompressedSize();
  uint32_t block = static_cast<uint32_t>(copyBuffer.size());
  bool wideSizes = false;  // the local extra field has a block of 64-bit sizes (id 1)
  // Entry: the input is at the local extra field; remaining bytes of extra field and data follow. The first
  // piece holds the whole extra field (at most 65535 bytes, never more than a piece).
  for (bool first = true; remaining > 0; first = false) {
    uint32_t n = remaining < block ? static_cast<uint32_t>(remaining) : block;
    lastError = ReadInput(copyBuffer.get(), n);
    if (lastError != 0) return;
    if (first && keepDescriptor) {
      const uint8_t* extra = copyBuffer.get();
      for (uint32_t at = 0; at + 4 <= localExtraLength; at += 4u + Get16(extra + at + 2)) {
        if (Get16(extra + at) == 1) wideSizes = true;
      }
    }
    if (!WriteOut(copyBuffer.get(), n)) return;
    remaining -= n;
  }
  if (keepDescriptor) {
    uint8_t descriptor[24] = {};
    Put32(descriptor, kDataDescriptorSig);
    Put32(descriptor + 4, entry.central.Crc());
    Put32(descriptor + 8, entry.central.CompressedSize());
    Put32(descriptor + (wideSizes ? 16 : 12), entry.central.UncompressedSize());
    WriteOut(descriptor, wideSizes ? 24 : 16);
  }
}

void Engine::WriteDirectory(const EntryList& list) {
  const uint32_t directoryOffset = archiveOutput.Position();
  uint32_t count = 0;
  uint32_t size = 0;
  std::string record;
  for (ZipEntry* entry = list.head; entry; entry = entry->next) {
    // Blocks that were not read cannot be written back; their lengths go with them.
    if (!entry->extra) entry->central.SetExtraLength(0);
    if (!entry->comment) entry->central.SetCommentLength(0);
    std::string name = HeaderName(FullName(*entry));
    Put16(entry->central.bytes + central::kNameLength, static_cast<uint16_t>(name.size()));
    uint16_t extraLength = entry->central.ExtraLength();
    uint16_t commentLength = entry->central.CommentLength();
    record.resize(kCentralHeaderSize);
    Put32(reinterpret_cast<uint8_t*>(record.data()), kCentralHeaderSig);
    std::memcpy(record.data() + kSignatureSize, entry->central.bytes, kCentralFieldsSize);
    record += name;
    record.append(reinterpret_cast<const char*>(entry->extra), extraLength);
    record.append(reinterpret_cast<const char*>(entry->comment), commentLength);
    if (!WriteOut(record.data(), static_cast<uint32_t>(record.size()))) return;
    ++count;
    size += static_cast<uint32_t>(record.size());
  }

  uint16_t commentLength = archiveIsNew ? 0 : archiveCommentLength;
  uint8_t end[kEndRecordSize] = {};
  Put32(end, kEndRecordSig);
  Put16(end + kSignatureSize + endrec::kEntriesHere, static_cast<uint16_t>(count));
  Put16(end + kSignatureSize + endrec::kTotalEntries, static_cast<uint16_t>(count));
  Put32(end + kSignatureSize + endrec::kDirectorySize, size);
  Put32(end + kSignatureSize + endrec::kDirectoryOffset, directoryOffset);
  Put16(end + kSignatureSize + endrec::kCommentLength, commentLength);
  if (!WriteOut(end, kEndRecordSize)) return;
  if (commentLength != 0 && archiveComment && !WriteOut(archiveComment, commentLength)) return;
  // Every offset in the archive lies before its end, so an end that fits 32 bits means that all of them
  // did. The file services give a position past that as 0xFFFFFFFF; such an archive is refused.
  if (archiveOutput.Position() == 0xFFFFFFFFu) lastError = kErrTooLarge;
}

void Engine::CommitRewrite() {
  // The new archive reaches the disk before the old copy goes: written out and flushed, then the delete.
  lastError = DosBreakPending() ? kErrUserStop : archiveOutput.Flush();
  archiveOutput.Stop();
  if (lastError == 0) lastError = DosCommit(output);
  if (lastError != 0) {
    RollbackRewrite();
    return;
  }
  // The new archive is complete. The ".!!!" file goes while it is still held, so that no other program
  // ever finds it without its rewrite; one that cannot be deleted is reported, since it would stop the next
  // rewrite. The new archive stays open as the current one, in the share mode the archive had.
  uint16_t deleted = DosDelete(temporaryPath);
  if (archive.IsOpen()) DosClose(archive);
  archive = std::move(output);
  archiveReadOnly = false;
  outputCreated = false;
  archiveRenamed = false;
  if (archiveShare != DosShare::kDenyAll) DosSetShare(archive, archiveShare);
  lastError = deleted;
  endRecordPos = -1;
  archiveIsNew = false;
}

void Engine::RollbackRewrite() {
  archiveOutput.Stop();
  if (archiveRenamed) DosPutBack(archive, output);
  if (output.IsOpen()) DosClose(output);
  outputCreated = false;
  archiveRenamed = false;
  if (archive.IsOpen()) DosClose(archive);
  endRecordPos = -1;
}

void Engine::ReadAllMembers(ScopedEntryList& list) {
  ScopedSpecList all(*this);
  if (!AddSpec(all, "*.*")) {
    lastError = kErrNoMemory;
    return;
  }
  uint16_t saved = options;
  SetOptions(kOptKeepComments | kOptKeepExtras);
  ReadDirectory(list, all);
  options = saved;
  // An archive without members (the end record alone) is a valid archive to rewrite.
  if (lastError == kErrNothingSelected && memberCount == 0 && list.count == 0) lastError = 0;
  if (lastError == 0) LoadFullNames(list);
}

void Engine::LoadFullNames(const EntryList& list) {
  fullNames.clear();
  bool anyCut = false;
  for (const ZipEntry* e = list.head; e; e = e->next) anyCut |= e->central.NameLength() > e->nameSize;
  if (!anyCut) return;
  // A second walk over the central headers, in the order the entries were read, for the whole names.
  lastError = DosSeek(archive, endRecord.DirectoryOffset());
  for (const ZipEntry* e = list.head; e && lastError == 0; e = e->next) {
    uint8_t header[kCentralHeaderSize];
    lastError = ReadInput(header, kCentralHeaderSize);
    if (lastError != 0) return;
    CentralFields central;
    std::memcpy(central.bytes, header + kSignatureSize, kCentralFieldsSize);
    if (Get32(header) != kCentralHeaderSig || central.LocalOffset() != e->central.LocalOffset()) {
      lastError = kErrBadData;
      return;
    }
    std::string name(central.NameLength(), '\0');
    lastError = ReadInput(name.data(), central.NameLength());
    if (lastError != 0) return;
    if (name.size() > e->nameSize) fullNames.emplace(e, name);
    lastError = SkipInput(static_cast<int64_t>(central.ExtraLength()) + central.CommentLength());
  }
}

}  // namespace csk
