// CRC-32 of member data (reflected polynomial 0xEDB88320), three ways, all giving the same register:
//   - UpdateCrcBytewise: one table look-up per byte, the reference.
//   - slicing-by-8: eight tables, one 8-byte word per step; the portable path and the short-input path.
//   - carry-less multiplication folding (x86-64 with PCLMULQDQ, found at run time, so the build needs no -march):
//     eight 128-bit lanes of data are multiplied forward by x^1024 modulo the polynomial and XORed into the
//     next 128 bytes, until one lane and a tail of under 16 bytes remain; slicing-by-8 finishes those. Where
//     the CPU has VPCLMULQDQ with AVX-512, 512-bit registers fold four lanes per instruction (16 lanes, 256
//     bytes per pass) for inputs of 1 KiB and more.
// Why folding works: the register after a message is reflect(M(x) * x^32 mod P), and it is linear in M. A
// lane A followed by T bits of data contributes A(x) * x^T * (...), and A(x) * x^T is congruent to
// H(x) * (x^(T+32) mod P) + L(x) * (x^(T-32) mod P) shifted as PCLMULQDQ leaves reflected products, where H and
// L are the lane's first and second 64 bits. The products are 96 bits, so they fit the lane T bits on.
#include "engine/crc32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CSK_CRC_FOLDING 1
#endif

#include "engine/byte_loads.h"

namespace csk {
namespace {

constexpr uint32_t kReflectedPoly = 0xEDB88320u;

using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// tables[0] is the byte table; tables[k][b] is the register change of byte b followed by k zero bytes.
constexpr CrcTables MakeTables() {
  CrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kReflectedPoly : c >> 1;
    t[0][i] = c;
  }
  for (size_t k = 1; k < 8; ++k) {
    for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
  return t;
}
constexpr CrcTables kTables = MakeTables();


uint32_t UpdateSliced(uint32_t crc, const uint8_t* p, size_t n) {
  while (n >= 8) {
    const uint32_t lo = Load32(p) ^ crc;
    const uint32_t hi = Load32(p + 4);
    crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
          kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
          kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
    p += 8;
    n -= 8;
  }
  while (n-- > 0) crc = kTables[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}

#ifdef CSK_CRC_FOLDING

// x^n mod P, as the 33-bit operand a reflected carry-less product needs: the remainder's coefficient of x^31
// in bit 1 down to that of x^0 in bit 32.
constexpr uint64_t FoldConstant(unsigned n) {
  uint32_t r = 1;  // normal order: bit i is the coefficient of x^i
  for (unsigned i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
  uint32_t reflected = 0;
  for (int i = 0; i < 32; ++i) reflected |= ((r >> i) & 1u) << (31 - i);
  return static_cast<uint64_t>(reflected) << 1;
}

// Constants for folding a lane forward by 1024 bits (eight lanes) and by 128 bits (one lane).
constexpr uint64_t kFold1024Hi = FoldConstant(1024 + 32), kFold1024Lo = FoldConstant(1024 - 32);
constexpr uint64_t kFold128Hi = FoldConstant(128 + 32), kFold128Lo = FoldConstant(128 - 32);

// Bytes below which folding does not pay for its set-up and final steps (at least 128 + 15: the loop needs 128
// bytes after the bytes taken to reach 16-byte alignment).
constexpr size_t kFoldMinBytes = 144;

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i lane, __m128i k, __m128i next) {
  // lane's low qword holds the earlier 64 bits (times x^(T+32)), its high qword the later ones (x^(T-32)).
  const __m128i a = _mm_clmulepi64_si128(lane, k, 0x00);
  const __m128i b = _mm_clmulepi64_si128(lane, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(a, b), next);
}

inline __m128i Load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

__attribute__((target("pclmul,sse4.1"))) uint32_t UpdateFolded(uint32_t crc, const uint8_t* p, size_t n) {
  // On entry n >= 128. The register enters as a change to the first four bytes.
  __m128i x[8];
  for (int i = 0; i < 8; ++i) x[i] = Load128(p + 16 * i);
  x[0] = _mm_xor_si128(x[0], _mm_cvtsi32_si128(static_cast<int>(crc)));
  p += 128;
  n -= 128;
  const __m128i k1024 = _mm_set_epi64x(static_cast<long long>(kFold1024Lo), static_cast<long long>(kFold1024Hi));
  // Each pass: the eight lanes move 128 bytes on and absorb the data there. Eight independent lanes keep the
  // multiplier busy through the latency of each product.
  while (n >= 128) {
    for (int i = 0; i < 8; ++i) x[i] = Fold(x[i], k1024, Load128(p + 16 * i));
    p += 128;
    n -= 128;
  }
  const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128Lo), static_cast<long long>(kFold128Hi));
  __m128i lane = x[0];
  for (int i = 1; i < 8; ++i) lane = Fold(lane, k128, x[i]);
  while (n >= 16) {
    lane = Fold(lane, k128, Load128(p));
    p += 16;
    n -= 16;
  }
  // What is left: the lane, standing for its 16 bytes with the register already folded in, then the tail.
  alignas(16) uint8_t last[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(last), lane);
  return UpdateSliced(UpdateSliced(0, last, 16), p, n);
}

bool HaveFolding() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"); }

// The same folding on 512-bit registers (VPCLMULQDQ with AVX-512): each register holds four consecutive
// lanes, four registers cover 256 bytes, so each lane folds forward by 2048 bits per pass.
constexpr uint64_t kFold2048Hi = FoldConstant(2048 + 32), kFold2048Lo = FoldConstant(2048 - 32);
constexpr uint64_t kFold512Hi = FoldConstant(512 + 32), kFold512Lo = FoldConstant(512 - 32);
constexpr size_t kWideMinBytes = 1024;  // at least 256 + 63: see UpdateCrc's alignment step

__attribute__((target("avx512f,vpclmulqdq"))) inline __m512i FoldWide(__m512i lanes, __m512i k, __m512i next) {
  const __m512i a = _mm512_clmulepi64_epi128(lanes, k, 0x00);
  const __m512i b = _mm512_clmulepi64_epi128(lanes, k, 0x11);
  return _mm512_ternarylogic_epi64(a, b, next, 0x96);  // a ^ b ^ next
}

__attribute__((target("avx512f"))) inline __m512i LoadWide(const uint8_t* p) { return _mm512_loadu_si512(p); }

__attribute__((target("avx512f"))) inline __m512i WideConstants(uint64_t hi, uint64_t lo) {
  const auto h = static_cast<long long>(hi), l = static_cast<long long>(lo);
  return _mm512_set_epi64(l, h, l, h, l, h, l, h);
}

__attribute__((target("avx512f,vpclmulqdq,pclmul,sse4.1"))) uint32_t UpdateFoldedWide(uint32_t crc,
                                                                                       const uint8_t* p,
                                                                                       size_t n) {
  // On entry n >= 256.
  __m512i x0 = _mm512_xor_si512(LoadWide(p), _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                   static_cast<int>(crc)));
  __m512i x1 = LoadWide(p + 64);
  __m512i x2 = LoadWide(p + 128);
  __m512i x3 = LoadWide(p + 192);
  p += 256;
  n -= 256;
  const __m512i k2048 = WideConstants(kFold2048Hi, kFold2048Lo);
  while (n >= 256) {
    x0 = FoldWide(x0, k2048, LoadWide(p));
    x1 = FoldWide(x1, k2048, LoadWide(p + 64));
    x2 = FoldWide(x2, k2048, LoadWide(p + 128));
    x3 = FoldWide(x3, k2048, LoadWide(p + 192));
    p += 256;
    n -= 256;
  }
  const __m512i k512 = WideConstants(kFold512Hi, kFold512Lo);
  x1 = FoldWide(x0, k512, x1);
  x2 = FoldWide(x1, k512, x2);
  x3 = FoldWide(x2, k512, x3);
  while (n >= 64) {
    x3 = FoldWide(x3, k512, LoadWide(p));
    p += 64;
    n -= 64;
  }
  const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128Lo), static_cast<long long>(kFold128Hi));
  alignas(64) uint8_t four[64];
  _mm512_store_si512(four, x3);
  __m128i lane = Load128(four);
  for (int i = 1; i < 4; ++i) lane = Fold(lane, k128, Load128(four + 16 * i));
  while (n >= 16) {
    lane = Fold(lane, k128, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    p += 16;
    n -= 16;
  }
  alignas(16) uint8_t last[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(last), lane);
  return UpdateSliced(UpdateSliced(0, last, 16), p, n);
}

bool HaveWideFolding() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq") && HaveFolding();
}

#endif  // CSK_CRC_FOLDING

}  // namespace

uint32_t UpdateCrcBytewise(uint32_t crc, const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) crc = kTables[0][(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint32_t UpdateCrc(uint32_t crc, const uint8_t* bytes, size_t n) {
#ifdef CSK_CRC_FOLDING
  if (n >= kWideMinBytes && HaveWideFolding()) {
    // 64-byte loads that do not straddle cache lines: the bytes before the first line boundary go by slices.
    const size_t head = static_cast<size_t>(-reinterpret_cast<uintptr_t>(bytes)) & 63;
    return UpdateFoldedWide(UpdateSliced(crc, bytes, head), bytes + head, n - head);
  }
  if (n >= kFoldMinBytes && HaveFolding()) {
    const size_t head = static_cast<size_t>(-reinterpret_cast<uintptr_t>(bytes)) & 15;
    return UpdateFolded(UpdateSliced(crc, bytes, head), bytes + head, n - head);
  }
#endif
  return UpdateSliced(crc, bytes, n);
}

// Feeding bytes into the register is affine: the register after B from a start r is Z(r) XOR (the register
// after B from 0), where Z is the linear map of |B| zero bytes. So the register after A then B is
// Z(crcA XOR preset) XOR crcB. Z is a 32 x 32 matrix over GF(2), raised to the power 8 |B| (one zero bit is
// a shift with the polynomial fed back) by repeated squaring.
namespace {

using CrcMatrix = std::array<uint32_t, 32>;  // column k: the image of bit k

uint32_t Apply(const CrcMatrix& m, uint32_t v) {
  uint32_t out = 0;
  for (int k = 0; v != 0; ++k, v >>= 1) {
    if (v & 1) out ^= m[k];
  }
  return out;
}

CrcMatrix Multiply(const CrcMatrix& a, const CrcMatrix& b) {  // a after b
  CrcMatrix out{};
  for (int k = 0; k < 32; ++k) out[k] = Apply(a, b[k]);
  return out;
}

}  // namespace

uint32_t CombineCrc(uint32_t crcA, uint32_t crcB, uint64_t lengthB) {
  CrcMatrix power{};  // one zero bit
  power[0] = kReflectedPoly;
  for (int k = 1; k < 32; ++k) power[k] = 1u << (k - 1);
  uint32_t v = crcA ^ kCrcPreset;
  for (uint64_t bits = lengthB * 8; bits != 0; bits >>= 1) {
    if (bits & 1) v = Apply(power, v);
    if (bits > 1) power = Multiply(power, power);
  }
  return v ^ crcB;
}

}  // namespace csk
