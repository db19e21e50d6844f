// Date, time and number formatting through pictures. A field is the first run of its letter in the
// picture; number fields are filled right-aligned with leading zeros and lose their leading digits when
// the run is too short (1994 in "yy" is 94), the month name is left-aligned, cut or padded with blanks.
// Runs are always located in the picture itself, never in the partly filled result, so a suffix or
// separator that happens to be a picture letter cannot move a field.
#include "util/format.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/profile/profile.h"
#include "util/dos_path.h"

namespace csk {
namespace {

constexpr int32_t kSecondsPerDay = 86400;

IntlSettings& Settings() {
  static IntlSettings settings;
  return settings;
}

std::function<ClockReading()>& ClockSource() {
  static std::function<ClockReading()> source;
  return source;
}

// The first run of letter in picture; false when the picture does not hold the letter.
bool FindRun(const std::string& picture, char letter, size_t& start, size_t& width) {
  start = picture.find(letter);
  if (start == std::string::npos) return false;
  size_t end = start;
  while (end < picture.size() && picture[end] == letter) ++end;
  width = end - start;
  return true;
}

void FillNumber(std::string& dest, const std::string& picture, char letter, uint32_t value) {
  size_t start = 0;
  size_t width = 0;
  if (!FindRun(picture, letter, start, width)) return;
  // From the run's right end leftwards: the digits, then zeros once the number has run out.
  for (size_t i = start + width; i > start; --i) {
    dest[i - 1] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

void FillText(std::string& dest, size_t start, size_t width, const std::string& text) {
  for (size_t i = 0; i < width; ++i) dest[start + i] = i < text.size() ? text[i] : ' ';
}

IntlSettings Normalised(IntlSettings settings) {
  if (settings.timeSeparator == '\0') settings.timeSeparator = ':';
  if (settings.amSuffix.size() > kSuffixLimit) settings.amSuffix.resize(kSuffixLimit);
  if (settings.pmSuffix.size() > kSuffixLimit) settings.pmSuffix.resize(kSuffixLimit);
  for (std::string& name : settings.monthNames) {
    if (name.size() > kMonthNameLimit) name.resize(kMonthNameLimit);
  }
  return settings;
}

// The Windows directory as a DOS path: CSK_WINDIR when set, otherwise the program's directory; empty
// when it lies outside every drive.
std::string WindowsDirectory() {
  std::string host;
  if (const char* dir = std::getenv("CSK_WINDIR"); dir != nullptr && *dir != '\0') {
    host = dir;
  } else {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    host = program.parent_path().string();
  }
  std::string dos;
  if (HostToDosPath(host, dos) != kDosOk) return {};
  return dos;
}

}  // namespace

void LoadIntlSettings() {
  IntlSettings settings;
  const std::string dir = WindowsDirectory();
  if (!dir.empty()) {
    const std::string winIni = AddBackslash(dir) + "WIN.INI";
    // An empty sTime would leave no separator at all; the default ':' keeps times readable and the
    // result as wide as its picture.
    std::string separator = GetProfileString(winIni, "intl", "sTime", ":", 2);
    if (!separator.empty()) settings.timeSeparator = separator[0];
    settings.amSuffix = GetProfileString(winIni, "intl", "s1159", settings.amSuffix, kSuffixLimit + 1);
    settings.pmSuffix = GetProfileString(winIni, "intl", "s2359", settings.pmSuffix, kSuffixLimit + 1);

    const std::string wsIntl = AddBackslash(dir) + "WSINTL.INI";
    for (int month = 1; month <= 12; ++month) {
      std::string& name = settings.monthNames[month];
      name = GetProfileString(wsIntl, "date names", "m" + std::to_string(month), name, kMonthNameLimit + 1);
    }
  }
  SetIntlSettings(settings);
}

const IntlSettings& Intl() { return Settings(); }

void SetIntlSettings(const IntlSettings& settings) { Settings() = Normalised(settings); }

std::string FormatDate(const std::string& picture, uint16_t day, uint16_t month, uint16_t year) {
  return FormatDate(picture, day, month, year, Settings());
}

std::string FormatDate(const std::string& picture, uint16_t day, uint16_t month, uint16_t year,
                       const IntlSettings& settings) {
  std::string dest = picture;
  FillNumber(dest, picture, 'm', month);
  FillNumber(dest, picture, 'd', day);
  FillNumber(dest, picture, 'y', year);
  size_t start = 0;
  size_t width = 0;
  if (FindRun(picture, 'n', start, width)) {
    std::string name = month >= 1 && month <= 12 ? settings.monthNames[month] : std::string();
    FillText(dest, start, width, name);
  }
  return dest;
}

std::string FormatTime(const std::string& picture, int32_t time) {
  return FormatTime(picture, time, Settings());
}

std::string FormatTime(const std::string& picture, int32_t time, const IntlSettings& settings) {
  time %= kSecondsPerDay;
  if (time < 0) time += kSecondsPerDay;
  uint32_t hours = static_cast<uint32_t>(time / 3600);
  uint32_t minutes = static_cast<uint32_t>((time - hours * 3600) / 60);
  uint32_t seconds = static_cast<uint32_t>(time % 60);

  std::string dest = picture;
  const size_t suffixAt = picture.find('t');
  const bool hasSuffix = suffixAt != std::string::npos;
  const bool twelveHour = !settings.amSuffix.empty() && !settings.pmSuffix.empty();
  std::string suffix;
  if (hasSuffix) {
    suffix = hours >= 12 ? settings.pmSuffix : settings.amSuffix;  // chosen on the 24-hour clock
    if (twelveHour) {
      if (hours == 0) {
        hours = 12;
      } else if (hours > 12) {
        hours -= 12;
      }
    }
  }
  FillNumber(dest, picture, 'h', hours);
  FillNumber(dest, picture, 'm', minutes);
  FillNumber(dest, picture, 's', seconds);

  const char separator = settings.timeSeparator != '\0' ? settings.timeSeparator : ':';
  for (char& c : dest) {
    if (c == ':') c = separator;
  }

  // The suffix goes in after the separators, so a ':' inside a suffix stays.
  if (!hasSuffix) return dest;
  if (settings.amSuffix.empty() && settings.pmSuffix.empty()) {
    for (size_t i = suffixAt; i < picture.size(); ++i) {
      if (picture[i] == 't') dest[i] = ' ';
    }
    return dest;
  }
  size_t start = 0;
  size_t width = 0;
  FindRun(picture, 't', start, width);
  FillText(dest, start, width, suffix);
  return dest;
}

int32_t MakeTime(int hours, int minutes, int seconds) {
  int64_t time = static_cast<int64_t>(hours % 24) * 3600 + static_cast<int64_t>(minutes) * 60 + seconds;
  time %= kSecondsPerDay;
  if (time < 0) time += kSecondsPerDay;
  return static_cast<int32_t>(time);
}

int32_t CurrentTime() {
  const std::function<ClockReading()>& source = ClockSource();
  if (source) {
    ClockReading r = source();
    return MakeTime(r.hours, r.minutes, r.seconds);
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0;
  return MakeTime(local.tm_hour, local.tm_min, local.tm_sec);
}

void SetClockSource(std::function<ClockReading()> source) { ClockSource() = std::move(source); }

std::string FormatFileDate(DosDateTime stamp) {
  uint16_t date = static_cast<uint16_t>(stamp >> 16);
  uint16_t day = date & 0x1F;
  uint16_t month = (date >> 5) & 0x0F;
  uint16_t year = static_cast<uint16_t>((date >> 9) + 1980);
  return FormatDate("mm-dd-yy", day, month, year);
}

std::string FormatFileTime(DosDateTime stamp) {
  uint16_t time = static_cast<uint16_t>(stamp & 0xFFFF);
  int hours = time >> 11;
  int minutes = (time >> 5) & 0x3F;
  int seconds = (time & 0x1F) * 2;
  return FormatTime("hh:mmt", MakeTime(hours, minutes, seconds));
}

std::string FormatNumber(int64_t value) { return std::to_string(value); }

std::string FormatCount(int64_t value) {
  std::string text = FormatNumber(value);
  // Group the digits only: a minus sign never gets a comma after it.
  const size_t first = text[0] == '-' ? 1 : 0;
  const size_t digits = text.size() - first;
  for (size_t i = 1; i <= (digits - 1) / 3; ++i) {
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(first + digits - 3 * i), ',');
  }
  return text;
}

}  // namespace csk
