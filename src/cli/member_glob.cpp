// Whole-name patterns for csk's member arguments, matched by backtracking over the last '*' only: a later
// '*' can always absorb what an earlier one would have taken, so one remembered position suffices and the
// match is linear in practice.
#include "cli/member_glob.h"

namespace csk::cli {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes in the UTF-8 character that starts at name[i] (1 for an ASCII byte or a stray byte).
size_t CharLength(std::string_view name, size_t i) {
  unsigned char u = static_cast<unsigned char>(name[i]);
  size_t length = u >= 0xF0 && u < 0xF5 ? 4 : u >= 0xE0 ? 3 : u >= 0xC2 ? 2 : 1;
  if (u >= 0x80 && u < 0xC2) length = 1;
  if (i + length > name.size()) return 1;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// Matches the set that starts at pattern[p] ('[') against the character name[n..n+length). Returns the
// position after the closing ']', or npos when the set has none (then '[' is an ordinary character).
size_t MatchSet(std::string_view pattern, size_t p, std::string_view ch, bool& matched) {
  size_t i = p + 1;
  bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
  if (negated) ++i;
  bool found = false;
  bool first = true;
  // Single bytes are compared for ranges; a set member that is a whole UTF-8 character matches it exactly.
  while (i < pattern.size() && (pattern[i] != ']' || first)) {
    first = false;
    if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;
    size_t length = CharLength(pattern, i);
    std::string_view member = pattern.substr(i, length);
    i += length;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']' && length == 1 && ch.size() == 1) {
      char low = Lower(member[0]);
      char high = pattern[i + 1] == '\\' && i + 2 < pattern.size() ? pattern[i + 2] : pattern[i + 1];
      i += pattern[i + 1] == '\\' && i + 2 < pattern.size() ? 3 : 2;
      char c = Lower(ch[0]);
      high = Lower(high);
      if (static_cast<unsigned char>(c) >= static_cast<unsigned char>(low) &&
          static_cast<unsigned char>(c) <= static_cast<unsigned char>(high)) {
        found = true;
      }
      continue;
    }
    if (member.size() == ch.size()) {
      bool same = true;
      for (size_t k = 0; k < ch.size() && same; ++k) same = Lower(member[k]) == Lower(ch[k]);
      if (same) found = true;
    }
  }
  if (i >= pattern.size()) return std::string_view::npos;
  matched = found != negated;
  return i + 1;
}

}  // namespace

bool GlobMatch(std::string_view pattern, std::string_view name, bool cut) {
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;  // the last '*' seen, and where its run ends now
  while (n < name.size()) {
    bool advanced = false;
    if (p < pattern.size()) {
      char c = pattern[p];
      size_t length = CharLength(name, n);
      if (c == '*') {
        starP = p++;
        starN = n;
        continue;
      }
      if (c == '?') {
        ++p;
        n += length;
        advanced = true;
      } else if (c == '[') {
        bool matched = false;
        size_t after = MatchSet(pattern, p, name.substr(n, length), matched);
        if (after != std::string_view::npos) {
          if (matched) {
            p = after;
            n += length;
            advanced = true;
          }
        } else if (Lower(name[n]) == '[') {
          ++p;
          ++n;
          advanced = true;
        }
      } else {
        size_t step = c == '\\' && p + 1 < pattern.size() ? 2 : 1;  // a backslash takes the next literally
        if (Lower(pattern[p + step - 1]) == Lower(name[n])) {
          p += step;
          ++n;
          advanced = true;
        }
      }
    }
    if (advanced) continue;
    if (starP == std::string_view::npos) return false;
    // Let the last '*' take one more character and retry the rest of the pattern from just after it.
    starN += CharLength(name, starN);
    n = starN;
    p = starP + 1;
  }
  if (cut) return true;  // the rest of the pattern may match the rest of the name
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

MemberFilter::MemberFilter(std::vector<std::string> includes, std::vector<std::string> excludes)
    : includes_(std::move(includes)), excludes_(std::move(excludes)), matched_(includes_.size(), false) {}

bool MemberFilter::Selects(std::string_view name, bool cut) {
  for (const std::string& e : excludes_) {
    if (GlobMatch(e, name, cut)) return false;
  }
  if (includes_.empty()) return true;
  bool any = false;
  for (size_t i = 0; i < includes_.size(); ++i) {
    if (!GlobMatch(includes_[i], name, cut)) continue;
    matched_[i] = true;
    any = true;
  }
  return any;
}

std::vector<std::string> MemberFilter::Unmatched() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < includes_.size(); ++i) {
    if (!matched_[i]) out.push_back(includes_[i]);
  }
  return out;
}

}  // namespace csk::cli
