// Helpers of the deflate compressor tests (see the header).
#include "deflate_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/deflate.h"
#include "engine/engine_memory.h"
#include "engine/inflate.h"
#include "support/test_paths.h"

namespace csk::test {

DeflateRun RunDeflate(const Bytes& input, int level, const DeflateFaults& faults) {
  DeflateRun run;
  EngineMemory memory;
  if (faults.failAllocation > 0) memory.FailAllocation(faults.failAllocation);
  size_t readPos = 0;
  bool failed = false;
  EncodeIo io;
  io.memory = &memory;
  io.sourceSize = faults.sourceSize >= 0 ? static_cast<uint32_t>(faults.sourceSize)
                                         : static_cast<uint32_t>(input.size());
  io.readSource = [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
    ++run.reads;
    if (failed) ++run.readsAfterFailure;
    got = 0;
    if (faults.failRead == run.reads) {
      failed = true;
      return faults.readError;
    }
    size_t n = input.size() - readPos;
    if (n > want) n = want;
    if (faults.maxRead != 0 && n > faults.maxRead) n = faults.maxRead;
    if (n) std::memcpy(dst, input.data() + readPos, n);
    readPos += n;
    got = static_cast<uint32_t>(n);
    return 0;
  };
  io.writeOut = [&](const uint8_t* bytes, uint32_t n) -> uint16_t {
    ++run.writes;
    if (failed) ++run.writesAfterFailure;
    if (faults.failWrite == run.writes) {
      failed = true;
      return 101;
    }
    run.out.insert(run.out.end(), bytes, bytes + n);
    return 0;
  };
  if (faults.withProgress) {
    io.progress = [&](uint32_t done, uint32_t total) {
      run.progress.emplace_back(done, total);
      if (failed) ++run.readsAfterFailure;
      if (faults.stopAtProgressCall == static_cast<int>(run.progress.size())) {
        failed = true;
        return false;
      }
      return true;
    };
  }
  run.result = DeflateMember(io, level);
  return run;
}

namespace {

struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  uint32_t Below(uint32_t n) { return Next() % n; }
};

const char* const kWords[] = {
    "the",    "of",      "and",     "archive", "member",  "window", "block",   "to",     "in",
    "is",     "that",    "file",    "for",     "with",    "data",   "as",      "on",     "by",
    "length", "distance", "literal", "a",      "tree",    "code",   "bits",    "header", "it",
    "be",     "are",     "from",    "or",      "this",    "which",  "compress", "output", "input",
    "when",   "each",    "byte",    "table",   "chain",   "hash",   "match",   "lazy",   "level",
    "dialog", "program", "settings", "user",   "list",    "text",   "number",  "value",  "error"};

}  // namespace

Bytes RandomBytes(size_t n, uint32_t seed) {
  Rng rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng.Next() >> 24);
  return b;
}

Bytes SampleText(size_t n, uint32_t seed) {
  Rng rng(seed);
  std::string s;
  size_t lineLen = 0;
  while (s.size() < n) {
    std::string w = kWords[rng.Below(sizeof kWords / sizeof kWords[0])];
    if (rng.Below(9) == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    if (rng.Below(23) == 0) w += std::to_string(rng.Below(1000));
    s += w;
    lineLen += w.size();
    uint32_t p = rng.Below(16);
    if (p == 0) s += ",";
    if (p == 1) s += ".";
    if (lineLen > 60 + rng.Below(15)) {
      s += "\r\n";
      lineLen = 0;
    } else {
      s += " ";
      ++lineLen;
    }
  }
  s.resize(n);
  return Bytes(s.begin(), s.end());
}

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
  b.resize(n);
  return b;
}

Bytes MixedData(size_t n, uint32_t seed) {
  Rng rng(seed);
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
        b.insert(b.end(), len, static_cast<uint8_t>(rng.Below(3) == 0 ? 0xFF : 0));
        break;
      default:
        // Fixed-size records: a counter, a small random field and padding.
        for (size_t k = 0; k < len / 16; ++k) {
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

class BitReader {
 public:
  explicit BitReader(const Bytes& in) : in_(in) {}
  bool Bits(int n, uint32_t& v) {
    v = 0;
    for (int i = 0; i < n; ++i) {
      if (pos_ >= in_.size() * 8) return false;
      v |= static_cast<uint32_t>((in_[pos_ >> 3] >> (pos_ & 7)) & 1) << i;
      ++pos_;
    }
    return true;
  }
  void AlignToByte() { pos_ = (pos_ + 7) & ~size_t{7}; }
  size_t Position() const { return pos_; }

 private:
  const Bytes& in_;
  size_t pos_ = 0;
};

// A canonical Huffman code for decoding, from code lengths (RFC 1951, 3.2.2).
struct Code {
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
      left = left * 2 - count[l];
      if (left < 0) return false;
      if (count[l]) longest = l;
    }
    std::vector<int> offs(16, 0);
    for (int l = 1; l < 15; ++l) offs[l + 1] = offs[l] + count[l];
    symbols.assign(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s]) symbols[offs[lengths[s]]++] = static_cast<int>(s);
    }
    return true;
  }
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
    return false;
  }
};

constexpr int kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kClOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

}  // namespace

ParsedStream ParseDeflate(const Bytes& stream) {
  ParsedStream ps;
  BitReader br(stream);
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
      br.AlignToByte();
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
        for (int i = 0; i < 288; ++i) ll[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        std::fill(dl.begin(), dl.end(), 5);
      } else {
        uint32_t hlit, hdist, hclen;
        if (!br.Bits(5, hlit) || !br.Bits(5, hdist) || !br.Bits(4, hclen)) return fail("truncated dynamic header");
        if (hlit + 257 > 286 || hdist + 1 > 30) return fail("too many codes");
        std::vector<int> cl(19, 0);
        for (uint32_t i = 0; i < hclen + 4; ++i) {
          uint32_t v;
          if (!br.Bits(3, v)) return fail("truncated code lengths");
          cl[kClOrder[i]] = static_cast<int>(v);
        }
        Code clc;
        if (!clc.Build(cl)) return fail("bad code-length code");
        blk.longestCodeLengthCode = clc.longest;
        std::vector<int> lens;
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
      if (!lit.Build(ll) || !dist.Build(dl)) return fail("over-subscribed code");
      blk.longestLiteralCode = lit.longest;
      blk.longestDistanceCode = dist.longest;
      for (;;) {
        int sym;
        if (!lit.Decode(br, sym)) return fail("bad literal/length code");
        if (sym == 256) break;
        ++blk.symbols;
        if (sym < 256) {
          ps.data.push_back(static_cast<uint8_t>(sym));
          Token t;
          t.literal = static_cast<uint8_t>(sym);
          ps.tokens.push_back(t);
          continue;
        }
        sym -= 257;
        if (sym >= 29) return fail("bad length symbol");
        uint32_t e;
        if (!br.Bits(kLenExtra[sym], e)) return fail("truncated length");
        int len = kLenBase[sym] + static_cast<int>(e);
        int dsym;
        if (!dist.Decode(br, dsym) || dsym >= 30) return fail("bad distance code");
        if (!br.Bits(kDistExtra[dsym], e)) return fail("truncated distance");
        int d = kDistBase[dsym] + static_cast<int>(e);
        if (static_cast<size_t>(d) > ps.data.size()) return fail("distance before the start");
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
  ps.bytesUsed = (br.Position() + 7) / 8;
  ps.ok = true;
  return ps;
}

// ---- Outside and engine decoders ----

std::vector<std::string> CheckWithPythonZlib(const std::vector<ZlibCase>& cases, bool& available) {
  std::vector<std::string> failures;
  available = std::system("python3 -c 'import zlib' > /dev/null 2>&1") == 0;
  if (!available) return failures;
  TempDir dir;
  std::ofstream list(dir.path() / "cases.txt");
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string base = (dir.path() / ("c" + std::to_string(i))).string();
    std::ofstream(base + ".raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(cases[i].original->data()),
               static_cast<std::streamsize>(cases[i].original->size()));
    std::ofstream(base + ".def", std::ios::binary)
        .write(reinterpret_cast<const char*>(cases[i].compressed->data()),
               static_cast<std::streamsize>(cases[i].compressed->size()));
    list << base << "\t" << cases[i].name << "\n";
  }
  list.close();
  std::ofstream(dir.path() / "check.py") << R"PY(
import sys, zlib
for line in open(sys.argv[1]):
    base, name = line.rstrip('\n').split('\t')
    raw = open(base + '.raw', 'rb').read()
    comp = open(base + '.def', 'rb').read()
    try:
        d = zlib.decompressobj(-15)
        out = d.decompress(comp) + d.flush()
        if not d.eof:
            print(name, 'stream has no final block')
        elif d.unused_data:
            print(name, 'bytes after the final block:', len(d.unused_data))
        elif out != raw:
            print(name, 'decoded', len(out), 'bytes, expected', len(raw))
    except zlib.error as e:
        print(name, 'zlib error:', e)
print('checked', sum(1 for _ in open(sys.argv[1])))
)PY";
  std::string cmd = "python3 " + (dir.path() / "check.py").string() + " " + (dir.path() / "cases.txt").string() +
                    " > " + (dir.path() / "result.txt").string() + " 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream result(dir.path() / "result.txt");
  std::string line;
  bool sawSummary = false;
  while (std::getline(result, line)) {
    if (line.rfind("checked ", 0) == 0) {
      sawSummary = line == "checked " + std::to_string(cases.size());
    } else {
      failures.push_back(line);
    }
  }
  if (rc != 0 || !sawSummary) failures.push_back("python3 check did not complete (exit " + std::to_string(rc) + ")");
  return failures;
}

uint16_t InflateAll(const Bytes& stream, size_t expectedSize, Bytes& out) {
  (void)expectedSize;
  EngineMemory memory;
  size_t pos = 0;
  std::vector<uint8_t> inBuf(kInBlockSize);
  std::vector<uint8_t> outBuf(kOutFlushSize);
  DecodeInput in(
      [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
        size_t n = stream.size() - pos;
        if (n > want) n = want;
        if (n != 0) std::memcpy(dst, stream.data() + pos, n);
        pos += n;
        got = static_cast<uint32_t>(n);
        return 0;
      },
      static_cast<uint32_t>(stream.size()), inBuf.data(), static_cast<uint32_t>(inBuf.size()));
  out.clear();
  DecodeOutput output(
      [&](const uint8_t* data, uint32_t n, uint32_t) -> uint16_t {
        out.insert(out.end(), data, data + n);
        return 0;
      },
      outBuf.data(), &in);
  uint16_t rc = Inflate(in, output, memory);
  output.Flush();
  return rc != 0 ? rc : output.error;
}

}  // namespace csk::test
