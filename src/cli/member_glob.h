// Member selection on csk's command line: patterns that match whole stored names as command-line users
// expect ('*' any run of characters, also across '/'; '?' one character; "[...]" one of a set), letter case
// ignored, and exclusions (-x). csk matches the names itself and hands the engine only the exact names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace csk::cli {

// True when the pattern matches the whole name. '*' matches any run of characters (none included, '/'
// included), '?' one character (a whole UTF-8 character), "[abc]", "[a-z]" and "[!a-z]" (or "[^a-z]") one
// character of the set or outside it; a backslash takes the next character literally. ASCII letters match
// without regard to case. A '[' without its closing ']' stands for itself. With cut set, name is the start of
// a longer stored name (the engine keeps 79 characters of a name): true when the pattern can match some
// name that starts so.
bool GlobMatch(std::string_view pattern, std::string_view name, bool cut = false);

// The member arguments of one command: the patterns to include (none: every member) and to exclude.
class MemberFilter {
 public:
  MemberFilter(std::vector<std::string> includes, std::vector<std::string> excludes);

  // Whether the member is selected; counts the include patterns that matched it.
  bool Selects(std::string_view name, bool cut = false);
  // The include patterns that have matched no member selected so far (in the order given).
  std::vector<std::string> Unmatched() const;
  bool HasIncludes() const { return !includes_.empty(); }

 private:
  std::vector<std::string> includes_;
  std::vector<std::string> excludes_;
  std::vector<bool> matched_;
};

}  // namespace csk::cli
