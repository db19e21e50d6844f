// Recovering the members of a damaged archive. The input is opened for reading only and read into memory
// whole; nothing is ever written to it. Members are found two ways: by the central headers anywhere in the
// file (with or without the end record), and by scanning the file for local headers, which survive a lost or
// damaged directory, garbage between members and a truncated file. Each local header is checked by decoding
// its data: with the sizes of its central header, of the local header or of a data descriptor, and, where
// none of them holds, by finding the end of the data itself (a deflate stream ends itself; a stored member
// ends where a descriptor with its CRC-32 and size follows, or where the CRC-32 its headers give is met).
// A member is kept only when its data decoded with the right size and CRC-32. The kept members are written
// into a new archive under a temporary name, their compressed bytes copied as they were, with fresh headers
// (the verified CRC-32 and sizes, no data descriptor) and the engine's central directory; the temporary file
// takes the output's name only when it is complete, and is deleted on every other path.
#include "engine/salvage.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/crc32.h"
#include "engine/engine.h"
#include "engine/engine_errors.h"
#include "engine/explode.h"
#include "engine/inflate.h"
#include "engine/unreduce.h"
#include "engine/unshrink.h"
#include "util/dos_path.h"

namespace csk {

const char* SalvageLossText(SalvageLoss loss) {
  switch (loss) {
    case SalvageLoss::kNone: return "recovered";
    case SalvageLoss::kEncrypted: return "it is encrypted";
    case SalvageLoss::kMethod: return "its compression method cannot be decoded";
    case SalvageLoss::kTruncated: return "the file ends inside its data";
    case SalvageLoss::kDamaged: return "its data is damaged";
    case SalvageLoss::kUnchecked: return "no CRC-32 is left to check its data against";
    case SalvageLoss::kNoLocalHeader: return "its local header is missing";
  }
  return "";
}

namespace {

constexpr uint32_t kDescriptorSig = kDataDescriptorSig;
// An inflate that reads ahead may have taken up to this many bytes past the stream's end.
constexpr uint64_t kInflateReadAhead = 8;
// Stored data of unknown length ends at one of these: the next record's signature, or the end of the file.
constexpr uint32_t kRecordSigs[] = {kLocalHeaderSig, kCentralHeaderSig, kEndRecordSig, kDescriptorSig};
// Decoders other than inflate and store are tried at the first few record signatures after the data start.
constexpr int kEndGuesses = 6;

bool IsRecordSig(const uint8_t* file, uint64_t size, uint64_t at) {
  if (at + 4 > size) return at == size;
  const uint32_t sig = Get32(file + at);
  return std::find(std::begin(kRecordSigs), std::end(kRecordSigs), sig) != std::end(kRecordSigs);
}

// One central header found in the file, pointing into the file's bytes.
struct CentralFound {
  uint64_t at = 0;
  uint64_t end = 0;  // just after its comment
  CentralFields fields;
  std::string_view name;
  const uint8_t* extra = nullptr;
  const uint8_t* comment = nullptr;
  bool used = false;
};

// What one source (central header, local header or data descriptor) says of a member's data.
struct Claim {
  bool crcKnown = false;
  uint32_t crc = 0;
  std::optional<uint64_t> compressed;
  std::optional<uint64_t> uncompressed;
};

// The outcome of decoding a stretch of data.
struct Decoded {
  uint16_t error = 0;
  uint32_t crc = 0;        // complemented, as stored
  uint64_t produced = 0;
  uint64_t consumed = 0;   // input bytes taken (inflate may have read a few ahead)
};

// A data descriptor at q for data that started at dataAt: with or without its signature, with 32-bit sizes
// or (zip64) 64-bit ones; its compressed size must be q - dataAt. Gives its CRC-32, size and length.
bool DescriptorAt(const uint8_t* file, uint64_t size, uint64_t q, uint64_t dataAt, bool wide, uint32_t& crc,
                  uint64_t& uncompressed, uint64_t& length) {
  const uint64_t compressed = q - dataAt;
  uint64_t at = q;
  bool signed_ = at + 4 <= size && Get32(file + at) == kDescriptorSig;
  for (int form = signed_ ? 0 : 1; form < 2; ++form) {
    uint64_t p = form == 0 ? at + 4 : at;
    const uint64_t fields = wide ? 20 : 12;
    if (p + fields > size) continue;
    uint64_t c = wide ? Get64(file + p + 4) : Get32(file + p + 4);
    uint64_t u = wide ? Get64(file + p + 12) : Get32(file + p + 8);
    if (c != compressed) continue;
    crc = Get32(file + p);
    uncompressed = u;
    length = (p - at) + fields;
    return true;
  }
  return false;
}

}  // namespace

// The recovery's working state over the input's bytes; a friend of Engine, so that it writes the new archive
// through the engine's own output and directory writer.
class Salvager {
 public:
  Salvager(Engine& engine, const uint8_t* file, uint64_t size, SalvageReport& report)
      : engine_(engine), file_(file), size_(size), report_(report) {}

  // Fills the report and the engine's list of recovered members. Returns 0, or 8 / 2926.
  uint16_t Run(EntryList& kept, std::vector<uint64_t>& sources);
  // The archive comment the end record holds (empty when none was found).
  std::string_view Comment() const { return comment_; }

 private:
  void FindCentralHeaders();
  void FindEndRecord();
  // Checks the local header at at; fills member and returns true when the member was recovered, with the
  // end of its data (and descriptor) in next. A false result with loss kNone means: not a local header.
  bool TryLocal(uint64_t at, SalvagedMember& member, uint64_t& next, CentralFields& fields, CentralFound*& central);
  Decoded Decode(uint16_t method, uint16_t flags, uint64_t dataAt, uint64_t available, uint64_t expected);
  bool Verify(uint16_t method, uint16_t flags, uint64_t dataAt, bool wide, const std::vector<Claim>& claims,
              uint64_t& compressed, uint64_t& uncompressed, uint32_t& crc, uint64_t& descriptorLength,
              SalvageLoss& loss);
  bool VerifyStored(uint64_t dataAt, bool wide, const std::vector<Claim>& claims, uint64_t& compressed,
                    uint32_t& crc, uint64_t& descriptorLength);
  bool VerifyDeflated(uint64_t dataAt, bool wide, const std::vector<Claim>& claims, uint64_t& compressed,
                      uint64_t& uncompressed, uint32_t& crc, uint64_t& descriptorLength, SalvageLoss& loss);
  CentralFound* MatchCentral(uint64_t at, std::string_view name);
  bool InsideKept(uint64_t at) const {
    for (const auto& r : keptRanges_) {
      if (at >= r.first && at < r.second) return true;
    }
    return false;
  }

  Engine& engine_;
  const uint8_t* file_;
  uint64_t size_;
  SalvageReport& report_;
  std::vector<CentralFound> centrals_;
  bool endFound_ = false;
  uint64_t endAt_ = 0;
  uint64_t directoryAt_ = 0;  // where the end record says the directory starts (shift applied)
  uint64_t shift_ = 0;        // bytes before the archive that its offsets do not count
  std::string_view comment_;
  std::vector<std::pair<uint64_t, uint64_t>> keptRanges_;  // [local header, end of data) of kept members
};

void Salvager::FindCentralHeaders() {
  for (uint64_t at = 0; at + kCentralHeaderSize <= size_; ++at) {
    if (file_[at] != 0x50 || Get32(file_ + at) != kCentralHeaderSig) continue;
    CentralFound c;
    c.at = at;
    std::memcpy(c.fields.bytes, file_ + at + kSignatureSize, kCentralFieldsSize);
    const uint64_t nameAt = at + kCentralHeaderSize;
    const uint64_t extraAt = nameAt + c.fields.NameLength();
    const uint64_t commentAt = extraAt + c.fields.ExtraLength();
    c.end = commentAt + c.fields.CommentLength();
    if (c.end > size_) continue;  // cut by the end of the file
    c.name = std::string_view(reinterpret_cast<const char*>(file_ + nameAt), c.fields.NameLength());
    c.extra = file_ + extraAt;
    c.comment = file_ + commentAt;
    ReadZip64Extra(c.fields, c.extra, c.fields.ExtraLength());
    centrals_.push_back(c);
  }
}

void Salvager::FindEndRecord() {
  // The end record whose comment reaches exactly to the end of the file; else (the file was cut or has
  // something after it) the last one.
  uint64_t found = size_;
  for (uint64_t at = size_ >= kEndRecordSize ? size_ - kEndRecordSize + 1 : 0; at-- > 0;) {
    if (file_[at] != 0x50 || Get32(file_ + at) != kEndRecordSig) continue;
    if (found == size_) found = at;
    if (at + kEndRecordSize + Get16(file_ + at + kSignatureSize + endrec::kCommentLength) == size_) {
      found = at;
      break;
    }
  }
  if (found == size_) return;
  EndRecord end;
  std::memcpy(end.bytes, file_ + found + kSignatureSize, kEndFieldsSize);
  endFound_ = true;
  endAt_ = found;
  report_.endRecordFound = true;
  // Counts and offsets held in the Zip64 end record are not looked for: the count is then unknown.
  report_.endRecordCount = end.TotalEntries() == kMarker16 ? 0 : end.TotalEntries();
  const uint64_t stored = static_cast<uint64_t>(end.DirectoryOffset()) + end.DirectorySize();
  if (end.DirectoryOffset() != kMarker32 && end.DirectorySize() != kMarker32 && stored <= found) {
    shift_ = found - stored;
    directoryAt_ = end.DirectoryOffset() + shift_;
  } else {
    directoryAt_ = found;
  }
  const uint64_t commentAt = found + kEndRecordSize;
  const uint64_t length = std::min<uint64_t>(end.CommentLength(), size_ - commentAt);
  const std::string_view comment(reinterpret_cast<const char*>(file_ + commentAt), length);
  // A comment that holds a record signature would mislead the readers of the new archive: left out.
  for (const char* sig : {"PK\x05\x06", "PK\x06\x06", "PK\x06\x07"}) {
    if (comment.find(sig) != std::string_view::npos) return;
  }
  comment_ = comment;
}

CentralFound* Salvager::MatchCentral(uint64_t at, std::string_view name) {
  // By its offset first (with the end record's shift, or none), then by its name alone: garbage before a
  // member moves it away from where its central header says it is.
  for (CentralFound& c : centrals_) {
    if (c.used || c.name != name) continue;
    const uint64_t offset = c.fields.LocalOffset();
    if (offset + shift_ == at || offset == at) return &c;
  }
  for (CentralFound& c : centrals_) {
    if (!c.used && c.name == name) return &c;
  }
  return nullptr;
}

Decoded Salvager::Decode(uint16_t method, uint16_t flags, uint64_t dataAt, uint64_t available, uint64_t expected) {
  Decoded d;
  EngineMemory& memory = engine_.memory;
  EngineArray<uint8_t> inBuffer(memory, kExtractReadBlock);
  EngineArray<uint8_t> outBuffer(memory, kOutFlushSize);
  if (!inBuffer || !outBuffer) {
    d.error = kErrNoMemory;
    return d;
  }
  const uint8_t* next = file_ + dataAt;
  uint64_t left = available;
  DecodeInput in(
      [&next, &left](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
        got = static_cast<uint32_t>(std::min<uint64_t>(want, left));
        std::memcpy(dst, next, got);
        next += got;
        left -= got;
        return 0;
      },
      available, inBuffer.get(), kExtractReadBlock);
  // No stretch of the file can decode to more than this (deflate's best ratio is about 1032 to 1): more is
  // not this member's data.
  const uint64_t limit = available * 1100 + 65536;
  DecodeOutput out([limit](const uint8_t*, uint32_t, uint64_t done) -> uint16_t {
    return done > limit ? kErrBadData : 0;
  }, outBuffer.get(), &in);
  uint16_t result = 0;
  try {
    if (method == kMethodShrunk) {
      result = Unshrink(in, out, memory, expected);
    } else if (method >= kMethodReduced1 && method <= kMethodReduced4) {
      result = Unreduce(in, out, memory, method - 1, expected);
    } else if (method == kMethodImploded) {
      result = Explode(in, out, memory, flags, expected);
    } else {
      result = Inflate(in, out, memory);
    }
  } catch (...) {
    result = kErrNoMemory;
  }
  d.error = result != 0 ? result : out.error != 0 ? out.error : in.error;
  if (d.error == 0 && out.count > 0) {
    out.Flush();
    d.error = out.error;
  }
  d.crc = ~out.crc;
  d.produced = out.total;
  d.consumed = available - in.Remaining();
  return d;
}

bool Salvager::VerifyStored(uint64_t dataAt, bool wide, const std::vector<Claim>& claims, uint64_t& compressed,
                            uint32_t& crc, uint64_t& descriptorLength) {
  const uint64_t rest = size_ - dataAt;
  // The sizes a header gives, checked at once.
  for (const Claim& c : claims) {
    for (const std::optional<uint64_t>& n : {c.compressed, c.uncompressed}) {
      if (!c.crcKnown || !n || *n > rest) continue;
      if (c.uncompressed && *c.uncompressed != *n) continue;
      if (~UpdateCrc(kCrcPreset, file_ + dataAt, *n) != c.crc) continue;
      compressed = *n;
      crc = c.crc;
      descriptorLength = 0;
      return true;
    }
  }
  // Otherwise the data ends where a descriptor with its CRC-32 and size follows, or where the CRC-32 of a
  // header is met just before a record signature (or the end of the file).
  uint32_t reg = kCrcPreset;
  for (uint64_t q = 0;; ++q) {
    const uint32_t sofar = ~reg;
    uint32_t dcrc = 0;
    uint64_t dsize = 0;
    uint64_t dlength = 0;
    if (DescriptorAt(file_, size_, dataAt + q, dataAt, wide, dcrc, dsize, dlength) && dcrc == sofar &&
        dsize == q) {
      compressed = q;
      crc = sofar;
      descriptorLength = dlength;
      return true;
    }
    if (IsRecordSig(file_, size_, dataAt + q)) {
      // The CRC-32 decides: the sizes beside it are what lied.
      for (const Claim& c : claims) {
        if (c.crcKnown && c.crc == sofar) {
          compressed = q;
          crc = sofar;
          descriptorLength = 0;
          return true;
        }
      }
    }
    if (q == rest) return false;
    reg = UpdateCrcBytewise(reg, file_ + dataAt + q, 1);
  }
}

bool Salvager::VerifyDeflated(uint64_t dataAt, bool wide, const std::vector<Claim>& claims, uint64_t& compressed,
                              uint64_t& uncompressed, uint32_t& crc, uint64_t& descriptorLength,
                              SalvageLoss& loss) {
  const uint64_t rest = size_ - dataAt;
  // One decode of the whole rest of the file finds where the stream ends and what it holds.
  Decoded open = Decode(kMethodDeflated, 0, dataAt, rest, 0);
  if (open.error == kErrNoMemory) {
    loss = SalvageLoss::kDamaged;
    return false;
  }
  if (open.error != 0) {
    // A stream that runs into the end of the file is cut; one that fails before is damaged.
    loss = open.consumed + kInflateReadAhead >= rest ? SalvageLoss::kTruncated : SalvageLoss::kDamaged;
    return false;
  }
  // What the data must be: a header's (or a descriptor's) CRC-32 and size.
  bool matched = false;
  for (const Claim& c : claims) {
    if (c.crcKnown && c.crc == open.crc && (!c.uncompressed || *c.uncompressed == open.produced)) matched = true;
  }
  // The stream's exact end lies at most kInflateReadAhead bytes before what the decoder took. A descriptor
  // there says where; a header's compressed size there is taken when a decode of just that many bytes holds.
  const uint64_t low = open.consumed > kInflateReadAhead ? open.consumed - kInflateReadAhead : 0;
  for (uint64_t q = low; q <= open.consumed + 2 && q <= rest; ++q) {
    uint32_t dcrc = 0;
    uint64_t dsize = 0;
    uint64_t dlength = 0;
    if (!DescriptorAt(file_, size_, dataAt + q, dataAt, wide, dcrc, dsize, dlength)) continue;
    if (dcrc != open.crc || dsize != open.produced) continue;
    compressed = q;
    uncompressed = dsize;
    crc = dcrc;
    descriptorLength = dlength;
    return true;
  }
  if (!matched) {
    loss = SalvageLoss::kUnchecked;
    for (const Claim& c : claims) {
      if (c.crcKnown) loss = SalvageLoss::kDamaged;
    }
    return false;
  }
  descriptorLength = 0;
  uncompressed = open.produced;
  crc = open.crc;
  // The shortest stretch that decodes whole: the stream needs its last byte.
  for (uint64_t n = low; n <= open.consumed; ++n) {
    Decoded d = Decode(kMethodDeflated, 0, dataAt, n, 0);
    if (d.error == 0 && d.crc == crc && d.produced == uncompressed) {
      compressed = n;
      return true;
    }
  }
  compressed = open.consumed;
  return true;
}

bool Salvager::Verify(uint16_t method, uint16_t flags, uint64_t dataAt, bool wide, const std::vector<Claim>& claims,
                      uint64_t& compressed, uint64_t& uncompressed, uint32_t& crc, uint64_t& descriptorLength,
                      SalvageLoss& loss) {
  const uint64_t rest = size_ - dataAt;
  if (method == kMethodStored) {
    if (VerifyStored(dataAt, wide, claims, compressed, crc, descriptorLength)) {
      uncompressed = compressed;
      return true;
    }
    bool any = false;
    bool cut = false;
    for (const Claim& c : claims) {
      any = any || c.crcKnown;
      if (c.compressed && *c.compressed > rest) cut = true;
    }
    loss = !any ? SalvageLoss::kUnchecked : cut ? SalvageLoss::kTruncated : SalvageLoss::kDamaged;
    return false;
  }
  if (method == kMethodDeflated) {
    // A header whose sizes hold is taken at once: one decode of exactly its compressed size, which must
    // end where the next record starts, or be a size the stream cannot do without its last byte of (a
    // size too large would take the next member's header along).
    for (const Claim& c : claims) {
      if (!c.crcKnown || !c.compressed || *c.compressed > rest) continue;
      Decoded d = Decode(method, flags, dataAt, *c.compressed, 0);
      if (d.error == 0 && *c.compressed > 0 && !IsRecordSig(file_, size_, dataAt + *c.compressed) &&
          Decode(method, flags, dataAt, *c.compressed - 1, 0).error == 0) {
        continue;
      }
      if (d.error == 0 && d.crc == c.crc && (!c.uncompressed || *c.uncompressed == d.produced)) {
        compressed = *c.compressed;
        uncompressed = d.produced;
        crc = d.crc;
        descriptorLength = 0;
        return true;
      }
    }
    return VerifyDeflated(dataAt, wide, claims, compressed, uncompressed, crc, descriptorLength, loss);
  }
  // Shrunk, reduced and imploded data do not show their own end, and the decoders of reduced and imploded
  // data stop at the size, so a length too large decodes as well as the right one. A header's compressed
  // size after which the next record starts is tried first; then every length the headers give and the
  // distances to the next record signatures, shortest first, each with every size and CRC-32 claimed.
  std::vector<uint64_t> lengths;
  bool cut = false;
  for (const Claim& c : claims) {
    if (c.compressed && *c.compressed <= rest) lengths.push_back(*c.compressed);
    if (c.compressed && *c.compressed > rest) cut = true;
  }
  bool any = false;
  auto tryLength = [&](uint64_t n) {
    for (const Claim& c : claims) {
      if (!c.crcKnown || !c.uncompressed) continue;
      any = true;
      Decoded d = Decode(method, flags, dataAt, n, *c.uncompressed);
      if (d.error == 0 && d.crc == c.crc && d.produced == *c.uncompressed) {
        compressed = n;
        uncompressed = d.produced;
        crc = d.crc;
        descriptorLength = 0;
        return true;
      }
    }
    return false;
  };
  for (uint64_t n : lengths) {
    if (IsRecordSig(file_, size_, dataAt + n) && tryLength(n)) return true;
  }
  int guesses = 0;
  for (uint64_t q = 1; q <= rest && guesses < kEndGuesses; ++q) {
    if (!IsRecordSig(file_, size_, dataAt + q)) continue;
    ++guesses;
    lengths.push_back(q);
    uint32_t dcrc = 0;
    uint64_t dsize = 0;
    uint64_t dlength = 0;
    if (DescriptorAt(file_, size_, dataAt + q, dataAt, wide, dcrc, dsize, dlength)) {
      Decoded d = Decode(method, flags, dataAt, q, dsize);
      if (d.error == 0 && d.crc == dcrc && d.produced == dsize) {
        compressed = q;
        uncompressed = dsize;
        crc = dcrc;
        descriptorLength = dlength;
        return true;
      }
    }
  }
  std::sort(lengths.begin(), lengths.end());
  lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
  for (uint64_t n : lengths) {
    if (tryLength(n)) return true;
  }
  loss = !any ? SalvageLoss::kUnchecked : cut ? SalvageLoss::kTruncated : SalvageLoss::kDamaged;
  return false;
}

bool Salvager::TryLocal(uint64_t at, SalvagedMember& member, uint64_t& next, CentralFields& fields,
                        CentralFound*& central) {
  central = nullptr;
  if (at + kLocalHeaderSize > size_) return false;
  const uint8_t* local = file_ + at + kSignatureSize;  // the 26 fields after the signature
  const uint16_t nameLength = Get16(local + local::kNameLength);
  const uint16_t extraLength = Get16(local + local::kExtraLength);
  const uint64_t nameAt = at + kLocalHeaderSize;
  const uint64_t dataAt = nameAt + nameLength + extraLength;
  // Not a header: no name, or no room for its data.
  if (nameLength == 0 || dataAt > size_) return false;
  std::string_view name(reinterpret_cast<const char*>(file_ + nameAt), nameLength);
  // The local fields in the central layout (the 26 bytes after "version made by").
  CentralFields localFields;
  Put16(localFields.bytes + central::kVersionMadeBy, 20);
  std::memcpy(localFields.bytes + central::kLocalImage, local, kLocalFieldsSize);
  Put16(localFields.bytes + central::kExtraLength, 0);
  const uint16_t flags = localFields.Flags();
  const uint16_t method = localFields.Method();
  // A local zip64 block holds both sizes when the header marks them.
  bool wide = false;
  const uint8_t* extra = file_ + nameAt + nameLength;
  uint64_t localCompressed = localFields.CompressedSize();
  uint64_t localUncompressed = localFields.UncompressedSize();
  for (uint32_t p = 0; p + 4 <= extraLength; p += 4u + Get16(extra + p + 2)) {
    if (Get16(extra + p) != kZip64ExtraId || p + 4 + Get16(extra + p + 2) > extraLength) continue;
    wide = true;
    uint32_t q = p + 4;
    if (localFields.Marked(central::kUncompressedSize) && q + 8 <= p + 4u + Get16(extra + p + 2)) {
      localUncompressed = Get64(extra + q);
      q += 8;
    }
    if (localFields.Marked(central::kCompressedSize) && q + 8 <= p + 4u + Get16(extra + p + 2)) {
      localCompressed = Get64(extra + q);
    }
  }

  member.name = std::string(name);
  member.localOffset = at;
  central = MatchCentral(at, name);

  std::vector<Claim> claims;
  if (central) {
    Claim c;
    c.crcKnown = true;
    c.crc = central->fields.Crc();
    c.compressed = central->fields.CompressedSize();
    c.uncompressed = central->fields.UncompressedSize();
    claims.push_back(c);
  }
  {
    // A local header followed by a descriptor may hold zeros (or the true values).
    Claim c;
    const bool zeros = (flags & kFlagDataDescriptor) && localFields.Crc() == 0 && localCompressed == 0;
    if (!zeros) {
      c.crcKnown = true;
      c.crc = localFields.Crc();
      c.compressed = localCompressed;
      c.uncompressed = localUncompressed;
      claims.push_back(c);
    }
  }
  // The central header that names this member accounts for it, recovered or not.
  if (central) central->used = true;
  const uint16_t useFlags = central ? central->fields.Flags() : flags;
  const uint16_t useMethod = central ? central->fields.Method() : method;
  if ((useFlags & kFlagEncrypted) || (flags & kFlagEncrypted)) {
    member.loss = SalvageLoss::kEncrypted;
    return false;
  }
  if (useMethod > kMethodDeflated || useMethod == kMethodTokenized || method != useMethod) {
    member.loss = SalvageLoss::kMethod;
    return false;
  }
  uint64_t compressed = 0;
  uint64_t uncompressed = 0;
  uint32_t crc = 0;
  uint64_t descriptorLength = 0;
  SalvageLoss loss = SalvageLoss::kDamaged;
  if (!Verify(method, useFlags, dataAt, wide, claims, compressed, uncompressed, crc, descriptorLength, loss)) {
    member.loss = loss;
    return false;
  }

  // The central header's name, times, comment and attributes when it tells of this very data.
  const bool trusted = central && central->fields.Crc() == crc && central->fields.UncompressedSize() == uncompressed;
  if (!trusted) central = nullptr;
  fields = trusted ? central->fields : localFields;
  Put16(fields.bytes + central::kFlags, static_cast<uint16_t>(fields.Flags() & ~kFlagDataDescriptor));
  Put32(fields.bytes + central::kCrc, crc);
  fields.wide = 0;
  Put32(fields.bytes + central::kCompressedSize, 0);
  Put32(fields.bytes + central::kUncompressedSize, 0);
  Put32(fields.bytes + central::kLocalOffset, 0);
  fields.SetCompressedSize(compressed);
  fields.SetUncompressedSize(uncompressed);
  Put16(fields.bytes + central::kDiskStart, 0);
  if (!trusted) {
    Put16(fields.bytes + central::kCommentLength, 0);
    Put16(fields.bytes + central::kExtraLength, 0);
  }
  member.loss = SalvageLoss::kNone;
  member.size = uncompressed;
  member.fromDirectory = trusted;
  next = dataAt + compressed + descriptorLength;
  return true;
}

uint16_t Salvager::Run(EntryList& kept, std::vector<uint64_t>& sources) {
  FindCentralHeaders();
  FindEndRecord();
  for (uint64_t at = 0; at + kLocalHeaderSize <= size_;) {
    if (file_[at] != 0x50 || Get32(file_ + at) != kLocalHeaderSig) {
      ++at;
      continue;
    }
    if (DosBreakPending()) return kErrUserStop;
    SalvagedMember member;
    uint64_t next = at + 1;
    CentralFields fields;
    CentralFound* central = nullptr;
    const bool recovered = TryLocal(at, member, next, fields, central);
    if (!recovered && member.loss == SalvageLoss::kNone) {
      ++at;
      continue;
    }
    if (central) member.name = std::string(central->name);
    member.flags = fields.Flags();
    if (recovered) {
      uint8_t* extra = nullptr;
      uint8_t* comment = nullptr;
      if (central && fields.ExtraLength() > 0) {
        // The central extra field without its Zip64 block, which the directory writer makes again where
        // the verified sizes need one.
        std::string kept;
        const uint8_t* bytes = central->extra;
        const uint32_t length = fields.ExtraLength();
        uint32_t p = 0;
        for (; p + 4 <= length && p + 4 + Get16(bytes + p + 2) <= length; p += 4u + Get16(bytes + p + 2)) {
          if (Get16(bytes + p) == kZip64ExtraId) continue;
          kept.append(reinterpret_cast<const char*>(bytes + p), 4u + Get16(bytes + p + 2));
        }
        kept.append(reinterpret_cast<const char*>(bytes + p), length - p);
        fields.SetExtraLength(static_cast<uint16_t>(kept.size()));
        if (!kept.empty()) {
          extra = static_cast<uint8_t*>(engine_.memory.Allocate(kept.size()));
          if (!extra) return kErrNoMemory;
          std::memcpy(extra, kept.data(), kept.size());
        }
      }
      if (central && fields.CommentLength() > 0) {
        comment = static_cast<uint8_t*>(engine_.memory.Allocate(fields.CommentLength()));
        if (!comment) {
          engine_.memory.Release(extra);
          return kErrNoMemory;
        }
        std::memcpy(comment, central->comment, fields.CommentLength());
      }
      if (!engine_.AppendEntry(kept, fields, member.name, comment, extra)) return kErrNoMemory;
      const uint16_t nameLength = Get16(file_ + at + kSignatureSize + local::kNameLength);
      const uint16_t extraLength = Get16(file_ + at + kSignatureSize + local::kExtraLength);
      sources.push_back(at + kLocalHeaderSize + nameLength + extraLength);
      keptRanges_.emplace_back(at, next);
    } else {
      member.flags = Get16(file_ + at + kSignatureSize + 2);
      next = at + 1;
    }
    report_.members.push_back(member);
    at = next;
  }
  // An end record inside a kept member's data belongs to an archive stored as that member.
  if (endFound_ && InsideKept(endAt_)) {
    endFound_ = false;
    shift_ = 0;
    comment_ = std::string_view();
    report_.endRecordFound = false;
    report_.endRecordCount = 0;
  }
  // Central headers of members whose local header was not found (outside the data of the kept ones, where a
  // stored archive's own headers would lie).
  uint32_t inDirectory = 0;
  for (const CentralFound& c : centrals_) {
    if (InsideKept(c.at)) continue;
    if (endFound_ && c.at >= directoryAt_ && c.end <= endAt_) ++inDirectory;
    if (c.used) continue;
    const uint64_t offset = c.fields.LocalOffset() + shift_;
    // A member found at its offset under the local header's own name is this one.
    bool reported = false;
    for (const SalvagedMember& m : report_.members) {
      if (m.localOffset == offset || m.localOffset == c.fields.LocalOffset()) reported = true;
    }
    if (reported) continue;
    SalvagedMember lost;
    lost.name = std::string(c.name);
    lost.loss = SalvageLoss::kNoLocalHeader;
    lost.localOffset = offset;
    lost.flags = c.fields.Flags();
    lost.fromDirectory = true;
    report_.members.push_back(lost);
  }
  std::stable_sort(report_.members.begin(), report_.members.end(),
                   [](const SalvagedMember& a, const SalvagedMember& b) { return a.localOffset < b.localOffset; });
  if (endFound_) {
    report_.directorySound = inDirectory == report_.endRecordCount;
    const uint32_t known = static_cast<uint32_t>(report_.members.size());
    report_.unseen = report_.endRecordCount > known ? report_.endRecordCount - known : 0;
  }
  report_.tailLost = !endFound_ && centrals_.empty();
  return 0;
}

void Engine::SalvageArchive(const std::string& input, const std::string& outputPath, bool replaceOutput,
                            SalvageReport& report) {
  report = SalvageReport{};
  CloseArchive();
  lastError = 0;
  DosFile in;
  lastError = DosOpen(input, DosAccess::kReadOnly, in, DosShare::kDenyWrite);
  if (lastError != 0) return;
  // Never the input as the output, by any name or link.
  if (DosPathIsFile(outputPath, in)) {
    DosClose(in);
    lastError = kErrTargetIsOpen;
    return;
  }
  uint8_t attributes = 0;
  const bool exists = DosGetAttributes(outputPath, attributes) == kDosOk;
  if (exists && ((attributes & kAttrDirectory) || !replaceOutput)) {
    DosClose(in);
    lastError = (attributes & kAttrDirectory) ? kErrCannotCreate : kErrArchiveExists;
    return;
  }
  uint64_t size = 0;
  lastError = DosSize64(in, size);
  EngineArray<uint8_t> bytes;
  if (lastError == 0 && !bytes.Reset(memory, static_cast<size_t>(size) + 1)) lastError = kErrNoMemory;
  for (uint64_t done = 0; lastError == 0 && done < size;) {
    uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(size - done, 1u << 20));
    uint32_t got = 0;
    lastError = DosRead(in, bytes.get() + done, want, got);
    if (lastError == 0 && got == 0) lastError = kDosReadError;
    done += got;
  }
  DosClose(in);
  if (lastError != 0) return;

  ScopedEntryList kept(*this);
  std::vector<uint64_t> sources;  // where each kept member's data starts in the input
  Salvager salvager(*this, bytes.get(), size, report);
  try {
    lastError = salvager.Run(kept, sources);
  } catch (...) {
    lastError = kErrNoMemory;
  }
  if (lastError != 0) return;
  if (kept.count == 0) {
    lastError = kErrNothingSelected;
    return;
  }

  // The new archive, under a temporary name beside the output until it is complete.
  const std::string temporary = AddBackslash(DirectoryPart(outputPath)) + BaseName(outputPath) + ".$$$";
  lastError = DosCreateNew(temporary, output, DosShare::kDenyAll);
  if (lastError != 0) return;
  outputCreated = true;
  bytesWritten = 0;
  if (!archiveOutput.Start(output, memory)) lastError = kErrNoMemory;
  size_t index = 0;
  for (ZipEntry* entry = kept.head; entry && lastError == 0; entry = entry->next, ++index) {
    if (DosBreakPending()) {
      lastError = kErrUserStop;
      break;
    }
    CentralFields& c = entry->central;
    std::string name(entry->Name());
    std::replace(name.begin(), name.end(), '\\', '/');
    const bool wide = c.NeedsZip64();
    uint8_t header[kLocalHeaderSize];
    Put32(header, kLocalHeaderSig);
    std::memcpy(header + kSignatureSize, c.bytes + central::kLocalImage, kLocalFieldsSize);
    Put16(header + kSignatureSize + local::kNameLength, static_cast<uint16_t>(name.size()));
    uint8_t zip64[20];
    uint16_t extraLength = 0;
    if (wide) {
      // Both sizes in a zip64 block, the header's fields marked.
      constexpr size_t kLocalCompressed = kSignatureSize + (central::kCompressedSize - central::kLocalImage);
      constexpr size_t kLocalUncompressed = kSignatureSize + (central::kUncompressedSize - central::kLocalImage);
      Put32(header + kLocalCompressed, kMarker32);
      Put32(header + kLocalUncompressed, kMarker32);
      Put16(zip64, kZip64ExtraId);
      Put16(zip64 + 2, 16);
      Put64(zip64 + 4, c.UncompressedSize());
      Put64(zip64 + 12, c.CompressedSize());
      extraLength = sizeof zip64;
      if (c.VersionNeeded() < kVersionZip64) Put16(c.bytes + central::kVersionNeeded, kVersionZip64);
      Put16(header + kSignatureSize, c.VersionNeeded());
    }
    Put16(header + kSignatureSize + local::kExtraLength, extraLength);
    c.SetLocalOffset(archiveOutput.Position());
    if (!WriteOut(header, kLocalHeaderSize)) break;
    if (!WriteOut(name.data(), static_cast<uint32_t>(name.size()))) break;
    if (extraLength && !WriteOut(zip64, extraLength)) break;
    const uint8_t* data = bytes.get() + sources[index];
    for (uint64_t left = c.CompressedSize(); left > 0 && lastError == 0;) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, 1u << 20));
      if (!WriteOut(data, n)) break;
      data += n;
      left -= n;
    }
  }
  // The archive comment the end record kept goes with the new directory.
  const std::string_view comment = salvager.Comment();
  if (lastError == 0) {
    archiveIsNew = comment.empty();
    if (!comment.empty()) {
      ReleaseArchiveComment();
      archiveComment = static_cast<uint8_t*>(memory.Allocate(comment.size()));
      if (!archiveComment) {
        lastError = kErrNoMemory;
      } else {
        std::memcpy(archiveComment, comment.data(), comment.size());
        archiveCommentLength = static_cast<uint16_t>(comment.size());
      }
    }
  }
  if (lastError == 0) WriteDirectory(kept);
  ReleaseArchiveComment();
  archiveIsNew = false;
  if (lastError == 0) lastError = archiveOutput.Flush();
  archiveOutput.Stop();
  if (lastError == 0) lastError = DosCommit(output);
  uint16_t closed = DosClose(output);
  outputCreated = false;
  if (lastError == 0) lastError = closed;
  // An existing output (replaceOutput) makes way only now that its successor is complete.
  if (lastError == 0 && exists) lastError = DosDelete(outputPath);
  if (lastError == 0) lastError = DosRename(temporary, outputPath);
  if (lastError != 0) {
    DosDelete(temporary);
    return;
  }
  report.outputWritten = true;
}

}  // namespace csk
