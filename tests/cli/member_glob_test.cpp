// csk's member patterns on whole stored names: a table of pattern, name and expected result, including the
// patterns that the 8.3 rules got wrong ('*.cla' took '.class' files, '*_wheel.py' every '.py').
#include "cli/member_glob.h"

#include <gtest/gtest.h>

namespace csk::cli {
namespace {

struct GlobCase {
  const char* pattern;
  const char* name;
  bool matches;
};

constexpr GlobCase kGlobCases[] = {
    // Whole names: no field rules, no cut at 8 or 3 characters.
    {"*.cla", "org/x/Main.class", false},
    {"*.class", "org/x/Main.class", true},
    {"*_wheel.py", "setuptools/command/bdist_wheel.py", true},
    {"*_wheel.py", "setuptools/command/build_py.py", false},
    {"*macosx*", "wheel/macosx_libfile.py", true},
    {"*macosx*", "wheel/cli/pack.py", false},
    {"longfilename.txt", "LONGFILENAME.TXT", true},
    {"longfile.txt", "longfilename.txt", false},
    // '*' crosses '/', and a bare name does not match the same name in a folder.
    {"*", "a/b/c.txt", true},
    {"*.txt", "a/b/c.txt", true},
    {"a/*.txt", "a/b/c.txt", true},
    {"c.txt", "a/b/c.txt", false},
    {"*/c.txt", "a/b/c.txt", true},
    {"*/c.txt", "c.txt", false},
    // '*' matching nothing, several stars, backtracking.
    {"a*b*c", "abc", true},
    {"a*b*c", "aXbYbZc", true},
    {"a*b*c", "aXbYcZ", false},
    {"*aab", "aaaab", true},
    {"**", "", true},
    {"", "a", false},
    // '?' is one character: also one whole UTF-8 character, never a missing one.
    {"?.txt", "a.txt", true},
    {"?.txt", ".txt", false},
    {"caf?.txt", "caf\xc3\xa9.txt", true},
    {"caf??.txt", "caf\xc3\xa9.txt", false},
    {"a?c", "a/c", true},
    // Sets, ranges and their negation; case ignored in both.
    {"[abc].txt", "B.TXT", true},
    {"[a-c].txt", "d.txt", false},
    {"[A-C]x", "bx", true},
    {"[!a-c].txt", "d.txt", true},
    {"[^a-c].txt", "a.txt", false},
    {"[]]x", "]x", true},
    {"[caf\xc3\xa9]", "\xc3\xa9", true},
    {"[ab", "[ab", true},  // no closing ']': the '[' is itself
    // A backslash takes the next character literally.
    {"\\*.txt", "*.txt", true},
    {"\\*.txt", "a.txt", false},
    {"a\\?", "a?", true},
    {"a\\?", "ab", false},
};

TEST(MemberGlob, MatchesWholeNamesAsTheTableSays) {
  for (const GlobCase& c : kGlobCases) {
    EXPECT_EQ(GlobMatch(c.pattern, c.name), c.matches) << "'" << c.pattern << "' on '" << c.name << "'";
  }
}

// A name the engine cut to its first characters matches a pattern that some longer name of that start could.
TEST(MemberGlob, ACutNameMatchesWhatItsWholeNameCould) {
  EXPECT_TRUE(GlobMatch("dir/LLLLLLLLLL.txt", "dir/LLLLL", true));
  EXPECT_TRUE(GlobMatch("*.txt", "dir/LLLLL", true));
  EXPECT_FALSE(GlobMatch("dir/LLLLL", "dir/LLLLLLLLLL", true));
  EXPECT_FALSE(GlobMatch("other/*", "dir/LLLLL", true));
}

TEST(MemberGlob, FilterExcludesAndReportsPatternsThatMatchedNothing) {
  MemberFilter filter({"*.py", "*.none"}, {"tests/*", "*_wheel.py"});
  EXPECT_TRUE(filter.Selects("wheel/cli/pack.py"));
  EXPECT_FALSE(filter.Selects("tests/test_pack.py"));
  EXPECT_FALSE(filter.Selects("setuptools/bdist_wheel.py"));
  EXPECT_FALSE(filter.Selects("README.md"));
  EXPECT_EQ(filter.Unmatched(), std::vector<std::string>{"*.none"});

  MemberFilter all({}, {"*.md"});
  EXPECT_TRUE(all.Selects("a/b.py"));
  EXPECT_FALSE(all.Selects("README.MD"));
  EXPECT_TRUE(all.Unmatched().empty());
}

}  // namespace
}  // namespace csk::cli
