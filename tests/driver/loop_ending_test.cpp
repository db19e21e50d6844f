// A failed expectation inside a modal loop ends every running loop at once. The failing test is disabled
// (it fails on purpose); the other test runs it in a child process, this same program, and looks at how
// that ended: without the loops ending, the child would wait for ever (ctest's time-out is the only bound).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver_test_support.h"
#include "support/ui/modal_presets.h"
#include "support/ui/test_app.h"
#include "ui/message_dialogs.h"

extern char** environ;

namespace csk::test {
namespace {

// Nothing ever closes these dialogs or ends the wait: only the failure does.
TEST(LoopEnding, DISABLED_FailsInsideNestedModalLoops) {
  App();
  RecordingDialog outer;
  Later([&outer]() {
    RecordingDialog inner(&outer, InnerTemplate());
    Later([]() { ADD_FAILURE() << "deliberate failure inside the inner modal loop"; });
    EXPECT_EQ(inner.Execute(), kIdCancel);
    // A loop that starts after the failure returns at once.
    RecordingDialog later(&outer, InnerTemplate());
    EXPECT_EQ(later.Execute(), kIdCancel);
    std::printf("[inner loops ended]\n");
  });
  EXPECT_EQ(outer.Execute(), kIdCancel);
  App().RunUntil([]() { return false; });
  std::printf("[the test ran to its end]\n");
  std::fflush(stdout);
}

// A dialog driven by its preset opens a query that no preset answers: that fails, the query is closed,
// and the dialog its function leaves open ends with the failure.
TEST(LoopEnding, DISABLED_AnUnexpectedModalInsideAPresetsDialog) {
  App();
  ModalPresets presets;
  presets.OnDialog("DRIVERDLG", [](DialogDriver& d) {
    EXPECT_FALSE(AskYesNo(&d.Target(), "Nobody answers this?"));
    std::printf("[the query was closed]\n");
  });
  RecordingDialog dialog;
  EXPECT_EQ(dialog.Execute(), kIdCancel);
  std::printf("[the test ran to its end]\n");
  std::fflush(stdout);
}

// Runs this program with the arguments; its exit status and everything it wrote.
int RunSelf(const std::vector<std::string>& args, std::string& output) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(self.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return -1;
  }
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

TEST(LoopEnding, AFailureInsideModalLoopsEndsThemAllAndTheTestFails) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  struct Case {
    const char* test;
    std::vector<const char*> seen;
  };
  const Case cases[] = {
      {"DISABLED_FailsInsideNestedModalLoops",
       {"deliberate failure inside the inner modal loop", "[inner loops ended]",
        "[the test ran to its end]"}},
      {"DISABLED_AnUnexpectedModalInsideAPresetsDialog",
       {"unexpected query dialog \"Nobody answers this?\": no preset is queued; it is closed",
        "[the query was closed]", "[the test ran to its end]"}},
  };
  for (const Case& c : cases) {
    std::string output;
    const int status = RunSelf(
        {std::string("--gtest_filter=LoopEnding.") + c.test, "--gtest_also_run_disabled_tests"}, output);
    ASSERT_NE(status, -1) << "the child could not be run";
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find(std::string("[  FAILED  ] LoopEnding.") + c.test), std::string::npos) << output;
    for (const char* seen : c.seen) EXPECT_NE(output.find(seen), std::string::npos) << seen << "\n" << output;
  }
}

}  // namespace
}  // namespace csk::test
