// csk attacked from outside: writers and readers at once on one archive, symbolic links at the destination,
// the archive itself as an extraction target, the mode, owner and links of a rewritten archive, stop
// signals and a closed output pipe during a rewrite, control bytes in names, and the smaller faults found on
// the way. Every case checks what must hold afterwards: no member lost, no byte written outside the
// destination, the old archive byte for byte after a stopped rewrite.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include "support/drive_map.h"
#include "support/host_files.h"
#include "support/outside_tools.h"
#include "support/test_paths.h"
#include "support/zip_builder.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

// Exit status of a child: its code, or 128 + the signal that ended it.
int StatusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Holds an open file description lock on a whole file, as another program's open with a share mode does:
// shared for deny-write (a reader), exclusive for deny-all (a rewrite).
class HostLock {
 public:
  HostLock(const fs::path& path, bool exclusive) {
    fd_ = open(path.c_str(), exclusive ? O_RDWR : O_RDONLY);
    struct flock lock = {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~HostLock() {
    if (fd_ >= 0) close(fd_);
  }
  HostLock(const HostLock&) = delete;
  HostLock& operator=(const HostLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

class CskSafety : public ::testing::Test {
 protected:
  fs::path Path(const std::string& relative) const { return temp_.path() / relative; }
  // csk sees the temporary directory as drive T:, away from the short names of the crowded folder above.
  std::string Drives() const { return "C=/;T=" + temp_.str(); }

  // Runs csk in the temporary directory with a shell line of arguments; stdout and stderr together.
  ShellResult Csk(const std::string& args, const std::string& input = "") {
    WriteText(Path(".in"), input);
    return RunShell(temp_.path(),
                    "CSK_DRIVES=" + ShellQuote(Drives()) + " " + ShellQuote(CSK_CLI_PATH) + " " + args + " <.in");
  }

  // Starts csk in the temporary directory with the given standard streams (-1: /dev/null); as another user
  // (nobody) when asked and the test runs as the superuser.
  pid_t Start(const std::vector<std::string>& args, int in = -1, int out = -1, int err = -1,
              bool asNobody = false) {
    std::vector<std::string> argv = {CSK_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string drives = Drives();
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(temp_.str().c_str()) != 0) _exit(99);
    setenv("CSK_DRIVES", drives.c_str(), 1);
    int null = open("/dev/null", O_RDWR);
    dup2(in >= 0 ? in : null, 0);
    dup2(out >= 0 ? out : null, 1);
    dup2(err >= 0 ? err : null, 2);
    if (asNobody && getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(97);
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(98);
  }
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return StatusOf(status);
  }

  void Put(const std::string& relative, const std::string& data) { WriteText(Path(relative), data); }

  // The member names of an archive, as unzip lists them.
  std::set<std::string> Names(const std::string& zip) {
    std::set<std::string> names;
    std::istringstream in(RunShell(temp_.path(), "unzip -Z1 " + ShellQuote(zip) + " 2>/dev/null").output);
    for (std::string line; std::getline(in, line);) names.insert(line);
    return names;
  }

  TempDir temp_;
  ScopedEnv drives_{"CSK_DRIVES", std::nullopt};  // csk gets its map from each run
};

// Twelve writers at once on one archive, and two readers: every writer that says it succeeded has its
// member in the archive, no member that was there before is lost, the archive always tests ok, no work file
// stays behind, and every writer or reader that fails says why in words that fit: another program is at
// the archive. Every fourth round starts without the archive, so that the writers race to create it.
TEST_F(CskSafety, ConcurrentWritersAndReadersNeverLoseAMember) {
  CSK_REQUIRE_TOOL("unzip");
  constexpr int kWriters = 12;
  constexpr int kReaders = 2;
  constexpr int kRounds = 200;
  Put("base.txt", "the member that was there before\n");
  for (int i = 0; i < kWriters; ++i)
    Put("f" + std::to_string(i) + ".txt", "file " + std::to_string(i) + "\n");
  const std::string busy[] = {"is being changed by another program", "is being read by another program",
                              "already exists"};
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    fs::remove(Path("arc.zip"));
    bool fresh = round % 4 == 3;
    if (!fresh) {
      ASSERT_EQ(Csk("a arc.zip base.txt").exit, 0);
    }
    std::vector<pid_t> pids;
    for (int i = 0; i < kWriters + kReaders; ++i) {
      int out = open(Path("out" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      bool writer = i < kWriters;
      pids.push_back(writer ? Start({"a", "arc.zip", "f" + std::to_string(i) + ".txt"}, -1, out, out)
                            : Start({"t", "arc.zip"}, -1, out, out));
      close(out);
    }
    std::vector<int> exits;
    for (pid_t pid : pids) exits.push_back(Wait(pid));

    ASSERT_EQ(UnzipTest(Path("arc.zip")), "");
    EXPECT_FALSE(fs::exists(Path("arc.!!!")));
    std::set<std::string> names = Names("arc.zip");
    if (!fresh) {
      EXPECT_TRUE(names.count("base.txt"));
    }
    for (int i = 0; i < kWriters + kReaders; ++i) {
      std::string said = ReadText(Path("out" + std::to_string(i)));
      if (i < kWriters && exits[i] == 0) {
        EXPECT_TRUE(names.count("f" + std::to_string(i) + ".txt")) << said;
      }
      if (exits[i] == 0) continue;
      bool explained = false;
      for (const std::string& b : busy) explained |= said.find(b) != std::string::npos;
      // A reader that started before any archive existed finds none.
      if (i >= kWriters && fresh) explained |= said.find("cannot open") != std::string::npos;
      EXPECT_TRUE(explained) << "process " << i << " exit " << exits[i] << ": " << said;
      EXPECT_EQ(said.find("interrupted"), std::string::npos) << said;
    }
  }
}

// Another program at the archive: csk changes nothing while the archive is being rewritten (deny-all) or
// read (deny-write), says which, and never mistakes the other program's work file for an interrupted
// rewrite.
TEST_F(CskSafety, AnArchiveHeldByAnotherProgramIsLeftAlone) {
  Put("one.txt", "one\n");
  Put("two.txt", "two\n");
  ASSERT_EQ(Csk("a arc.zip one.txt").exit, 0);
  Bytes before = ReadFile(Path("arc.zip"));
  {
    HostLock rewriting(Path("arc.zip"), true);
    ASSERT_TRUE(rewriting.held());
    for (const char* args : {"a arc.zip two.txt", "d arc.zip ONE.TXT", "c arc.zip ONE.TXT note",
                             "z arc.zip one.txt", "l arc.zip", "t arc.zip", "x arc.zip -o -d out", "t arc.zip -j 8",
                             "x arc.zip -o -d out -j 8"}) {
      SCOPED_TRACE(args);
      ShellResult r = Csk(args);
      EXPECT_NE(r.exit, 0) << r.output;
      EXPECT_NE(r.output.find("is being changed by another program"), std::string::npos) << r.output;
      EXPECT_EQ(ReadFile(Path("arc.zip")), before);
    }
    EXPECT_FALSE(fs::exists(Path("out/ONE.TXT")));
  }
  {
    HostLock reading(Path("arc.zip"), false);
    ASSERT_TRUE(reading.held());
    ShellResult l = Csk("l arc.zip");
    EXPECT_EQ(l.exit, 0) << l.output;
    ShellResult a = Csk("a arc.zip two.txt");
    EXPECT_NE(a.exit, 0);
    EXPECT_NE(a.output.find("is being read by another program"), std::string::npos) << a.output;
    EXPECT_EQ(ReadFile(Path("arc.zip")), before);
  }
  // A work file that a running rewrite holds is no interrupted rewrite: no advice to rename it back.
  WriteFile(Path("arc.!!!"), ToBytes("another program's work file"));
  {
    HostLock working(Path("arc.!!!"), true);
    ShellResult a = Csk("a arc.zip two.txt");
    EXPECT_NE(a.exit, 0);
    EXPECT_EQ(a.output.find("interrupted"), std::string::npos) << a.output;
    EXPECT_EQ(a.output.find("rename"), std::string::npos) << a.output;
    EXPECT_NE(a.output.find("is being changed by another program"), std::string::npos) << a.output;
  }
  EXPECT_EQ(ReadFile(Path("arc.zip")), before);
  EXPECT_EQ(ReadText(Path("arc.!!!")), "another program's work file");
}

// A symbolic link under a member's name is replaced by the member, never written through: the file it
// points to (or would create, for a link to nothing) stays as it was. A link where a member's stored folder
// would be is not entered: that member fails and the others are extracted; with -j the folder is not asked
// for and the member lands in the destination itself.
TEST_F(CskSafety, ExtractionNeverWritesThroughALink) {
  ZipArchive a;
  ZipMember one;
  one.name = "A.TXT";
  one.data = ToBytes("member a\n");
  ZipMember two;
  two.name = "SUB/B.TXT";
  two.data = ToBytes("member b\n");
  ZipMember three;
  three.name = "C.TXT";
  three.data = ToBytes("member c\n");
  a.members = {one, two, three};
  WriteFile(Path("m.zip"), BuildZip(a));
  Put("outside/secret.txt", "outside\n");
  fs::create_directory(Path("out"));
  fs::create_symlink(Path("outside/secret.txt"), Path("out/A.TXT"));   // to an existing file
  fs::create_symlink(Path("outside/created.txt"), Path("out/C.TXT"));  // to nothing yet
  fs::create_symlink(Path("outside"), Path("out/SUB"));                // to a directory outside
  // With one thread and with eight: a bare -j junks the folders, -j 8 sets the threads.
  for (std::string options : {"-o -j 1", "-j 1", "-o -j 8", "-j 8", "-j -o -j 1", "-j -o -j 8"}) {
    SCOPED_TRACE(options);
    bool junk = options.find("-j -o") != std::string::npos;
    ShellResult x = Csk("x m.zip -d out " + options, "A\n");
    EXPECT_EQ(x.exit, junk ? 0 : 1) << x.output;
    EXPECT_EQ(ReadText(Path("outside/secret.txt")), "outside\n");
    EXPECT_FALSE(fs::exists(Path("outside/created.txt")));
    EXPECT_FALSE(fs::exists(Path("outside/B.TXT")));
    EXPECT_FALSE(fs::is_symlink(Path("out/A.TXT")));
    EXPECT_FALSE(fs::is_symlink(Path("out/C.TXT")));
    EXPECT_EQ(ReadText(Path("out/A.TXT")), "member a\n");
    if (junk) {
      EXPECT_EQ(ReadText(Path("out/B.TXT")), "member b\n");
    } else {
      EXPECT_FALSE(fs::exists(Path("out/B.TXT")));
      EXPECT_NE(x.output.find("SUB/B.TXT: not extracted: the folder out/SUB is a symbolic link"), std::string::npos)
          << x.output;
    }
    EXPECT_EQ(ReadText(Path("out/C.TXT")), "member c\n");
    fs::remove(Path("out/A.TXT"));
    fs::remove(Path("out/C.TXT"));
    fs::create_symlink(Path("outside/secret.txt"), Path("out/A.TXT"));
    fs::create_symlink(Path("outside/created.txt"), Path("out/C.TXT"));
  }
}

// The archive being read is never a target, whatever name leads to it: its own, after a ".." left out, or a
// link. The member is skipped with a message, the others are extracted, and the archive is byte for byte
// intact. csk writes by host names, which are exact: another letter case or the archive's DOS alias names a
// file of its own, written beside the archive.
TEST_F(CskSafety, TheArchiveBeingReadIsNeverATarget) {
  ZipMember other;
  other.name = "OTHER.TXT";
  other.data = ToBytes("other\n");
  struct Case {
    const char* archive;  // host name of the archive, in the temporary directory
    const char* member;   // the member that would overwrite it
    const char* link;     // a link of this name to the archive, or none
    bool reaches;         // the member's name leads to the archive
  } cases[] = {
      {"EVIL.ZIP", "EVIL.ZIP", nullptr, true},
      {"EVIL.ZIP", "../EVIL.ZIP", nullptr, true},
      {"evil.zip", "EVIL.ZIP", nullptr, false},
      {"long-archive-name.zip", "LONG-A~1.ZIP", nullptr, false},
      {"EVIL.ZIP", "LINK.ZIP", "LINK.ZIP", true},
  };
  for (const Case& c : cases) {
    for (const char* threads : {" -j 1", " -j 8"}) {
      SCOPED_TRACE(std::string(c.member) + threads);
      for (const auto& e : fs::directory_iterator(temp_.path())) fs::remove_all(e.path());
      ZipArchive a;
      ZipMember evil;
      evil.name = c.member;
      evil.data = ToBytes("payload\n");
      a.members = {evil, other};
      Bytes bytes = BuildZip(a);
      WriteFile(Path(c.archive), bytes);
      if (c.link) fs::create_symlink(Path(c.archive), Path(c.link));
      ShellResult x = Csk(std::string("x ") + ShellQuote(c.archive) + " -o" + threads);
      EXPECT_EQ(x.exit, c.reaches ? 1 : 0) << x.output;
      EXPECT_EQ(x.output.find("archive being read") != std::string::npos, c.reaches) << x.output;
      EXPECT_EQ(ReadFile(Path(c.archive)), bytes);
      if (!c.reaches) {
        EXPECT_EQ(ReadText(Path(c.member)), "payload\n");
      }
      EXPECT_EQ(ReadText(Path("OTHER.TXT")), "other\n");
      if (c.link) {
        EXPECT_TRUE(fs::is_symlink(Path(c.link)));
      }
    }
  }
}

// A rewritten archive keeps its permissions, its group and (for the superuser) its owner, and one reached
// through a symbolic link is rewritten where it lies, the link kept.
TEST_F(CskSafety, RewritesKeepModeOwnerAndLinks) {
  Put("one.txt", "one\n");
  Put("two.txt", "two\n");
  Put("three.txt", "three\n");
  ASSERT_EQ(Csk("a arc.zip one.txt").exit, 0);
  const bool root = getuid() == 0;
  ASSERT_EQ(chmod(Path("arc.zip").c_str(), 0640), 0);
  if (root) {
    ASSERT_EQ(chown(Path("arc.zip").c_str(), 65534, 65534), 0);
  }
  struct stat before;
  ASSERT_EQ(stat(Path("arc.zip").c_str(), &before), 0);
  for (const char* args : {"a arc.zip two.txt", "c arc.zip TWO.TXT note", "d arc.zip ONE.TXT"}) {
    SCOPED_TRACE(args);
    ASSERT_EQ(Csk(args).exit, 0);
    struct stat after;
    ASSERT_EQ(stat(Path("arc.zip").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (root) {
      EXPECT_EQ(after.st_uid, before.st_uid);
    }
  }

  fs::create_directory(Path("real"));
  ASSERT_EQ(Csk("a real/r.zip one.txt").exit, 0);
  fs::create_symlink("real/r.zip", Path("link.zip"));
  for (const char* args :
       {"a link.zip two.txt", "d link.zip ONE.TXT", "c link.zip TWO.TXT note", "u link.zip three.txt"}) {
    SCOPED_TRACE(args);
    ShellResult r = Csk(args);
    ASSERT_EQ(r.exit, 0) << r.output;
    EXPECT_TRUE(fs::is_symlink(Path("link.zip")));
    EXPECT_FALSE(fs::exists(Path("real/r.!!!")));
    EXPECT_FALSE(fs::exists(Path("link.!!!")));
  }
  ShellResult t = Csk("t real/r.zip");
  EXPECT_NE(t.output.find("two.txt tested ok\nthree.txt tested ok\nTested 2 files."), std::string::npos)
      << t.output;
}

// A stop signal, or output to a closed pipe, in the middle of a rewrite rolls it back: the old archive is
// back byte for byte, no work file stays, and the status is not 0. csk is caught in the middle without any
// timing: its output goes to a pipe that is already full, so that it waits in its first write after the
// rewrite began, and the signal comes while it waits (or, for the closed pipe, that write fails).
TEST_F(CskSafety, StopSignalsAndAClosedPipeRollARewriteBack) {
  for (int i = 0; i < 400; ++i) {
    Put("in/file" + std::to_string(i) + ".txt", "a small file, number " + std::to_string(i) + "\n");
  }
  Put("one.txt", "one\n");
  ASSERT_EQ(Csk("a arc.zip one.txt").exit, 0);
  ASSERT_EQ(Csk("a many.zip in one.txt").exit, 0);
  const Bytes old = ReadFile(Path("arc.zip"));
  const Bytes many = ReadFile(Path("many.zip"));
  // Adding the 400 files prints a line for each, and so does deleting them (a rewrite that calls for no
  // progress: only the engine's own look at the break stops it).
  struct Command {
    const char* name;
    std::vector<std::string> args;
    const char* archive;
    const Bytes* bytes;
  } commands[] = {{"add", {"a", "arc.zip", "in"}, "arc", &old},
                  {"delete", {"d", "many.zip", "in/file*.txt"}, "many", &many}};
  struct Case {
    const char* name;
    int signal;  // 0: the pipe's reader has gone
  } cases[] = {
      {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGQUIT", SIGQUIT}, {"closed pipe", 0}};
  for (const Command& command : commands) {
    const std::string zip = std::string(command.archive) + ".zip";
    const std::string work = std::string(command.archive) + ".!!!";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command.name) + ", " + c.name);
      fs::remove(Path(work));
      WriteFile(Path(zip), *command.bytes);
      int pipeFds[2];
      ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
      if (c.signal != 0) {
        // Fill the pipe, then let writes to it wait again.
        ASSERT_EQ(fcntl(pipeFds[1], F_SETFL, O_NONBLOCK), 0);
        char block[4096] = {};
        while (write(pipeFds[1], block, sizeof block) > 0) {
        }
        ASSERT_EQ(fcntl(pipeFds[1], F_SETFL, 0), 0);
      } else {
        close(pipeFds[0]);
      }
      int err = open(Path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      pid_t pid = Start(command.args, -1, pipeFds[1], err);
      close(err);
      close(pipeFds[1]);
      int status = -1;
      if (c.signal != 0) {
        // The rewrite has begun once the work file is there; csk cannot finish before its output is read.
        bool exited = false;
        while (!fs::exists(Path(work)) && !exited) {
          int raw = 0;
          if (waitpid(pid, &raw, WNOHANG) == pid) {
            exited = true;
            status = StatusOf(raw);
          }
        }
        ASSERT_FALSE(exited) << ReadText(Path("err"));
        kill(pid, c.signal);
        char block[4096];
        while (read(pipeFds[0], block, sizeof block) > 0) {
        }
        close(pipeFds[0]);
      }
      if (status < 0) status = Wait(pid);
      EXPECT_NE(status, 0);
      EXPECT_LT(status, 128) << "csk was killed by signal " << status - 128 << ": " << ReadText(Path("err"));
      EXPECT_EQ(ReadFile(Path(zip)), *command.bytes) << ReadText(Path("err"));
      EXPECT_FALSE(fs::exists(Path(work)));
    }
  }
}

// Ctrl-C or SIGTERM at the overwrite question ends the run at once, without waiting for an answer: the
// existing file is kept and no later member is extracted.
TEST_F(CskSafety, StopSignalAtTheOverwriteQuestionEndsTheRun) {
  ZipArchive a;
  ZipMember first;
  first.name = "A.TXT";
  first.data = ToBytes("member a\n");
  ZipMember second;
  second.name = "B.TXT";
  second.data = ToBytes("member b\n");
  a.members = {first, second};
  WriteFile(Path("m.zip"), BuildZip(a));
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    fs::remove_all(Path("out"));
    Put("out/A.TXT", "mine\n");
    int in[2], err[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    pid_t pid = Start({"x", "m.zip", "-d", "out"}, in[0], -1, err[1]);
    close(in[0]);
    close(err[1]);
    // The question is asked once its text has come; the signal follows, and csk must end with the answer
    // still outstanding (its input stays open). The deadline only keeps a failing run from hanging.
    std::string said;
    bool ended = false;
    bool signalled = false;
    while (!ended) {
      pollfd p = {err[0], POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) break;
      char buffer[512];
      ssize_t n = read(err[0], buffer, sizeof buffer);
      if (n <= 0) {
        ended = true;
        break;
      }
      said.append(buffer, static_cast<size_t>(n));
      if (!signalled && said.find("Overwrite?") != std::string::npos) {
        kill(pid, sig);
        signalled = true;
      }
    }
    EXPECT_TRUE(signalled) << said;
    EXPECT_TRUE(ended) << "csk still waits for an answer after the signal: " << said;
    if (!ended) kill(pid, SIGKILL);
    close(in[1]);
    close(err[0]);
    int status = Wait(pid);
    EXPECT_EQ(status, 1) << said;
    EXPECT_NE(said.find("stopped by the user"), std::string::npos) << said;
    EXPECT_EQ(ReadText(Path("out/A.TXT")), "mine\n");
    EXPECT_FALSE(fs::exists(Path("out/B.TXT")));
  }
}

// Names and comments reach the terminal without a control byte: C0 controls, DEL, C1 bytes and the UTF-8
// forms of the C1 controls are shown as '?', while other UTF-8 characters pass. That holds for the reading
// commands, for d, and for the zip run's lines of f and u, where a member being replaced keeps the name
// another program stored.
TEST_F(CskSafety, ControlBytesInNamesAndCommentsAreNeverSentRaw) {
  ZipArchive a;
  ZipMember m;
  m.name =
      "A\x1b"
      "B\x7f"
      "C\x9b"
      "D\xc2\x9b"
      "E\xc2\x85"
      "F.TXT";
  m.data = ToBytes("x");
  m.comment =
      "csi\x9b"
      "2J nel\xc2\x85 bell\x07 caf\xc3\xa9 \xe2\x82\xac";
  ZipMember u;
  u.name = "caf\xc3\xa9.txt";
  u.flags = 0x0800;  // the name is UTF-8
  u.data = ToBytes("y");
  ZipMember replaced;  // by r.txt, which is newer
  replaced.name =
      "R\x1b]0;\x07"
      "S\x9b"
      "T\xc2\x9b/R.TXT";
  replaced.data = ToBytes("old r");
  replaced.date = 0x1421;  // 1990-01-01
  a.members = {m, u, replaced};
  a.comment = "end\x9b[0m";
  Put("r.txt", "the new r\n");
  struct Case {
    const char* args;
    const char* shown;  // a line the output must hold, or none
  } cases[] = {{"l c.zip", nullptr},
               {"t c.zip", nullptr},
               {"x c.zip -o -d out", nullptr},
               {"d c.zip A*", nullptr},
               // The member is replaced by the file of its file name, as the program matches them.
               {"f c.zip --dos-names r.txt", "R?]0;?S?T?/R.TXT\n"},
               {"u c.zip --dos-names r.txt", "R?]0;?S?T?/R.TXT\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    WriteFile(Path("c.zip"), BuildZip(a));
    ShellResult r = Csk(c.args);
    if (c.shown) {
      EXPECT_EQ(r.exit, 0) << r.output;
      EXPECT_NE(r.output.find(c.shown), std::string::npos) << r.output;
    }
    for (size_t i = 0; i < r.output.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(r.output[i]);
      bool c1Form = b == 0xC2 && i + 1 < r.output.size() && static_cast<unsigned char>(r.output[i + 1]) < 0xA0 &&
                    static_cast<unsigned char>(r.output[i + 1]) >= 0x80;
      bool stray = b >= 0x80 && b < 0xA0 && (i == 0 || static_cast<unsigned char>(r.output[i - 1]) < 0xC2);
      EXPECT_FALSE((b < 0x20 && b != '\n') || b == 0x7F || c1Form || stray)
          << "byte " << int(b) << " at " << i << " of:\n"
          << r.output;
    }
  }
  WriteFile(Path("c.zip"), BuildZip(a));
  ShellResult l = Csk("l c.zip");
  // The listing shows names in UTF-8 from code page 437, where bytes 0x80 to 0x9F are letters and signs, not
  // controls: 0x9B is a cent sign, 0xC2 0x9B a box corner and the cent sign, 0xC2 0x85 the corner and an a
  // grave. Only the C0 controls are replaced.
  EXPECT_NE(l.output.find("A?B?C\xc2\xa2"
                           "D\xe2\x94\xac\xc2\xa2"
                           "E\xe2\x94\xac\xc3\xa0"
                           "F.TXT"),
            std::string::npos)
      << l.output;
  EXPECT_NE(l.output.find("csi?2J nel? bell? caf\xc3\xa9 \xe2\x82\xac"), std::string::npos) << l.output;
  EXPECT_NE(l.output.find("caf\xc3\xa9.txt"), std::string::npos) << l.output;
  EXPECT_NE(l.output.find("end?[0m"), std::string::npos) << l.output;
}

// Smaller faults, each with the rule that now holds.
TEST_F(CskSafety, AnEmptyMemberNameIsRefusedNotAskedAbout) {
  ZipArchive a;
  ZipMember empty;
  empty.name = "";
  empty.data = ToBytes("no name\n");
  ZipMember named;
  named.name = "A.TXT";
  named.data = ToBytes("a\n");
  a.members = {empty, named};
  WriteFile(Path("e.zip"), BuildZip(a));
  fs::create_directory(Path("out"));
  ShellResult x = Csk("x e.zip -d out", "y\n");
  EXPECT_EQ(x.exit, 1) << x.output;
  EXPECT_EQ(x.output.find("Overwrite?"), std::string::npos) << x.output;
  EXPECT_NE(x.output.find("cannot be created"), std::string::npos) << x.output;
  EXPECT_EQ(ReadText(Path("out/A.TXT")), "a\n");
  EXPECT_TRUE(fs::is_directory(Path("out")));
}

TEST_F(CskSafety, ListTestAndExtractAgreeOnAnEndRecordThatCountsNoMembers) {
  ZipArchive a;
  for (const char* name : {"ONE.TXT", "TWO.TXT", "SIX.TXT"}) {
    ZipMember m;
    m.name = name;
    m.data = ToBytes(std::string(name) + "\n");
    a.members.push_back(m);
  }
  Bytes bytes = BuildZip(a);
  ZipLayout layout = LayoutOf(a);
  for (size_t at : {8, 10}) bytes[layout.endRecordOffset + at] = bytes[layout.endRecordOffset + at + 1] = 0;
  WriteFile(Path("z.zip"), bytes);
  ShellResult l = Csk("l z.zip");
  EXPECT_EQ(l.exit, 0) << l.output;
  EXPECT_NE(l.output.find("3 files"), std::string::npos) << l.output;
  ShellResult t = Csk("t z.zip");
  EXPECT_EQ(t.exit, 0) << t.output;
  EXPECT_NE(t.output.find("Tested 3 files."), std::string::npos) << t.output;
  ShellResult x = Csk("x z.zip -d out");
  EXPECT_EQ(x.exit, 0) << x.output;
  EXPECT_EQ(ReadText(Path("out/SIX.TXT")), "SIX.TXT\n");
}

TEST_F(CskSafety, AWorkFileBesideAMissingArchiveStopsTheAddWithoutAFile) {
  Put("one.txt", "one\n");
  WriteFile(Path("arc.!!!"), ToBytes("perhaps the only copy"));
  ShellResult a = Csk("a arc.zip one.txt");
  EXPECT_NE(a.exit, 0);
  EXPECT_NE(a.output.find("interrupted"), std::string::npos) << a.output;
  EXPECT_FALSE(fs::exists(Path("arc.zip")));
  EXPECT_EQ(ReadText(Path("arc.!!!")), "perhaps the only copy");
}

TEST_F(CskSafety, ASourceThatCannotBeReadIsNamed) {
  Put("one.txt", "one\n");
  Put("secret.txt", "secret\n");
  ASSERT_EQ(Csk("a arc.zip one.txt").exit, 0);
  Bytes before = ReadFile(Path("arc.zip"));
  // The source is readable by no one but root, and csk runs as another user when the test is root.
  fs::permissions(temp_.path(), fs::perms::all);
  fs::permissions(Path("arc.zip"), fs::perms::all);
  fs::permissions(Path("secret.txt"), fs::perms::none);
  int out = open(Path("said").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  int status = Wait(Start({"a", "arc.zip", "secret.txt"}, -1, out, out, true));
  close(out);
  std::string said = ReadText(Path("said"));
  EXPECT_EQ(status, 2) << said;
  EXPECT_NE(said.find("secret.txt: Access was denied"), std::string::npos) << said;
  EXPECT_EQ(ReadFile(Path("arc.zip")), before);
}

TEST_F(CskSafety, ListShowsABoundedRatioWhenDeclaredSizesLie) {
  ZipArchive a;
  ZipMember m;
  m.name = "LIAR.TXT";
  m.data = ToBytes("tiny");
  m.uncompressedSize = 1;
  m.compressedSize = 10435;  // the data is not read by l
  a.members = {m};
  WriteFile(Path("liar.zip"), BuildZip(a));
  ShellResult l = Csk("l liar.zip");
  EXPECT_EQ(l.output.find("-1043"), std::string::npos) << l.output;
  EXPECT_NE(l.output.find(" -99%"), std::string::npos) << l.output;
}

// The share saved is cut toward zero on each member line and on the total line alike: a member that kept a
// few bytes never shows 100 %, one that grew shows how much.
TEST_F(CskSafety, ListCutsTheShareSavedTowardZero) {
  struct Case {
    uint64_t size, packed;
    const char* shown;
  } cases[] = {{3000, 23, " 99%"}, {600, 21, " 96%"}, {100, 100, "  0%"}, {100, 103, " -3%"}, {1, 10435, "-99%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ZipArchive a;
    ZipMember m;
    m.name = "ONE.TXT";
    m.data = Bytes(static_cast<size_t>(c.packed), 'x');
    m.uncompressedSize = c.size;
    m.compressedSize = c.packed;  // the data is not read by l
    a.members = {m};
    WriteFile(Path("ratio.zip"), BuildZip(a));
    ShellResult l = Csk("l ratio.zip");
    // The member's line and the total line.
    size_t first = l.output.find(std::string(c.shown) + "  ");
    ASSERT_NE(first, std::string::npos) << l.output;
    EXPECT_NE(l.output.find(std::string(c.shown) + "  ", first + 1), std::string::npos) << l.output;
  }
}

}  // namespace
}  // namespace csk::test
