// Helpers for the implode and shrink tests: the spill drive, sample data, a one-member archive for unzip,
// and stream checkers that expand imploded and shrunk data independently of the engine's decoders.
#include "oldenc_support.h"

#include <algorithm>
#include <random>
#include <unordered_map>

#include "platform/files/dos_files.h"
#include "support/bit_stream.h"
#include "support/host_files.h"
#include "support/outside_tools.h"
#include "support/test_paths.h"
#include "support/zip_builder.h"

namespace csk::test {

// Members are initialised in declaration order, and the class declares drives_ before
// changeDirResult, so T: is already mapped when DosChangeDir runs. Keep that order if the fields
// are ever moved.
SpillDrive::SpillDrive(uint64_t capacity)
    : drives_({{'T', capacity}}, true), changeDirResult(DosChangeDir("T:\\")) {}

// The draws happen in a fixed order, so a seed gives the same bytes everywhere; adding, removing
// or moving an rng() call changes the data of every test that uses this.
std::vector<uint8_t> BinaryLike(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v;
  // Whole 12-byte records are appended until n is reached, so the last one can overshoot by up to
  // 11 bytes (n = 1 still writes 12). The spare 16 bytes hold that excess, and the resize at the
  // end cuts it off.
  v.reserve(n + 16);
  uint32_t counter = 0;
  while (v.size() < n) {
    // A 12-byte record: an opcode below 7, a high tag byte, a little-endian counter, and a field that often
    // repeats an earlier record's.
    v.push_back(static_cast<uint8_t>(rng() % 7));
    v.push_back(static_cast<uint8_t>(0xE8 + rng() % 4));
    counter += 1 + rng() % 3;
    for (int k = 0; k < 4; ++k) v.push_back(static_cast<uint8_t>(counter >> (8 * k)));
    uint32_t field = rng() % 4 == 0 ? static_cast<uint32_t>(rng()) : 0xFFFF0000u | (rng() % 16);
    for (int k = 0; k < 4; ++k) v.push_back(static_cast<uint8_t>(field >> (8 * k)));
    v.push_back(0);
    v.push_back(0xFF);
  }
  v.resize(n);
  return v;
}

std::vector<uint8_t> Repeated(size_t n, uint8_t byte) { return std::vector<uint8_t>(n, byte); }

std::string UnzipCheck(uint16_t method, uint16_t flags, const std::vector<uint8_t>& stream,
                       const std::vector<uint8_t>& expected) {
  TempDir dir;
  std::filesystem::path path = dir.path() / "member.zip";
  ZipMember member;
  member.name = "DATA.BIN";
  member.data = expected;
  member.packed = stream;
  member.method = method;
  member.flags = flags;
  WriteFile(path, BuildZip(ZipArchive{{member}, "", {}}));
  // An empty verdict means that the test run passed, so extraction is tried only then. Comparing
  // the extracted bytes afterwards ties the result to the source itself.
  if (std::string verdict = UnzipTest(path); !verdict.empty()) return verdict;
  std::optional<Bytes> got = UnzipMember(path, "DATA.BIN");
  if (!got) return "unzip -p failed";
  if (*got != expected) {
    return "unzip -p gave " + std::to_string(got->size()) + " bytes that differ from the " +
           std::to_string(expected.size()) + " source bytes";
  }
  return {};
}

namespace {

// A prefix code read from its description; codes as the expanding side derives them from the lengths.
struct PrefixCode {
  std::vector<int> lengths;
  // The length belongs in the key because codes of different lengths can have the same value: 01
  // and 001 are both 1, but their keys are 2 << 16 | 1 and 3 << 16 | 1.
  std::unordered_map<uint32_t, int> symbols;  // (length << 16 | code read first bit highest) -> symbol
};

std::string ReadPrefixCode(BitReader& in, size_t n, PrefixCode& code) {
  uint32_t count = 0;
  if (!in.Bits(8, count)) return "stream ends inside a tree description";
  for (uint32_t i = 0; i <= count; ++i) {
    uint32_t b = 0;
    if (!in.Bits(8, b)) return "stream ends inside a tree description";
    // The high nibble is a repeat count less one and the low nibble a code length less one: 0x35
    // gives four symbols in a row a length of 6. Lengths are therefore 1 to 16.
    code.lengths.insert(code.lengths.end(), (b >> 4) + 1, static_cast<int>(b & 15) + 1);
  }
  if (code.lengths.size() != n)
    return "a tree description gives " + std::to_string(code.lengths.size()) + " lengths for " +
           std::to_string(n) + " symbols";
  // A code of len bits covers 2^(16 - len) of the 65536 possible 16-bit values, so a complete code
  // sums to exactly 65536; 64 codes of 6 bits give 64 * 1024. The assignment below relies on this
  // to keep value in range and aligned for each length.
  uint64_t kraft = 0;
  for (int len : code.lengths) kraft += 1u << (16 - len);
  if (kraft != 65536) return "a tree description is not a complete code";
  std::vector<std::pair<int, int>> order;
  for (size_t s = 0; s < n; ++s) order.emplace_back(code.lengths[s], static_cast<int>(s));
  std::sort(order.begin(), order.end());
  // Longest codes get the smallest values, each left-aligned in 16 bits.
  uint32_t value = 0;
  uint32_t step = 0;
  int previous = -1;
  // Walking the sorted list backwards takes the longest codes first and, within one length, the
  // highest symbol first. The step added is still that of the code just assigned, so it must be
  // added before step changes. Lengths 1, 2, 2 for symbols 0, 1, 2 give symbol 2 the code 00,
  // symbol 1 the code 01 and symbol 0 the code 1.
  for (size_t j = n; j-- > 0;) {
    value += step;
    if (order[j].first != previous) {
      previous = order[j].first;
      step = 1u << (16 - previous);
    }
    uint32_t len = static_cast<uint32_t>(order[j].first);
    code.symbols[len << 16 | (value >> (16 - len))] = order[j].second;
  }
  return {};
}

// Tries each length from 1 up, adding one bit at a time at the low end. ReadPrefixCode accepts
// complete codes only, so some length matches within 16 bits unless the stream runs out first.
bool DecodeSymbol(BitReader& in, const PrefixCode& code, int& symbol) {
  uint32_t value = 0;
  for (uint32_t len = 1; len <= 16; ++len) {
    uint32_t bit = 0;
    if (!in.Bits(1, bit)) return false;
    value = value << 1 | bit;
    auto it = code.symbols.find(len << 16 | value);
    if (it != code.symbols.end()) {
      symbol = it->second;
      return true;
    }
  }
  return false;
}

}  // namespace

ImplodeReport CheckImploded(const std::vector<uint8_t>& stream, uint16_t flags, uint32_t size) {
  ImplodeReport r;
  BitReader in(stream);
  const bool literalTree = (flags & 0x0004) != 0;
  const unsigned lowBits = (flags & 0x0002) ? 7 : 6;
  // The limits are 8192 - 320 = 7872 and 4096 - 320 = 3776, below what the distance fields can
  // express, so a stream can decode properly and still be rejected here.
  const uint32_t farthest = ((flags & 0x0002) ? 8192 : 4096) - 320;
  const uint32_t shortest = literalTree ? 3 : 2;
  PrefixCode literals, lengths, distances;
  if (literalTree) {
    r.error = ReadPrefixCode(in, 256, literals);
    if (r.error.empty() && literals.lengths[255] < 10)
      r.error = "symbol 255 has a literal code below 10 bits";
  }
  // The trees follow one another without a gap in the order literals, lengths, distances. Each is
  // read only if the one before it was sound, since otherwise the reader would stand at the wrong
  // bit.
  if (r.error.empty()) r.error = ReadPrefixCode(in, 64, lengths);
  if (r.error.empty()) r.error = ReadPrefixCode(in, 64, distances);
  if (!r.error.empty()) return r;

  auto fail = [&](const std::string& why) {
    r.error = why + " at output byte " + std::to_string(r.data.size());
    return r;
  };
  while (r.data.size() < size) {
    uint32_t flag = 0;
    if (!in.Bits(1, flag)) return fail("stream ends early");
    if (flag == 1) {
      uint32_t b = 0;
      int sym = 0;
      if (literalTree) {
        if (!DecodeSymbol(in, literals, sym)) return fail("bad literal code");
        b = static_cast<uint32_t>(sym);
      } else if (!in.Bits(8, b)) {
        return fail("stream ends early");
      }
      r.data.push_back(static_cast<uint8_t>(b));
      ++r.literals;
      continue;
    }
    uint32_t low = 0;
    int high = 0;
    int lenSym = 0;
    // The operands run left to right, which is the order in the stream: raw low distance bits,
    // distance code, length code.
    if (!in.Bits(lowBits, low) || !DecodeSymbol(in, distances, high) || !DecodeSymbol(in, lengths, lenSym))
      return fail("bad match code");
    // With 6 low bits, a high part of 3 and low bits of 5 give 3 * 64 + 5 + 1 = 198.
    uint32_t distance = (static_cast<uint32_t>(high) << lowBits) + low + 1;
    uint32_t length = static_cast<uint32_t>(lenSym);
    // Symbol 63 announces an extra byte. The longest match is then 63 + 255 + 2 = 320 without a
    // literal tree but 321 with one, so the 320 limit below matters in the second case.
    if (length == 63) {
      uint32_t extra = 0;
      if (!in.Bits(8, extra)) return fail("stream ends early");
      length += extra;
    }
    length += shortest;
    if (distance == 1) return fail("a match at distance 1");
    if (distance > farthest) return fail("a match at distance " + std::to_string(distance));
    if (length > 320) return fail("a match of " + std::to_string(length) + " bytes");
    if (r.data.size() + length > size) return fail("a match passes the member's end");
    ++r.matches;
    r.minDistance = std::min(r.minDistance, distance);
    r.maxDistance = std::max(r.maxDistance, distance);
    r.maxLength = std::max(r.maxLength, length);
    // Copying byte by byte lets a match read bytes it has just produced: distance 2 and length 5
    // after "ab" append "ababa". The signed position makes a source before the start negative, and
    // such bytes count as zeros.
    for (uint32_t k = 0; k < length; ++k) {
      int64_t from = static_cast<int64_t>(r.data.size()) - distance;
      if (from < 0) ++r.bytesBeforeStart;
      r.data.push_back(from < 0 ? 0 : r.data[static_cast<size_t>(from)]);
    }
  }
  if (in.Left() >= 8 || !in.RestIsZero()) return fail("data after the last token");
  return r;
}

ShrinkReport CheckShrunk(const std::vector<uint8_t>& stream) {
  ShrinkReport r;
  constexpr uint32_t kTable = 8192;
  std::vector<int32_t> prefix(kTable, -1);  // -1: free; literal codes have no prefix and are always in use
  std::vector<uint8_t> suffix(kTable, 0);
  std::vector<bool> used(kTable, false);
  for (uint32_t c = 0; c < 256; ++c) {
    used[c] = true;
    suffix[c] = static_cast<uint8_t>(c);
  }
  // Code 256 is the control code and never enters the table, so learning starts at 257.
  uint32_t nextFree = 257;
  uint32_t codeSize = 9;
  int64_t previous = -1;
  std::vector<uint8_t> string;
  BitReader in(stream);
  auto fail = [&](const std::string& why) {
    r.error = why + " at code " + std::to_string(r.codes);
    return r;
  };
  // Follows the prefixes from the last byte back to a literal, then reverses the result. The size
  // limit stops a chain that loops, which can arise when a freed code is reused; a loop and a free
  // code both return false.
  auto expand = [&](uint32_t code) {
    string.clear();
    while (code >= 257 && prefix[code] >= 0 && string.size() < kTable) {
      string.push_back(suffix[code]);
      code = static_cast<uint32_t>(prefix[code]);
    }
    if (code >= 257) return false;
    string.push_back(static_cast<uint8_t>(code));
    std::reverse(string.begin(), string.end());
    return true;
  };
  for (;;) {
    // The next code may be the one about to be learnt; it has to fit the announced width.
    if (codeSize < 13 && nextFree > (1u << codeSize) - 1)
      return fail("codes wider than " + std::to_string(codeSize) + " bits are due but not announced");
    if (in.Left() < codeSize) break;
    uint32_t code = 0;
    in.Bits(codeSize, code);
    ++r.codes;
    if (code == 256) {
      if (previous < 0) return fail("a control code first");
      uint32_t what = 0;
      if (!in.Bits(codeSize, what)) return fail("stream ends after a control code");
      ++r.codes;
      if (what == 1) {
        if (codeSize == 13) return fail("codes widened beyond 13 bits");
        // At 9 bits the change is accepted only while nextFree is 511. One more learnt code would
        // make it 512, which the check at the top of the loop rejects.
        if (nextFree != (1u << codeSize) - 1) return fail("codes widened before they need to");
        ++codeSize;
        ++r.widenings;
        r.maxCodeSize = std::max(r.maxCodeSize, codeSize);
      } else if (what == 2) {
        if (nextFree != kTable) return fail("a partial clear before the table is full");
        // The prefixes are all marked before anything is freed, so a code whose last extension
        // goes in this pass survives until the next clear.
        std::vector<bool> isPrefix(kTable, false);
        for (uint32_t c = 257; c < kTable; ++c)
          if (used[c]) isPrefix[static_cast<uint32_t>(prefix[c])] = true;
        for (uint32_t c = 257; c < kTable; ++c) {
          if (used[c] && !isPrefix[c]) {
            used[c] = false;
            prefix[c] = -1;
          }
        }
        nextFree = 257;
        while (nextFree < kTable && used[nextFree]) ++nextFree;
        ++r.partialClears;
      } else {
        return fail("control code followed by " + std::to_string(what));
      }
      continue;
    }
    if (previous < 0) {
      if (code > 255) return fail("the first code is not a byte");
      r.data.push_back(static_cast<uint8_t>(code));
      previous = code;
      continue;
    }
    if (used[code]) {
      if (!expand(code)) return fail("code " + std::to_string(code) + " leads to a free code");
    } else if (code == nextFree) {
      // The code being learnt right now is the previous string plus its own first byte. For "AAA"
      // the codes are 65 and 257: 257 is still undefined when read and expands to "AA".
      if (!expand(static_cast<uint32_t>(previous))) return fail("the previous code leads to a free code");
      string.push_back(string[0]);
    } else {
      return fail("code " + std::to_string(code) + " is not defined");
    }
    r.data.insert(r.data.end(), string.begin(), string.end());
    // A full table learns nothing more until a partial clear, but codes are still expanded and
    // previous still moves on.
    if (nextFree < kTable) {
      used[nextFree] = true;
      prefix[nextFree] = static_cast<int32_t>(previous);
      suffix[nextFree] = string[0];
      do ++nextFree;
      while (nextFree < kTable && used[nextFree]);
    }
    previous = code;
  }
  if (in.Left() >= 8 || !in.RestIsZero()) return fail("data after the last code");
  return r;
}

}  // namespace csk::test
