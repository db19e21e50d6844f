// csk's writing commands from the outside: archives it writes, at every level, test ok with unzip, Python's
// zipfile and 7zz (black boxes; a check skips when its tool is absent); rewrites keep the members of archives
// written by other programs intact; freshen, update and move follow the zip dialog's rules; a process killed
// during a rewrite never loses the old archive; and random file sets and options survive a round trip.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>

#include "support/host_files.h"
#include "support/outside_tools.h"
#include "support/sample_data.h"
#include "support/test_paths.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

using Ran = ShellResult;

class CskWriter : public ::testing::Test {
 protected:
  fs::path Path(const std::string& relative) const { return temp_.path() / relative; }

  // Runs a shell line in the temporary directory; stdout and stderr together.
  Ran Sh(const std::string& line) { return RunShell(temp_.path(), line); }
  // csk sees the temporary directory as drive T:, so that its paths do not go through the short names
  // generated for the crowded temporary directory above it.
  Ran Csk(const std::string& args) {
    return Sh("CSK_DRIVES=" + ShellQuote("C=/;T=" + temp_.str()) + " " + ShellQuote(CSK_CLI_PATH) + " " +
              args);
  }

  void Put(const std::string& relative, const Bytes& data) {
    fs::create_directories(Path(relative).parent_path());
    WriteFile(Path(relative), data);
  }

  // The archive tests ok with every outside tool that is here, and Python reads back exactly the expected
  // member bytes (by member name).
  void ExpectInteroperable(const std::string& zip, const std::map<std::string, Bytes>& expected) {
    if (HaveTool("unzip")) {
      EXPECT_EQ(UnzipTest(Path(zip)), "");
    }
    if (HaveTool("7zz")) {
      EXPECT_EQ(SevenZipTest(Path(zip)), "");
    }
    if (HaveTool("python3")) {
      ZipfileRead read = ReadWithZipfile(Path(zip));
      ASSERT_EQ(read.error, "");
      for (const auto& [name, bytes] : read.members) {
        auto it = expected.find(name);
        if (it == expected.end()) {
          ADD_FAILURE() << "unexpected member " << name;
          continue;
        }
        EXPECT_EQ(bytes, it->second) << name;
      }
      EXPECT_EQ(read.members.size(), expected.size());
    }
    Ran t = Csk("t " + ShellQuote(zip));
    EXPECT_EQ(t.exit, 0) << t.output;
  }

  TempDir temp_;
};

TEST_F(CskWriter, ArchivesAtEveryLevelTestOkWithOutsideTools) {
  Bytes repetitive(100000, 'r');
  for (size_t i = 0; i < repetitive.size(); i += 777) repetitive[i] = 's';
  std::map<std::string, Bytes> inputs = {
      {"IN/TEXT.TXT", SampleText(120000, 1)},
      {"IN/RANDOM.BIN", RandomBytes(30000, 2)},
      {"IN/EMPTY.DAT", {}},
      {"IN/ONE.DAT", {'1'}},
      {"IN/A16383.DAT", SampleText(16383, 3)},
      {"IN/A16384.DAT", SampleText(16384, 4)},
      {"IN/A16385.DAT", SampleText(16385, 5)},
      {"IN/REPEAT.DAT", repetitive},
      {"IN/SUB/DEEP.TXT", SampleText(999, 6)},
  };
  for (auto& [name, data] : inputs) Put(name, data);
  for (const char* options : {"-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-m store"}) {
    SCOPED_TRACE(options);
    fs::remove(Path("level.zip"));
    Ran a = Csk(std::string("a level.zip -p ") + options + " IN");
    ASSERT_EQ(a.exit, 0) << a.output;
    std::map<std::string, Bytes> members = inputs;
    members["IN/"] = {};  // the folders walked have entries of their own
    members["IN/SUB/"] = {};
    ExpectInteroperable("level.zip", members);
  }
}

TEST_F(CskWriter, RewritesKeepMembersOfArchivesFromOtherProgramsIntact) {
  CSK_REQUIRE_TOOL("zip");  // zip and python3 make the fixtures
  CSK_REQUIRE_TOOL("python3");
  Put("src/alpha.txt", SampleText(5000, 11));
  Put("src/beta.bin", RandomBytes(3000, 12));
  Put("ADD.TXT", SampleText(2000, 13));
  std::map<std::string, Bytes> base = {{"src/alpha.txt", SampleText(5000, 11)},
                                       {"src/beta.bin", RandomBytes(3000, 12)}};
  std::string longName = "dir/" + std::string(100, 'L') + ".txt";

  struct Maker {
    const char* name;
    std::string line;  // writes other.zip
    std::map<std::string, Bytes> members;
  } makers[] = {
      // Local extra fields of other lengths than the central ones.
      {"zip -r", "zip -q -r -D other.zip src", base},
      // Data descriptors: written to a stream that cannot seek.
      {"zipfile to a pipe",
       "python3 -c " +
           ShellQuote("import sys, zipfile\n"
                      "z = zipfile.ZipFile(sys.stdout.buffer, 'w', zipfile.ZIP_DEFLATED)\n"
                      "for n in ['src/alpha.txt', 'src/beta.bin']: z.write(n)\n"
                      "z.close()\n") +
           " | cat > other.zip",
       base},
      // Data descriptors again (without the 64-bit records zip adds by default when it cannot seek).
      {"zip from a pipe",
       "cat src/alpha.txt | zip -q -fz- - - | cat > other.zip",
       {{"-", SampleText(5000, 11)}}},
      // A program before the first member, with the offsets adjusted.
      {"self-extractor",
       "zip -q -r -D plain.zip src && head -c 4000 /dev/urandom > other.zip && cat plain.zip >> "
       "other.zip && zip -q -A other.zip",
       base},
      {"long names",
       "python3 -c " + ShellQuote("import zipfile\n"
                                  "z = zipfile.ZipFile('other.zip', 'w')\n"
                                  "z.write('src/alpha.txt')\n"
                                  "z.writestr('" +
                                  longName +
                                  "', 'long-named member')\n"
                                  "z.close()\n"),
       {{"src/alpha.txt", SampleText(5000, 11)}, {longName, ToBytes("long-named member")}}},
  };
  for (Maker& m : makers) {
    SCOPED_TRACE(m.name);
    fs::remove(Path("other.zip"));
    ASSERT_EQ(Sh(m.line).exit, 0);
    ExpectInteroperable("other.zip", m.members);
    std::string first = m.members.begin()->first;

    Ran a = Csk("a other.zip ADD.TXT");
    ASSERT_EQ(a.exit, 0) << a.output;
    m.members["ADD.TXT"] = SampleText(2000, 13);
    ExpectInteroperable("other.zip", m.members);

    Ran c = Csk("c other.zip " + ShellQuote(first) + " 'a member comment'");
    ASSERT_EQ(c.exit, 0) << c.output;
    ExpectInteroperable("other.zip", m.members);

    Ran d = Csk("d other.zip ADD.TXT");
    ASSERT_EQ(d.exit, 0) << d.output;
    m.members.erase("ADD.TXT");
    ExpectInteroperable("other.zip", m.members);

    Ran z = Csk("z other.zip < ADD.TXT");
    ASSERT_EQ(z.exit, 0) << z.output;
    ExpectInteroperable("other.zip", m.members);
    Ran comments = Sh("python3 -c " +
                      ShellQuote("import sys, zipfile\n"
                                 "z = zipfile.ZipFile('other.zip')\n"
                                 "print(z.comment == open('ADD.TXT', 'rb').read())\n"
                                 "print(z.getinfo(sys.argv[1]).comment)\n") +
                      " " + ShellQuote(first));
    EXPECT_EQ(comments.output, "True\nb'a member comment'\n");
  }
}

TEST_F(CskWriter, FreshenUpdateAndMoveFollowTheDialogRules) {
  Put("one.txt", SampleText(1000, 1));
  Put("two.txt", SampleText(1000, 2));
  ASSERT_EQ(Csk("a arc.zip one.txt two.txt").exit, 0);
  Bytes before = ReadFile(Path("arc.zip"));
  auto later = fs::last_write_time(Path("one.txt")) + std::chrono::hours(1);

  // Members are matched by their whole stored names. Freshen with nothing newer changes nothing; with one.txt newer, only it is replaced; new files are
  // never added.
  Put("three.txt", SampleText(500, 3));
  Ran f = Csk("f arc.zip one.txt two.txt three.txt");
  ASSERT_EQ(f.exit, 0) << f.output;
  EXPECT_EQ(ReadFile(Path("arc.zip")), before);
  Put("one.txt", SampleText(3000, 9));
  fs::last_write_time(Path("one.txt"), later);
  f = Csk("f arc.zip one.txt two.txt three.txt");
  ASSERT_EQ(f.exit, 0) << f.output;
  ExpectInteroperable("arc.zip", {{"one.txt", SampleText(3000, 9)}, {"two.txt", SampleText(1000, 2)}});

  // Update: freshen, then add what matched no member.
  Ran u = Csk("u arc.zip one.txt two.txt three.txt");
  ASSERT_EQ(u.exit, 0) << u.output;
  ExpectInteroperable("arc.zip", {{"one.txt", SampleText(3000, 9)},
                                  {"two.txt", SampleText(1000, 2)},
                                  {"three.txt", SampleText(500, 3)}});
  EXPECT_NE(Csk("f missing.zip one.txt").output.find("not found"), std::string::npos);

  // Move deletes only the sources of members written in this run: two.txt is already a member.
  Put("four.txt", SampleText(700, 4));
  Ran m = Csk("m arc.zip four.txt two.txt");
  ASSERT_EQ(m.exit, 1) << m.output;  // two.txt was not added: the run did not do all it was asked
  EXPECT_NE(m.output.find("1 files were not added"), std::string::npos) << m.output;
  EXPECT_NE(m.output.find("1 files were MOVED"), std::string::npos) << m.output;
  EXPECT_FALSE(fs::exists(Path("four.txt")));
  EXPECT_TRUE(fs::exists(Path("two.txt")));
  ExpectInteroperable("arc.zip", {{"one.txt", SampleText(3000, 9)},
                                  {"two.txt", SampleText(1000, 2)},
                                  {"three.txt", SampleText(500, 3)},
                                  {"four.txt", SampleText(700, 4)}});
}

TEST_F(CskWriter, FailuresAreExplainedAndLeaveTheArchive) {
  Put("one.txt", SampleText(1000, 1));
  ASSERT_EQ(Csk("a arc.zip one.txt").exit, 0);
  Bytes before = ReadFile(Path("arc.zip"));
  struct Case {
    const char* args;
    int exit;
    const char* says;
  } cases[] = {
      {"a arc.zip missing.txt", 2, "was not found"},
      {"a arc.zip -m bogus one.txt", 2, "unknown method"},
      {"a arc.zip -T 0 one.txt", 2, "-T takes a number of threads"},
      {"d arc.zip NONE.*", 1, "No member matches"},
      {"c arc.zip NONE.TXT text", 1, "has no member"},
      {"a arc.zip", 2, "at least one file"},
  };
  for (const Case& c : cases) {
    Ran r = Csk(c.args);
    EXPECT_EQ(r.exit, c.exit) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    EXPECT_EQ(ReadFile(Path("arc.zip")), before) << c.args;
  }
  // An interrupted rewrite's work file: a warning with the way back, and no rewrite.
  WriteFile(Path("arc.!!!"), ToBytes("maybe the only copy"));
  Ran r = Csk("d arc.zip ONE.TXT");
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.output.find("rename"), std::string::npos) << r.output;
  EXPECT_EQ(ReadFile(Path("arc.!!!")), ToBytes("maybe the only copy"));
  EXPECT_EQ(ReadFile(Path("arc.zip")), before);
}

// An archive whose host name has several dots: csk hands it to the engine under its long name (its DOS name
// is an alias, BACKUP~1.ZIP), so the engine's temporary name is backup.!!!, the long name up to its first
// dot. csk warns exactly when that file blocks the rewrite, for an existing and for a new archive, and a
// reading command warns about the same file; files of other names are neither warned about nor in the way.
TEST_F(CskWriter, WarnsExactlyWhenTheTemporaryCopyBlocksTheRewrite) {
  Put("one.txt", SampleText(1000, 1));
  Put("two.txt", SampleText(900, 2));
  ASSERT_EQ(Csk("a backup.2024.zip one.txt").exit, 0);
  const Bytes archive = ReadFile(Path("backup.2024.zip"));
  struct Case {
    const char* workFile;
    bool blocks;
  } cases[] = {
      {"backup.!!!", true},
      {"BACKUP.!!!", true},        // the same DOS name in other letters
      {"backup.2024.!!!", false},  // the long name up to its last dot
      {"BACKUP~1.!!!", false},     // the alias's base name: not the spelling csk gives the engine
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.workFile);
    const Bytes copy = ToBytes("an earlier rewrite's copy");
    WriteFile(Path(c.workFile), copy);

    Ran list = Csk("l backup.2024.zip");
    EXPECT_EQ(list.exit, 0) << list.output;
    EXPECT_EQ(list.output.find("warning:") != std::string::npos, c.blocks) << list.output;

    Ran add = Csk("a backup.2024.zip two.txt");
    bool warned = add.output.find("warning:") != std::string::npos;
    bool refused = add.exit == 2 && ReadFile(Path("backup.2024.zip")) == archive;
    EXPECT_EQ(refused, c.blocks) << add.output;
    EXPECT_EQ(warned, refused) << add.output;
    if (c.blocks) {
      EXPECT_NE(add.output.find("rename"), std::string::npos) << add.output;
    }

    fs::remove(Path("backup.2024.zip"));
    Ran create = Csk("a backup.2024.zip two.txt");
    warned = create.output.find("warning:") != std::string::npos;
    refused = create.exit == 2;
    EXPECT_EQ(refused, c.blocks) << create.output;
    EXPECT_EQ(warned, refused) << create.output;

    EXPECT_EQ(ReadFile(Path(c.workFile)), copy);
    fs::remove(Path(c.workFile));
    WriteFile(Path("backup.2024.zip"), archive);
  }
}

// csk killed at points spread over a rewrite, each reached without any timing: its output goes to a pipe
// of one page that the test reads only so far, so that csk, which prints a line per member, stops in a
// write after the set-aside and long before the commit (the lines before the commit are more than the pipe,
// its stdio buffer and what the test reads can hold). Killed there, the old archive is whole under one of
// its two names.
TEST_F(CskWriter, KillDuringARewriteNeverLosesTheOldArchive) {
  // A large stored archive, so that the copy pass has much to do, and many small files to add, so that the
  // add pass prints many lines.
  for (int i = 0; i < 4; ++i) Put("big/part" + std::to_string(i) + ".bin", RandomBytes(2000000, 100 + i));
  ASSERT_EQ(Csk("a old.zip -m store big").exit, 0);
  constexpr int kFiles = 1200;  // "Deflating FILE0001.TXT": about 23 bytes a line, 27 kB in all
  for (int i = 0; i < kFiles; ++i) {
    std::string n = std::to_string(10000 + i).substr(1);
    Put("in/file" + n + ".txt", SampleText(40, static_cast<uint32_t>(i)));
  }
  const Bytes old = ReadFile(Path("old.zip"));
  constexpr int kPage = 4096;
  const std::string drives = "C=/;T=" + temp_.str();
  for (int round = 0; round < 8; ++round) {
    // How much of csk's output is read before it is killed: none (the kill comes in the copy pass or the
    // first lines of the add pass) up to three pages (further into the add pass).
    const int readBeforeKill = (round % 4) * kPage;
    SCOPED_TRACE(testing::Message() << "killed after " << readBeforeKill << " bytes of output");
    WriteFile(Path("arc.zip"), old);
    fs::remove(Path("arc.!!!"));
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(fcntl(out[1], F_SETPIPE_SZ, kPage), kPage);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(temp_.str().c_str()) != 0) _exit(99);
      setenv("CSK_DRIVES", drives.c_str(), 1);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(out[1], 1);
      dup2(devnull, 2);
      execl(CSK_CLI_PATH, CSK_CLI_PATH, "a", "arc.zip", "-1", "in", static_cast<char*>(nullptr));
      _exit(98);
    }
    close(out[1]);
    int taken = 0;
    char block[kPage];
    while (taken < readBeforeKill) {
      ssize_t n = read(out[0], block, static_cast<size_t>(readBeforeKill - taken));
      ASSERT_GT(n, 0) << "csk ended after " << taken << " bytes of output";
      taken += static_cast<int>(n);
    }
    // The rewrite has begun once the work file is there: before the first line, so at once after a read.
    // Output that comes while the test looks for it is drained, so that a csk that never shows the work file
    // runs to its end instead of waiting on the pipe for ever.
    ASSERT_EQ(fcntl(out[0], F_SETFL, O_NONBLOCK), 0);
    bool exited = false;
    while (!fs::exists(Path("arc.!!!")) && !exited) {
      while (read(out[0], block, sizeof block) > 0) {
      }
      exited = waitpid(pid, nullptr, WNOHANG) == pid;
    }
    ASSERT_FALSE(exited) << "csk ended before its rewrite began";
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "csk finished a rewrite whose output it could not write";
    bool archiveIsOld = fs::exists(Path("arc.zip")) && ReadFile(Path("arc.zip")) == old;
    bool workIsOld = fs::exists(Path("arc.!!!")) && ReadFile(Path("arc.!!!")) == old;
    EXPECT_TRUE(archiveIsOld || workIsOld);
  }
}

TEST_F(CskWriter, ThreadsChangeOnlyTheLazyMatchersLargeMembers) {
  for (int i = 0; i < 10; ++i) Put("small/f" + std::to_string(i) + ".txt", SampleText(20000 + 999 * i, i));
  Bytes large = SampleText(6u << 20, 42);
  Put("large/big.txt", large);
  // -3 takes the lazy matcher, -6 the thorough compressor. -j N and -T N are two spellings of the count (a
  // -j without a number would junk the paths).
  for (const char* level : {"3", "6"}) {
    SCOPED_TRACE(level);
    for (const char* jobs : {"1", "4"}) {
      const std::string count = std::string(jobs) == "1" ? " -j 1 " : " -T 4 ";
      const std::string suffix = std::string(level) + "-" + jobs + ".zip -" + level + count;
      ShellResult small = Csk("a small" + suffix + "small");
      ASSERT_EQ(small.exit, 0) << small.output;
      ASSERT_EQ(Csk("a large" + suffix + "large").exit, 0);
    }
    const std::string one = std::string(level) + "-1.zip";
    const std::string four = std::string(level) + "-4.zip";
    EXPECT_TRUE(ReadFile(Path("small" + one)) == ReadFile(Path("small" + four)));
    ExpectInteroperable("large" + four, {{"large/", {}}, {"large/big.txt", large}});
    Bytes alone = ReadFile(Path("large" + one));
    Bytes together = ReadFile(Path("large" + four));
    if (std::string(level) == "6") {
      // The thorough compressor cuts a large member into the same pieces with any number of threads.
      EXPECT_TRUE(alone == together);
    } else {
      // The lazy matcher cuts it only with more than one thread: other bytes, hardly more of them.
      EXPECT_FALSE(alone == together);
      EXPECT_LT(static_cast<double>(together.size()), 1.005 * static_cast<double>(alone.size()));
    }
  }
}

TEST_F(CskWriter, RandomFileSetsAndOptionsRoundTrip) {
  std::mt19937 rng(7);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    fs::remove_all(Path("set"));
    fs::remove(Path("r.zip"));
    std::map<std::string, Bytes> expected;
    int files = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < files; ++i) {
      std::string name = "SET/" + std::string(rng() % 2 ? "D" + std::to_string(rng() % 3) + "/" : "") + "F" +
                         std::to_string(i) + (rng() % 3 ? ".DAT" : "");
      size_t size = rng() % 4 == 0 ? rng() % 3 : rng() % 70000;
      Bytes data = rng() % 2 ? SampleText(size, rng()) : RandomBytes(size, rng());
      if (rng() % 4 == 0) std::fill(data.begin(), data.end(), static_cast<uint8_t>(rng()));
      std::string host = name;
      for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      Put(host, data);
      expected[name + (name.find('.') == std::string::npos ? "." : "")] = data;
    }
    std::string level = "-" + std::to_string(1 + rng() % 9);
    std::string method = rng() % 5 == 0 ? " -m store" : "";
    Ran a = Csk("a r.zip --dos-names -p " + level + method + " set");
    ASSERT_EQ(a.exit, 0) << a.output;
    // Then a random maintenance step, checked the same way.
    if (rng() % 2 && expected.size() > 1) {
      std::string victim = expected.begin()->first;
      ASSERT_EQ(Csk("d r.zip " + ShellQuote(victim)).exit, 0);
      expected.erase(victim);
    } else {
      ASSERT_EQ(Csk("c r.zip " + ShellQuote(expected.begin()->first) + " note").exit, 0);
    }
    ExpectInteroperable("r.zip", expected);
  }
}

}  // namespace
}  // namespace csk::test
