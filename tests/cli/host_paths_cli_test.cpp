// csk x writes by host paths: paths longer than any DOS path, deep archives and destinations, the stored
// Unix modes of files and folders, and stored symbolic links, which become links only when their target
// stays inside the destination. Archives come from Python's zipfile and from `zip -r -y`; what `unzip`
// makes of the same archive is set beside csk's result (asserted where the two agree, noted where not).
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

// A folder path of about 350 characters: past every DOS path, well inside the host's limit.
std::string DeepFolders(const std::string& stem) {
  std::string path;
  for (int i = 0; i < 12; ++i) path += stem + "_" + std::to_string(10 + i) + "_with_a_long_name/";
  return path;
}

// What lies at a path, the last name not followed: 'f' file, 'd' folder, 'l' link, 0 nothing.
char KindAt(const fs::path& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return 0;
  return S_ISLNK(st.st_mode) ? 'l' : S_ISDIR(st.st_mode) ? 'd' : S_ISREG(st.st_mode) ? 'f' : '?';
}

unsigned ModeAt(const fs::path& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0;
}

// A file's text, or a link's target.
std::string ContentAt(const fs::path& path) {
  if (KindAt(path) == 'l') return fs::read_symlink(path).string();
  return ReadText(path);
}

class CskHostPaths : public ::testing::Test {
 protected:
  fs::path Path(const std::string& name) const { return temp_.path() / name; }

  // csk with its arguments in dir, under umask 022 (as the expected modes of folders made on the way
  // assume), with no one to answer.
  ShellResult Csk(const fs::path& dir, const std::string& arguments) {
    return RunShell(dir, "umask 022; " + ShellQuote(CSK_CLI_PATH) + " " + arguments + " </dev/null 2>&1");
  }

  TempDir temp_;
  ScopedEnv drives_{"CSK_DRIVES", std::nullopt};
};

struct ExtractCase {
  const char* name;   // the stored name
  char stored;        // 'f' a file, 'd' a directory entry, 'l' a symbolic link (data is its target)
  unsigned mode;      // permission bits stored with it (made by Unix), 0 for none
  const char* data;   // the file's content, or the link's target
  const char* path;   // where csk writes it below the destination; "" for nowhere
  char onDisk;        // what csk leaves there: 'f', 'd' or 'l'
  unsigned diskMode;  // the mode csk gives it; 0 when not checked
  bool unzipAgrees;   // unzip leaves the same kind, mode and content there
};

// The same archive through unzip (Info-ZIP, as root), beside csk:
//   modes: unzip restores the permission bits as stored, the umask aside, and drops setuid/setgid/sticky;
//          csk does the same, and also for folders once their members are written.
//   plain.txt (made by Unix, no mode stored): unzip gives it mode 0, which no one may read; csk gives it
//          0666 less the umask, as to a member made elsewhere.
//   deep path: both write the whole path (unzip truncates only past the host's 4096 characters).
//   abs_link, sub/out_link: unzip makes the links, whose targets leave the destination; csk writes files
//          holding the target texts and says so.
//   sub/bent_link: unzip makes the link; csk does not trust a ".." after a name (a link on the way could
//          lead elsewhere) and writes a file.
//   dir_link/through.txt: neither writes through the link (unzip: "dir_link exists but is not directory").
//   ../evil.txt, /abs.txt: both leave out the ".." and the leading '/'.
const ExtractCase kCases[] = {
    {"deep/DEEP", 'f', 0644, "deep\n", "deep/DEEP", 'f', 0644, true},  // DEEP: DeepFolders + "file.txt"
    {"bin/tool", 'f', 0755, "#!/bin/sh\n", "bin/tool", 'f', 0755, true},
    {"secret", 'f', 0600, "key\n", "secret", 'f', 0600, true},
    {"suid", 'f', 04755, "setuid\n", "suid", 'f', 0755, true},
    {"plain.txt", 'f', 0, "no mode\n", "plain.txt", 'f', 0644, false},
    {"locked/", 'd', 0500, "", "locked", 'd', 0500, true},
    {"locked/inner.txt", 'f', 0644, "inner\n", "locked/inner.txt", 'f', 0644, true},
    {"private/", 'd', 0700, "", "private", 'd', 0700, true},
    {"sub/real.txt", 'f', 0644, "real\n", "sub/real.txt", 'f', 0644, true},
    {"in_link", 'l', 0777, "sub/real.txt", "in_link", 'l', 0, true},
    {"sub/up_link", 'l', 0777, "../in_link", "sub/up_link", 'l', 0, true},
    {"abs_link", 'l', 0777, "/etc/passwd", "abs_link", 'f', 0, false},
    {"sub/out_link", 'l', 0777, "../../outside", "sub/out_link", 'f', 0, false},
    {"sub/bent_link", 'l', 0777, "x/../../in_link", "sub/bent_link", 'f', 0, false},
    {"dir_link", 'l', 0777, "sub", "dir_link", 'l', 0, true},
    {"dir_link/through.txt", 'f', 0644, "through\n", "", 0, 0, true},
    {"../evil.txt", 'f', 0644, "evil\n", "evil.txt", 'f', 0644, true},
    {"/abs.txt", 'f', 0644, "abs\n", "abs.txt", 'f', 0644, true},
};

std::string Expand(const char* text) {
  std::string s = text;
  size_t at = s.find("DEEP");
  if (at != std::string::npos) s.replace(at, 4, DeepFolders("folder") + "file.txt");
  return s;
}

std::string Hex(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char u : text) {
    hex.push_back(kDigits[u >> 4]);
    hex.push_back(kDigits[u & 15]);
  }
  return hex;
}

// A Python zipfile script that writes the members listed in a file, one a line (kind, mode, name and data
// in hex after an 'x'), into the archive named: each made by Unix, its type and mode in the high half of the
// external attributes (for a mode of 0, only the DOS archive bit: zipfile itself would store 0600).
constexpr const char* kZipfileScript =
    "import sys, stat, zipfile\n"
    "types = {'f': stat.S_IFREG, 'd': stat.S_IFDIR, 'l': stat.S_IFLNK}\n"
    "z = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
    "for line in open(sys.argv[1]):\n"
    "    kind, mode, name, data = line.split()\n"
    "    info = zipfile.ZipInfo(bytes.fromhex(name).decode())\n"
    "    info.create_system = 3\n"
    "    mode = int(mode, 8)\n"
    "    info.external_attr = ((types[kind] | mode) << 16) if mode else 0x20\n"
    "    if kind == 'd': info.external_attr |= 0x10\n"
    "    z.writestr(info, bytes.fromhex(data[1:]))\n"
    "z.close()\n";

TEST_F(CskHostPaths, ModesLinksAndDeepPathsOnDiskBesideUnzip) {
  CSK_REQUIRE_TOOL("python3");
  std::string list;
  for (const ExtractCase& c : kCases) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", c.mode);
    list += std::string(1, c.stored) + " " + mode + " " + Hex(Expand(c.name)) + " x" + Hex(c.data) + "\n";
  }
  WriteText(Path("members.txt"), list);
  WriteText(Path("mk.py"), kZipfileScript);
  ASSERT_TRUE(ShellSucceeds(temp_.path(), "python3 mk.py members.txt cases.zip"));
  fs::create_directories(Path("outside"));

  // One thread, and workers that decode and write while the caller makes folders and links in order.
  for (const char* threads : {" -j 1", " -j 8"}) {
    SCOPED_TRACE(threads);
    fs::remove_all(Path("dest"));
    fs::remove_all(Path("udest"));
    ShellResult x = Csk(temp_.path(), std::string("x cases.zip -d dest") + threads);
    // The member through the link fails; three links are written as files: not everything asked was done.
    EXPECT_EQ(x.exit, 1) << x.output;
    EXPECT_NE(x.output.find("; 1 failed; 3 links written as files.\n"), std::string::npos) << x.output;
    EXPECT_NE(x.output.find(
                  "csk: abs_link: link to /etc/passwd points outside the destination; written as a file\n"),
              std::string::npos)
        << x.output;
    EXPECT_NE(
        x.output.find("dir_link/through.txt: not extracted: the folder dest/dir_link is a symbolic link"),
        std::string::npos)
        << x.output;

    bool haveUnzip = HaveTool("unzip");
    if (haveUnzip) RunShell(temp_.path(), "umask 022; unzip -q cases.zip -d udest </dev/null");
    for (const ExtractCase& c : kCases) {
      std::string path = Expand(c.path);
      SCOPED_TRACE(c.name);
      if (path.empty()) continue;
      fs::path at = Path("dest") / path;
      EXPECT_EQ(KindAt(at), c.onDisk);
      if (c.diskMode) {
        EXPECT_EQ(ModeAt(at), c.diskMode) << std::oct << ModeAt(at);
      }
      if (c.onDisk != 'd') {
        EXPECT_EQ(ContentAt(at), c.data);
      }
      if (!haveUnzip || !c.unzipAgrees) continue;
      fs::path theirs = Path("udest") / path;
      EXPECT_EQ(KindAt(theirs), KindAt(at));
      EXPECT_EQ(ModeAt(theirs), ModeAt(at)) << std::oct << ModeAt(theirs);
      if (c.onDisk != 'd') {
        EXPECT_EQ(ContentAt(theirs), ContentAt(at));
      }
    }
    // Nothing went through the link or out of the destination.
    EXPECT_FALSE(fs::exists(Path("dest/sub/through.txt")));
    EXPECT_FALSE(fs::exists(Path("evil.txt")));
    EXPECT_TRUE(fs::is_empty(Path("outside")));
    for (const char* locked : {"dest/locked", "udest/locked"}) {  // so that the folder can be removed
      std::error_code ec;
      fs::permissions(Path(locked), fs::perms::owner_all, ec);
    }
  }
}

// A tree with modes, folders and links, zipped by `zip -r -y` in a folder deeper than any DOS path, is
// listed, tested and extracted from there into a destination as deep, and comes back as it was: every
// file, folder, mode and link, except the link that leaves the tree (unzip would make that link; csk writes
// a file holding its target, and exits with 1).
TEST_F(CskHostPaths, ZippedTreeComesBackFromDeepFoldersWithModesAndLinks) {
  CSK_REQUIRE_TOOL("zip");
  fs::path work = Path(DeepFolders("work"));
  fs::create_directories(work);
  struct Item {
    const char* path;
    char kind;
    unsigned mode;
    const char* data;  // content or link target
  } items[] = {
      {"tree", 'd', 0755, ""},
      {"tree/run.sh", 'f', 0755, "#!/bin/sh\necho hi\n"},
      {"tree/notes.txt", 'f', 0644, "notes\n"},
      {"tree/keys", 'd', 0700, ""},
      {"tree/keys/id", 'f', 0600, "private\n"},
      {"tree/lib", 'd', 0755, ""},
      {"tree/lib/libx.so.1", 'f', 0644, "library\n"},
      {"tree/lib/libx.so", 'l', 0, "libx.so.1"},
      {"tree/lib/notes", 'l', 0, "../notes.txt"},
      {"tree/passwd", 'l', 0, "/etc/passwd"},
      {"tree/DEEP", 'f', 0640, "at the bottom\n"},
  };
  auto where = [](const char* path) {
    std::string s = path;
    size_t at = s.find("DEEP");
    if (at != std::string::npos) s.replace(at, 4, DeepFolders("deep") + "end.txt");
    return s;
  };
  for (const Item& item : items) {
    fs::path p = work / where(item.path);
    if (item.kind == 'd') fs::create_directories(p);
    if (item.kind == 'f') WriteText(p, item.data);
    if (item.kind == 'l') fs::create_symlink(item.data, p);
  }
  for (const Item& item : items) {  // modes once everything is in place
    if (item.kind != 'l') fs::permissions(work / where(item.path), static_cast<fs::perms>(item.mode));
  }
  ASSERT_TRUE(ShellSucceeds(work, "touch -d '2020-06-01 12:00:00' tree/keys"));
  ASSERT_TRUE(ShellSucceeds(work, "zip -r -y -q arc.zip tree"));

  ShellResult l = Csk(work, "l arc.zip");
  EXPECT_EQ(l.exit, 0) << l.output;
  ShellResult t = Csk(temp_.path(), "t " + ShellQuote((work / "arc.zip").string()));
  EXPECT_EQ(t.exit, 0) << t.output;
  for (const char* threads : {" -j 1", " -j 8"}) {
    SCOPED_TRACE(threads);
    fs::remove_all(work / "back");
    ShellResult x = Csk(temp_.path(), "x " + ShellQuote((work / "arc.zip").string()) + " -d " +
                                          ShellQuote((work / "back").string()) + threads);
    EXPECT_EQ(x.exit, 1) << x.output;
    EXPECT_NE(
        x.output.find("tree/passwd: link to /etc/passwd points outside the destination; written as a file"),
        std::string::npos)
        << x.output;
    EXPECT_NE(x.output.find("; 1 link written as a file.\n"), std::string::npos) << x.output;

    for (const Item& item : items) {
      SCOPED_TRACE(item.path);
      fs::path back = work / "back" / where(item.path);
      bool outside = std::string(item.path) == "tree/passwd";
      EXPECT_EQ(KindAt(back), outside ? 'f' : item.kind);
      if (item.kind != 'l') {
        EXPECT_EQ(ModeAt(back), item.mode) << std::oct << ModeAt(back);
      }
      if (item.kind != 'd') {
        EXPECT_EQ(ContentAt(back), item.data);
      }
    }
    // Folders get their stored times too, after their members were written.
    struct stat original, extracted;
    ASSERT_EQ(stat((work / "tree/keys").c_str(), &original), 0);
    ASSERT_EQ(stat((work / "back/tree/keys").c_str(), &extracted), 0);
    EXPECT_EQ(extracted.st_mtime, original.st_mtime);
  }
}

}  // namespace
}  // namespace csk::test
