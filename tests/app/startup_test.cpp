// Start-up: the refusals (no CSK.INI, a directory of that name, Windows 3.0) with their system message
// boxes, the versions that pass, the program's paths and settings of a normal start, the work directory
// for each kind of TMP, the command-line file's cut, and the hand-over to a running copy: from start-up
// on a thread of this process, and from the real caskell program started as a second copy.
#include "app/startup.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "app/program_values.h"
#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "support/drive_map.h"
#include "support/ui/clean_start.h"

extern char** environ;

namespace csk::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kWaitLimit = std::chrono::seconds(30);

// A top-level window with the program's title that records the commands it gets, as the running copy's
// main window would get them.
class RunningCopyWindow : public Window {
 public:
  RunningCopyWindow() : Window(nullptr) {
    Attr().title = "Caskell";
    Attr().width = 200;
    Attr().height = 100;
  }
  bool OnCommand(int id, int, intptr_t lParam) override {
    received.emplace_back(id, lParam != 0 ? std::string(reinterpret_cast<const char*>(lParam)) : "(null)");
    return true;
  }
  std::vector<std::pair<int, std::string>> received;
};

// The running copy of the hand-over tests, in this process: that window and a listening channel.
struct RunningCopy {
  bool Start() { return window.Create() && channel.Listen(); }
  RunningCopyWindow window;
  InstanceChannel channel{"Caskell"};
};

// What a second copy is given and what it hands over: a hundred-character file name (of the fill
// character), cut to 79, and no argument at all.
struct HandOverCase {
  std::vector<std::string> args;
  std::string handed;
};
std::vector<HandOverCase> HandOverCases(char fill) {
  const std::string hundred = "C:\\" + std::string(93, fill) + ".ZIP";
  return {HandOverCase{{hundred}, hundred.substr(0, 79)}, HandOverCase{{}, ""}};
}

class StartupTest : public CleanStart {
 protected:
  void SetUp() override {
    CleanStart::SetUp();
    Program() = ProgramValues{};
    SetPlatformVersion({3, 10});
    // A runtime folder of this test's own, so that no running copy of the user's is found.
    chmod(runtime_.str().c_str(), 0700);
    runtimeEnv_.emplace("XDG_RUNTIME_DIR", runtime_.str());
    tmpEnv_.emplace("TMP", std::nullopt);
    std::filesystem::create_directories(Host("C:\\DATA"));
    WriteFile("C:\\CSK\\CASKELL", "");
    WriteIni("[GeneralDefaults]\r\nStartUpDir=c:\\data\r\nWinW=0x200\r\n");
  }
  void TearDown() override {
    SetPlatformVersion({3, 10});
    Program() = ProgramValues{};
    tmpEnv_.reset();
    runtimeEnv_.reset();
    CleanStart::TearDown();
  }

  StartupInput Input(std::vector<std::string> args = {}) const {
    return StartupInput{std::move(args), Host("C:\\CSK\\CASKELL").string()};
  }
  StartupResult Start(std::vector<std::string> args = {}) {
    InstanceChannel channel("Caskell");
    return StartUp(Input(std::move(args)), channel);
  }
  static std::string CurrentDir() {
    std::string dir;
    DosGetCurrentDir(0, dir);
    return dir;
  }

  TempDir runtime_;
  std::optional<ScopedEnv> runtimeEnv_;
  std::optional<ScopedEnv> tmpEnv_;
};

TEST_F(StartupTest, ANormalStartSetsTheProgramsPathsAndReadsTheSettings) {
  WriteFile("C:\\CSK\\CSK.HLP", "[context 1] Contents\n");
  const int boxes = MessageBoxCount();
  ASSERT_EQ(Start({"C:\\ARC\\NEW.ZIP", "second"}), StartupResult::kRun);
  EXPECT_EQ(MessageBoxCount(), boxes) << "nothing was said";
  const ProgramValues& p = Program();
  EXPECT_EQ(p.windowTitle, "Caskell");
  EXPECT_EQ(p.commandLineFile, "C:\\ARC\\NEW.ZIP");
  EXPECT_EQ(p.programDir, "C:\\CSK");
  EXPECT_EQ(p.iniPath, "C:\\CSK\\CSK.INI");
  EXPECT_EQ(p.fontPath, "C:\\CSK\\TARN_VEL.FON");
  EXPECT_EQ(p.helpPath, "C:\\CSK\\CSK.HLP");
  EXPECT_TRUE(p.helpFileExists);
  EXPECT_EQ(p.workDir, "C:\\CSK\\ZWORK");
  // The settings: StartUpDir upper-cased becomes the current directory.
  EXPECT_EQ(p.settings.winW, 512);
  EXPECT_EQ(p.currentDir, "C:\\DATA");
  EXPECT_EQ(CurrentDir(), "C:\\DATA");

  // Without the help file the record says so; the start goes on.
  Program() = ProgramValues{};
  fs::remove(C() / "CSK" / "CSK.HLP");
  ASSERT_EQ(Start(), StartupResult::kRun);
  EXPECT_FALSE(Program().helpFileExists);
  EXPECT_EQ(Program().commandLineFile, "");
}

// A program in a drive's root finds its files there on every start, also once its work directory exists
// (making that the current directory once moved "C:CSK.INI" into C:\ZWORK).
TEST_F(StartupTest, AProgramInADrivesRootFindsItsFilesThereOnEveryStart) {
  WriteFile("C:\\CASKELL", "");
  WriteFile("C:\\CSK.INI", "[GeneralDefaults]\r\nStartUpDir=c:\\data\r\n");
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    Program() = ProgramValues{};
    InstanceChannel channel("Caskell");
    ASSERT_EQ(StartUp(StartupInput{{}, Host("C:\\CASKELL").string()}, channel), StartupResult::kRun);
    EXPECT_EQ(Program().programDir, "C:\\");
    EXPECT_EQ(Program().iniPath, "C:\\CSK.INI");
    EXPECT_EQ(Program().workDir, "C:\\ZWORK");
    EXPECT_TRUE(fs::is_directory(C() / "ZWORK"));
  }
}

TEST_F(StartupTest, WithoutTheSettingsFileTheProgramIsRefusedWithAStopBox) {
  struct Case {
    const char* what;
    bool directory;  // a directory named CSK.INI instead of none at all
  };
  for (const Case& c : {Case{"missing", false}, Case{"a directory", true}}) {
    SCOPED_TRACE(c.what);
    Program() = ProgramValues{};
    fs::remove_all(C() / "CSK" / "CSK.INI");
    if (c.directory) fs::create_directories(C() / "CSK" / "CSK.INI");
    const int before = MessageBoxCount();
    Modals().Box(kIdOk, "Unable to locate CSK.INI.  Aborting...");
    EXPECT_EQ(Start(), StartupResult::kRefused);
    Modals().ExpectAllUsed();
    ASSERT_EQ(MessageBoxCount(), before + 1);
    const MessageBoxRecord box = LastMessageBox();
    EXPECT_EQ(box.caption, "Caskell");
    EXPECT_EQ(box.flags, kMbOk | kMbIconStop);
    // The settings were not read: the start-up directory never became current.
    EXPECT_EQ(Program().settings.currentDir, "");
    EXPECT_NE(CurrentDir(), "C:\\DATA");
  }
}

TEST_F(StartupTest, Windows30IsRefusedWhicheverButtonIsPressedAndLaterVersionsPass) {
  struct Case {
    PlatformVersion version;
    int answer;  // the button pressed; 0: no box expected
  };
  const Case cases[] = {
      {{3, 0}, kIdOk}, {{3, 0}, kIdCancel}, {{3, 9}, kIdOk},  // Windows 3.0
      {{3, 10}, 0},    {{3, 95}, 0},        {{4, 0}, 0},     {{2, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version.major) + "." + std::to_string(c.version.minor));
    Program() = ProgramValues{};
    SetPlatformVersion(c.version);
    const int before = MessageBoxCount();
    if (c.answer != 0) Modals().Box(c.answer, "Requires Windows 3.1\ror later.  Halting.");
    const StartupResult result = Start();
    Modals().ExpectAllUsed();
    if (c.answer == 0) {
      EXPECT_EQ(result, StartupResult::kRun);
      EXPECT_EQ(MessageBoxCount(), before);
      continue;
    }
    EXPECT_EQ(result, StartupResult::kRefused);
    ASSERT_EQ(MessageBoxCount(), before + 1);
    const MessageBoxRecord box = LastMessageBox();
    EXPECT_EQ(box.caption, "Lantern Moth");
    EXPECT_EQ(box.flags, kMbOkCancel) << "OK and Cancel, no icon";
    // Nothing after the check ran.
    EXPECT_EQ(Program().programDir, "");
    EXPECT_EQ(Program().workDir, "");
  }
}

TEST_F(StartupTest, TheWorkDirectoryComesFromTmpOrZworkAndIsMadeWhenMissing) {
  // Long host names: existing directories are seen under short aliases, so a host path longer than 79
  // characters can have a DOS form that fits.
  const std::string longA = "a-directory-name-far-too-long-for-dos-names";
  const std::string longB = "another-directory-name-that-is-too-long-too";
  fs::create_directories(C() / longA / longB);
  fs::create_directories(C() / "OLDTMP");
  const std::string longHost = (C() / longA / longB).string();
  const std::string longMissing =
      (C() / longA / (longB + "-missing-and-far-too-long-for-any-dos-path")).string();
  ASSERT_GT(longHost.size(), kMaxDosPath);
  const std::string longDos = "C:\\" + std::string(40, 'D') + "\\" + std::string(40, 'E');

  struct Case {
    const char* what;
    std::optional<std::string> tmp;  // nullopt: unset
    std::string workDir;
    fs::path made;  // the host directory that exists afterwards; empty: none expected
  };
  const Case cases[] = {
      {"unset: ZWORK beside the program, created", std::nullopt, "C:\\CSK\\ZWORK", C() / "CSK" / "ZWORK"},
      {"empty: ZWORK", "", "C:\\CSK\\ZWORK", C() / "CSK" / "ZWORK"},
      {"an existing directory", "C:\\OLDTMP", "C:\\OLDTMP", C() / "OLDTMP"},
      {"a missing directory is created", "C:\\NEWTMP", "C:\\NEWTMP", C() / "NEWTMP"},
      {"a host path, created", (C() / "hosttmp").string(), "C:\\hosttmp", C() / "hosttmp"},
      {"a drive that does not exist", "Q:\\TEMP", "C:\\CSK", {}},
      {"a parent that does not exist", "C:\\NO\\DEEP", "C:\\CSK", {}},
      {"a host path on no drive", "/proc/no-such-caskell-dir", "C:\\CSK", {}},
      {"a DOS text over 79 characters: ZWORK", longDos, "C:\\CSK\\ZWORK", C() / "CSK" / "ZWORK"},
      {"a long host path with a short DOS form", longHost, "C:\\A-DIRE~1\\ANOTHE~1", C() / longA / longB},
      {"a long host path whose DOS form is too long: ZWORK", longMissing, "C:\\CSK\\ZWORK",
       C() / "CSK" / "ZWORK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program() = ProgramValues{};
    fs::remove_all(C() / "CSK" / "ZWORK");
    fs::remove_all(C() / "NEWTMP");
    fs::remove_all(C() / "hosttmp");
    ScopedEnv tmp("TMP", c.tmp);
    ASSERT_EQ(Start(), StartupResult::kRun);
    EXPECT_EQ(Program().workDir, c.workDir);
    if (!c.made.empty()) {
      EXPECT_TRUE(fs::is_directory(c.made));
    }
    if (c.workDir != "C:\\CSK\\ZWORK") {
      EXPECT_FALSE(fs::exists(C() / "CSK" / "ZWORK")) << "made needlessly";
    }
  }

  // The lookup keeps the DOS rule: the name is upper case, so "tmp" is not TMP.
  Program() = ProgramValues{};
  {
    ScopedEnv lower("tmp", "C:\\OLDTMP");
    ASSERT_EQ(Start(), StartupResult::kRun);
  }
  EXPECT_EQ(Program().workDir, "C:\\CSK\\ZWORK");

  // ZWORK that can be neither entered nor made (a file of that name): the program's directory.
  Program() = ProgramValues{};
  fs::remove_all(C() / "CSK" / "ZWORK");
  WriteFile("C:\\CSK\\ZWORK", "not a directory");
  ASSERT_EQ(Start(), StartupResult::kRun);
  EXPECT_EQ(Program().workDir, "C:\\CSK");
}

TEST(StartupSteps, TheCommandLineFileIsTheFirstArgumentCutTo79Characters) {
  const std::string hundred = "C:\\" + std::string(93, 'N') + ".ZIP";
  ASSERT_EQ(hundred.size(), 100u);
  EXPECT_EQ(CommandLineFileOf({hundred}), hundred.substr(0, 79));
  EXPECT_EQ(CommandLineFileOf({"A.ZIP", "B.ZIP"}), "A.ZIP");
  EXPECT_EQ(CommandLineFileOf({}), "");
}

// The running copy is this process (a window titled Caskell and a listening channel); the second copy
// runs start-up on a thread of its own, as it would in its own process.
TEST_F(StartupTest, ASecondCopyHandsItsFileToTheRunningCopyAndGoesNoFurther) {
  RunningCopy running;
  ASSERT_TRUE(running.Start());
  fs::remove(C() / "CSK" / "CSK.INI");  // a start that went on would be refused with a box

  for (const HandOverCase& c : HandOverCases('N')) {
    SCOPED_TRACE(c.handed);
    running.window.received.clear();
    Program() = ProgramValues{};
    const int boxes = MessageBoxCount();
    std::atomic<bool> done{false};
    StartupResult result = StartupResult::kRun;
    std::thread second([&]() {
      InstanceChannel channel("Caskell");
      result = StartUp(Input(c.args), channel);
      done = true;
    });
    const auto deadline = Clock::now() + kWaitLimit;
    Application::Instance()->RunUntil(
        [&]() { return (done && !running.window.received.empty()) || Clock::now() > deadline; });
    second.join();
    EXPECT_EQ(result, StartupResult::kHandedOver);
    ASSERT_EQ(running.window.received.size(), 1u);
    EXPECT_EQ(running.window.received[0], std::make_pair(kCmdHandOver, c.handed));
    EXPECT_EQ(MessageBoxCount(), boxes);
    EXPECT_EQ(Program().workDir, "") << "the steps after the hand-over did not run";
  }
}

// A child process with the test's environment, watched without blocking.
class ChildProcess {
 public:
  ~ChildProcess() {
    if (pid_ > 0 && !code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
  }
  bool Ended() {
    if (code_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
  std::optional<int> Code() const { return code_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> code_;
};

// The real program as the second copy: it finds this process listening, hands over its first argument
// cut to 79 characters, and ends with 0 without running further.
TEST_F(StartupTest, TheRealProgramAsASecondCopyHandsOverAndEndsWithZero) {
  RunningCopy running;
  ASSERT_TRUE(running.Start());
  ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");

  for (const HandOverCase& c : HandOverCases('M')) {
    SCOPED_TRACE(c.handed);
    running.window.received.clear();
    std::vector<std::string> argv = {CSK_CASKELL_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ChildProcess second;
    ASSERT_TRUE(second.Start(argv));
    const auto deadline = Clock::now() + kWaitLimit;
    Application::Instance()->RunUntil(
        [&]() { return (second.Ended() && !running.window.received.empty()) || Clock::now() > deadline; });
    ASSERT_TRUE(second.Ended()) << "the second copy did not end";
    EXPECT_EQ(second.Code(), 0);
    ASSERT_EQ(running.window.received.size(), 1u);
    EXPECT_EQ(running.window.received[0], std::make_pair(kCmdHandOver, c.handed));
  }
}

}  // namespace
}  // namespace csk::test
