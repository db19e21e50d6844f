// The Zip64 extra field block (id 1) of a central header: reading the 64-bit values of the fields a header
// marks with 0xFFFFFFFF, and building the block again for the values a rewrite marks. The block holds only
// the marked values, always in the order uncompressed size, compressed size, local header offset, disk.
#include "engine/zip_format.h"

namespace csk {

bool ReadZip64Extra(CentralFields& central, const uint8_t* extra, uint16_t length) {
  const bool diskMarked = Get16(central.bytes + central::kDiskStart) == kMarker16;
  for (uint32_t at = 0; at + 4 <= length;) {
    const uint16_t id = Get16(extra + at);
    const uint32_t size = Get16(extra + at + 2);
    const uint32_t end = at + 4 + size;
    if (end > length) return false;
    if (id != kZip64ExtraId) {
      at = end;
      continue;
    }
    uint32_t p = at + 4;
    auto take = [&](size_t field, uint8_t bit, uint64_t& slot) {
      if (!central.Marked(field)) return true;
      if (p + 8 > end) return false;
      slot = Get64(extra + p);
      central.wide = static_cast<uint8_t>(central.wide | bit);
      p += 8;
      return true;
    };
    if (!take(central::kUncompressedSize, CentralFields::kWideUncompressed, central.wideUncompressed)) return false;
    if (!take(central::kCompressedSize, CentralFields::kWideCompressed, central.wideCompressed)) return false;
    if (!take(central::kLocalOffset, CentralFields::kWideOffset, central.wideOffset)) return false;
    // The disk number: a member on another disk belongs to a split archive.
    if (diskMarked && p + 4 <= end && Get32(extra + p) != 0) return false;
    return true;
  }
  return !central.NeedsZip64();
}

uint16_t BuildZip64Extra(const CentralFields& central, uint8_t* out) {
  uint16_t n = 4;
  auto put = [&](size_t field, uint64_t value) {
    if (!central.Marked(field)) return;
    Put64(out + n, value);
    n = static_cast<uint16_t>(n + 8);
  };
  put(central::kUncompressedSize, central.UncompressedSize());
  put(central::kCompressedSize, central.CompressedSize());
  put(central::kLocalOffset, central.LocalOffset());
  if (n == 4) return 0;
  Put16(out, kZip64ExtraId);
  Put16(out + 2, static_cast<uint16_t>(n - 4));
  return n;
}

}  // namespace csk
