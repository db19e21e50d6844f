// Extraction and testing: the run over an entry list, the per-member routine, the stored method and the
// glue that hands the archive file and the output file to the decoders.
#include "engine/extract.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/codec_io.h"
#include "engine/engine.h"
#include "engine/engine_errors.h"
#include "engine/explode.h"
#include "engine/inflate.h"
#include "engine/unreduce.h"
#include "engine/unshrink.h"
#include "util/dos_path.h"

namespace csk {

namespace {

// The first read of a member reaches this far past its central name and extra lengths, for a local extra
// field that is longer than the central one.
constexpr uint32_t kLocalExtraSlack = 64;

// Why a member may not be written to outPath, known before anything is asked or created: a name that gives
// no file (an empty member name gives the destination directory itself; "." and ".." name directories), or
// a path that leads, by any name or link, to the archive being read. 0 when it may.
uint16_t RefusedTarget(const std::string& outPath, DosFile& archive) {
  std::string bare = FileNamePart(outPath);
  if (bare.empty() || bare == "." || bare == "..") return kErrCannotCreate;
  if (DosPathIsFile(outPath, archive)) return kErrTargetIsOpen;
  return 0;
}

}  // namespace

bool IsDirectoryEntry(std::string_view name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

void Engine::SetDestination(const std::string& dir) {
  destinationDir = AddBackslash(dir.substr(0, kMaxDosPath)).substr(0, kMaxDosPath);
}

std::string Engine::OutputPath(std::string_view name) const {
  std::string text(name.substr(0, kMaxNameLength));
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return (destinationDir + ShortFileNamePart(text)).substr(0, kMaxDosPath);
}

void Engine::ExtractByName(const std::string& spec) {
  ScopedSpecList specs(*this);
  if (!AddSpec(specs, spec)) {
    lastError = kErrNoMemory;
    return;
  }
  ExtractMatching(specs);
}

void Engine::ExtractMatching(const SpecList& specs) {
  ScopedEntryList list(*this);
  bool keepComments = TestOptions(kOptKeepComments);
  ClearOptions(kOptKeepComments);
  ReadDirectory(list, specs);
  if (keepComments) SetOptions(kOptKeepComments);
  if (lastError == 0) ExtractSelected(list);
}

void Engine::ExtractSelected(const EntryList& list) {
  try {
    ExtractSelectedBody(list);
  } catch (...) {
    // Out of memory, or a call-back that threw: the run stops as after a failed allocation. Each member
    // closes its files and puts the read position back before a call-back can be reached.
    lastError = kErrNoMemory;
  }
}

void Engine::ExtractSelectedBody(const EntryList& list) {
  lastError = 0;
  // Every member puts the read position back where it found it, so it is asked for once per run.
  uint32_t remembered = 0;
  bool known = false;
  for (const ZipEntry* entry = list.head; entry && lastError == 0; entry = entry->next) {
    if (!entry->selected) continue;
    if (IsDirectoryEntry(entry->Name())) continue;
    std::string outPath = OutputPath(entry->Name());
    if (uint16_t refused = testOnly ? 0 : RefusedTarget(outPath, archive)) {
      // Refused before the question whether to replace it: reported as a member that failed.
      lastError = refused;
      crcFailed = false;
      if (callbacks.afterExtract) {
        if (!callbacks.afterExtract(entry->central, outPath, lastError)) return;
        lastError = 0;
      }
      continue;
    }
    if (callbacks.extractQuery && !callbacks.extractQuery(entry->central, outPath)) continue;
    if (callbacks.beforeMember) callbacks.beforeMember(static_cast<uint8_t>(entry->central.Method()), outPath);
    crcFailed = false;
    ExtractMemberAt(entry->central, outPath, remembered, known);
    if (callbacks.afterExtract) {
      if (!callbacks.afterExtract(entry->central, outPath, lastError)) return;
      lastError = 0;
    }
  }
}

void Engine::ExtractMember(const CentralFields& central, const std::string& outPath) {
  uint32_t remembered = 0;
  bool known = false;
  ExtractMemberAt(central, outPath, remembered, known);
}

void Engine::ExtractMemberAt(const CentralFields& central, const std::string& outPathIn, uint32_t& remembered,
                             bool& known) {
  lastError = 0;
  member = central;
  if ((member.VersionNeeded() & 0xFF) > kMaxVersionNeeded || member.Method() == kMethodTokenized ||
      member.Method() > kMethodDeflated) {
    lastError = kErrUnsupported;
    return;
  }
  if (member.Flags() & kFlagEncrypted) {
    lastError = kErrEncrypted;
    return;
  }
  if (!archive.IsOpen()) {
    lastError = kDosFileNotOpen;
    return;
  }
  std::string outPath = outPathIn.substr(0, kMaxDosPath);
  EngineArray<uint8_t> readBuffer(memory, kExtractReadBlock);
  EngineArray<uint8_t> outBuffer(memory, kOutFlushSize);
  if (!readBuffer || !outBuffer) {
    lastError = kErrNoMemory;
    return;
  }

  if (!known) {
    lastError = DosPosition(archive, remembered);
    if (lastError != 0) return;
    known = true;
  }
  auto restorePosition = [&] {
    uint16_t result = DosSeek(archive, remembered);
    if (result != 0) known = false;  // where the file stands now is not known
    if (lastError == 0) lastError = result;
  };

  // The local header: its own name and extra field lengths say where the data starts. One read brings the
  // header and, for a member small enough, its name, extra field and all of its data (the local extra field
  // may be somewhat longer than the central one); a larger member's data is read from its start afterwards.
  uint64_t fieldsAt = static_cast<uint64_t>(member.LocalOffset()) + kSignatureSize;
  // The read always covers the part of the local name that is read (79 characters), so that it comes up
  // short only where the file ends.
  uint64_t guess = static_cast<uint64_t>(kLocalFieldsSize) + member.NameLength() + member.ExtraLength() +
                   kLocalExtraSlack + member.CompressedSize();
  if (guess < kLocalFieldsSize + kMaxNameLength) guess = kLocalFieldsSize + kMaxNameLength;
  uint32_t want = guess < kExtractReadBlock ? static_cast<uint32_t>(guess) : kExtractReadBlock;
  uint32_t got = 0;
  lastError = fieldsAt > 0xFFFFFFFFu ? kDosReadError : DosSeek(archive, static_cast<uint32_t>(fieldsAt));
  if (lastError == 0) lastError = DosRead(archive, readBuffer.get(), want, got);
  if (lastError == 0 && got < kLocalFieldsSize) lastError = kDosReadError;
  const uint8_t* preloaded = nullptr;  // the member's whole data, when the first read brought it
  if (lastError == 0) {
    const uint8_t* localFields = readBuffer.get();
    uint32_t nameLength = Get16(localFields + local::kNameLength);
    uint32_t extraLength = Get16(localFields + local::kExtraLength);
    uint32_t kept = nameLength < kMaxNameLength ? nameLength : static_cast<uint32_t>(kMaxNameLength);
    uint64_t dataAt = static_cast<uint64_t>(kLocalFieldsSize) + nameLength + extraLength;
    if (got < kLocalFieldsSize + kept) {
      lastError = kDosReadError;  // the file ends inside the name
    } else if (got >= dataAt + member.CompressedSize()) {
      preloaded = localFields + dataAt;
    } else {
      uint64_t dataPosition = fieldsAt + dataAt;
      lastError = dataPosition > 0xFFFFFFFFu ? kDosReadError : DosSeek(archive, static_cast<uint32_t>(dataPosition));
    }
  }
  if (lastError != 0) {
    restorePosition();
    return;
  }

  DosFile output;
  bool created = false;
  if (!testOnly) {
    uint16_t refused = RefusedTarget(outPath, archive);
    uint16_t result = refused ? refused : DosCreate(outPath, output);
    if (result != 0) {
      bool kept = result == kDosPathNotFound || result == kDosInvalidDrive || result == kDosWriteError ||
                  result == kDosDriveNotReady || result == kErrTargetIsOpen;
      lastError = kept ? result : kErrCannotCreate;
      restorePosition();
      return;
    }
    created = true;
  }

  uint32_t crc = kCrcPreset;
  uint32_t produced = 0;
  DecodeMember(created ? &output : nullptr, readBuffer.get(), outBuffer.get(), preloaded, crc, produced);

  if (created) {
    uint16_t result = DosSetFileTime(output, member.Stamp());
    if (lastError == 0) lastError = result;
    result = DosClose(output);
    if (lastError == 0) lastError = result;
    if (lastError != 0) DosDelete(outPath);
  }
  restorePosition();
  crcFailed = false;
  if (lastError == 0) {
    // A member that decoded to another length than its stored size is as damaged as one whose CRC differs.
    if (~crc != member.Crc() || produced != member.UncompressedSize()) {
      crcFailed = true;
      lastError = kErrCrcMismatch;
    }
  }
}

void Engine::DecodeMember(DosFile* output, uint8_t* readBuffer, uint8_t* outBuffer, const uint8_t* preloaded,
                          uint32_t& crc, uint32_t& produced) {
  try {
    uint32_t preloadedLeft = preloaded ? member.CompressedSize() : 0;
    uint16_t method = member.Method();
    if (method == kMethodStored) {
      CopyStored(output, readBuffer, kExtractReadBlock, preloaded, crc, produced);
      return;
    }
    // The data already in readBuffer is handed over first (moved to the block's start), then the archive's.
    DecodeInput in(
        [this, &preloaded, &preloadedLeft](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
          if (preloadedLeft == 0) return DosRead(archive, dst, want, got);
          got = want < preloadedLeft ? want : preloadedLeft;
          std::memmove(dst, preloaded, got);
          preloaded += got;
          preloadedLeft -= got;
          return 0;
        },
        member.CompressedSize(), readBuffer, kExtractReadBlock);
    const uint32_t total = member.UncompressedSize();
    DecodeOutput out(
        [this, output, total](const uint8_t* data, uint32_t n, uint32_t done) -> uint16_t {
          // More output than the member's size is damaged data (or a decompression bomb): stop before it
          // fills the disk. The count is checked before it could wrap.
          if (done > total || done < n) return kErrBadData;
          if (output) {
            uint32_t written = 0;
            uint16_t result = DosWrite(*output, data, n, written);
            if (result != 0) return result;
            if (written != n) return kDosWriteError;
          }
          if (callbacks.progress && !callbacks.progress(done, total)) return kErrUserStop;
          return 0;
        },
        outBuffer, &in);
    uint16_t result = 0;
    if (method == kMethodShrunk) {
      result = Unshrink(in, out, memory, total);
    } else if (method >= kMethodReduced1 && method <= kMethodReduced4) {
      result = Unreduce(in, out, memory, method - 1, total);
    } else if (method == kMethodImploded) {
      result = Explode(in, out, memory, member.Flags(), total);
    } else {
      result = Inflate(in, out, memory);
    }
    // The decoder's own result first, then a failed write or stop, then input that ended inside the data.
    lastError = result != 0 ? result : out.error != 0 ? out.error : in.error;
    if (lastError == 0 && out.count > 0) {
      out.Flush();
      lastError = out.error;
    }
    crc = out.crc;
    produced = out.total;
  } catch (...) {
    // A call-back that throws (it may build texts) stops the member like a failed allocation.
    lastError = kErrNoMemory;
  }
}

void Engine::CopyStored(DosFile* output, uint8_t* buffer, uint32_t bufferSize, const uint8_t* preloaded,
                        uint32_t& crc, uint32_t& produced) {
  // Blocks are read bufferSize bytes at a time but checked, written and reported 4096 bytes at a time, so that
  // Progress sees the same steps whatever the read size. An empty member still makes one Progress call.
  // Preloaded data is the member's whole data, already in the buffer: the first block, and the only one.
  uint32_t bytesLeft = member.CompressedSize();
  const uint32_t total = member.UncompressedSize();
  uint32_t got = 0;
  do {
    uint32_t want = bytesLeft < bufferSize ? bytesLeft : bufferSize;
    got = 0;
    const uint8_t* block = buffer;
    if (preloaded) {
      block = preloaded;
      got = want;
      preloaded = nullptr;
    } else {
      uint16_t result = DosRead(archive, buffer, want, got);
      if (result != 0) {
        lastError = result;
        break;
      }
    }
    if (got > want) got = want;
    uint32_t done = 0;
    do {
      uint32_t k = got - done < kInBlockSize ? got - done : kInBlockSize;
      crc = UpdateCrc(crc, block + done, k);
      if (output && k > 0) {
        uint32_t written = 0;
        uint16_t result = DosWrite(*output, block + done, k, written);
        if (result == 0 && written != k) result = kDosWriteError;
        if (result != 0) lastError = result;
      }
      produced += k;
      bytesLeft -= k;
      done += k;
      if (lastError == 0 && callbacks.progress && !callbacks.progress(produced, total)) lastError = kErrUserStop;
    } while (done < got && lastError == 0);
  } while (bytesLeft != 0 && lastError == 0 && got != 0);
}

}  // namespace csk
