// csk t and x with several threads: the same lines in the same order, the same exit status and the same
// files as with one, over an archive with damaged members in the middle; the thread options; and the text
// of the overall progress line.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/progress.h"
#include "support/drive_map.h"
#include "support/host_files.h"
#include "support/outside_tools.h"
#include "support/test_paths.h"
#include "support/zip_builder.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

class CskThreads : public ::testing::Test {
 protected:
  fs::path Path(const std::string& name) const { return temp_.path() / name; }
  struct Result {
    int exit = -1;
    std::string out, err;
  };
  Result Csk(const std::string& arguments) {
    std::string line = ShellQuote(CSK_CLI_PATH) + " " + arguments + " </dev/null >" + ShellQuote(Path("o").string()) +
                       " 2>" + ShellQuote(Path("e").string());
    Result r;
    r.exit = RunShell(temp_.path(), line).exit;
    r.out = ReadText(Path("o"));
    r.err = ReadText(Path("e"));
    return r;
  }
  // Every file below dir with its bytes, by relative path; folders with a trailing '/'.
  static std::map<std::string, Bytes> Tree(const fs::path& dir) {
    std::map<std::string, Bytes> found;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      std::string rel = e.path().lexically_relative(dir).string();
      if (e.is_directory()) {
        found[rel + "/"] = {};
      } else {
        found[rel] = ReadFile(e.path());
      }
    }
    return found;
  }
  TempDir temp_;
  ScopedEnv drives_{"CSK_DRIVES", std::nullopt};
};

TEST_F(CskThreads, OneThreadAndEightGiveTheSameRun) {
  ZipArchive a;
  for (int i = 0; i < 60; ++i) {
    std::string name = "part" + std::to_string(i % 4) + "/file " + std::to_string(i) + ".txt";
    Bytes data = SampleText(static_cast<size_t>(i) * 1500 + 10, static_cast<uint32_t>(i));
    if (i % 3 == 0) {
      a.members.push_back(Stored(name, ""));
      a.members.back().data = data;
    } else {
      a.members.push_back(Deflated(name, data));
    }
  }
  a.members[20].crc = 0x1234;                     // decodes, wrong CRC-32: written as decoded, reported
  a.members[35].packed = Bytes{0xFF, 0xFF, 0xFF};  // damaged data: reported, nothing left
  a.members[35].crc.reset();
  a.members.push_back(Stored("part9/", ""));
  WriteFile(Path("d.zip"), BuildZip(a));

  for (const std::string command : {"t d.zip", "t -q d.zip", "x d.zip -d out", "x d.zip -j -d out",
                                    "x d.zip -d out 'part1/*' -x '*5.txt'"}) {
    SCOPED_TRACE(command);
    fs::remove_all(Path("out"));
    Result one = Csk(command + " -j 1");
    std::map<std::string, Bytes> files = command[0] == 'x' ? Tree(Path("out")) : std::map<std::string, Bytes>{};
    EXPECT_EQ(one.exit, command.find("part1") == std::string::npos ? 1 : 0) << one.err;  // no damage in part1
    for (const char* threads : {" -j 8", " --threads=3", " -j16"}) {
      SCOPED_TRACE(threads);
      fs::remove_all(Path("out"));
      Result many = Csk(command + threads);
      EXPECT_EQ(many.exit, one.exit);
      EXPECT_EQ(many.out, one.out);
      EXPECT_EQ(many.err, one.err);
      if (command[0] == 'x') {
        EXPECT_EQ(Tree(Path("out")), files);
      }
    }
  }
  Result t = Csk("t d.zip -j 8");
  EXPECT_NE(t.out.find("Tested 60 files.  Found 2 bad files."), std::string::npos) << t.out;
  Result x = Csk("x d.zip -d out -o -j 8");
  EXPECT_TRUE(fs::exists(Path("out/part2/file 18.txt")));
  EXPECT_TRUE(fs::exists(Path("out/part0/file 20.txt")));  // as decoded
  EXPECT_FALSE(fs::exists(Path("out/part3/file 35.txt")));
  EXPECT_TRUE(fs::is_directory(Path("out/part9")));
  EXPECT_NE(x.out.find("from 58 files; 2 failed."), std::string::npos) << x.out;
}

// Long folder names are seen under aliases that change as folders are made beside them: making
// "fcl-registry" renumbers the alias of "fcl-report". Each member still lands in its own folder, with any
// number of threads, also when members of the first folder come after the second was made.
TEST_F(CskThreads, MembersLandInTheirFoldersWhenAliasesChange) {
  ZipArchive a;
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("units/fcl-report/r" + std::to_string(i) + ".o");
  names.push_back("units/fcl-registry/xmlreg.o");
  names.push_back("units/fcl-report/late.o");
  names.push_back("units/fcl-reaper/first.o");  // before both in byte order: renumbers them again
  names.push_back("units/fcl-registry/later.o");
  for (const std::string& name : names) a.members.push_back(Deflated(name, ToBytes("contents of " + name)));
  WriteFile(Path("f.zip"), BuildZip(a));
  for (const char* threads : {"-j 1", "-j 8"}) {
    SCOPED_TRACE(threads);
    fs::remove_all(Path("out"));
    Result x = Csk(std::string("x f.zip -q -d out ") + threads);
    EXPECT_EQ(x.exit, 0) << x.err;
    for (const std::string& name : names) EXPECT_EQ(ReadText(Path("out/" + name)), "contents of " + name) << name;
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(Path("out"))) files += e.is_regular_file();
    EXPECT_EQ(files, names.size());
  }
}

TEST_F(CskThreads, ACountOfThreadsIsRequired) {
  ZipArchive a;
  a.members = {Stored("A.TXT", "a")};
  WriteFile(Path("a.zip"), BuildZip(a));
  for (const char* bad : {"t a.zip --threads=0", "t a.zip --threads", "t a.zip --threads=many"}) {
    SCOPED_TRACE(bad);
    Result r = Csk(bad);
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("--threads takes a count"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Csk("t a.zip -j 2").exit, 0);
}

TEST(ProgressLine, ShowsFilesBytesAndTimeLeft) {
  struct Case {
    uint64_t filesDone, filesTotal, bytesDone, bytesTotal;
    double elapsed;
    const char* text;
  } cases[] = {
      {12, 4867, 3100000, 87000000, 4.0 * 3100000 / 83900000, "12/4867 files  3.1/87.0 MB  0:04 left"},
      {0, 10, 0, 5000000, 0.0, "0/10 files  0.0/5.0 MB  -:-- left"},  // nothing done: no rate yet
      {1, 10, 1000000, 5000000, 0.0, "1/10 files  1.0/5.0 MB  -:-- left"},
      {5, 10, 2500000, 5000000, 90.0, "5/10 files  2.5/5.0 MB  1:30 left"},
      {1, 2, 1000000, 2000000, 3725.0, "1/2 files  1.0/2.0 MB  1:02:05 left"},
      {10, 10, 5000000, 5000000, 7.0, "10/10 files  5.0/5.0 MB  0:00 left"},
      {3, 6, 0, 0, 2.0, "3/6 files  0.0/0.0 MB  0:02 left"},  // empty files: by files
      {1, 4, 6000000000, 24000000000, 10.0, "1/4 files  6.0/24.0 GB  0:30 left"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::ProgressText(c.filesDone, c.filesTotal, c.bytesDone, c.bytesTotal, c.elapsed), c.text);
  }
}

}  // namespace
}  // namespace csk::test
