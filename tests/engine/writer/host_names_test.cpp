// The writer's host-name option: with it off, an add writes the bytes it wrote before the option existed
// (a stored copy of such an archive); with it on, the names the walk of host arguments gives (slashes, ".",
// leading "..", names only, links followed or kept, a link loop, a link to nothing, a missing argument).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "writer_fixture.h"

namespace csk::test {
namespace {

class HostNames : public WriterTest {};

Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Written by the writer before host names existed (csk a -m store, names only, drive stripped) from the
// five files of the test below, each stamped 2020-01-02 03:04:06: 8.3 names and aliases, an upper-cased
// 1252 name flagged as UTF-8, made by DOS, the archive attribute alone.
const char kDosArchive[] =
    "504b03040a00000000008318225097f4ec242100000021000000080000004e4f54452e54585441206e6f7465206f66207468"
    "6520746573742e0a5365636f6e64206c696e652e0a504b03040a000000000083182250ec709f3a0a0000000a0000000c0000"
    "004c4f4e4746497e312e5445586c6f6e67206e616d650a504b03040a000008000083182250b15c6805070000000700000009"
    "000000434146c3892e545854616363656e740a504b03040a0000000000831822500000000000000000000000000600000045"
    "4d5054592e504b03040a000000000083182250bca2e6b213000000130000000600000052554e2e534823212f62696e2f7368"
    "0a6563686f2072756e0a504b010214000a00000000008318225097f4ec242100000021000000080000000000000000002000"
    "0000000000004e4f54452e545854504b010214000a000000000083182250ec709f3a0a0000000a0000000c00000000000000"
    "000020000000470000004c4f4e4746497e312e544558504b010214000a000008000083182250b15c68050700000007000000"
    "09000000000000000000200000007b000000434146c3892e545854504b010214000a00000000008318225000000000000000"
    "00000000000600000000000000000020000000a9000000454d5054592e504b010214000a000000000083182250bca2e6b213"
    "000000130000000600000000000000000020000000cd00000052554e2e5348504b050600000000050005000f010000040100"
    "000000";

TEST_F(HostNames, OffTheWriterWritesTheBytesItWroteBefore) {
  SetOptionWord(kOptStripParent | kOptNameOnly | kOptStripDrive);
  const std::pair<const char*, const char*> files[] = {
      {"NOTE.TXT", "A note of the test.\nSecond line.\n"},
      {"longfilename.text", "long name\n"},
      {"caf\xC3\xA9.txt", "accent\n"},
      {"EMPTY", ""},
      {"run.sh", "#!/bin/sh\necho run\n"},
  };
  constexpr DosDateTime kStamp = (((2020 - 1980) << 9 | 1 << 5 | 2) << 16) | (3 << 11 | 4 << 5 | 6 / 2);
  std::vector<std::string> paths;
  for (const auto& [name, text] : files) {
    Source(name, ToBytes(text));
    std::string dos;
    ASSERT_EQ(HostToDosPath(Host(name).string(), dos), 0) << name;
    DosFile f;
    ASSERT_EQ(DosOpen(dos, DosAccess::kReadWrite, f), 0);
    ASSERT_EQ(DosSetFileTime(f, kStamp), 0);
    DosClose(f);
    paths.push_back(dos);
  }
  ASSERT_EQ(Zip("T:\\GOLD.ZIP", paths, MethodPreference::kStore), 0);
  EXPECT_EQ(ReadFile(Host("GOLD.ZIP")), FromHex(kDosArchive));
}

TEST_F(HostNames, TheWalkStoresArgumentsAsGivenMadeRelative) {
  const std::string root = Host("top").parent_path().string() + "/";  // absolute
  const std::string base = root.substr(1);                            // as stored
  Source("top/f.txt", ToBytes("f"));
  Source("top/sub/g.txt", ToBytes("g"));
  std::filesystem::create_symlink("f.txt", Host("top/link"));
  std::filesystem::create_symlink("..", Host("top/sub/up"));         // a loop back to top
  std::filesystem::create_symlink("missing", Host("top/sub/gone"));  // leads nowhere
  const std::string t = base + "top/";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool nameOnly, storeLinks;
    std::vector<std::string> stored;
  } cases[] = {
      {"a file", {root + "top/f.txt"}, false, false, {t + "f.txt"}},
      {"repeated slashes, . and a double leading slash",
       {"/" + root + "top//sub/./g.txt"},
       false,
       false,
       {t + "sub/g.txt"}},
      {"an inner .. kept, as zip keeps it", {root + "top/sub/../f.txt"}, false, false, {t + "sub/../f.txt"}},
      {"a folder: its entry, then what is below it in byte order; the loop not entered again",
       {root + "top"},
       false,
       false,
       {t, t + "f.txt", t + "link", t + "sub/", t + "sub/g.txt"}},
      {"links kept as links, the one to nothing too",
       {root + "top/"},
       false,
       true,
       {t, t + "f.txt", t + "link", t + "sub/", t + "sub/g.txt", t + "sub/gone", t + "sub/up"}},
      {"names only: no folder entries", {root + "top"}, true, false, {"f.txt", "link", "g.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetOptionWord(kOptStripParent | (c.nameOnly ? kOptNameOnly : 0));
    engine_.SetHostNames(true);
    engine_.SetStoreLinks(c.storeLinks);
    std::vector<HostSource> sources;
    std::string failed;
    engine_.ExpandHostArguments(c.arguments, sources, failed);
    EXPECT_EQ(engine_.LastEngineError(), 0) << failed;
    std::vector<std::string> stored;
    for (const HostSource& s : sources) stored.push_back(s.storedName);
    EXPECT_EQ(stored, c.stored);
  }

  // A leading ".." goes (the path here is relative to the working directory, from wherever it is).
  SetOptionWord(kOptStripParent);
  std::vector<HostSource> sources;
  std::string failed;
  std::string up = std::filesystem::relative(Host("top/f.txt"), "/").string();
  for (auto at = std::filesystem::current_path(); at != at.root_path(); at = at.parent_path())
    up = "../" + up;
  engine_.ExpandHostArguments({up}, sources, failed);
  ASSERT_EQ(sources.size(), 1u) << up;
  EXPECT_EQ(sources[0].storedName, t + "f.txt");

  // An argument that names nothing ends the walk with its path.
  engine_.ExpandHostArguments({root + "top/f.txt", root + "nothing"}, sources, failed);
  EXPECT_EQ(engine_.LastEngineError(), kDosFileNotFound);
  EXPECT_EQ(failed, root + "nothing");
}

}  // namespace
}  // namespace csk::test
