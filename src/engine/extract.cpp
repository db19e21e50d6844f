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
#include "engine/member_decode.h"
#include "engine/unreduce.h"
#include "engine/unshrink.h"
#include "engine/member_names.h"
#include "util/dos_path.h"

namespace csk {

namespace {

// The first read of a member reaches this far past its central name and extra lengths, for a local extra
// field that is longer than the central one.
constexpr uint32_t kLocalExtraSlack = 64;

}  // namespace

uint16_t RefusedTarget(const std::string& outPath, DosFile& archive) {
  std::string bare = FileNamePart(outPath);
  if (bare.empty() || bare == "." || bare == "..") return kErrCannotCreate;
  if (DosPathIsFile(outPath, archive)) return kErrTargetIsOpen;
  return 0;
}

bool IsDirectoryEntry(std::string_view name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

void Engine::SetDestination(const std::string& dir) {
  destinationDir = AddBackslash(dir.substr(0, kMaxDosPath)).substr(0, kMaxDosPath);
}

std::string_view BareName(std::string_view name) {
  size_t sep = name.find_last_of("/\\:");
  return sep == std::string_view::npos ? name : name.substr(sep + 1);
}

std::string Engine::OutputPath(std::string_view name) const {
  return destinationDir + std::string(BareName(name));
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
  if (workers > 1) {
    ExtractSelectedInParallel(list);
    return;
  }
  lastError = 0;
  // Every member puts the read position back where it found it, so it is asked for once per run.
  uint64_t remembered = 0;
  bool known = false;
  MemberDestination destination(*this);
  for (const ZipEntry* entry = list.head; entry && lastError == 0; entry = entry->next) {
    if (!entry->selected) continue;
    if (!destination.Take(*entry) || IsDirectoryEntry(entry->Name())) {
      if (memberReport) memberReport(*entry);
      continue;
    }
    // The bare name on the host in UTF-8 from the name's own character set; the output path shows its 1252
    // form.
    memberHostName = std::string(BareName(MemberNameUtf8(*entry)));
    memberEntry = entry;
    std::string outPath = OutputPath(MemberNameAnsi(*entry));
    if (uint16_t refused = testOnly ? 0 : RefusedTarget(outPath, archive)) {
      // Refused before the question whether to replace it: reported as a member that failed.
      lastError = refused;
      crcFailed = false;
      if (memberReport) memberReport(*entry);
      if (callbacks.afterExtract) {
        if (!callbacks.afterExtract(entry->central, outPath, lastError)) return;
        lastError = 0;
      }
      continue;
    }
    if (callbacks.extractQuery && !callbacks.extractQuery(entry->central, outPath)) continue;
    if (memberReport) memberReport(*entry);
    if (callbacks.beforeMember) callbacks.beforeMember(static_cast<uint8_t>(entry->central.Method()), outPath);
    crcFailed = false;
    ExtractMemberAt(entry->central, outPath, &memberHostName, remembered, known);
    if (callbacks.afterExtract) {
      if (!callbacks.afterExtract(entry->central, outPath, lastError)) return;
      lastError = 0;
    }
  }
}

void Engine::ExtractMember(const CentralFields& central, const std::string& outPath) {
  uint64_t remembered = 0;
  bool known = false;
  ExtractMemberAt(central, outPath, nullptr, remembered, known);
}

void Engine::ExtractMemberAt(const CentralFields& central, const std::string& outPathIn,
                             const std::string* hostName, uint64_t& remembered, bool& known) {
  lastError = 0;
  member = central;
  lastError = MemberRefusal(member);
  if (lastError != 0) return;
  std::string outPath = hostName ? outPathIn : outPathIn.substr(0, kMaxDosPath);
  EngineArray<uint8_t> readBuffer(memory, kExtractReadBlock);
  EngineArray<uint8_t> outBuffer(memory, kOutFlushSize);
  if (!readBuffer || !outBuffer) {
    lastError = kErrNoMemory;
    return;
  }

  if (!known) {
    lastError = DosPosition64(archive, remembered);
    if (lastError != 0) return;
    known = true;
  }
  auto restorePosition = [&] {
    uint16_t result = DosSeek64(archive, remembered);
    if (result != 0) known = false;  // where the file stands now is not known
    if (lastError == 0) lastError = result;
  };

  // The local header: its own name and extra field lengths say where the data starts. A larger member's
  // data is read from its start afterwards.
  const uint8_t* preloaded = nullptr;  // the member's whole data, when the first read brought it
  uint64_t dataAt = 0;
  lastError = ReadLocalHeader(
      member,
      [this](uint64_t offset, uint8_t* dst, uint32_t n, uint32_t& got) -> uint16_t {
        uint16_t result = DosSeek64(archive, offset);
        return result != 0 ? result : DosRead(archive, dst, n, got);
      },
      readBuffer.get(), preloaded, dataAt);
  if (lastError == 0 && !preloaded) lastError = DosSeek64(archive, dataAt);
  if (lastError != 0) {
    restorePosition();
    return;
  }

  DosFile output;
  bool created = false;
  if (!testOnly) {
    lastError = CreateOutput(destinationDir, outPath, hostName, output);
    if (lastError != 0) {
      restorePosition();
      return;
    }
    created = true;
  }

  uint32_t crc = kCrcPreset;
  uint64_t produced = 0;
  DecodeMember(created ? &output : nullptr, readBuffer.get(), outBuffer.get(), preloaded, crc, produced);

  if (created) lastError = FinishOutput(destinationDir, output, outPath, hostName, member.Stamp(), lastError);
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

uint16_t Engine::MemberRefusal(const CentralFields& central) const {
  // The method decides what can be decoded; a version needed above 2.0 by itself is no reason to refuse (writers
  // of today give 4.5 to members of 32-bit sizes too). Zip64 sizes and offsets came with the central fields.
  if (central.Method() == kMethodBzip2) return kErrBzip2;
  if (central.Method() == kMethodTokenized || central.Method() > kMethodDeflated) return kErrUnsupported;
  if (central.Flags() & kFlagEncrypted) return kErrEncrypted;
  if (!archive.IsOpen()) return kDosFileNotOpen;
  return 0;
}

bool Engine::MemberDestination::Take(const ZipEntry& entry) {
  engine_.destinationDir = base_;
  engine_.memberFolderText = base_;
  if (!engine_.memberFolder) return true;
  std::string folder = base_;
  if (!engine_.memberFolder(entry, folder)) return false;
  engine_.SetDestination(folder);
  engine_.memberFolderText = folder;
  return true;
}

uint16_t Engine::CreateOutput(const std::string& dir, const std::string& outPath, const std::string* hostName,
                              DosFile& output) {
  // "." and ".." name directories, never a file to create; nor is the archive being read a file to write.
  std::string bare = hostName ? *hostName : FileNamePart(outPath);
  uint16_t refused =
      (bare.empty() || bare == "." || bare == "..") ? kErrCannotCreate : RefusedTarget(outPath, archive);
  uint16_t result = refused    ? refused
                    : hostName ? DosCreateIn(dir, *hostName, output)
                               : DosCreate(outPath, output);
  if (result == 0) return 0;
  bool kept = result == kDosPathNotFound || result == kDosInvalidDrive || result == kDosWriteError ||
              result == kDosDriveNotReady || result == kErrTargetIsOpen;
  return kept ? result : kErrCannotCreate;
}

uint16_t Engine::FinishOutput(const std::string& dir, DosFile& output, const std::string& outPath,
                              const std::string* hostName, DosDateTime stamp, uint16_t error) {
  error = CloseOutput(output, stamp, error);
  if (error != 0) RemoveOutput(dir, outPath, hostName);
  return error;
}

uint16_t Engine::CloseOutput(DosFile& output, DosDateTime stamp, uint16_t error) {
  uint16_t result = DosSetFileTime(output, stamp);
  if (error == 0) error = result;
  result = DosClose(output);
  if (error == 0) error = result;
  return error;
}

void Engine::RemoveOutput(const std::string& dir, const std::string& outPath, const std::string* hostName) {
  if (hostName) {
    DosDeleteIn(dir, *hostName);
  } else {
    DosDelete(outPath);
  }
}

void Engine::DecodeMember(DosFile* output, uint8_t* readBuffer, uint8_t* outBuffer, const uint8_t* preloaded,
                          uint32_t& crc, uint64_t& produced) {
  MemberDecode job;
  job.member = &member;
  job.output = output;
  job.readBuffer = readBuffer;
  job.outBuffer = outBuffer;
  job.preloaded = preloaded;
  job.read = [this](uint8_t* dst, uint32_t want, uint32_t& got) { return DosRead(archive, dst, want, got); };
  job.progress = callbacks.progress;
  job.memory = &memory;
  DecodeMemberData(job);
  lastError = job.error;
  crc = job.crc;
  produced = job.produced;
}

uint16_t ReadLocalHeader(const CentralFields& member, const ReadAtFn& readAt, uint8_t* readBuffer,
                         const uint8_t*& preloaded, uint64_t& dataAt) {
  preloaded = nullptr;
  // One read brings the header and, for a member small enough, its name, extra field and all of its data
  // (the local extra field may be somewhat longer than the central one).
  uint64_t fieldsAt = static_cast<uint64_t>(member.LocalOffset()) + kSignatureSize;
  // A read that comes up short has met the end of the file.
  uint64_t guess = static_cast<uint64_t>(kLocalFieldsSize) + member.NameLength() + member.ExtraLength() +
                   kLocalExtraSlack + member.CompressedSize();
  uint32_t want = guess < kExtractReadBlock ? static_cast<uint32_t>(guess) : kExtractReadBlock;
  uint32_t got = 0;
  uint16_t result = readAt(fieldsAt, readBuffer, want, got);
  if (result != 0) return result;
  if (got < kLocalFieldsSize) return kDosReadError;
  uint32_t nameLength = Get16(readBuffer + local::kNameLength);
  uint32_t extraLength = Get16(readBuffer + local::kExtraLength);
  uint64_t dataOffset = static_cast<uint64_t>(kLocalFieldsSize) + nameLength + extraLength;
  if (got < want && got < kLocalFieldsSize + nameLength) return kDosReadError;  // the file ends inside the name
  if (got >= dataOffset + member.CompressedSize()) preloaded = readBuffer + dataOffset;
  dataAt = fieldsAt + dataOffset;
  return 0;
}

namespace {

void CopyStored(MemberDecode& job) {
  // Blocks are read kExtractReadBlock bytes at a time but checked, written and reported 4096 bytes at a
  // time, so that Progress sees the same steps whatever the read size. An empty member still makes one
  // Progress call. Preloaded data is the member's whole data, already in the buffer: the first block, and
  // the only one.
  const CentralFields& member = *job.member;
  uint64_t bytesLeft = member.CompressedSize();
  const uint64_t total = member.UncompressedSize();
  const uint8_t* preloaded = job.preloaded;
  uint16_t& error = job.error;
  uint32_t got = 0;
  do {
    uint32_t want = bytesLeft < kExtractReadBlock ? static_cast<uint32_t>(bytesLeft) : kExtractReadBlock;
    got = 0;
    const uint8_t* block = job.readBuffer;
    if (preloaded) {
      block = preloaded;
      got = want;
      preloaded = nullptr;
    } else {
      uint16_t result = job.read(job.readBuffer, want, got);
      if (result != 0) {
        error = result;
        break;
      }
    }
    if (got > want) got = want;
    uint32_t done = 0;
    do {
      uint32_t k = got - done < kInBlockSize ? got - done : kInBlockSize;
      job.crc = UpdateCrc(job.crc, block + done, k);
      if (job.output && k > 0) {
        uint32_t written = 0;
        uint16_t result = DosWrite(*job.output, block + done, k, written);
        if (result == 0 && written != k) result = kDosWriteError;
        if (result != 0) error = result;
      }
      job.produced += k;
      bytesLeft -= k;
      done += k;
      if (error == 0 && job.progress && !job.progress(job.produced, total)) error = kErrUserStop;
    } while (done < got && error == 0);
  } while (bytesLeft != 0 && error == 0 && got != 0);
}

}  // namespace

void DecodeMemberData(MemberDecode& job) {
  const CentralFields& member = *job.member;
  try {
    // Preloaded data is at most one read block.
    uint32_t preloadedLeft = job.preloaded ? static_cast<uint32_t>(member.CompressedSize()) : 0;
    uint16_t method = member.Method();
    if (method == kMethodStored) {
      CopyStored(job);
      return;
    }
    // The data already in readBuffer is handed over first (moved to the block's start), then the archive's.
    const uint8_t* preloaded = job.preloaded;
    DecodeInput in(
        [&job, &preloaded, &preloadedLeft](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
          if (preloadedLeft == 0) return job.read(dst, want, got);
          got = want < preloadedLeft ? want : preloadedLeft;
          std::memmove(dst, preloaded, got);
          preloaded += got;
          preloadedLeft -= got;
          return 0;
        },
        member.CompressedSize(), job.readBuffer, kExtractReadBlock);
    const uint64_t total = member.UncompressedSize();
    DosFile* output = job.output;
    DecodeOutput out(
        [&job, output, total](const uint8_t* data, uint32_t n, uint64_t done) -> uint16_t {
          // More output than the member's size is damaged data (or a decompression bomb): stop before it
          // fills the disk. The count is checked before it could wrap.
          if (done > total || done < n) return kErrBadData;
          if (output) {
            uint32_t written = 0;
            uint16_t result = DosWrite(*output, data, n, written);
            if (result != 0) return result;
            if (written != n) return kDosWriteError;
          }
          if (job.progress && !job.progress(done, total)) return kErrUserStop;
          return 0;
        },
        job.outBuffer, &in);
    EngineMemory& memory = *job.memory;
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
    job.error = result != 0 ? result : out.error != 0 ? out.error : in.error;
    if (job.error == 0 && out.count > 0) {
      out.Flush();
      job.error = out.error;
    }
    job.crc = out.crc;
    job.produced = out.total;
  } catch (...) {
    // A call-back that throws (it may build texts) stops the member like a failed allocation.
    job.error = kErrNoMemory;
  }
}

}  // namespace csk
