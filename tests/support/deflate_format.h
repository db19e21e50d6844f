// The fixed tables of the deflate format, written out once for the tests' own deflate writers, readers and
// models, apart from the engine's copies so that a wrong entry there cannot hide in both: the base value
// and extra bits of each length and distance symbol, the order in which code-length code lengths are sent,
// and the code lengths of the fixed codes.
#pragma once

#include <cstdint>

namespace csk::test {

// Length symbols 257 to 285, indexed from 0: lengths kLengthBase[i] to kLengthBase[i] + 2^kLengthExtra[i] - 1
// (symbol 284 stops at 257; 258 has symbol 285 of its own).
inline constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance symbols 0 to 29.
inline constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                               33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// A dynamic header sends the code-length code's lengths (3 bits each) for these symbols, in this order.
inline constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                 11, 4,  12, 3, 13, 2, 14, 1, 15};

// The index into kLengthBase of the symbol for a length of 3 to 258.
constexpr unsigned LengthIndexOf(unsigned length) {
  unsigned i = 28;
  while (kLengthBase[i] > length) --i;
  return i;
}
// The distance symbol for a distance of 1 to 32768.
constexpr unsigned DistanceSymbolOf(unsigned distance) {
  unsigned d = 29;
  while (kDistanceBase[d] > distance) --d;
  return d;
}

// The fixed literal/length code: 8 bits for 0-143, 9 for 144-255, 7 for 256-279, 8 for 280-287.
constexpr uint8_t FixedLiteralLength(unsigned symbol) {
  return symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
}
// Every symbol of the fixed distance code has 5 bits (30 and 31 take code space but are not distances).
inline constexpr uint8_t kFixedDistanceLength = 5;

static_assert(LengthIndexOf(257) == 27 && LengthIndexOf(258) == 28, "258 has a symbol of its own");
static_assert(kDistanceBase[29] + (1u << kDistanceExtra[29]) - 1 == 32768, "distances reach 32768");

}  // namespace csk::test
