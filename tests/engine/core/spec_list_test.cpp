// File-spec lists: wildcard expansion when a spec is added, 8.3 matching of member names, expansion into
// disk files, the option word, and allocation failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "core_fixture.h"
#include "engine/engine_errors.h"

namespace csk::test {
namespace {

using SpecLists = EngineTest;

TEST_F(SpecLists, AddSpecExpandsWildcardsIntoEightThreeFields) {
  struct Case {
    const char* spec;
    bool expand;
    const char* dir;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"*.*", true, "", "????????", "???"},
      {"*", true, "", "????????", "???"},
      {"A*.T?T", true, "", "A???????", "T?T"},
      {"readme", true, "", "README", "???"},
      {"README.", true, "", "README", ""},
      {"dir/sub\\*.txt", true, "DIR\\SUB", "????????", "TXT"},
      {"C:\\A.TXT", true, "C:", "A", "TXT"},
      {"ABCDEFGHIJ*.TEXT", true, "", "ABCDEFGH", "TEX"},
      {"README", false, "", "README", ""},
      {"C:\\DOCS\\LONGNAME.HTML", false, "C:\\DOCS", "LONGNAME", "HTM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    ScopedSpecList list(engine_);
    ASSERT_TRUE(c.expand ? engine_.AddSpec(list, c.spec) : engine_.AddExactName(list, c.spec));
    ASSERT_NE(list.head, nullptr);
    EXPECT_STREQ(list.head->dir, c.dir);
    EXPECT_STREQ(list.head->name, c.name);
    EXPECT_STREQ(list.head->ext, c.ext);
    list.Free();
    EXPECT_EQ(list.head, nullptr);
  }
}

TEST_F(SpecLists, MatchingFollowsTheEightThreeRules) {
  struct Case {
    std::vector<const char*> specs;  // added with wildcard expansion, except names starting with '='
    const char* member;
    bool matches;
  };
  const Case cases[] = {
      {{}, "ANYTHING.AT/ALL", true},
      {{"*.TXT"}, "A.TXT", true},
      {{"*.TXT"}, "DIR/C.TXT", true},
      {{"*.TXT"}, "B.DOC", false},
      {{"DIR\\*.*"}, "DIR/A.TXT", true},
      {{"DIR\\*.*"}, "A.TXT", false},
      {{"DIR\\*.*"}, "DIR\\SUB\\A.TXT", false},
      {{"=README"}, "README", true},
      {{"=README"}, "README.TXT", false},
      {{"README"}, "README.TXT", true},
      {{"README"}, "README", true},
      {{"*.txt"}, "notes.TXT", true},
      {{"*.txt"}, "NOTES.txt", true},
      // An exact name is the whole name, in any letter case and with either separator.
      {{"=LONGFILE.HTM"}, "LONGFILENAME.HTML", false},
      {{"=longfilename.html"}, "LongFileName.HTML", true},
      {{"=setup.py"}, "pkg/setup.py", false},
      {{"=pkg/setup.py"}, "PKG\\Setup.py", true},
      {{"=pkg\\setup.py"}, "pkg/setup.py", true},
      {{"=pkg/setup.py"}, "setup.py", false},
      {{"=pkg/setup.py"}, "other/pkg/setup.py", false},
      {{"=a.b.c.d"}, "A.B.C.D", true},
      {{"=a.b.c.d"}, "A.B.C.E", false},
      {{"=caf\xe9.txt"}, "CAF\xc9.TXT", true},  // 1252 letters fold too
      {{"=docs/"}, "docs/", true},
      {{"=docs/"}, "docs", false},
      {{"*.*"}, "LONGFILENAME.HTML", true},
      {{"AB??"}, "AB", true},   // '?' also matches a missing character
      {{"A?C"}, "ABC", true},
      {{"A?C"}, "AC", false},
      {{"A?C"}, "ABBC", false},
      {{"=ABC"}, "AB", false},  // a shorter name does not match a longer exact pattern
      {{"*.DOC", "*.TXT"}, "X.TXT", true},
      {{"README."}, "README.TXT", false},
      {{"README."}, "README", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    ScopedSpecList list(engine_);
    for (const char* s : c.specs) {
      bool ok = s[0] == '=' ? engine_.AddExactName(list, s + 1) : engine_.AddSpec(list, s);
      ASSERT_TRUE(ok);
    }
    EXPECT_EQ(MatchSpecs(c.member, list), c.matches);
  }
}

TEST_F(SpecLists, ExpandSpecsListsExistingFilesAndStopsAtAPatternWithoutFiles) {
  std::filesystem::create_directory(Host("DOCS"));
  Put("DOCS/ONE.TXT", ToBytes("1"));
  Put("DOCS/TWO.TXT", ToBytes("2"));
  Put("DOCS/OTHER.DOC", ToBytes("3"));
  Put("TOP.TXT", ToBytes("4"));

  // T:\TOP.TXT names the directory of "T:" (T's current directory, its root here). Entering T:\DOCS for the
  // first node must not leave T's current directory there, or the second node would look in DOCS.
  ScopedSpecList specs(engine_);
  ScopedSpecList files(engine_);
  ASSERT_TRUE(engine_.AddSpec(specs, "T:\\DOCS\\*.TXT"));
  ASSERT_TRUE(engine_.AddSpec(specs, "T:\\TOP.TXT"));
  std::string currentBefore, tBefore;
  DosGetCurrentDir(0, currentBefore);
  DosGetCurrentDir('T' - 'A' + 1, tBefore);
  engine_.ExpandSpecs(specs, files);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  std::string currentAfter, tAfter;
  DosGetCurrentDir(0, currentAfter);
  DosGetCurrentDir('T' - 'A' + 1, tAfter);
  EXPECT_EQ(currentAfter, currentBefore);
  EXPECT_EQ(tAfter, tBefore);
  std::vector<std::string> found;
  for (SpecNode* n = files.head; n; n = n->next) found.push_back(std::string(n->dir) + "\\" + n->name + "." + n->ext);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"T:\\DOCS\\ONE.TXT", "T:\\DOCS\\TWO.TXT", "T:\\TOP.TXT"}));
  files.Free();

  // A node that finds nothing ends the expansion with 2, after the files of the nodes before it.
  ASSERT_TRUE(engine_.AddSpec(specs, "T:\\DOCS\\NONE.XYZ"));
  ASSERT_TRUE(engine_.AddSpec(specs, "T:\\DOCS\\*.DOC"));
  engine_.ExpandSpecs(specs, files);
  EXPECT_EQ(engine_.LastEngineError(), kDosFileNotFound);
  int count = 0;
  for (SpecNode* n = files.head; n; n = n->next) ++count;
  EXPECT_EQ(count, 3);
  files.Free();

  // A failed allocation for a found file gives 8 and an empty list.
  ScopedSpecList one(engine_);
  ASSERT_TRUE(engine_.AddSpec(one, "T:\\DOCS\\*.TXT"));
  engine_.Memory().FailAllocation(3);  // the second file's dir text
  engine_.ExpandSpecs(one, files);
  engine_.Memory().FailAllocation(0);
  EXPECT_EQ(engine_.LastEngineError(), kErrNoMemory);
  EXPECT_EQ(files.head, nullptr);
  one.Free();

  // A directory that does not exist gives its result.
  ScopedSpecList missing(engine_);
  ASSERT_TRUE(engine_.AddSpec(missing, "T:\\NOWHERE\\*.*"));
  engine_.ExpandSpecs(missing, files);
  EXPECT_EQ(engine_.LastEngineError(), kDosPathNotFound);
  EXPECT_EQ(files.head, nullptr);
  missing.Free();

  // The failed change ends the expansion there: a later node with a directory that exists does not clear
  // the error (the files of the missing directory would be left out of an archive without a word).
  ScopedSpecList missingFirst(engine_);
  ASSERT_TRUE(engine_.AddSpec(missingFirst, "T:\\NOWHERE\\*.*"));
  ASSERT_TRUE(engine_.AddSpec(missingFirst, "T:\\DOCS\\*.TXT"));
  engine_.ExpandSpecs(missingFirst, files);
  EXPECT_EQ(engine_.LastEngineError(), kDosPathNotFound);
  EXPECT_EQ(files.head, nullptr);
}

// An exact name selects the member of that whole name and no other: deleting "setup.py" (a tagged member of
// the archive viewer, or one that csk d matched) keeps "pkg/setup.py", and a long name is not cut to 8.3.
TEST_F(SpecLists, ExactNamesSelectOnlyThoseWholeNamesInTheEngine) {
  ZipArchive a;
  for (const char* name : {"setup.py", "pkg/setup.py", "docs/LongFileName.html", "docs/LongFileName.htm",
                           "docs/LongFile.html"}) {
    ZipMember m;
    m.name = name;
    m.data = ToBytes(name);
    a.members.push_back(m);
  }
  const std::string path = PutZip("SAME.ZIP", a);
  auto names = [&] {
    std::vector<std::string> out;
    ScopedEntryList list(engine_);
    OpenAndRead(path, list);
    for (const ZipEntry* e = list.head; e; e = e->next) out.emplace_back(e->Name());
    engine_.CloseArchive();
    return out;
  };

  // Comments: the call-back is offered exactly the named members.
  std::vector<std::string> offered;
  engine_.SetMemberComment([&](const CentralFields&, const std::string& name, uint8_t*&, uint16_t&) {
    offered.push_back(name);
    return false;
  });
  {
    ScopedSpecList specs(engine_);
    ASSERT_TRUE(engine_.AddExactName(specs, "PKG\\SETUP.PY"));
    engine_.OpenArchive(path);
    engine_.RewriteComments(specs);
    EXPECT_EQ(engine_.LastEngineError(), 0);
    engine_.CloseArchive();
  }
  EXPECT_EQ(offered, (std::vector<std::string>{"pkg/setup.py"}));
  engine_.ClearCallbacks();

  // Extraction: only the named member is written.
  std::filesystem::create_directory(Host("OUT"));
  {
    ScopedSpecList specs(engine_);
    ASSERT_TRUE(engine_.AddExactName(specs, "docs/longfilename.htm"));
    engine_.OpenArchive(path);
    engine_.SetDestination("T:\\OUT");
    engine_.ExtractMatching(specs);
    EXPECT_EQ(engine_.LastEngineError(), 0);
    engine_.CloseArchive();
  }
  std::vector<std::string> written;
  for (auto& e : std::filesystem::directory_iterator(Host("OUT"))) written.push_back(e.path().filename().string());
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(ReadFile(Host("OUT") / written[0]), ToBytes("docs/LongFileName.htm"));

  // Deletion: the named members go, their namesakes in other folders and their 8.3 look-alikes stay.
  {
    ScopedSpecList specs(engine_);
    ASSERT_TRUE(engine_.AddExactName(specs, "setup.py"));
    ASSERT_TRUE(engine_.AddExactName(specs, "docs/LongFileName.html"));
    engine_.OpenArchive(path);
    engine_.DeleteMembers(specs);
    EXPECT_EQ(engine_.LastEngineError(), 0);
    engine_.CloseArchive();
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"pkg/setup.py", "docs/LongFileName.htm", "docs/LongFile.html"}));
}

TEST_F(SpecLists, OptionBitsAreIndependent) {
  EXPECT_EQ(engine_.Options(), 0x0800);
  engine_.SetOptions(kOptNameOnly);
  engine_.ClearOptions(kOptNameOnly);
  EXPECT_EQ(engine_.Options(), 0x0800);
  engine_.SetOptions(kOptKeepExtras);
  EXPECT_TRUE(engine_.TestOptions(kOptKeepExtras));
  EXPECT_FALSE(engine_.TestOptions(kOptKeepExtras | kOptKeepComments));
}

TEST_F(SpecLists, FailedAllocationsReleaseWhatWasBuilt) {
  ScopedSpecList list(engine_);
  engine_.Memory().FailAllocation(1);  // the dir text
  EXPECT_FALSE(engine_.AddSpec(list, "DIR\\*.TXT"));
  EXPECT_EQ(engine_.LastEngineError(), kErrNoMemory);
  EXPECT_EQ(list.head, nullptr);
  engine_.Memory().FailAllocation(2);  // the node
  EXPECT_FALSE(engine_.AddSpec(list, "DIR\\*.TXT"));
  EXPECT_EQ(list.head, nullptr);
  engine_.Memory().FailAllocation(0);
  EXPECT_TRUE(engine_.AddSpec(list, "DIR\\*.TXT"));
}

}  // namespace
}  // namespace csk::test
