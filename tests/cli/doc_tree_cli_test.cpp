// The system's documentation tree through csk and back: added with its paths (links kept as links), then
// extracted into an empty folder, every file, folder and link must come back with its name, its bytes and
// its permission bits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/drive_map.h"
#include "support/host_files.h"
#include "support/outside_tools.h"
#include "support/test_paths.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

struct Node {
  char kind = 'f';  // 'f' file, 'd' folder, 'l' link
  mode_t mode = 0;  // permission bits (files and folders)
  std::string content;  // file bytes, or the link's target
};

// Every file, folder and link below root, by path relative to root.
std::map<std::string, Node> Snapshot(const fs::path& root) {
  std::map<std::string, Node> nodes;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0) continue;
    Node n;
    if (S_ISLNK(st.st_mode)) {
      n.kind = 'l';
      n.content = fs::read_symlink(p).string();
    } else if (S_ISDIR(st.st_mode)) {
      n.kind = 'd';
      n.mode = st.st_mode & 07777;
    } else if (S_ISREG(st.st_mode)) {
      n.mode = st.st_mode & 07777;
      n.content = ReadText(p);
    } else {
      continue;
    }
    nodes[p.lexically_relative(root).string()] = n;
  }
  return nodes;
}

TEST(DocTreeRoundTrip, EveryFileFolderAndLinkComesBackWithItsNameBytesAndMode) {
  const fs::path doc = "/usr/share/doc";
  if (!fs::is_directory(doc)) GTEST_SKIP() << "no /usr/share/doc on this machine";
  TempDir temp;
  ScopedEnv drives("CSK_DRIVES", std::nullopt);
  const std::string csk = ShellQuote(CSK_CLI_PATH);
  const fs::path archive = temp.path() / "doc.zip";
  ShellResult add = RunShell("/", csk + " a -q -y " + ShellQuote(archive.string()) + " usr/share/doc 2>&1");
  ASSERT_EQ(add.exit, 0) << add.output;
  fs::create_directories(temp.path() / "out");
  ShellResult x = RunShell(temp.path() / "out", csk + " x -q ../doc.zip 2>&1");
  ASSERT_EQ(x.exit, 0) << x.output;

  const auto want = Snapshot(doc);
  const auto got = Snapshot(temp.path() / "out/usr/share/doc");
  ASSERT_FALSE(want.empty());
  for (const auto& [path, node] : want) {
    auto it = got.find(path);
    ASSERT_NE(it, got.end()) << path << " did not come back";
    EXPECT_EQ(it->second.kind, node.kind) << path;
    EXPECT_EQ(it->second.mode, node.mode) << path;
    EXPECT_TRUE(it->second.content == node.content) << path << ": content differs";
  }
  EXPECT_EQ(got.size(), want.size());
}

}  // namespace
}  // namespace csk::test
