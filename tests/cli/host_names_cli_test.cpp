// csk a with host names, from the outside: what it stores for a tree (names, paths, UTF-8 flag, made-by
// system, Unix modes, directory entries, links) is what zip -r stores for the same arguments, listed by
// Python's zipfile (black boxes; the tests skip without them); --dos-names gives the program's 8.3 names;
// modes survive extraction by unzip; update after add of a directory replaces instead of duplicating; move
// deletes what it wrote and the folders it emptied.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/outside_tools.h"
#include "support/sample_data.h"
#include "support/test_paths.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

// One member as Python's zipfile lists it.
struct Listed {
  bool utf8Flag = false;
  int system = 0;       // create_system: 0 DOS, 3 Unix
  std::string mode;     // the external attributes' high 16 bits, in octal
  bool dirBit = false;  // the DOS directory attribute
  std::string crc;
  bool operator==(const Listed& o) const = default;  // compared with zip's, the flag aside
};

std::ostream& operator<<(std::ostream& out, const Listed& l) {
  return out << "{system " << l.system << " mode " << l.mode << " dir " << l.dirBit << " crc " << l.crc
             << "}";
}

class CskHostNames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
    WriteFile(
        Path("list.py"),
        ToBytes(
            "import sys, zipfile\n"
            "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
            "    name = i.filename\n"
            "    if not i.flag_bits & 0x800:\n"  // raw bytes, as another writer may store UTF-8
            "        name = name.encode('cp437').decode('utf-8', 'replace')\n"
            "    print('%s\\t%d\\t%d\\t%o\\t%d\\t%08x' % (name, (i.flag_bits >> 11) & 1, i.create_system,\n"
            "          i.external_attr >> 16, (i.external_attr >> 4) & 1, i.CRC))\n"));
  }

  fs::path Path(const std::string& relative) const { return temp_.path() / relative; }
  void Put(const std::string& relative, const std::string& text, fs::perms perms = fs::perms(0644)) {
    fs::create_directories(Path(relative).parent_path());
    WriteFile(Path(relative), ToBytes(text));
    fs::permissions(Path(relative), perms);
  }
  ShellResult Sh(const std::string& line) { return RunShell(temp_.path(), line); }
  ShellResult Csk(const std::string& args) {
    return Sh("CSK_DRIVES=" + ShellQuote("C=/;T=" + temp_.str()) + " " + ShellQuote(CSK_CLI_PATH) + " " +
              args);
  }
  std::map<std::string, Listed> List(const std::string& zip) {
    std::map<std::string, Listed> out;
    ShellResult r = Sh("python3 list.py " + ShellQuote(zip));
    EXPECT_EQ(r.exit, 0) << r.output;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> f;
      std::istringstream fields(line);
      for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
      if (f.size() != 6) {
        ADD_FAILURE() << "unreadable listing line " << line;
        continue;
      }
      out[f[0]] = Listed{f[1] == "1", std::stoi(f[2]), f[3], f[4] == "1", f[5]};
    }
    return out;
  }

  // The tree of the add cases: names DOS cannot hold, an empty folder, links, modes.
  void MakeTree() {
    Put("tree/plain.txt", "plain\n");
    Put("tree/Case.txt", "upper\n");  // two files there, two members here
    Put("tree/case.txt", "lower\n");
    Put("tree/several.dots.in.name.tar.gz", "dots\n");
    Put("tree/with space.txt", "space\n");
    Put("tree/caf\xC3\xA9 \xC3\xBC.txt", "utf-8\n");
    Put("tree/colon:name.txt", "colon\n");
    Put("tree/lt<gt>pipe|quote\".txt", "forbidden\n");
    Put("tree/run.sh", "#!/bin/sh\necho run\n", fs::perms(0755));
    Put("tree/ro.txt", "read only\n", fs::perms(0444));
    Put("tree/sub/inner/deep.txt", "deep\n");
    fs::create_directories(Path("tree/emptydir"));
    fs::create_symlink("plain.txt", Path("tree/link"));
    fs::create_symlink("sub", Path("tree/dirlink"));
    // A path of more than 300 characters, far past what a DOS path holds.
    std::string deep = "deep";
    for (int i = 0; i < 12; ++i) deep += "/a-folder-name-of-thirty-chars" + std::to_string(i % 10);
    Put(deep + "/the file at the bottom.txt", "bottom\n");
    ASSERT_GT(deep.size(), 300u);
  }

  TempDir temp_;
};

TEST_F(CskHostNames, AddStoresWhatZipStoresForTheSameArguments) {
  CSK_REQUIRE_TOOL("zip");
  MakeTree();
  const std::string abs = temp_.str();
  struct Case {
    const char* name;
    std::string cskArgs;
    std::string zipArgs;
  } cases[] = {
      {"relative tree", "tree", "-r tree"},
      {"./ dropped", "./tree", "-r ./tree"},
      {"absolute without its leading slash", abs + "/tree", "-r " + abs + "/tree"},
      {"links stored as links", "-y tree", "-r -y tree"},
      {"names only", "-j tree/sub", "-r -j tree/sub"},
      {"a file and an empty folder", "tree/plain.txt tree/emptydir", "-r tree/plain.txt tree/emptydir"},
      {"a path of 300 characters and more", "deep", "-r deep"},
      {"-p changes nothing", "-p tree", "-r tree"},
      // zip keeps "tree//sub/..."; csk drops the repeated slash, as "./" is dropped.
      {"repeated slashes dropped", "tree//sub", "-r tree/sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("csk.zip"));
    fs::remove(Path("zip.zip"));
    ShellResult a = Csk("a -q csk.zip " + c.cskArgs);
    ASSERT_EQ(a.exit, 0) << a.output;
    ASSERT_EQ(Sh("zip -q zip.zip " + c.zipArgs).exit, 0);
    std::map<std::string, Listed> ours = List("csk.zip"), theirs = List("zip.zip");
    ASSERT_FALSE(ours.empty());
    for (auto& [name, listed] : ours) {
      bool ascii = true;
      for (unsigned char ch : name) ascii = ascii && ch < 0x80;
      EXPECT_EQ(listed.utf8Flag, !ascii) << name;
      EXPECT_EQ(listed.system, 3) << name;
      listed.utf8Flag = false;
    }
    for (auto& [name, listed] : theirs) listed.utf8Flag = false;
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(UnzipTest(Path("csk.zip")), "");
  }
}

TEST_F(CskHostNames, DosNamesGiveTheProgramsNames) {
  Put("in/longfilename.text", "long\n");
  Put("in/plain.txt", "plain\n");
  Put("in/caf\xC3\xA9.txt", "accent\n");
  ShellResult a = Csk("a -q --dos-names d.zip in");
  ASSERT_EQ(a.exit, 0) << a.output;
  std::map<std::string, Listed> listed = List("d.zip");
  std::vector<std::string> names;
  for (const auto& [name, l] : listed) {
    names.push_back(name);
    EXPECT_EQ(l.system, 0) << name;  // made by DOS, no mode
    EXPECT_EQ(l.mode, "0") << name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"CAF\xC3\x89.TXT", "LONGFI~1.TEX", "PLAIN.TXT"}));
}

TEST_F(CskHostNames, ModesSurviveExtractionByUnzip) {
  CSK_REQUIRE_TOOL("unzip");
  Put("tool/run.sh", "#!/bin/sh\necho run\n", fs::perms(0750));
  Put("tool/secret.txt", "only mine\n", fs::perms(0600));
  ASSERT_EQ(Csk("a -q m.zip tool").exit, 0);
  ASSERT_EQ(Sh("unzip -q m.zip -d out").exit, 0);
  struct stat st;
  ASSERT_EQ(stat(Path("out/tool/run.sh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  ASSERT_EQ(stat(Path("out/tool/secret.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CskHostNames, UpdateAndFreshenOfAnAddedFolderMatchWholeStoredNames) {
  Put("docs/a/readme.txt", "old a\n");
  Put("docs/b/readme.txt", "old b\n");  // the same file name in another folder
  ASSERT_EQ(Csk("a -q x.zip docs").exit, 0);
  const std::map<std::string, Listed> added = List("x.zip");
  ASSERT_EQ(added.size(), 5u);  // docs/, docs/a/, docs/a/readme.txt, docs/b/, docs/b/readme.txt

  ShellResult u = Csk("u -q x.zip docs");
  EXPECT_EQ(u.exit, 0) << u.output;
  EXPECT_EQ(List("x.zip"), added);  // nothing newer, nothing new: unchanged

  Put("docs/b/readme.txt", "new b\n");
  fs::last_write_time(Path("docs/b/readme.txt"),
                      fs::last_write_time(Path("docs/a/readme.txt")) + std::chrono::hours(1));
  Put("docs/c.txt", "new file\n");
  ShellResult f = Csk("f -q x.zip docs");
  EXPECT_EQ(f.exit, 0) << f.output;
  EXPECT_EQ(List("x.zip").size(), 5u);  // freshen adds nothing
  u = Csk("u -q x.zip docs");
  EXPECT_EQ(u.exit, 0) << u.output;
  std::map<std::string, Listed> updated = List("x.zip");
  EXPECT_EQ(updated.size(), 6u);
  EXPECT_EQ(updated["docs/a/readme.txt"], added.at("docs/a/readme.txt"));
  EXPECT_NE(updated["docs/b/readme.txt"].crc, added.at("docs/b/readme.txt").crc);
  EXPECT_EQ(updated.count("docs/c.txt"), 1u);
  ShellResult p = Csk("p x.zip docs/b/readme.txt");
  EXPECT_EQ(p.output, "new b\n");
}

TEST_F(CskHostNames, MoveTakesTheFilesWrittenAndTheFoldersItEmptied) {
  Put("docs/a/one.txt", "one\n");
  Put("docs/b/two.txt", "two\n");
  ASSERT_EQ(Csk("a -q x.zip docs/b/two.txt").exit, 0);
  ShellResult m = Csk("m -q x.zip docs");
  EXPECT_EQ(m.exit, 1) << m.output;  // docs/b/two.txt is a member already: not added, so kept
  EXPECT_NE(m.output.find("1 files were not added"), std::string::npos) << m.output;
  EXPECT_FALSE(fs::exists(Path("docs/a")));
  EXPECT_TRUE(fs::exists(Path("docs/b/two.txt")));
  EXPECT_EQ(List("x.zip").size(), 5u);  // docs/b/two.txt, docs/, docs/a/, docs/a/one.txt, docs/b/
}

}  // namespace
}  // namespace csk::test
