// Dates, times of day and numbers as the lists, dialogs and the transaction log show them.
// Dates and times are written through pictures: a run of one letter stands for a field, every other
// character is copied, and the result has exactly as many characters as the picture. The international
// settings (time separator, AM/PM suffixes, month names) are loaded once at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files/dos_files.h"

namespace csk {

constexpr size_t kSuffixLimit = 5;      // characters of an AM or PM suffix
constexpr size_t kMonthNameLimit = 15;  // characters of a month name

struct IntlSettings {
  char timeSeparator = ':';
  std::string amSuffix = "AM";
  std::string pmSuffix = "PM";
  // Index 1 (January) to 12 (December); index 0 is unused.
  std::array<std::string, 13> monthNames = {"",      "January",  "February", "March",  "April",
                                            "May",   "June",     "July",     "August", "September",
                                            "October", "November", "December"};
};

// The module-wide settings every formatting call without an explicit settings argument reads.
const IntlSettings& Intl();
void SetIntlSettings(const IntlSettings& settings);  // start-up and tests; values longer than a slot are cut

// Fills the module-wide settings from the "intl" section of WIN.INI (sTime, s1159, s2359) and from the
// "date names" section of WSINTL.INI (m1 to m12), both in the Windows directory: CSK_WINDIR when set,
// otherwise the program's directory. Missing files and keys keep the defaults. An empty sTime keeps the
// ':' separator, so that a time keeps its width and stays readable.
void LoadIntlSettings();

// Picture letters: m month, d day, y year, n month name (left-aligned, cut or padded with blanks).
std::string FormatDate(const std::string& picture, uint16_t day, uint16_t month, uint16_t year);
std::string FormatDate(const std::string& picture, uint16_t day, uint16_t month, uint16_t year,
                       const IntlSettings& settings);

// Seconds since midnight, 0 to 86399; other values are first brought into that range.
// Picture letters: h hours, m minutes, s seconds, t the AM/PM suffix, ':' the time separator.
std::string FormatTime(const std::string& picture, int32_t time);
std::string FormatTime(const std::string& picture, int32_t time, const IntlSettings& settings);

// ((hours mod 24) * 3600 + minutes * 60 + seconds) mod 86400, never negative.
int32_t MakeTime(int hours, int minutes, int seconds);

// The time of day of the clock (hundredths dropped).
int32_t CurrentTime();

// Test seam for the clock: a source of the local time of day. An empty function restores the system clock.
struct ClockReading {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
};
void SetClockSource(std::function<ClockReading()> source);

// A DosDateTime's date as "mm-dd-yy" and its time as "hh:mmt".
std::string FormatFileDate(DosDateTime stamp);
std::string FormatFileTime(DosDateTime stamp);

// Plain decimal, a minus sign before a negative value. Sizes up to 4 GiB - 1 pass unchanged.
std::string FormatNumber(int64_t value);
// FormatNumber with a comma between every group of three digits counted from the right.
std::string FormatCount(int64_t value);

}  // namespace csk
