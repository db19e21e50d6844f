// The engine's own result numbers. Everything else in lastError is a DOS file-service result
// (platform/files/dos_files.h: 2, 3, 5, 15, 100, 101, 152, ...).
#pragma once

#include <cstdint>

namespace csk {

constexpr uint16_t kErrNone = 0;
constexpr uint16_t kErrNoMemory = 8;           // an engine allocation failed
constexpr uint16_t kErrUserStop = 2926;        // Progress answered false
constexpr uint16_t kErrBadData = 9964;         // damaged directory or compressed data
constexpr uint16_t kErrArchiveExists = 9963;   // CreateArchive: a file of that path exists
constexpr uint16_t kErrWorkFileExists = 9965;  // a rewrite found an earlier rewrite's ".!!!" file
constexpr uint16_t kErrNoEndRecord = 9966;     // no end of central directory record
constexpr uint16_t kErrTooLarge = 9967;        // a source of 4 GiB or more, an archive that would reach 4 GiB or pass 65535 members
constexpr uint16_t kErrNothingSelected = 19906;  // no member matched the specs
constexpr uint16_t kErrUnsupported = 19960;    // version needed above 2.0, or an unknown method
constexpr uint16_t kErrEncrypted = 19961;      // the member is encrypted
constexpr uint16_t kErrCrcMismatch = 19962;    // decoded completely but the CRC-32 differs
constexpr uint16_t kErrCannotCreate = 19963;   // the output file cannot be created
constexpr uint16_t kErrTargetIsOpen = 19964;   // the output file would be the archive being read

}  // namespace csk
