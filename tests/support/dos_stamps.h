// DOS dates and times for tests, packed as the file services and ZIP headers keep them (date: years since
// 1980 in bits 9-15, month in 5-8, day in 0-4; time: hours in 11-15, minutes in 5-10, seconds / 2 in 0-4),
// and the stamp of a file read back through the file services.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/dos_files.h"

namespace csk::test {

constexpr uint16_t DosDate(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr uint16_t DosTime(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}
// The date in the high half, the time in the low half.
constexpr DosDateTime DosStamp(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<DosDateTime>(DosDate(year, month, day)) << 16 | DosTime(hour, minute, second);
}

// The stamp of the file at dosPath (a test failure when it cannot be read).
DosDateTime StampOf(const std::string& dosPath);

}  // namespace csk::test
