// Helpers of the deflate compressor tests (see the header).
#include "deflate_test_util.h"

#include <algorithm>

#include "engine/deflate.h"
#include "support/bit_stream.h"
#include "support/deflate_format.h"

namespace csk::test {

// The level travels in the lambda's capture, because RunEncoder hands its callback nothing but the
// EncodeIo; input and faults shape what that object does.
EncodeRun RunDeflate(const Bytes& input, int level, const EncodeFaults& faults) {
  return RunEncoder([level](EncodeIo& io) { return DeflateMember(io, level); }, input, faults);
}

// The '!' goes in after each 9973 phrase bytes without advancing i, so the phrase resumes where it
// broke off. Copies on either side of it lie 44 bytes apart instead of the usual 43.
Bytes Repetitive(size_t n) {
  const std::string phrase = "All work and no play makes a dull archive. ";
  Bytes b;
  b.reserve(n);
  size_t i = 0;
  while (b.size() < n) {
    b.push_back(static_cast<uint8_t>(phrase[i % phrase.size()]));
    ++i;
    if (i % 9973 == 0) b.push_back('!');
  }
  // An inserted '!' can take the buffer one byte past n: for n = 9973 the loop ends with 9974
  // bytes.
  b.resize(n);
  return b;
}

// Joins segments of random kind and length until n is reached, then cuts the last one. The draws
// from rng must keep their order (length, kind, then content), since any change alters the sample
// and with it the committed size table.
Bytes MixedData(size_t n, uint32_t seed) {
  SampleRandom rng(seed);
  Bytes b;
  b.reserve(n + 70000);
  while (b.size() < n) {
    size_t len = 200 + rng.Below(30000);
    switch (rng.Below(4)) {
      case 0: {
        Bytes t = SampleText(len, rng.Next());
        b.insert(b.end(), t.begin(), t.end());
        break;
      }
      case 1: {
        Bytes r = RandomBytes(len, rng.Next());
        b.insert(b.end(), r.begin(), r.end());
        break;
      }
      case 2:
        // The fill value is drawn once, so the whole segment is a single run.
        b.insert(b.end(), len, static_cast<uint8_t>(rng.Below(3) == 0 ? 0xFF : 0));
        break;
      default:
        // Fixed-size records: a counter, a small random field and padding.
        for (size_t k = 0; k < len / 16; ++k) {
          // The counter restarts in each such segment and is stored low byte first: record 258
          // begins 02 01 00 00. A remainder of len below 16 is dropped, so len 200 gives 12
          // records, 192 bytes.
          uint32_t v = static_cast<uint32_t>(k);
          for (int j = 0; j < 4; ++j) b.push_back(static_cast<uint8_t>(v >> (8 * j)));
          for (int j = 0; j < 4; ++j) b.push_back(static_cast<uint8_t>(rng.Below(4)));
          b.insert(b.end(), 8, 0x20);
        }
        break;
    }
  }
  b.resize(n);
  return b;
}

// ---- Token-level stream reader ----

namespace {

// A canonical Huffman code for decoding, from code lengths (RFC 1951, 3.2.2).
struct Code {
  // count[l] is the number of codes of length l; symbols lists the coded symbols by length, then
  // by value. Decode needs nothing else.
  std::vector<int> count = std::vector<int>(16, 0);
  std::vector<int> symbols;
  int longest = 0;
  // Returns false when the lengths over-subscribe the code.
  bool Build(const std::vector<int>& lengths) {
    std::fill(count.begin(), count.end(), 0);
    for (int l : lengths) ++count[l];
    count[0] = 0;
    int left = 1;
    for (int l = 1; l < 16; ++l) {
      // left is the number of codes still free at length l. Lengths 1,2,2 give 1, then 0; three
      // codes of length 1 give -1 and are refused. An incomplete code passes.
      left = left * 2 - count[l];
      if (left < 0) return false;
      if (count[l]) longest = l;
    }
    std::vector<int> offs(16, 0);
    // offs[l] is where the symbols of length l begin. Lengths {2,1,2} give offs[2] = 1 and symbols
    // 1,0,2.
    for (int l = 1; l < 15; ++l) offs[l + 1] = offs[l] + count[l];
    symbols.assign(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s]) symbols[offs[lengths[s]]++] = static_cast<int>(s);
    }
    return true;
  }
  // Takes one bit at a time, with first the lowest code of the current length and index the place
  // of its symbol. For lengths {2,1,2} and bits 1,1: code 1 is past the single 1-bit code, so
  // first becomes 2 and index 1; code 3 then selects symbols[1 + 1], symbol 2.
  bool Decode(BitReader& br, int& sym) const {
    int code = 0, first = 0, index = 0;
    for (int l = 1; l < 16; ++l) {
      uint32_t b;
      if (!br.Bits(1, b)) return false;
      code |= static_cast<int>(b);
      int c = count[l];
      if (code - c < first) {
        sym = symbols[index + (code - first)];
        return true;
      }
      index += c;
      first = (first + c) << 1;
      code <<= 1;
    }
    // Reached when 15 bits match no code, as happens with an incomplete or empty code.
    return false;
  }
};

}  // namespace

ParsedStream ParseDeflate(const Bytes& stream) {
  ParsedStream ps;
  BitReader br(stream);
  // A failed parse still returns the blocks, tokens and data decoded before the error.
  auto fail = [&](const std::string& why) {
    ps.error = why;
    return ps;
  };
  for (;;) {
    StreamBlock blk;
    size_t startBit = br.Position();
    size_t startOut = ps.data.size();
    uint32_t fin, type;
    if (!br.Bits(1, fin) || !br.Bits(2, type)) return fail("truncated block header");
    blk.final = fin != 0;
    blk.type = static_cast<int>(type);
    if (type == 0) {
      // The skipped padding counts in blk.bits. A stored block adds data but no tokens, and its
      // symbols count is not advanced.
      br.Align();
      uint32_t len, nlen;
      if (!br.Bits(16, len) || !br.Bits(16, nlen)) return fail("truncated stored header");
      if ((len ^ 0xFFFF) != nlen) return fail("stored length check failed");
      for (uint32_t i = 0; i < len; ++i) {
        uint32_t b;
        if (!br.Bits(8, b)) return fail("truncated stored data");
        ps.data.push_back(static_cast<uint8_t>(b));
      }
    } else if (type == 1 || type == 2) {
      Code lit, dist;
      std::vector<int> ll(288, 0), dl(30, 0);
      if (type == 1) {
        for (unsigned i = 0; i < 288; ++i) ll[i] = FixedLiteralLength(i);
        std::fill(dl.begin(), dl.end(), kFixedDistanceLength);
      } else {
        uint32_t hlit, hdist, hclen;
        if (!br.Bits(5, hlit) || !br.Bits(5, hdist) || !br.Bits(4, hclen)) return fail("truncated dynamic header");
        // These limits also keep the later copies inside ll and dl.
        if (hlit + 257 > 286 || hdist + 1 > 30) return fail("too many codes");
        std::vector<int> cl(19, 0);
        for (uint32_t i = 0; i < hclen + 4; ++i) {
          uint32_t v;
          if (!br.Bits(3, v)) return fail("truncated code lengths");
          cl[kCodeLengthOrder[i]] = static_cast<int>(v);
        }
        Code clc;
        if (!clc.Build(cl)) return fail("bad code-length code");
        blk.longestCodeLengthCode = clc.longest;
        std::vector<int> lens;
        // Literal and distance lengths form one sequence, so a repeat may run from the first set
        // into the second. One that runs past the total is caught after the loop.
        while (lens.size() < hlit + 257 + hdist + 1) {
          int sym;
          if (!clc.Decode(br, sym)) return fail("bad code-length symbol");
          uint32_t rep = 0;
          if (sym < 16) {
            lens.push_back(sym);
          } else if (sym == 16) {
            if (lens.empty()) return fail("repeat without a length");
            if (!br.Bits(2, rep)) return fail("truncated repeat");
            lens.insert(lens.end(), 3 + rep, lens.back());
          } else if (sym == 17) {
            if (!br.Bits(3, rep)) return fail("truncated repeat");
            lens.insert(lens.end(), 3 + rep, 0);
          } else {
            if (!br.Bits(7, rep)) return fail("truncated repeat");
            lens.insert(lens.end(), 11 + rep, 0);
          }
        }
        if (lens.size() != hlit + 257 + hdist + 1) return fail("code lengths overrun");
        std::fill(ll.begin(), ll.end(), 0);
        std::copy(lens.begin(), lens.begin() + hlit + 257, ll.begin());
        std::copy(lens.begin() + hlit + 257, lens.end(), dl.begin());
        if (ll[256] == 0) return fail("no end-of-block code");
      }
      // A distance code without any lengths is accepted here, as a block of literals needs none; a
      // match in it fails at Decode.
      if (!lit.Build(ll) || !dist.Build(dl)) return fail("over-subscribed code");
      blk.longestLiteralCode = lit.longest;
      blk.longestDistanceCode = dist.longest;
      for (;;) {
        int sym;
        if (!lit.Decode(br, sym)) return fail("bad literal/length code");
        if (sym == 256) break;
        // The end-of-block code is not counted, so symbols equals the block's number of tokens.
        ++blk.symbols;
        if (sym < 256) {
          ps.data.push_back(static_cast<uint8_t>(sym));
          Token t;
          t.literal = static_cast<uint8_t>(sym);
          ps.tokens.push_back(t);
          continue;
        }
        sym -= 257;
        // Catches symbols 286 and 287, which have places in the fixed code but no length.
        if (sym >= 29) return fail("bad length symbol");
        uint32_t e;
        if (!br.Bits(kLengthExtra[sym], e)) return fail("truncated length");
        int len = kLengthBase[sym] + static_cast<int>(e);
        int dsym;
        if (!dist.Decode(br, dsym) || dsym >= 30) return fail("bad distance code");
        if (!br.Bits(kDistanceExtra[dsym], e)) return fail("truncated distance");
        int d = kDistanceBase[dsym] + static_cast<int>(e);
        if (static_cast<size_t>(d) > ps.data.size()) return fail("distance before the start");
        // Copying bytewise lets a match read its own output: after "aa", length 8 at distance 1
        // gives ten 'a's.
        for (int i = 0; i < len; ++i) ps.data.push_back(ps.data[ps.data.size() - static_cast<size_t>(d)]);
        Token t;
        t.length = static_cast<uint16_t>(len);
        t.distance = static_cast<uint16_t>(d);
        ps.tokens.push_back(t);
      }
    } else {
      return fail("reserved block type");
    }
    blk.inputBytes = ps.data.size() - startOut;
    blk.bits = br.Position() - startBit;
    ps.blocks.push_back(blk);
    if (blk.final) break;
  }
  // A partly used last byte counts as used: the empty member's 10 bits make 2 bytes.
  ps.bytesUsed = (br.Position() + 7) / 8;
  ps.ok = true;
  return ps;
}

}  // namespace csk::test
