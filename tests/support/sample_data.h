// Bytes for tests: the byte-vector type and deterministic sample data (random bytes and word text) that is
// the same for the same arguments on every run and machine, so that a failure repeats and committed tables
// of compressed sizes stay valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace csk::test {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& s);

// A small seeded generator (xorshift32) for sample data and for the tests' own random choices.
class SampleRandom {
 public:
  explicit SampleRandom(uint32_t seed);
  uint32_t Next();
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  uint32_t state_;
};

// n bytes that look random to a compressor: the top byte of each SampleRandom draw.
Bytes RandomBytes(size_t n, uint32_t seed);

// Words of a small vocabulary, some capitalised or followed by a number, a comma or a full stop, in lines
// of 60 to 75 characters ended by CR LF. Only printable bytes and CR LF: text to every encoder's text test.
Bytes SampleText(size_t n, uint32_t seed);

}  // namespace csk::test
