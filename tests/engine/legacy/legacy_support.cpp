// Test helpers for the old-method decoders: memory runs, a central-directory walk, outside unzip, bit writer.
#include "legacy_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/codec_io.h"
#include "engine/explode.h"
#include "engine/unreduce.h"
#include "engine/unshrink.h"

namespace csk::test {

Decoded Run(const DecoderFn& decoder, const Bytes& data, const FeedOptions& options) {
  Decoded result;
  size_t offset = 0;
  Bytes block(options.blockSize);
  DecodeInput in(
      [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
        got = 0;
        size_t n = std::min<size_t>(want, data.size() - offset);
        if (options.failAfter >= 0 && offset + n > static_cast<size_t>(options.failAfter)) {
          return options.readError;
        }
        std::copy_n(data.begin() + static_cast<ptrdiff_t>(offset), n, dst);
        offset += n;
        got = static_cast<uint32_t>(n);
        return 0;
      },
      static_cast<uint32_t>(data.size()), block.data(), options.blockSize);
  Bytes outBuffer(kOutFlushSize);
  DecodeOutput out(
      [&](const uint8_t* bytes, uint32_t n, uint32_t) -> uint16_t {
        result.bytes.insert(result.bytes.end(), bytes, bytes + n);
        ++result.flushes;
        return result.flushes == 1 ? options.sinkError : 0;
      },
      outBuffer.data(), &in);

  result.error = decoder(in, out);
  // What the driver does next: the last partial buffer, unless something failed.
  if (result.error == 0 && out.count > 0) {
    out.Flush();
    if (out.error != 0) result.error = out.error;
  } else if (out.count > 0) {
    // Keep the unflushed tail visible to tests that look at the bytes of a failed run.
    result.bytes.insert(result.bytes.end(), outBuffer.begin(), outBuffer.begin() + out.count);
  }
  result.crc = ~out.crc;
  result.endOfInput = in.endOfInput;
  return result;
}

Decoded Decode(int method, uint16_t flags, const Bytes& data, uint32_t uncompressedSize,
               const FeedOptions& options, EngineMemory* memory) {
  EngineMemory ownMemory;
  EngineMemory& mem = memory ? *memory : ownMemory;
  return Run(
      [&](DecodeInput& in, DecodeOutput& out) -> uint16_t {
        if (method == 1) return Unshrink(in, out, mem, uncompressedSize);
        if (method >= 2 && method <= 5) return Unreduce(in, out, mem, method - 1, uncompressedSize);
        if (method == 6) return Explode(in, out, mem, flags, uncompressedSize);
        return 0xFFFF;
      },
      data, options);
}

namespace {

uint32_t Get16(const Bytes& b, size_t at) { return b[at] | static_cast<uint32_t>(b[at + 1]) << 8; }
uint32_t Get32(const Bytes& b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

}  // namespace

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<Member> ReadMembers(const Bytes& archive) {
  std::vector<Member> members;
  if (archive.size() < 22) return members;
  size_t end = archive.size() - 22;
  for (;;) {
    if (Get32(archive, end) == 0x06054B50) break;
    if (end == 0) return members;
    --end;
  }
  size_t at = Get32(archive, end + 16);
  while (at + 46 <= archive.size() && Get32(archive, at) == 0x02014B50) {
    Member m;
    m.flags = static_cast<uint16_t>(Get16(archive, at + 8));
    m.method = static_cast<uint16_t>(Get16(archive, at + 10));
    m.crc = Get32(archive, at + 16);
    m.compressedSize = Get32(archive, at + 20);
    m.uncompressedSize = Get32(archive, at + 24);
    size_t nameLength = Get16(archive, at + 28);
    size_t extraLength = Get16(archive, at + 30);
    size_t commentLength = Get16(archive, at + 32);
    size_t local = Get32(archive, at + 42);
    if (at + 46 + nameLength > archive.size() || local + 30 > archive.size()) return {};
    m.name.assign(archive.begin() + static_cast<ptrdiff_t>(at + 46),
                  archive.begin() + static_cast<ptrdiff_t>(at + 46 + nameLength));
    size_t data = local + 30 + Get16(archive, local + 26) + Get16(archive, local + 28);
    if (data + m.compressedSize > archive.size()) return {};
    m.data.assign(archive.begin() + static_cast<ptrdiff_t>(data),
                  archive.begin() + static_cast<ptrdiff_t>(data + m.compressedSize));
    members.push_back(std::move(m));
    at += 46 + nameLength + extraLength + commentLength;
  }
  return members;
}

bool HaveUnzip() { return std::system("unzip -v >/dev/null 2>&1") == 0; }

namespace {

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// unzip matches names as patterns, against its own (possibly converted) form of non-ASCII names: the
// pattern escapes the wildcard characters and lets any run of non-ASCII bytes match anything. A pattern
// that matched a second member would show in the length of what comes back.
std::string NamePattern(const std::string& name) {
  std::string p;
  bool inRun = false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      if (!inRun) p += '*';
      inRun = true;
      continue;
    }
    inRun = false;
    if (c == '*' || c == '?' || c == '[' || c == ']') {
      p += '[';
      p += c;
      p += ']';
    } else {
      p += c;
    }
  }
  return p;
}

std::optional<Bytes> Output(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  Bytes bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  if (pclose(pipe) != 0) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<Bytes> UnzipMember(const std::filesystem::path& archive, const std::string& name) {
  return Output("unzip -p " + ShellQuote(archive.string()) + " " + ShellQuote(NamePattern(name)) + " 2>/dev/null");
}

std::optional<Bytes> UnzipAll(const std::filesystem::path& archive) {
  return Output("unzip -p " + ShellQuote(archive.string()) + " 2>/dev/null");
}

BitWriter& BitWriter::Put(uint32_t value, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<uint8_t>(bytes_.back() | ((value >> i) & 1) << used_);
    used_ = (used_ + 1) & 7;
  }
  return *this;
}

BitWriter& BitWriter::PutCode(uint32_t code, unsigned n) {
  for (unsigned i = n; i-- > 0;) Put(code >> i, 1);
  return *this;
}

Bytes BitWriter::Finish() const { return bytes_; }

ImplodeWriter::ImplodeWriter(uint16_t flags)
    : literalTree_((flags & 4) != 0), lowBits_((flags & 2) ? 7 : 6) {}

ImplodeWriter& ImplodeWriter::FlatTrees() {
  if (literalTree_) {
    bits.Put(15, 8);                                  // 16 code bytes follow
    for (int i = 0; i < 16; ++i) bits.Put(0xF7, 8);   // 16 symbols of 8 bits each
  }
  for (int tree = 0; tree < 2; ++tree) {
    bits.Put(3, 8);                                   // 4 code bytes follow
    for (int i = 0; i < 4; ++i) bits.Put(0xF5, 8);    // 16 symbols of 6 bits each
  }
  return *this;
}

ImplodeWriter& ImplodeWriter::Literal(uint8_t byte) {
  bits.Put(1, 1);
  if (literalTree_) {
    bits.PutCode(255u - byte, 8);
  } else {
    bits.Put(byte, 8);
  }
  return *this;
}

ImplodeWriter& ImplodeWriter::Match(uint32_t distance, uint32_t length) {
  bits.Put(0, 1);
  bits.Put((distance - 1) & ((1u << lowBits_) - 1), lowBits_);
  bits.PutCode(63u - ((distance - 1) >> lowBits_), 6);
  uint32_t symbol = length - MinimumMatch();
  if (symbol >= 63) {
    bits.PutCode(0, 6);  // symbol 63: 8 more bits follow
    bits.Put(symbol - 63, 8);
  } else {
    bits.PutCode(63u - symbol, 6);
  }
  return *this;
}

ShrinkWriter& ShrinkWriter::Code(unsigned code) {
  bits.Put(code, codeSize);
  return *this;
}

ShrinkWriter& ShrinkWriter::Codes(std::initializer_list<unsigned> codes) {
  for (unsigned c : codes) Code(c);
  return *this;
}

ShrinkWriter& ShrinkWriter::Wider() {
  Code(256).Code(1);
  if (codeSize < 13) ++codeSize;
  return *this;
}

ShrinkWriter& ShrinkWriter::PartialClear() { return Code(256).Code(2); }

ReduceWriter::ReduceWriter(const std::vector<Bytes>& sets) : sets_(sets) {
  sets_.resize(256);
  for (int v = 255; v >= 0; --v) {
    const Bytes& set = sets_[static_cast<size_t>(v)];
    bits.Put(static_cast<uint32_t>(set.size()), 6);
    for (uint8_t b : set) bits.Put(b, 8);
  }
}

ReduceWriter& ReduceWriter::Plain(uint8_t c) {
  if (!sets_[last_].empty()) bits.Put(1, 1);
  bits.Put(c, 8);
  last_ = c;
  return *this;
}

ReduceWriter& ReduceWriter::Follower(unsigned index) {
  const Bytes& set = sets_[last_];
  unsigned count = set.size() < 32 ? static_cast<unsigned>(set.size()) : 32;
  unsigned width = 1;
  while ((1u << width) < count) ++width;
  bits.Put(0, 1);
  bits.Put(index, width);
  last_ = set[index];
  return *this;
}

ReduceWriter& ReduceWriter::Plains(const Bytes& bytes) {
  for (uint8_t b : bytes) Plain(b);
  return *this;
}

}  // namespace csk::test
