// One member's data from its local header to its last decoded byte, shared by the single-thread run and
// the extraction workers: where the data starts, the stored copy and the dispatch to the decoder of the
// member's method. Each caller brings its own input (the archive's read position, or positioned reads of
// its own) and its own way of reporting progress, so that workers never touch the engine's state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/codec_io.h"
#include "engine/engine_memory.h"
#include "engine/zip_format.h"
#include "platform/files/dos_files.h"

namespace csk {

// Reads up to n bytes at a file offset into dst; got is what arrived (fewer at the end of the file).
using ReadAtFn = std::function<uint16_t(uint64_t offset, uint8_t* dst, uint32_t n, uint32_t& got)>;

// The first read of a member, at its local header: the header and, for a member small enough, its name,
// extra field and all of its data. readBuffer holds kExtractReadBlock bytes. On success dataAt is the file
// offset of the data and preloaded the data itself when the read brought all of it (else none). Returns 0
// or the result of the failure (100 when the file ends inside the header or its name).
uint16_t ReadLocalHeader(const CentralFields& member, const ReadAtFn& readAt, uint8_t* readBuffer,
                         const uint8_t*& preloaded, uint64_t& dataAt);

// Why a member may not be written to outPath, known before anything is asked or created: a name that gives
// no file (an empty member name gives the destination directory itself; "." and ".." name directories), or
// a path that leads, by any name or link, to the archive being read. 0 when it may.
uint16_t RefusedTarget(const std::string& outPath, DosFile& archive);

struct MemberDecode {
  const CentralFields* member = nullptr;
  DosFile* output = nullptr;             // none: the member is only tested
  uint8_t* readBuffer = nullptr;         // kExtractReadBlock bytes
  uint8_t* outBuffer = nullptr;          // kOutFlushSize bytes
  const uint8_t* preloaded = nullptr;    // the member's whole data, already in readBuffer; or none
  DecodeInput::ReadFn read;              // the data (after what is preloaded), in order
  // After every block written or tested, as the Progress call-back is called; false stops with 2926.
  // Empty: no progress is reported.
  std::function<bool(uint64_t done, uint64_t total)> progress;
  EngineMemory* memory = nullptr;

  // What decoding left: the member's result before its CRC-32 is compared, the CRC-32 register (not
  // complemented) and the bytes produced.
  uint16_t error = 0;
  uint32_t crc = kCrcPreset;
  uint64_t produced = 0;
};

// Decodes the member's data into the output file, or only verifies it.
void DecodeMemberData(MemberDecode& job);

}  // namespace csk
