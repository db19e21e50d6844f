// Profile file reading and writing: a line scanner shared by both, over the whole file read through the
// DOS file services.
#include "platform/profile/profile.h"

#include <climits>
#include <vector>

#include "platform/files/ansi_text.h"
#include "platform/files/dos_files.h"

namespace csk {
namespace {

// A profile file is read whole; anything past this is ignored (far beyond any settings file).
constexpr uint32_t kMaxProfileBytes = 1u << 20;

std::string Trim(const std::string& text) {
  size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  return text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

// The file's bytes; false when it cannot be read (missing included).
bool ReadWhole(const std::string& dosFile, std::string& text, uint16_t& result) {
  text.clear();
  DosFile f;
  result = DosOpen(dosFile, DosAccess::kReadOnly, f);
  if (result != kDosOk) return false;
  uint32_t size = 0;
  result = DosSize(f, size);
  if (result == kDosOk) {
    text.resize(std::min(size, kMaxProfileBytes));
    uint32_t got = 0;
    result = DosRead(f, text.data(), static_cast<uint32_t>(text.size()), got);
    text.resize(got);
  }
  DosClose(f);
  return result == kDosOk;
}

// One line of a profile file, as the scanner sees it.
struct Line {
  std::string raw;  // without its line break
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string name;   // section or key name, trimmed
  std::string value;  // trimmed
};

Line RawLine(const std::string& raw) {
  Line line;
  line.raw = raw;
  return line;
}

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    Line line;
    line.raw = text.substr(start, end - start);
    if (!line.raw.empty() && line.raw.back() == '\r') line.raw.pop_back();
    start = end + 1;
    std::string t = Trim(line.raw);
    if (t.empty() || t[0] == ';') {
      // blank or comment
    } else if (t[0] == '[') {
      size_t close = t.find(']');
      line.kind = Line::kSection;
      line.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    } else if (size_t eq = t.find('='); eq != std::string::npos) {
      line.kind = Line::kKey;
      line.name = Trim(t.substr(0, eq));
      line.value = Trim(t.substr(eq + 1));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Index of the first section line of that name, or -1.
int FindSection(const std::vector<Line>& lines, const std::string& section) {
  std::string wanted = AnsiUpper(Trim(section));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == Line::kSection && AnsiUpper(lines[i].name) == wanted) return static_cast<int>(i);
  }
  return -1;
}

// Index of the key's line in the section starting at sectionLine, or -1; end is the section's last line + 1.
int FindKey(const std::vector<Line>& lines, int sectionLine, const std::string& key, size_t& end) {
  std::string wanted = AnsiUpper(Trim(key));
  int found = -1;
  end = lines.size();
  for (size_t i = sectionLine + 1; i < lines.size(); ++i) {
    if (lines[i].kind == Line::kSection) {
      end = i;
      break;
    }
    if (found < 0 && lines[i].kind == Line::kKey && AnsiUpper(lines[i].name) == wanted) {
      found = static_cast<int>(i);
    }
  }
  return found;
}

bool Lookup(const std::string& dosFile, const std::string& section, const std::string& key,
            std::string& value) {
  std::string text;
  uint16_t result = 0;
  if (!ReadWhole(dosFile, text, result)) return false;
  size_t eof = text.find('\x1A');  // an end-of-file mark ends the text
  if (eof != std::string::npos) text.resize(eof);
  std::vector<Line> lines = SplitLines(text);
  int s = FindSection(lines, section);
  if (s < 0) return false;
  size_t end = 0;
  int k = FindKey(lines, s, key, end);
  if (k < 0) return false;
  value = lines[k].value;
  return true;
}

bool BreaksLines(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

std::string GetProfileString(const std::string& dosFile, const std::string& section, const std::string& key,
                             const std::string& defaultValue, size_t size) {
  std::string value;
  if (!Lookup(dosFile, section, key, value)) {
    value = defaultValue;
    size_t end = value.find_last_not_of(" \t");
    value.resize(end == std::string::npos ? 0 : end + 1);
  }
  if (size == 0) return std::string();
  if (value.size() > size - 1) value.resize(size - 1);
  return value;
}

int GetProfileInt(const std::string& dosFile, const std::string& section, const std::string& key,
                  int defaultValue) {
  std::string value;
  if (!Lookup(dosFile, section, key, value)) return defaultValue;
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  long long n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = std::min<long long>(n * 10 + (value[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) n = -n;
  return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(n, INT_MAX)));
}

bool WriteProfileString(const std::string& dosFile, const std::string& section, const std::string& key,
                        const std::string& value) {
  const std::string sectionName = Trim(section), keyName = Trim(key);
  if (sectionName.empty() || keyName.empty() || BreaksLines(section) || BreaksLines(key) ||
      BreaksLines(value) || sectionName.find(']') != std::string::npos ||
      keyName.find('=') != std::string::npos || keyName[0] == ';' || keyName[0] == '[') {
    return false;
  }
  std::string text;
  uint16_t result = 0;
  if (!ReadWhole(dosFile, text, result) && result != kDosFileNotFound) return false;
  uint8_t attributes = 0;
  if (result == kDosOk && DosGetAttributes(dosFile, attributes) == kDosOk && (attributes & kAttrReadOnly)) {
    return false;
  }
  const bool existed = result == kDosOk;
  const std::string eol =
      text.find('\n') == std::string::npos || text.find("\r\n") != std::string::npos ? "\r\n" : "\n";

  std::vector<Line> lines = SplitLines(text);
  const std::string newLine = keyName + "=" + value;
  int s = FindSection(lines, sectionName);
  if (s < 0) {
    if (!lines.empty() && !Trim(lines.back().raw).empty()) lines.push_back(RawLine(""));
    lines.push_back(RawLine("[" + sectionName + "]"));
    lines.push_back(RawLine(newLine));
  } else {
    size_t end = 0;
    int k = FindKey(lines, s, keyName, end);
    if (k >= 0) {
      lines[k].raw = newLine;
    } else {
      size_t at = end;  // after the section's last non-blank line
      while (at > static_cast<size_t>(s) + 1 && Trim(lines[at - 1].raw).empty()) --at;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), RawLine(newLine));
    }
  }
  std::string out;
  for (const Line& line : lines) out += line.raw + eol;

  // The new text goes to a work file beside the old one. The old file steps aside under a backup name
  // until the work file has taken its name, and comes back when that fails, so that the file is never lost.
  std::string full;
  if (DosFullPath(dosFile, full) != kDosOk) return false;
  size_t slash = full.rfind('\\');
  std::string dir = full.substr(0, slash + 1);
  std::string base = full.substr(slash + 1);
  base = base.substr(0, base.find('.'));
  std::string work = dir + base + ".$$$";
  std::string backup = dir + base + ".$B$";
  if (AnsiUpper(work) == AnsiUpper(full) || AnsiUpper(backup) == AnsiUpper(full)) {
    work = dir + "PROFILE.$$$";
    backup = dir + "PROFILE.$B$";
  }
  DosFile f;
  if (DosCreate(work, f) != kDosOk) return false;
  uint32_t written = 0;
  bool ok = DosWrite(f, out.data(), static_cast<uint32_t>(out.size()), written) == kDosOk &&
            written == out.size() && DosCommit(f) == kDosOk;
  ok = DosClose(f) == kDosOk && ok;
  if (ok && existed) {
    DosDelete(backup);  // a stale one from an interrupted earlier write
    ok = DosRename(full, backup) == kDosOk;
  }
  if (ok && DosRename(work, full) != kDosOk) {
    if (existed) DosRename(backup, full);
    ok = false;
  }
  if (!ok) {
    DosDelete(work);
    return false;
  }
  if (existed) DosDelete(backup);
  return ok;
}

}  // namespace csk
