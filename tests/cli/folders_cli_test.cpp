// csk x recreates the stored folders below the destination: every name made safe first (no root, no drive,
// no "..", never through a symbolic link the name would add), directory entries made as folders, members
// of one bare name in different folders kept apart; -j gives every member its bare name in the destination.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

#include "support/drive_map.h"
#include "support/host_files.h"
#include "support/outside_tools.h"
#include "support/test_paths.h"
#include "support/zip_builder.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

bool IsDirectoryName(const std::string& name) { return !name.empty() && name.back() == '/'; }

class CskFolders : public ::testing::Test {
 protected:
  fs::path Path(const std::string& name) const { return temp_.path() / name; }

  ShellResult Csk(const std::string& arguments) {
    return RunShell(temp_.path(), ShellQuote(CSK_CLI_PATH) + " " + arguments + " </dev/null 2>&1");
  }

  // Every file and folder below dir, relative, folders with a trailing '/'; links are listed as "->NAME".
  static std::set<std::string> Tree(const fs::path& dir) {
    std::set<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      std::string rel = e.path().lexically_relative(dir).string();
      if (e.is_symlink()) {
        found.insert("->" + rel);
      } else {
        found.insert(e.is_directory() ? rel + "/" : rel);
      }
    }
    return found;
  }

  TempDir temp_;
  ScopedEnv drives_{"CSK_DRIVES", std::nullopt};
};

struct NameCase {
  const char* stored;    // the member's name in the archive
  const char* written;   // where x writes it below the destination, or "" for nowhere
  bool dropped = false;  // a root, a drive or ".." is left out, and said so
};

const NameCase kNames[] = {
    {"docs/guide/intro.txt", "docs/guide/intro.txt"},
    {"docs/README", "docs/README"},
    {"src/README", "src/README"},  // the same bare name in another folder
    {"empty/dir/", "empty/dir/"},  // a directory entry: a folder, nothing else
    {"../evil", "evil", true},
    {"a/../../b/evil2", "a/b/evil2", true},
    {"/abs/path", "abs/path", true},
    {"C:\\x", "x", true},
    {"D:\\win\\sys.ini", "win/sys.ini", true},
    {"linked/inside.txt", ""},  // linked is a symbolic link in the destination to a folder outside
    {"./dot/./file", "dot/file"},
};

TEST_F(CskFolders, StoredFoldersAreRecreatedBelowTheDestinationAndNeverLeaveIt) {
  ZipArchive a;
  for (size_t i = 0; i < std::size(kNames); ++i) {
    ZipMember m;
    m.name = kNames[i].stored;
    if (!IsDirectoryName(m.name)) m.data = ToBytes("member " + std::to_string(i) + "\n");
    a.members.push_back(m);
  }
  WriteFile(Path("f.zip"), BuildZip(a));
  fs::create_directories(Path("dest"));
  fs::create_directories(Path("outside"));
  fs::create_directory_symlink(Path("outside"), Path("dest/linked"));

  ShellResult x = Csk("x f.zip -d dest");
  // The member under the link fails; everything else is written.
  EXPECT_EQ(x.exit, 1) << x.output;
  EXPECT_NE(x.output.find("linked/inside.txt: not extracted: the folder dest/linked is a symbolic link"),
            std::string::npos)
      << x.output;
  EXPECT_NE(x.output.find("; 1 failed.\n"), std::string::npos) << x.output;
  EXPECT_TRUE(fs::is_empty(Path("outside")));
  EXPECT_TRUE(fs::is_empty(Path("dest/empty/dir")));

  std::set<std::string> expected = {"->linked"};
  for (size_t i = 0; i < std::size(kNames); ++i) {
    const NameCase& c = kNames[i];
    SCOPED_TRACE(c.stored);
    std::string written = c.written;
    EXPECT_EQ(x.output.find(std::string("csk: ") + c.stored + ": a drive, a leading '/' or '..'") !=
                  std::string::npos,
              c.dropped)
        << x.output;
    if (written.empty()) continue;
    // Each folder on the way is there too.
    for (size_t at = written.find('/'); at != std::string::npos && at + 1 < written.size();
         at = written.find('/', at + 1)) {
      expected.insert(written.substr(0, at + 1));
    }
    expected.insert(written);
    if (written.back() != '/') {
      EXPECT_EQ(ReadText(Path("dest") / written), "member " + std::to_string(i) + "\n");
    }
  }
  EXPECT_EQ(Tree(Path("dest")), expected);
  // Nothing beside the destination: "../evil" did not climb out of it.
  EXPECT_FALSE(fs::exists(Path("evil")));
  EXPECT_FALSE(fs::exists(temp_.path().parent_path() / "evil"));
}

// A file where a member wants a folder fails that member alone; a second run over existing folders finds
// them and asks before replacing the files in them.
TEST_F(CskFolders, ExistingFoldersAreUsedAndAFileInTheWayFailsItsMember) {
  ZipArchive a;
  for (const char* name : {"pkg/one.txt", "pkg/sub/two.txt", "plain/three.txt"}) {
    ZipMember m;
    m.name = name;
    m.data = ToBytes(std::string("contents of ") + name);
    a.members.push_back(m);
  }
  WriteFile(Path("e.zip"), BuildZip(a));
  fs::create_directories(Path("dest/pkg"));
  WriteFile(Path("dest/plain"), ToBytes("a file, not a folder"));
  ShellResult x = Csk("x e.zip -d dest");
  EXPECT_EQ(x.exit, 1) << x.output;
  EXPECT_NE(x.output.find("plain/three.txt: not extracted: dest/plain exists and is not a folder"),
            std::string::npos)
      << x.output;
  EXPECT_EQ(ReadText(Path("dest/pkg/sub/two.txt")), "contents of pkg/sub/two.txt");
  EXPECT_EQ(ReadText(Path("dest/plain")), "a file, not a folder");

  WriteFile(Path("dest/pkg/one.txt"), ToBytes("mine"));
  ShellResult again = Csk("x e.zip -d dest pkg/*");
  EXPECT_EQ(again.exit, 1) << again.output;
  EXPECT_NE(again.output.find("dest/pkg/one.txt exists; use -o to overwrite."), std::string::npos) << again.output;
  EXPECT_EQ(ReadText(Path("dest/pkg/one.txt")), "mine");
}

// -j: the bare names in the destination, as before folders were recreated; members of one bare name meet
// there, and the second is asked about like any existing file.
TEST_F(CskFolders, JunkingFoldersWritesBareNamesIntoTheDestination) {
  ZipArchive a;
  for (const char* name : {"docs/README", "src/README", "deep/er/file.txt", "a/dir/"}) {
    ZipMember m;
    m.name = name;
    if (!IsDirectoryName(name)) m.data = ToBytes(std::string("contents of ") + name);
    a.members.push_back(m);
  }
  WriteFile(Path("j.zip"), BuildZip(a));
  ShellResult x = Csk("x j.zip -d dest -j");
  EXPECT_EQ(x.exit, 1) << x.output;  // the second README is kept out
  EXPECT_NE(x.output.find("; 1 skipped."), std::string::npos) << x.output;
  EXPECT_EQ(Tree(Path("dest")), (std::set<std::string>{"README", "file.txt"}));
  EXPECT_EQ(ReadText(Path("dest/README")), "contents of docs/README");
  ShellResult over = Csk("x j.zip -d dest --junk-paths -o");
  EXPECT_EQ(over.exit, 0) << over.output;
  EXPECT_EQ(ReadText(Path("dest/README")), "contents of src/README");
}

}  // namespace
}  // namespace csk::test
