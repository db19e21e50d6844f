// The DOS view of host names without touching a disk: Windows-1252 conversion, 8.3 validity, aliases and
// their numbering, component lookup and FindFirst patterns.
#include "platform/files/dos_names.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "platform/files/ansi_text.h"

namespace csk {
namespace {

TEST(AnsiText, RoundTripsEveryByteThroughUtf8) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  std::string utf8 = AnsiToUtf8(all);
  std::string back;
  ASSERT_TRUE(Utf8ToAnsi(utf8, back));
  EXPECT_EQ(back, all);
}

TEST(AnsiText, ConvertsTheHighRangeByTheCodePage) {
  struct Case {
    std::string ansi, utf8;
  } cases[] = {
      {"caf\xE9", "caf\xC3\xA9"},        // é
      {"\x80", "\xE2\x82\xAC"},          // euro sign
      {"\x8A\x9F", "\xC5\xA0\xC5\xB8"},  // Š Ÿ
      {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
    std::string back;
    EXPECT_TRUE(Utf8ToAnsi(c.utf8, back));
    EXPECT_EQ(back, c.ansi);
  }
}

TEST(AnsiText, RefusesWhatTheCodePageCannotHold) {
  std::string out = "x";
  EXPECT_FALSE(Utf8ToAnsi("\xE6\x97\xA5", out));  // a CJK character
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(Utf8ToAnsi("\xC2\x85", out));      // U+0085 is not a 1252 character
  EXPECT_FALSE(Utf8ToAnsi("\xC0\xAF", out));      // overlong '/'
  EXPECT_FALSE(Utf8ToAnsi("\xED\xA0\x80", out));  // a surrogate
  EXPECT_FALSE(Utf8ToAnsi("ab\xC3", out));        // cut sequence
  EXPECT_EQ(Utf8ToAnsiLossy("a\xE6\x97\xA5\xFF"
                            "b",
                            '_'),
            "a__b");
}

TEST(AnsiText, UpperCasesAccentedLettersButNotSigns) {
  EXPECT_EQ(AnsiUpper("caf\xE9 \xFF\x9A\xF7\xDF"), "CAF\xC9 \x9F\x8A\xF7\xDF");  // ÷ and ß stay
}

TEST(DosNames, ValidShortNames) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"README.TXT", true},  {"readme.txt", true},  {"A", true},          {"12345678.123", true},
      {"caf\xE9.txt", true}, {"$$TMP~1.!!!", true}, {"123456789", false}, {"A.1234", false},
      {"A.B.C", false},      {".PROFILE", false},   {"A.", false},        {"A B.TXT", false},
      {"A+B.TXT", false},    {"A[1].TXT", false},   {"", false},          {"X\xA0Y", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidShortName(c.name), c.valid) << c.name;
}

// Host names of one directory and the DOS names they get, in any order of reading.
TEST(DosNames, AliasesAreNumberedInHostByteOrder) {
  std::vector<DosDirEntry> entries = {
      {"longname2.txt", ""},    {"readme.txt", ""}, {"README.TXT", ""},          {"longname0.txt", ""},
      {"LONGNA~1.TXT", ""},     {".profile", ""},   {"archive.tar.gz", ""},      {"caf\xC3\xA9.txt", ""},
      {"\xE6\x97\xA5.txt", ""}, {"a+b;c.txt", ""},  {"Long File Name.html", ""}, {"x:y", ""},
      {"\xFF\xFE.bin", ""},     {"...", ""},
  };
  AssignDosNames(entries);
  std::map<std::string, std::string> dos;
  for (const DosDirEntry& e : entries) dos[e.hostName] = e.dosName;
  EXPECT_EQ(dos["README.TXT"], "README.TXT");      // first in byte order keeps the name
  EXPECT_EQ(dos["readme.txt"], "README~1.TXT");    // its case twin needs an alias
  EXPECT_EQ(dos["LONGNA~1.TXT"], "LONGNA~1.TXT");  // a real 8.3 name is never taken by an alias
  EXPECT_EQ(dos["longname0.txt"], "LONGNA~2.TXT");
  EXPECT_EQ(dos["longname2.txt"], "LONGNA~3.TXT");
  EXPECT_EQ(dos[".profile"], "PROFIL~1");
  EXPECT_EQ(dos["archive.tar.gz"], "ARCHIV~1.GZ");
  EXPECT_EQ(dos["caf\xC3\xA9.txt"], "caf\xE9.txt");  // valid 8.3 in 1252, shown in its own case
  EXPECT_EQ(dos["\xE6\x97\xA5.txt"], "_~1.TXT");     // not representable: replaced characters
  EXPECT_EQ(dos["a+b;c.txt"], "A_B_C~1.TXT");
  EXPECT_EQ(dos["Long File Name.html"], "LONGFI~1.HTM");
  EXPECT_EQ(dos["x:y"], "X_Y~1");
  EXPECT_EQ(dos["\xFF\xFE.bin"], "__~1.BIN");  // not UTF-8 at all
  EXPECT_EQ(dos["..."], "_~1");
  // Sorted by host name, and no two DOS names equal without regard to case.
  std::set<std::string> upper;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(entries[i - 1].hostName, entries[i].hostName);
    }
    EXPECT_TRUE(upper.insert(AnsiUpper(entries[i].dosName)).second) << entries[i].dosName;
  }
}

TEST(DosNames, ManyAliasesOfOneBaseShortenTheBase) {
  std::vector<DosDirEntry> entries;
  for (int i = 0; i < 12; ++i) entries.push_back({"documentation" + std::to_string(100 + i) + ".txt", ""});
  AssignDosNames(entries);
  EXPECT_EQ(entries[0].dosName, "DOCUME~1.TXT");
  EXPECT_EQ(entries[8].dosName, "DOCUME~9.TXT");
  EXPECT_EQ(entries[9].dosName, "DOCUM~10.TXT");
  EXPECT_EQ(entries[11].dosName, "DOCUM~12.TXT");
}

TEST(DosNames, ComponentsResolveByDosNameThenLongName) {
  DosNameIndex index;
  for (const char* name : {"README.TXT", "readme.txt", "My Letter.doc", "README~1.TXT"}) index.Add(name);
  const auto host = [&](const std::string& typed) {
    const std::string* found = index.Find(typed);
    return found ? *found : std::string("<none>");
  };
  EXPECT_EQ(host("readme.txt"), "README.TXT");      // DOS name, any case, wins over the exact long name
  EXPECT_EQ(host("readme~1.txt"), "README~1.TXT");  // a real 8.3 name
  EXPECT_EQ(host("readme~2.txt"), "readme.txt");    // the alias of the case twin
  EXPECT_EQ(host("MY~1.DOC"), "<none>");
  EXPECT_EQ(host("MYLETT~1.DOC"), "My Letter.doc");   // alias
  EXPECT_EQ(host("my letter.DOC"), "My Letter.doc");  // long name without regard to case
  EXPECT_EQ(host("nothing"), "<none>");
  EXPECT_EQ(index.DosNameOf("readme.txt"), "README~2.TXT");
  EXPECT_EQ(index.DosNameOf("README.TXT"), "README.TXT");
  // Removing the name's owner passes it on, and renumbers the aliases.
  index.Remove("README.TXT");
  EXPECT_EQ(host("README.TXT"), "readme.txt");
  EXPECT_EQ(index.DosNameOf("readme.txt"), "readme.txt");
  EXPECT_EQ(host("readme~2.txt"), "<none>");
}

// The definition of a lookup, over every entry named: by DOS name, then the exact host name, then the
// first long name (in byte order) equal without regard to case.
std::string ReferenceLookup(const std::vector<DosDirEntry>& named, const std::string& typed) {
  const std::string upper = AnsiUpper(typed);
  for (const DosDirEntry& e : named) {
    if (AnsiUpper(e.dosName) == upper) return e.hostName;
  }
  for (const DosDirEntry& e : named) {
    if (e.hostName == AnsiToUtf8(typed)) return e.hostName;
  }
  for (const DosDirEntry& e : named) {
    std::string ansi;
    if (Utf8ToAnsi(e.hostName, ansi) && AnsiUpper(ansi) == upper) return e.hostName;
  }
  return "<none>";
}

// The index answers as the plain definition does (name every entry, then look up by DOS name, exact host
// name, long name without case), while names come and go; over random directories of look-alike names.
TEST(DosNames, IndexAgreesWithNamingEveryEntry) {
  const std::vector<std::string> pool = {"a.txt",
                                         "A.TXT",
                                         "A.txt",
                                         "a~1.txt",
                                         "A~1.TXT",
                                         "long name.txt",
                                         "LONG NAME.TXT",
                                         "longna~1.txt",
                                         "LONGNA~2.TXT",
                                         "b",
                                         "B",
                                         "b.",
                                         "caf\xC3\xA9",
                                         "CAF\xC3\x89",
                                         "x.tar.gz",
                                         "X.TAR.GZ",
                                         "\xE6\x97\xA5",
                                         ".hidden",
                                         "c+d",
                                         "C+D",
                                         "c_d~1"};
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; ++round) {
    DosNameIndex index;
    std::set<std::string> present;
    for (int step = 0; step < 12; ++step) {
      const std::string& name = pool[rng() % pool.size()];
      if (rng() % 4 == 0) {
        index.Remove(name);
        present.erase(name);
      } else {
        index.Add(name);
        present.insert(name);
      }
    }
    std::vector<DosDirEntry> named;
    for (const std::string& n : present) named.push_back({n, {}});
    AssignDosNames(named);
    ASSERT_EQ(index.Size(), named.size());
    for (const DosDirEntry& e : named) ASSERT_EQ(index.DosNameOf(e.hostName), e.dosName) << e.hostName;
    std::vector<std::string> typedNames = {"A.TXT",    "a~2.txt", "A~3.TXT", "LONG NAME.TXT", "longna~3.txt",
                                           "B",        "CAF\xC9", "X~1.GZ",  "XTAR~1.GZ",     "C_D~2",
                                           "HIDDEN~1", "c+D",     "none"};
    for (const DosDirEntry& e : named) typedNames.push_back(e.dosName);
    for (const std::string& typed : typedNames) {
      std::string expected = ReferenceLookup(named, typed);
      const std::string* found = index.Find(typed);
      EXPECT_EQ(found ? *found : std::string("<none>"), expected) << "round " << round << ", typed " << typed;
    }
  }
}

TEST(DosNames, FindFirstPatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "README", true},
      {"*", "README", true},
      {"*", "README.TXT", false},  // '*' fills the name field only
      {"*.TXT", "notes.txt", true},
      {"*.TXT", "NOTES.TX", false},
      {"*.T*", "A.TX", true},
      {"A?.TXT", "A.TXT", true},  // '?' also matches the padding
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"R*ME.TXT", "RXYZ.TXT", true},
      {"READ*.*", "READ.ME", true},
      {"????????.???", "X", true},
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      {"LONGFILENAME.HTML", "LONGFILE.HTM", true},
      {"*.*", "..", true},
      {"*", ".", true},
      {"CAF?.*", "caf\xE9.txt", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchDosPattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

}  // namespace
}  // namespace csk
