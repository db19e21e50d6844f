// Shrink: compressor of members (method 1).
//
// Format written: LZW codes of 9 to 13 bits, least significant bit first. Codes 0 to 255 are the bytes, 256
// is the control code, 257 to 8191 name learnt strings. The control code followed by 1 widens the codes by
// one bit (both codes still at the old width); followed by 2 it announces a partial clear, after which every
// learnt string that no other string extends is forgotten and its code is learnt again, lowest first.
//
// The dictionary is a tree: each code has a first child and a next sibling (the strings one byte longer) and
// a suffix byte. Free codes come from a list handed out in rising order. When the list runs out, the next
// byte sends the current code, 256 and 2, the leaves are cleared, and learning goes on with the freed codes.
// At that moment the current code is always a single byte (the table fills while learning, and the current
// code then restarts at the byte just read), so no cleared code is ever sent or extended.
#include "engine/shrink.h"

#include <algorithm>
#include <cstring>

#include "platform/files/dos_files.h"

namespace csk {
namespace {

constexpr uint16_t kNone = 65535;
constexpr uint32_t kCodeCount = 8193;  // table entries, codes 0 to 8192
constexpr uint32_t kFirstLearnt = 257;
constexpr uint32_t kLastCode = 8191;
constexpr uint32_t kFreeCodes = kLastCode - kFirstLearnt + 1;  // 7935
constexpr uint32_t kControlCode = 256;
constexpr uint32_t kWiderCodes = 1;
constexpr uint32_t kPartialClear = 2;
constexpr uint32_t kLargestCodeSize = 13;
constexpr uint32_t kReadBlock = 4096;
constexpr uint32_t kOutBufferBytes = 8193;
constexpr uint32_t kTextTestBytes = 100;

static_assert((1u << kLargestCodeSize) == kLastCode + 1, "13-bit codes end at the last learnt code");

class Shrinker {
 public:
  explicit Shrinker(EncodeIo& io) : io_(io) {}
  EncodeResult Run();

 private:
  uint16_t Allocate();
  void Learn(uint32_t w, uint8_t c);
  void PartialClear();
  void PutCode(uint32_t code);
  uint16_t Compress(const uint8_t* bytes, uint32_t n, bool first);

  EncodeIo& io_;
  EngineMemory memoryFallback_;
  EncodeResult result_;

  EngineArray<uint16_t> firstChild_;
  EngineArray<uint16_t> nextSibling_;
  EngineArray<uint8_t> suffix_;
  EngineArray<uint16_t> freeList_;
  EngineArray<uint8_t> marks_;
  EngineArray<uint8_t> readBuffer_;
  EngineArray<uint8_t> outBuffer_;

  uint32_t freeIndex_ = 0;
  uint32_t freeCount_ = kFreeCodes;
  bool tableFull_ = false;
  uint32_t w_ = 0;

  uint32_t codeSize_ = 9;
  uint32_t codeLimit_ = 511;
  uint32_t bitBuffer_ = 0;
  uint32_t bitCount_ = 0;
  uint32_t outCount_ = 0;
  uint16_t writeError_ = 0;
};

EncodeResult Shrinker::Run() {
  uint16_t error = Allocate();
  if (error != 0) {
    result_.error = error;
    return result_;
  }
  const bool hasProgress = static_cast<bool>(io_.progress);
  bool first = true;
  while (result_.bytesRead < io_.sourceSize) {
    uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(kReadBlock, io_.sourceSize - result_.bytesRead));
    uint32_t have = 0;
    while (have < want && error == 0) {
      uint32_t got = 0;
      error = io_.readSource(readBuffer_.get() + have, want - have, got);
      have += std::min(got, want - have);
      // A source that ends before its recorded size would give a member shorter than its header says.
      if (error == 0 && got == 0) error = kDosReadError;
    }
    if (error == 0 && hasProgress && !io_.progress(result_.bytesRead, io_.sourceSize)) error = kErrUserStop;
    if (error != 0) break;
    result_.crc = UpdateCrc(result_.crc, readBuffer_.get(), want);
    result_.bytesRead += want;
    error = Compress(readBuffer_.get(), want, first);
    if (error != 0) break;
    first = false;
  }
  if (error == 0 && !first) {
    PutCode(w_);
    if (bitCount_ > 0) {
      // The last code's remaining bits, high bits 0 (the buffer has room: PutCode empties it when full).
      outBuffer_[outCount_++] = static_cast<uint8_t>(bitBuffer_);
      bitCount_ = 0;
    }
    if (writeError_ == 0 && outCount_ > 0) {
      writeError_ = io_.writeOut(outBuffer_.get(), outCount_);
      if (writeError_ == 0) result_.bytesWritten += outCount_;
    }
    error = writeError_;
  }
  result_.error = error;
  return result_;
}

uint16_t Shrinker::Allocate() {
  EngineMemory& m = io_.memory ? *io_.memory : memoryFallback_;
  if (!firstChild_.Reset(m, kCodeCount) || !nextSibling_.Reset(m, kCodeCount) ||
      !suffix_.Reset(m, kCodeCount) || !freeList_.Reset(m, kFreeCodes) || !marks_.Reset(m, kCodeCount) ||
      !readBuffer_.Reset(m, kReadBlock) || !outBuffer_.Reset(m, kOutBufferBytes)) {
    return kErrNoMemory;
  }
  std::fill(firstChild_.get(), firstChild_.get() + kCodeCount, kNone);
  std::fill(nextSibling_.get(), nextSibling_.get() + kCodeCount, kNone);
  for (uint32_t c = 0; c < 256; ++c) suffix_[c] = static_cast<uint8_t>(c);
  for (uint32_t j = 0; j < kFreeCodes; ++j) freeList_[j] = static_cast<uint16_t>(kFirstLearnt + j);
  return 0;
}

// The string of w followed by c gets the next free code. Children are kept in any order: the search looks
// for the one child with a given suffix, and the clear works on the set of leaves.
void Shrinker::Learn(uint32_t w, uint8_t c) {
  uint16_t n = freeList_[freeIndex_++];
  firstChild_[n] = kNone;
  suffix_[n] = c;
  nextSibling_[n] = firstChild_[w];
  firstChild_[w] = n;
  if (freeIndex_ == freeCount_) tableFull_ = true;
}

// Forgets every learnt code that has no children (only the leaves as they stand now, not the codes that
// become leaves on the way) and lists the freed codes in rising order.
void Shrinker::PartialClear() {
  uint8_t* marks = marks_.get();
  uint16_t* firstChild = firstChild_.get();
  uint16_t* nextSibling = nextSibling_.get();
  std::memset(marks, 0, kCodeCount);
  for (uint32_t c = kFirstLearnt; c <= kLastCode; ++c) marks[c] = firstChild[c] == kNone ? 1 : 0;
  // The table is full, so every code is a node: unlink the marked children of each.
  for (uint32_t p = 0; p <= kLastCode; ++p) {
    if (p == kControlCode) continue;
    uint16_t* link = &firstChild[p];
    while (*link != kNone) {
      uint16_t child = *link;
      if (marks[child]) {
        *link = nextSibling[child];
        nextSibling[child] = kNone;
      } else {
        link = &nextSibling[child];
      }
    }
  }
  freeCount_ = 0;
  for (uint32_t c = kFirstLearnt; c <= kLastCode; ++c)
    if (marks[c]) freeList_[freeCount_++] = static_cast<uint16_t>(c);
  freeIndex_ = 0;
  tableFull_ = freeCount_ == 0;
}

void Shrinker::PutCode(uint32_t code) {
  bitBuffer_ |= code << bitCount_;
  bitCount_ += codeSize_;
  uint8_t* out = outBuffer_.get();
  while (bitCount_ >= 8) {
    out[outCount_++] = static_cast<uint8_t>(bitBuffer_);
    bitBuffer_ >>= 8;
    bitCount_ -= 8;
    if (outCount_ == kOutBufferBytes) {
      if (writeError_ == 0) {
        writeError_ = io_.writeOut(out, outCount_);
        if (writeError_ == 0) result_.bytesWritten += outCount_;
      }
      outCount_ = 0;
    }
  }
}

// On entry w_ is the code of the longest known string ending at the byte before bytes (unless first).
uint16_t Shrinker::Compress(const uint8_t* bytes, uint32_t n, bool first) {
  uint32_t j = 0;
  if (first) {
    uint32_t look = std::min(n, kTextTestBytes);
    result_.textFlag = 1;
    for (uint32_t k = 0; k < look; ++k)
      if (bytes[k] > 127) result_.textFlag = 0;
    w_ = bytes[0];
    j = 1;
  }
  const uint16_t* firstChild = firstChild_.get();
  const uint16_t* nextSibling = nextSibling_.get();
  const uint8_t* suffix = suffix_.get();
  uint32_t w = w_;
  for (; j < n && writeError_ == 0; ++j) {
    const uint8_t c = bytes[j];
    if (tableFull_) {
      PutCode(w);
      PutCode(kControlCode);
      PutCode(kPartialClear);
      PartialClear();
      Learn(w, c);
      w = c;
      continue;
    }
    uint32_t child = firstChild[w];
    while (child != kNone && suffix[child] != c) child = nextSibling[child];
    if (child != kNone) {
      w = child;
      continue;
    }
    PutCode(w);
    Learn(w, c);
    w = c;
    if (codeSize_ < kLargestCodeSize && !tableFull_ && freeList_[freeIndex_] > codeLimit_) {
      PutCode(kControlCode);
      PutCode(kWiderCodes);
      ++codeSize_;
      codeLimit_ = (1u << codeSize_) - 1;
    }
  }
  w_ = w;
  return writeError_;
}

}  // namespace

EncodeResult ShrinkMember(EncodeIo& io) {
  Shrinker shrinker(io);
  return shrinker.Run();
}

}  // namespace csk
