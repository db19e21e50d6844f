// Step-by-step explode, unshrink and unreduce for the equivalence test.
#include "reference_decoders.h"

#include <algorithm>
#include <vector>

namespace csk::test {
namespace {

// Decodes one whole stream per call, in the plainest steps. Explode reads its trees with ReadTree,
// which gives every symbol a bit-reversed code, and DecodeSymbol compares those codes with bits
// gathered lowest first. Explode and unreduce expand back references through Copy, which reads
// earlier output from the output buffer, while unshrink builds its strings from prefix and suffix
// tables. Input that ends early just ends the decoding; nothing here reports an error.
struct Entry {
  uint16_t code;
  uint8_t value;
  uint8_t bitLength;
};

// ReadTree builds codes aligned to the top bit; reversing them puts the first bit of the stream in
// bit 0, so 0x4000 becomes 2.
uint16_t Reverse(uint16_t v) {
  uint16_t r = 0;
  for (int i = 0; i < 16; ++i) r = static_cast<uint16_t>(r | ((v >> i) & 1) << (15 - i));
  return r;
}

// Symbols without a bit length are absent from the tree.
std::vector<Entry> ReadTree(DecodeInput& in, unsigned n) {
  std::vector<uint8_t> lengths(n, 0);
  unsigned codeBytes = in.GetBits(8) + 1;
  unsigned symbol = 0;
  for (unsigned i = 0; i < codeBytes; ++i) {
    unsigned byte = in.GetBits(8);
    // 0xF5 means 16 symbols of 6 bits. Symbols past n are dropped, yet all description bytes are
    // still read, which keeps the input position right.
    for (unsigned k = 0; k < (byte >> 4) + 1 && symbol < n; ++k) lengths[symbol++] = static_cast<uint8_t>((byte & 15) + 1);
  }
  std::vector<Entry> entries;
  for (unsigned s = 0; s < n; ++s) {
    if (lengths[s] != 0) entries.push_back({0, static_cast<uint8_t>(s), lengths[s]});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.bitLength != b.bitLength ? a.bitLength < b.bitLength : a.value < b.value;
  });
  uint16_t code = 0;
  uint16_t increment = 0;
  unsigned last = 0;
  // Codes are given from the longest length and highest symbol backwards, starting at 0. Lengths
  // 1, 2, 2 for symbols 0, 1, 2 give symbol 2 code 0, symbol 1 code 0x4000 and symbol 0 code
  // 0x8000. The step added is that of the entry handled just before.
  for (size_t i = entries.size(); i-- > 0;) {
    code = static_cast<uint16_t>(code + increment);
    if (entries[i].bitLength != last) {
      last = entries[i].bitLength;
      increment = static_cast<uint16_t>(1u << (16 - last));
    }
    entries[i].code = Reverse(code);
  }
  return entries;
}

uint8_t DecodeSymbol(DecodeInput& in, const std::vector<Entry>& tree) {
  uint32_t bits = 0;
  unsigned n = 0;
  size_t i = 0;
  for (;;) {
    bits |= in.GetBits(1) << n;
    ++n;
    while (i < tree.size() && tree[i].bitLength < n) ++i;
    for (; i < tree.size() && tree[i].bitLength == n; ++i) {
      if (tree[i].code == bits) return tree[i].value;
    }
    // No entry is left to try, so the bits match no code and count as symbol 0. An empty tree gets
    // here after one bit.
    if (i == tree.size()) return 0;
  }
}

// Copies length bytes from distance back, reading 0 before the first byte.
void Copy(DecodeOutput& out, uint32_t distance, uint32_t length) {
  // Signed, because a distance may reach back past the first byte.
  int64_t from = static_cast<int64_t>(out.total) - distance;
  for (uint32_t k = 0; k < length; ++k, ++from) {
    // Going byte by byte lets a copy read its own output: distance 2 and length 5 after "ab" add
    // "ababa".
    out.PutByte(from < 0 ? 0 : out.Buffer()[from % kOutFlushSize]);
  }
}

}  // namespace

void ReferenceExplode(DecodeInput& in, DecodeOutput& out, uint16_t flags, uint32_t uncompressedSize) {
  const bool literalTree = (flags & 4) != 0;
  const unsigned d = (flags & 2) ? 7 : 6;
  std::vector<Entry> literals;
  if (literalTree) literals = ReadTree(in, 256);
  std::vector<Entry> lengths = ReadTree(in, 64);
  std::vector<Entry> distances = ReadTree(in, 64);
  // The size is tested between items only, so the last match may run past it.
  while (!in.endOfInput && out.total < uncompressedSize) {
    if (in.GetBits(1)) {
      out.PutByte(literalTree ? DecodeSymbol(in, literals) : static_cast<uint8_t>(in.GetBits(8)));
      continue;
    }
    uint32_t low = in.GetBits(d);
    uint32_t distance = (static_cast<uint32_t>(DecodeSymbol(in, distances)) << d) + low + 1;
    uint32_t length = DecodeSymbol(in, lengths);
    if (length == 63) length += in.GetBits(8);
    Copy(out, distance, length + (literalTree ? 3 : 2));
  }
}

void ReferenceUnshrink(DecodeInput& in, DecodeOutput& out) {
  // A prefix of -1 marks a free code.
  std::vector<int16_t> prefix(8193, -1);
  std::vector<uint8_t> suffix(8193, 0);
  std::vector<uint8_t> stack;
  for (int c = 0; c < 256; ++c) {
    prefix[c] = 0;
    suffix[c] = static_cast<uint8_t>(c);
  }
  unsigned size = 9;
  unsigned next = 257;
  unsigned previous = in.GetBits(size);
  if (in.endOfInput) return;
  uint8_t first = static_cast<uint8_t>(previous);
  out.PutByte(first);
  for (;;) {
    unsigned code = in.GetBits(size);
    while (code == 256 && !in.endOfInput) {
      unsigned control = in.GetBits(size);
      if (control == 1 && size < 13) ++size;
      if (control == 2) {
        // Bit 15 marks every code in the range before any mark is removed. Codes used as a prefix
        // then lose the mark, and those still marked are freed. In a chain where 259 extends 258
        // and 258 extends 257, only 259 goes.
        for (unsigned c = 257; c < next; ++c) prefix[c] = static_cast<int16_t>(prefix[c] | 0x8000);
        for (unsigned c = 257; c < next; ++c) {
          unsigned p = static_cast<uint16_t>(prefix[c]) & 0x7FFF;
          // Only codes of the marked range are unmarked (a free code above it stays free).
          if (p >= 257 && p < next) prefix[p] = static_cast<int16_t>(prefix[p] & 0x7FFF);
        }
        for (unsigned c = 257; c < next; ++c) {
          if (prefix[c] < 0) prefix[c] = -1;
        }
        next = 257;
        while (next < 8192 && prefix[next] != -1) ++next;
      }
      code = in.GetBits(size);
    }
    // A code cut off by the end of the data is dropped.
    if (in.endOfInput) return;
    unsigned incoming = code;
    stack.clear();
    while (code >= 257) {
      if (stack.size() == 8193) return;  // a string longer than the stack
      // A free code stands for the previous string plus its first byte: 'a' then 257 gives "a" and
      // "aa".
      if (prefix[code] == -1) {
        stack.push_back(first);
        code = previous;
      } else {
        stack.push_back(suffix[code]);
        code = static_cast<unsigned>(prefix[code]);
      }
    }
    first = static_cast<uint8_t>(code);
    out.PutByte(first);
    for (size_t k = stack.size(); k-- > 0;) out.PutByte(stack[k]);
    // With the table full nothing more is learnt, but decoding goes on.
    if (next < 8192) {
      prefix[next] = static_cast<int16_t>(previous);
      suffix[next] = first;
      // After a partial clear, codes still in use lie among the free ones and must be skipped.
      do {
        ++next;
      } while (next < 8192 && prefix[next] != -1);
    }
    previous = incoming;
  }
}

void ReferenceUnreduce(DecodeInput& in, DecodeOutput& out, int factor, uint32_t uncompressedSize) {
  std::vector<std::vector<uint8_t>> sets(256);
  for (int v = 255; v >= 0; --v) {
    unsigned n = in.GetBits(6);
    for (unsigned i = 0; i < n; ++i) {
      uint8_t b = static_cast<uint8_t>(in.GetBits(8));
      // Followers past the 32nd are read to keep the position, but not stored.
      if (i < 32) sets[v].push_back(b);
    }
  }
  const unsigned mask = 0xFFu >> factor;
  int state = 0;
  uint8_t last = 0;
  unsigned v = 0;
  uint32_t length = 0;
  while (!in.endOfInput && out.total < uncompressedSize) {
    const std::vector<uint8_t>& set = sets[last];
    uint8_t c;
    // The order matters: an empty set has no choice bit, so none may be read.
    if (set.empty() || in.GetBits(1) == 1) {
      c = static_cast<uint8_t>(in.GetBits(8));
    } else {
      unsigned b = 1;
      while ((1u << b) < set.size()) ++b;
      unsigned index = in.GetBits(b);
      c = index < set.size() ? set[index] : 0;  // past the set: an unused slot, 0
    }
    last = c;
    if (in.endOfInput) return;
    // State 0 expects plain data, 1 the byte after 0x90, 2 the extra length byte and 3 the low
    // distance byte.
    if (state == 0) {
      if (c == 0x90) {
        state = 1;
      } else {
        out.PutByte(c);
      }
    } else if (state == 1) {
      if (c == 0) {
        out.PutByte(0x90);
        state = 0;
      } else {
        v = c;
        length = c & mask;
        state = length == mask ? 2 : 3;
      }
    } else if (state == 2) {
      length += c;
      state = 3;
    } else {
      // Factor 2, v = 0xC5 and c = 10: the top two bits give 3 * 256 + 10 + 1 = 779, and the low
      // six give length 5 + 3 = 8.
      uint32_t distance = ((v >> (8 - factor)) & ((1u << factor) - 1)) * 256 + c + 1;
      Copy(out, distance, length + 3);
      state = 0;
    }
  }
}

}  // namespace csk::test
