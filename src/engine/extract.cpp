// Extraction and testing: the run over an entry list, the per-member routine, the stored method and the
// glue that hands the archive file and the output file to the decoders.
#include "engine/extract.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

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

// The file-type bits of a Unix mode and the type of a symbolic link.
constexpr uint32_t kModeTypeBits = 0170000;
constexpr uint32_t kModeLink = 0120000;
constexpr uint16_t kMadeByUnix = 3;  // high byte of version made by

}  // namespace

uint16_t CreateFailure(uint16_t result) {
  bool kept = result == kDosPathNotFound || result == kDosInvalidDrive || result == kDosWriteError ||
              result == kDosDriveNotReady || result == kErrTargetIsOpen || result == kErrThroughLink ||
              result == kErrNotAFolder;
  return kept ? result : kErrCannotCreate;
}

uint16_t RefusedTarget(const std::string& outPath, DosFile& archive) {
  std::string bare = FileNamePart(outPath);
  if (bare.empty() || bare == "." || bare == "..") return kErrCannotCreate;
  if (DosPathIsFile(outPath, archive)) return kErrTargetIsOpen;
  return 0;
}

bool IsDirectoryEntry(std::string_view name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

std::vector<std::string> SafeMemberPath(std::string_view name, bool& dropped) {
  dropped = false;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.remove_prefix(2);
    dropped = true;
  }
  const bool directory = IsDirectoryEntry(name);
  std::vector<std::string> path;
  std::string component;
  bool first = true;
  // Ends a component; last: the one after the final separator, a file member's name.
  auto finish = [&](bool last) {
    if (component == "..") dropped = true;
    if (component.empty() && first && !last) dropped = true;  // a leading separator
    first = false;
    bool usable = !component.empty() && component != "." && component != "..";
    if (usable) path.push_back(component);
    if (last && !directory && !usable) path.clear();  // the name gives no file
    component.clear();
  };
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':') {
      finish(false);
      continue;
    }
    unsigned char u = static_cast<unsigned char>(c);
    bool refused = u < 0x20 || u == 0x7F || std::string_view("\"*<>?|").find(c) != std::string_view::npos;
    component.push_back(refused ? '_' : c);
  }
  finish(true);
  return path;
}

uint32_t StoredUnixMode(uint16_t versionMadeBy, uint32_t externalAttributes) {
  return (versionMadeBy >> 8) == kMadeByUnix ? externalAttributes >> 16 : 0;
}

bool IsLinkMode(uint32_t mode) { return (mode & kModeTypeBits) == kModeLink; }

bool LinkStaysInside(std::string_view target, size_t depth) {
  if (target.empty() || target.front() == '/' || target.find('\0') != std::string_view::npos) return false;
  size_t ups = 0;
  bool descended = false;
  while (!target.empty()) {
    size_t slash = target.find('/');
    std::string_view part = target.substr(0, slash);
    target = slash == std::string_view::npos ? std::string_view() : target.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      descended = true;
      continue;
    }
    if (descended || ++ups > depth) return false;
  }
  return true;
}

void Engine::SetDestination(const std::string& dir) {
  if (hostPaths) {
    destinationDir = dir;
    memberFolderOpen.reset();
    folderChain.clear();
    folderChainNames.clear();
    memberFolderKey.clear();
    lastError = HostOpenDestination(dir, hostDestination);
    return;
  }
  destinationDir = AddBackslash(dir.substr(0, kMaxDosPath)).substr(0, kMaxDosPath);
}

void Engine::SetHostPaths(bool on) {
  hostPaths = on;
  hostDestination.Close();
  memberFolderOpen.reset();
  folderChain.clear();
  folderChainNames.clear();
  memberFolderKey.clear();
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
  pendingFolders.clear();
  try {
    ExtractSelectedBody(list);
  } catch (...) {
    // Out of memory, or a call-back that threw: the run stops as after a failed allocation. Each member
    // closes its files and puts the read position back before a call-back can be reached.
    lastError = kErrNoMemory;
  }
  if (hostPaths) FinishHostFolders();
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
    if (hostPaths) {
      if (!ExtractHostEntry(*entry, remembered, known)) return;
      continue;
    }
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

std::string Engine::TakeHostMember(const ZipEntry& entry) {
  const bool directory = IsDirectoryEntry(entry.Name());
  bool dropped = false;
  std::vector<std::string> path = SafeMemberPath(MemberNameUtf8(entry), dropped);
  if (junkFolders && !path.empty()) path.erase(path.begin(), path.end() - 1);
  memberNote = MemberNote::kNone;
  memberLinkTarget.clear();
  memberRefusedAt.clear();
  memberHostPath.clear();
  for (const std::string& name : path) {
    if (!memberHostPath.empty()) memberHostPath.push_back('/');
    memberHostPath += name;
  }
  memberFolders = path;
  memberHostName.clear();
  if (!directory && !path.empty()) {
    memberHostName = path.back();
    memberFolders.pop_back();
  }
  std::string outPath = destinationDir;
  if (!memberHostPath.empty()) {
    if (!outPath.empty() && outPath.back() != '/') outPath.push_back('/');
    outPath += memberHostPath;
  }
  memberEntry = &entry;
  return outPath;
}

bool Engine::ExtractHostEntry(const ZipEntry& entry, uint64_t& remembered, bool& known) {
  const bool directory = IsDirectoryEntry(entry.Name());
  if (directory && (junkFolders || testOnly)) return true;  // no folder to make
  const std::string outPath = TakeHostMember(entry);
  const CentralFields& central = entry.central;
  auto after = [&] {
    if (!callbacks.afterExtract) return true;
    if (!callbacks.afterExtract(central, outPath, lastError)) return false;
    lastError = 0;
    return true;
  };
  crcFailed = false;
  if (directory) {
    lastError = MakeHostDirectory(central);
    return after();
  }
  // Refused before the question whether to replace it: reported as a member that failed.
  uint16_t refused = HostMemberRefusal();
  if (refused) {
    lastError = refused;
    return after();
  }
  if (callbacks.extractQuery && !callbacks.extractQuery(central, outPath)) return true;
  if (callbacks.beforeMember) callbacks.beforeMember(static_cast<uint8_t>(central.Method()), outPath);
  crcFailed = false;
  ExtractMemberAt(central, outPath, &memberHostName, remembered, known);
  return after();
}

uint16_t Engine::MakeHostDirectory(const CentralFields& central) {
  // The folder now; its mode and time once the members in it are written. A name that gives no folder
  // ("/", "../") is the destination itself.
  if (memberFolders.empty()) return 0;
  const HostFolder* folder = nullptr;
  uint16_t result = OpenMemberFolder(true, folder);
  if (result == 0) {
    uint32_t mode = StoredUnixMode(central.VersionMadeBy(), central.ExternalAttributes());
    pendingFolders.push_back({memberFolders, mode & ~kModeTypeBits, central.Stamp()});
  }
  return result;
}

uint16_t Engine::HostMemberRefusal() {
  if (memberHostName.empty()) return kErrCannotCreate;
  if (testOnly) return 0;
  // A link or a file where a folder of the path should be, or a name that leads to the archive.
  const HostFolder* folder = nullptr;
  uint16_t walk = OpenMemberFolder(false, folder);
  if (walk == kErrThroughLink || walk == kErrNotAFolder) return walk;
  if (walk == 0 && HostNameIsFile(*folder, memberHostName, archive)) return kErrTargetIsOpen;
  return 0;
}

uint16_t Engine::OpenMemberFolder(bool create, const HostFolder*& folder) {
  folder = nullptr;
  if (memberFolders.empty()) {
    folder = &hostDestination;
    return hostDestination.IsOpen() ? 0 : kDosFileNotOpen;
  }
  std::string key;
  for (const std::string& name : memberFolders) key += name + "/";
  if (memberFolderOpen && memberFolderOpen->IsOpen() && key == memberFolderKey) {
    folder = memberFolderOpen.get();
    return 0;
  }
  // The folders of the last path opened are kept open, one per level, so that a member beside or below
  // the last one is reached from their common folder: members come folder by folder.
  size_t common = 0;
  while (common < folderChain.size() && common < memberFolders.size() &&
         folderChainNames[common] == memberFolders[common]) {
    ++common;
  }
  folderChain.resize(common);
  folderChainNames.resize(common);
  auto refuse = [&](const HostStop& stop, size_t offset, uint16_t result) {
    if (stop.refusal != HostRefusal::kLink && stop.refusal != HostRefusal::kNotFolder) return result;
    memberRefusedAt.clear();
    for (size_t i = 0; i <= offset + stop.failedAt && i < memberFolders.size(); ++i) {
      if (i) memberRefusedAt.push_back('/');
      memberRefusedAt += memberFolders[i];
    }
    return stop.refusal == HostRefusal::kLink ? kErrThroughLink : kErrNotAFolder;
  };
  const size_t kept = std::min(memberFolders.size(), kFolderChainDepth);
  for (size_t i = common; i < kept; ++i) {
    const HostFolder& base = i == 0 ? hostDestination : *folderChain[i - 1];
    auto opened = std::make_shared<HostFolder>();
    HostStop stop;
    uint16_t result = HostOpenFolders(base, {memberFolders[i]}, create, *opened, stop);
    if (result != 0) return refuse(stop, i, result);
    folderChain.push_back(std::move(opened));
    folderChainNames.push_back(memberFolders[i]);
  }
  if (memberFolders.size() > kept) {
    // Deeper than the folders kept: the rest is walked from the deepest of them each time.
    auto opened = std::make_shared<HostFolder>();
    HostStop stop;
    std::vector<std::string> rest(memberFolders.begin() + static_cast<std::ptrdiff_t>(kept), memberFolders.end());
    uint16_t result = HostOpenFolders(*folderChain.back(), rest, create, *opened, stop);
    if (result != 0) return refuse(stop, kept, result);
    memberFolderOpen = std::move(opened);
  } else {
    memberFolderOpen = folderChain.back();
  }
  memberFolderKey = key;
  folder = memberFolderOpen.get();
  return 0;
}

uint16_t Engine::CreateHostOutput(DosFile& output) {
  const HostFolder* folder = nullptr;
  if (uint16_t result = OpenMemberFolder(true, folder)) return result;
  return HostCreateFile(*folder, memberHostName, output);
}

bool Engine::MemberOutputInfo(HostEntry& entry) {
  entry = HostEntry{};
  const HostFolder* folder = nullptr;
  if (memberHostName.empty() || OpenMemberFolder(false, folder) != 0) return false;
  return HostLookUp(*folder, memberHostName, entry) == 0;
}

void Engine::WriteHostLink(const std::string& target) {
  memberLinkTarget = target;
  if (LinkStaysInside(target, memberFolders.size())) {
    const HostFolder* folder = nullptr;
    uint16_t result = OpenMemberFolder(true, folder);
    if (result == 0) result = HostMakeLink(*folder, memberHostName, target);
    if (result != 0) {
      lastError = CreateFailure(result);
      return;
    }
    HostSetLinkTime(*folder, memberHostName, member.Stamp());  // a time the host refuses a link is no loss
    return;
  }
  // A target outside (or that no link can be) is kept as text, in a file of the link's name.
  memberNote = MemberNote::kLinkOutside;
  DosFile output;
  uint16_t result = CreateHostOutput(output);
  if (result != 0) {
    lastError = CreateFailure(result);
    return;
  }
  uint32_t written = 0;
  result = DosWrite(output, target.data(), static_cast<uint32_t>(target.size()), written);
  if (result == 0 && written != target.size()) result = kDosWriteError;
  uint16_t stamped = DosSetFileTime(output, member.Stamp());
  if (result == 0) result = stamped;
  uint16_t closed = DosClose(output);
  if (result == 0) result = closed;
  if (result != 0) {
    const HostFolder* folder = nullptr;
    if (OpenMemberFolder(false, folder) == 0) HostDeleteFile(*folder, memberHostName);
    lastError = result;
  }
}

void Engine::FinishHostFolders() {
  // Deepest first, so that a folder whose mode shuts its owner out is set after the folders below it.
  auto deeper = [](const PendingFolder& a, const PendingFolder& b) { return a.folders.size() > b.folders.size(); };
  std::stable_sort(pendingFolders.begin(), pendingFolders.end(), deeper);
  for (const PendingFolder& pending : pendingFolders) {
    memberFolders = pending.folders;
    const HostFolder* folder = nullptr;
    if (OpenMemberFolder(false, folder) != 0) continue;
    // What the host refuses here leaves a folder as it was made; its members are written either way.
    if (pending.mode != 0) HostSetFolderMode(*folder, pending.mode);
    HostSetFolderTime(*folder, pending.stamp);
  }
  pendingFolders.clear();
  memberFolderOpen.reset();
  folderChain.clear();
  folderChainNames.clear();
  memberFolderKey.clear();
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

  // With host paths, a member made by Unix brings its mode; a symbolic link's data is its target, decoded
  // into memory and made a link (or a file holding it) once its CRC-32 is checked.
  // (ExtractMember, which names its output by path alone, keeps to DOS paths.)
  const bool host = hostPaths && hostName != nullptr;
  const uint32_t unixMode = host ? StoredUnixMode(member.VersionMadeBy(), member.ExternalAttributes()) : 0;
  const bool storedLink = IsLinkMode(unixMode);
  const bool asLink = storedLink && !testOnly && member.UncompressedSize() <= kMaxLinkTarget;
  std::string linkTarget;

  DosFile output;
  bool created = false;
  if (!testOnly && !asLink) {
    if (host) {
      // "." and ".." name directories, never a file to create; the archive being read was looked for under
      // the name before the question whether to replace it.
      bool bare = hostName->empty() || *hostName == "." || *hostName == "..";
      lastError = bare ? kErrCannotCreate : CreateHostOutput(output);
      if (lastError != 0) lastError = CreateFailure(lastError);
    } else {
      lastError = CreateOutput(destinationDir, outPath, hostName, output);
    }
    if (lastError != 0) {
      restorePosition();
      return;
    }
    created = true;
  }

  uint32_t crc = kCrcPreset;
  uint64_t produced = 0;
  DecodeMember(created ? &output : nullptr, readBuffer.get(), outBuffer.get(), preloaded, crc, produced,
               asLink ? &linkTarget : nullptr);

  if (created && host) {
    // Only a complete file takes its mode: one to be deleted keeps the mode that lets it be deleted.
    lastError = CloseOutput(output, member.Stamp(), lastError, storedLink ? 0 : unixMode);
    const HostFolder* folder = nullptr;
    if (lastError != 0 && OpenMemberFolder(false, folder) == 0) HostDeleteFile(*folder, *hostName);
  } else if (created) {
    lastError = FinishOutput(destinationDir, output, outPath, hostName, member.Stamp(), lastError);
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
  if (lastError == 0 && asLink) WriteHostLink(linkTarget);
  if (lastError == 0 && storedLink && !asLink && !testOnly) memberNote = MemberNote::kLinkTooLong;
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
  return result == 0 ? 0 : CreateFailure(result);
}

uint16_t Engine::FinishOutput(const std::string& dir, DosFile& output, const std::string& outPath,
                              const std::string* hostName, DosDateTime stamp, uint16_t error) {
  error = CloseOutput(output, stamp, error);
  if (error != 0) RemoveOutput(dir, outPath, hostName);
  return error;
}

uint16_t Engine::CloseOutput(DosFile& output, DosDateTime stamp, uint16_t error, uint32_t mode) {
  uint16_t result = DosSetFileTime(output, stamp);
  if (error == 0) error = result;
  if (mode != 0 && error == 0) error = HostSetFileMode(output, mode);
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
                          uint32_t& crc, uint64_t& produced, std::string* capture) {
  MemberDecode job;
  job.member = &member;
  job.output = output;
  job.readBuffer = readBuffer;
  job.outBuffer = outBuffer;
  job.preloaded = preloaded;
  job.read = [this](uint8_t* dst, uint32_t want, uint32_t& got) { return DosRead(archive, dst, want, got); };
  job.progress = callbacks.progress;
  job.memory = &memory;
  job.capture = capture;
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
      if (job.capture) job.capture->append(reinterpret_cast<const char*>(block + done), k);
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
          // At most the member's size: a stored link's target.
          if (job.capture) job.capture->append(reinterpret_cast<const char*>(data), n);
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
