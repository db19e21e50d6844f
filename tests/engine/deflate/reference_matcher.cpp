// The plain model of the deflate match finder (see the header).
#include "reference_matcher.h"

#include <cstring>

#include "support/deflate_format.h"

namespace csk::test {
namespace {

// Models lazy deflate matching over a 32768-byte window. Run tops up the window through Fill,
// enters each position into the hash chains with Insert, lets Longest walk a chain, and passes its
// choice to the Tally methods, which append tokens and say when a block ends. A match found at one
// position is emitted only after the next position fails to beat it, so pos_ runs one byte ahead
// of the pending one. Insert must see consecutive positions because the hash rolls.
struct Params {
  unsigned good, lazy, chain;
};
constexpr Params kParams[10] = {{0, 0, 0},     {4, 4, 16},     {6, 8, 16},     {8, 16, 32},     {8, 32, 64},
                                {8, 64, 128},  {8, 128, 256},  {8, 128, 512},  {32, 258, 1024}, {32, 258, 4096}};

class Model {
 public:
  Model(const Bytes& input, int level) : in_(input), level_(level), p_(kParams[level]) {
    // The compressor's window has a zeroed tail past its 32768 bytes; comparisons near the top read it.
    window_.assign(32768 + 512, 0);
    head_.assign(16384, 0);
    prev_.assign(16384, 0);
  }

  ReferenceTokens Run() {
    lookahead_ = Read(0, 16384);
    if (!eof_) {
      while (lookahead_ < 262 && !eof_) Fill();
      hash_ = ((window_[0] << 5) ^ window_[1]) & 0x3FFF;
    }
    unsigned matchLength = 2;
    bool pending = false;
    int prevMatch;
    while (lookahead_ != 0) {
      unsigned h = Insert(pos_);
      prevLength_ = matchLength;
      prevMatch = matchStart_;
      matchLength = 2;
      // Position 0 doubles as the end-of-chain mark, so it is never tried as a candidate.
      if (h != 0 && prevLength_ < p_.lazy && pos_ - h <= 16122) {
        matchLength = Longest(h);
        // Comparisons can run past the valid input into leftover window bytes, so the length is
        // cut to what remains.
        if (matchLength > lookahead_) matchLength = lookahead_;
        if (matchLength == 3 && static_cast<int>(pos_) - matchStart_ > 4096) matchLength = 2;
      }
      if (prevLength_ >= 3 && matchLength <= prevLength_) {
        bool end = TallyMatch(static_cast<int>(pos_) - 1 - prevMatch, prevLength_);
        lookahead_ -= prevLength_ - 1;
        // The match began at pos_ - 1, and both that position and pos_ are already in the chains.
        // For length 5 at 99, pos_ is 100: this inserts 101 to 103, and the step below lands on
        // 104.
        for (unsigned k = 0; k < prevLength_ - 2; ++k) Insert(++pos_);
        pending = false;
        matchLength = 2;
        ++pos_;
        if (end) EndBlock();
      } else if (pending) {
        bool end = TallyLiteral(window_[pos_ - 1]);
        --lookahead_;
        // The literal just counted is the byte before pos_, so the next block starts at pos_ and
        // must be opened before the increment.
        if (end) EndBlock();
        ++pos_;
      } else {
        pending = true;
        --lookahead_;
        ++pos_;
      }
      while (lookahead_ < 262 && !eof_) Fill();
    }
    if (pending) TallyLiteral(window_[pos_ - 1]);
    out_.blockSymbols.push_back(symbols_);
    return out_;
  }

 private:
  unsigned Read(unsigned at, unsigned count) {
    size_t n = in_.size() - readPos_;
    if (n > count) n = count;
    if (n != 0) std::memcpy(&window_[at], in_.data() + readPos_, n);
    readPos_ += n;
    if (n == 0) eof_ = true;
    return static_cast<unsigned>(n);
  }

  void Fill() {
    unsigned free = 32768 - lookahead_ - pos_;
    // A slide is forced before space runs out, since a read of 0 bytes would set eof_ too early.
    if (free <= 1) {
      std::memmove(&window_[0], &window_[16384], 16384);
      matchStart_ -= 16384;
      pos_ -= 16384;
      blockStart_ -= 16384;
      // Positions in the discarded half become 0, which ends their chains.
      for (auto& v : head_) v = v >= 16384 ? v - 16384 : 0;
      for (auto& v : prev_) v = v >= 16384 ? v - 16384 : 0;
      free += 16384;
    }
    lookahead_ += Read(pos_ + lookahead_, free);
  }

  unsigned Insert(unsigned p) {
    hash_ = ((hash_ << 5) ^ (window_[p + 2] | (window_[p + 3] << 8))) & 0x3FFF;
    unsigned h = head_[hash_];
    prev_[p & 0x3FFF] = h;
    head_[hash_] = p;
    return h;
  }

  unsigned Pair(unsigned at) const { return window_[at] | (window_[at + 1] << 8); }

  unsigned Longest(unsigned candidate) {
    matchStart_ = 0;
    unsigned limit = pos_ > 16122 ? pos_ - 16122 : 0;
    // Only a match longer than the previous one counts; if none is found, the previous length
    // comes back and Run keeps the earlier match.
    unsigned best = prevLength_;
    unsigned chain = prevLength_ >= p_.good ? p_.chain >> 2 : p_.chain;
    for (;;) {
      // Checking the bytes at best - 1 and best first rejects candidates that cannot be longer
      // than best.
      if (Pair(candidate + best - 1) == Pair(pos_ + best - 1) && Pair(candidate) == Pair(pos_)) {
        unsigned len = 0;
        while (len < 258 && Pair(candidate + len) == Pair(pos_ + len)) len += 2;
        if (len < 258 && window_[candidate + len] == window_[pos_ + len]) ++len;
        if (len > 258) len = 258;
        if (len > best) {
          matchStart_ = static_cast<int>(candidate);
          best = len;
          if (best >= 258) break;
        }
      }
      candidate = prev_[candidate & 0x3FFF];
      if (--chain == 0 || candidate <= limit) break;
    }
    return best;
  }

  bool TallyLiteral(uint8_t c) {
    Token t;
    t.literal = c;
    out_.tokens.push_back(t);
    return Counted();
  }

  bool TallyMatch(int distance, unsigned length) {
    Token t;
    t.length = static_cast<uint16_t>(length);
    t.distance = static_cast<uint16_t>(distance);
    out_.tokens.push_back(t);
    ++matches_;
    ++distFreq_[DistanceSymbolOf(static_cast<unsigned>(distance))];
    return Counted();
  }

  bool Counted() {
    ++symbols_;
    if (level_ > 2 && symbols_ % 4096 == 0) {
      // Estimates the output at 8 bits a symbol plus distance costs. With 4096 symbols, 1000 of
      // them matches at distance 1, that is 37768 bits or 4721 bytes, so the block ends if it
      // covers at least 9444 input bytes.
      uint64_t outLength = symbols_ * 8;
      for (int c = 0; c < 30; ++c) outLength += distFreq_[c] * (5 + kDistanceExtra[c]);
      outLength >>= 3;
      uint64_t inLength = static_cast<uint64_t>(static_cast<int>(pos_) - blockStart_);
      if (matches_ < symbols_ / 2 && outLength < inLength / 2) return true;
    }
    return symbols_ == 16383 || matches_ == 16384;
  }

  void EndBlock() {
    out_.blockSymbols.push_back(symbols_);
    symbols_ = 0;
    matches_ = 0;
    std::memset(distFreq_, 0, sizeof distFreq_);
    blockStart_ = static_cast<int>(pos_);
  }

  const Bytes& in_;
  int level_;
  Params p_;
  std::vector<uint8_t> window_;
  std::vector<unsigned> head_, prev_;
  size_t readPos_ = 0;
  bool eof_ = false;
  unsigned hash_ = 0;
  unsigned pos_ = 0;
  unsigned lookahead_ = 0;
  unsigned prevLength_ = 2;
  int matchStart_ = 0;
  int blockStart_ = 0;
  uint64_t symbols_ = 0;
  uint64_t matches_ = 0;
  uint64_t distFreq_[30] = {};
  ReferenceTokens out_;
};

}  // namespace

ReferenceTokens ReferenceMatch(const Bytes& input, int level) { return Model(input, level).Run(); }

}  // namespace csk::test
