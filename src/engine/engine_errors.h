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
constexpr uint16_t kErrTooLarge = 9967;        // a member's extra field would pass 65535 bytes with its Zip64 block
constexpr uint16_t kErrSplit = 9968;           // the archive is split over several disks (or spanned)
constexpr uint16_t kErrOverlap = 9969;         // two members' data overlap: not a valid archive (a zip bomb)
constexpr uint16_t kErrZip64 = 9970;           // the archive or a member uses Zip64 where it is not read
constexpr uint16_t kErrNothingSelected = 19906;  // no member matched the specs
constexpr uint16_t kErrUnsupported = 19960;    // version needed above 2.0, or an unknown method
constexpr uint16_t kErrEncrypted = 19961;      // the member is encrypted
constexpr uint16_t kErrCrcMismatch = 19962;    // decoded completely but the CRC-32 differs
constexpr uint16_t kErrCannotCreate = 19963;   // the output file cannot be created
constexpr uint16_t kErrTargetIsOpen = 19964;   // the output file would be the archive being read
constexpr uint16_t kErrBzip2 = 19965;          // the member uses the bzip2 method, which is not decoded
constexpr uint16_t kErrThroughLink = 19966;    // a folder of the member's path is a symbolic link: not entered
constexpr uint16_t kErrNotAFolder = 19967;     // an entry where a folder of the member's path should be is none

}  // namespace csk
