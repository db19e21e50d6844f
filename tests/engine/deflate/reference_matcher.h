// A plain, slow model of the deflate match finder for the tests: the running hash, hash chains, two-byte
// comparisons, lazy evaluation, window slides and block ends, written step by step with none of the
// compressor's shortcuts. The compressor's token stream must equal the model's.
#pragma once

#include <vector>

#include "deflate_test_util.h"

namespace csk::test {

struct ReferenceTokens {
  std::vector<Token> tokens;
  std::vector<size_t> blockSymbols;  // literals and matches per block, in order
};

// Tokens and block ends for input compressed at level, with a source that delivers every read in full.
ReferenceTokens ReferenceMatch(const Bytes& input, int level);

}  // namespace csk::test
