// Deterministic sample data for tests (see the header). The generator and the vocabulary are fixed: the
// committed table of deflate sizes depends on every byte they give.
#include "support/sample_data.h"

namespace csk::test {

namespace {

// Order and number of the words decide what a draw picks. Each word begins with a lower-case
// letter, which the capitalising in SampleText relies on.
const char* const kWords[] = {
    "the",    "of",       "and",      "archive", "member", "window", "block",    "to",     "in",
    "is",     "that",     "file",     "for",     "with",   "data",   "as",       "on",     "by",
    "length", "distance", "literal",  "a",       "tree",   "code",   "bits",     "header", "it",
    "be",     "are",      "from",     "or",      "this",   "which",  "compress", "output", "input",
    "when",   "each",     "byte",     "table",   "chain",  "hash",   "match",    "lazy",   "level",
    "dialog", "program",  "settings", "user",    "list",   "text",   "number",   "value",  "error"};

}  // namespace

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The arithmetic wraps at 32 bits: seed 0 starts from 12345.
SampleRandom::SampleRandom(uint32_t seed) : state_(seed * 2654435761u + 12345u) {
  if (state_ == 0) state_ = 0x9E3779B9u;  // xorshift stays at 0 once there
}

uint32_t SampleRandom::Next() {
  // The three shifts and their order fix the whole sequence. A state other than 0 never becomes 0
  // through them.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

Bytes RandomBytes(size_t n, uint32_t seed) {
  SampleRandom random(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(random.Next() >> 24);
  return b;
}

Bytes SampleText(size_t n, uint32_t seed) {
  // The order and number of draws are part of the result: an added, dropped or moved call of Below
  // changes all text after it.
  SampleRandom random(seed);
  std::string s;
  size_t lineLength = 0;
  while (s.size() < n) {
    std::string w = kWords[random.Below(sizeof kWords / sizeof kWords[0])];
    if (random.Below(9) == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    if (random.Below(23) == 0) w += std::to_string(random.Below(1000));
    s += w;
    lineLength += w.size();
    uint32_t p = random.Below(16);
    if (p == 0) s += ",";
    if (p == 1) s += ".";
    // The limit, 60 to 74, is drawn anew after each word. Commas and full stops are not counted in
    // lineLength.
    if (lineLength > 60 + random.Below(15)) {
      s += "\r\n";
      lineLength = 0;
    } else {
      s += " ";
      ++lineLength;
    }
  }
  // The last word usually runs past n; the cut may fall inside a word or between CR and LF.
  s.resize(n);
  return Bytes(s.begin(), s.end());
}

}  // namespace csk::test
