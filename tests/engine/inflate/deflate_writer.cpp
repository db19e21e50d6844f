// Test helpers for the inflate tests: bit writer, canonical codes, and the in-memory decode runner.
#include "deflate_writer.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "engine/inflate.h"

namespace csk::test {

BitWriter& BitWriter::Bits(uint32_t value, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    acc_ |= static_cast<uint64_t>((value >> i) & 1) << count_;
    if (++count_ == 8) {
      bytes_.push_back(static_cast<uint8_t>(acc_));
      acc_ = 0;
      count_ = 0;
    }
  }
  return *this;
}

BitWriter& BitWriter::Code(uint32_t code, unsigned n) {
  for (unsigned i = n; i-- > 0;) Bits((code >> i) & 1, 1);
  return *this;
}

BitWriter& BitWriter::Align() {
  if (count_ != 0) Bits(0, 8 - count_);
  return *this;
}

std::vector<uint8_t> BitWriter::Finish() {
  Align();
  return bytes_;
}

HuffmanCode::HuffmanCode(std::vector<uint8_t> l) : lengths(std::move(l)), codes(lengths.size()) {
  unsigned count[16] = {};
  for (uint8_t len : lengths) ++count[len];
  count[0] = 0;
  unsigned next[16] = {};
  unsigned code = 0;
  for (unsigned len = 1; len < 16; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  for (size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  }
}

void HuffmanCode::Put(BitWriter& w, unsigned symbol) const {
  if (symbol >= lengths.size() || lengths[symbol] == 0) {
    std::fprintf(stderr, "test stream uses symbol %u, which has no code\n", symbol);
    std::abort();
  }
  w.Code(codes[symbol], lengths[symbol]);
}

HuffmanCode FixedLitCode() {
  std::vector<uint8_t> l(288);
  for (unsigned s = 0; s < 288; ++s) l[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  return HuffmanCode(l);
}

HuffmanCode FixedDistCode() { return HuffmanCode(std::vector<uint8_t>(32, 5)); }

void PutMatch(BitWriter& w, const HuffmanCode& lit, const HuffmanCode& dist, unsigned length, unsigned distance) {
  static const unsigned kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const unsigned kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const unsigned kDistBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                         33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const unsigned kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  assert(length >= 3 && length <= 258 && distance >= 1 && distance <= 32768);
  unsigned l = 28;
  while (kLenBase[l] > length) --l;  // 258 has its own symbol; 227..257 use 284 with 5 extra bits
  lit.Put(w, 257 + l);
  w.Bits(length - kLenBase[l], kLenExtra[l]);
  unsigned d = 29;
  while (kDistBase[d] > distance) --d;
  dist.Put(w, d);
  w.Bits(distance - kDistBase[d], kDistExtra[d]);
}

void PutDynamicHeader(BitWriter& w, const std::vector<uint8_t>& litLengths,
                      const std::vector<uint8_t>& distLengths) {
  w.Bits(static_cast<uint32_t>(litLengths.size() - 257), 5);  // HLIT
  w.Bits(static_cast<uint32_t>(distLengths.size() - 1), 5);   // HDIST
  w.Bits(19 - 4, 4);                                          // HCLEN: all 19 code-length code lengths
  static const unsigned kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::vector<uint8_t> pre(19, 0);
  for (unsigned s = 0; s < 16; ++s) pre[s] = 4;  // 16 symbols of 4 bits: a complete code
  for (unsigned i = 0; i < 19; ++i) w.Bits(pre[kOrder[i]], 3);
  HuffmanCode preCode(pre);
  for (uint8_t len : litLengths) preCode.Put(w, len);
  for (uint8_t len : distLengths) preCode.Put(w, len);
}

InflateRun RunInflate(const std::vector<uint8_t>& stream, const InflateOptions& options) {
  InflateRun run;
  size_t offset = 0;
  DecodeInput::ReadFn read = [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
    got = 0;
    if (options.readError != 0 && offset >= options.failReadAt) return options.readError;
    size_t n = std::min<size_t>(want, stream.size() - offset);
    std::copy(stream.begin() + static_cast<std::ptrdiff_t>(offset),
              stream.begin() + static_cast<std::ptrdiff_t>(offset + n), dst);
    offset += n;
    got = static_cast<uint32_t>(n);
    return 0;
  };
  std::vector<uint8_t> inBuffer(options.blockSize);
  std::vector<uint8_t> outBuffer(kOutFlushSize);
  DecodeInput in(read, static_cast<uint32_t>(stream.size()), inBuffer.data(), options.blockSize);
  int calls = 0;
  DecodeOutput::SinkFn sink = [&](const uint8_t* data, uint32_t n, uint32_t total) -> uint16_t {
    ++calls;
    run.output.insert(run.output.end(), data, data + n);
    run.flushes.push_back(n);
    run.totals.push_back(total);
    if (options.failFlush != 0 && calls >= options.failFlush) return options.sinkError;
    return 0;
  };
  DecodeOutput out(sink, outBuffer.data(), &in);
  EngineMemory memory;
  if (options.failAllocation != 0) memory.FailAllocation(options.failAllocation);
  run.result = Inflate(in, out, memory);
  if (run.result == 0 && out.count > 0) out.Flush();
  if (run.result == 0 && out.error != 0) run.result = out.error;
  run.crc = out.crc;
  run.inputLeft = in.Remaining();
  run.allocations = memory.Counted();
  run.produced = out.total;
  return run;
}

}  // namespace csk::test
