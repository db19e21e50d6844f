// The display session: processes are started with fork and exec (argument vectors, never a shell), each
// asked to die with the test process; Xvfb chooses its own free display number and writes it to a pipe
// once it accepts connections (-displayfd), so that the wait for the display is a read with a deadline.
#include "display/display_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace csk::test {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Pause between two checks in the polling loops. The window waits also start an xdotool process at
// each turn, so their real rhythm is slower than this.
constexpr std::chrono::milliseconds kPollInterval{10};
// The limit for reading all the output of one outside tool, not for a single read.
constexpr std::chrono::milliseconds kToolTimeout{20000};
// Granted once after SIGTERM and once more after SIGKILL, so Stop can take up to about ten
// seconds.
constexpr std::chrono::milliseconds kStopTimeout{5000};

// Looks a tool up as a shell would: the first folder of PATH with an executable entry of that name
// wins. It is needed because SpawnProcess uses execv and execve, which do not search PATH. An
// empty result means not found.
std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry in PATH, as in "/bin::/usr/bin", stands for the current folder.
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

// Returns the last max bytes of a file, where the reason of a failure usually stands. A file that
// cannot be opened gives an empty string, so callers need not check that a log exists.
std::string Tail(const fs::path& file, size_t max = 600) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  const std::string all = s.str();
  return all.size() > max ? all.substr(all.size() - max) : all;
}

// What SpawnProcess needs to start one child. The descriptors stay the caller's, who closes them
// after the call. argv must hold at least the program, as a path.
struct Spawn {
  std::vector<std::string> argv;
  std::vector<std::string> env;  // "NAME=value"; empty: the test's own environment
  fs::path workDir;
  int out = -1;  // the child's standard output and error; -1: /dev/null
  int err = -1;
  int fd3 = -1;  // passed to the child as its descriptor 3
};

// Starts a process; -1 when it cannot be started. Everything the child needs is prepared before the fork,
// so that the child only calls what is safe between fork and exec.
pid_t SpawnProcess(const Spawn& s) {
  // The pointers lead into the strings of s, which therefore must stay unchanged until the fork.
  // Both lists end with a null pointer, as exec requires.
  std::vector<char*> argv;
  for (const std::string& a : s.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& e : s.env) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  const std::string dir = s.workDir.string();
  // Taken before the fork so that the child can compare it with its parent afterwards.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: dies with the test process, and runs with the given descriptors only.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died between fork and prctl, and then the death signal would not come. A
  // changed parent process shows this, and the child leaves at once.
  if (getppid() != parent) _exit(127);
  const int null = open("/dev/null", O_RDWR);
  // Standard input is /dev/null, so a program that reads it gets an end of file instead of waiting
  // for a terminal.
  dup2(null, 0);
  dup2(s.out >= 0 ? s.out : null, 1);
  dup2(s.err >= 0 ? s.err : null, 2);
  if (s.fd3 >= 0) dup2(s.fd3, 3);
  // The folder is changed before exec, and a failure ends the child with 127, the same code as a
  // failed exec. The caller sees it as an exit code, not as a failed start.
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
  if (s.env.empty()) {
    execv(argv[0], argv.data());
  } else {
    execve(argv[0], argv.data(), env.data());
  }
  // Reached only when exec failed. _exit skips the exit handlers and stream buffers copied from
  // the test process, which exit would run a second time.
  _exit(127);
}

// The exit status as a code: the exit code, or 128 plus the signal that ended the process.
int CodeOf(int status) {
  // A program that returns 3 gives 3, and one ended by SIGKILL (9) gives 128 + 9 = 137.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Waits for a child by polling, because waitpid has no timeout of its own. nullopt means still
// running, and -1 means that waitpid failed, for example because the child was already collected.
// A child can be collected only once, so the callers that need the code later keep it.
std::optional<int> Reap(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    // Checked before the deadline, so a timeout of zero still makes one check and returns without
    // sleeping.
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return CodeOf(status);
    if (r < 0) return -1;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Asks the process to end, then ends it.
void Stop(pid_t pid) {
  // Needed because kill gives 0 and negative numbers a wider meaning: 0 signals the whole process
  // group of the test, and -1 every process it may signal.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (Reap(pid, kStopTimeout)) return;
  kill(pid, SIGKILL);
  // Collects the killed child so that it does not stay behind as a zombie.
  Reap(pid, kStopTimeout);
}

// Reads the output of xdotool search, one decimal window id per line. A line that does not begin
// with a number is skipped, so "4194311" gives an id and a line of text gives none.
std::vector<XWindow> ParseWindows(const std::string& text) {
  std::vector<XWindow> out;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) {
    if (line.empty()) continue;
    char* end = nullptr;
    const unsigned long id = std::strtoul(line.c_str(), &end, 10);
    if (end != line.c_str()) out.push_back(id);
  }
  return out;
}

}  // namespace

// Leaves the session unready, with the reason in problem_, instead of throwing. A test asks Ready
// before it goes on.
DisplaySession::DisplaySession() {
  // A writable array, because mkdtemp puts the name it chose in place of the X characters.
  char pattern[] = "/tmp/csk-display-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    problem_ = "cannot make a temporary folder";
    return;
  }
  root_ = pattern;
  std::error_code ec;
  for (const fs::path& dir :
       {root_ / "home", root_ / "run", root_ / "windows", DriveC() / "TMP", WorkDir()}) {
    fs::create_directories(dir, ec);
  }
  // The toolkit insists on a private runtime folder.
  chmod((root_ / "run").c_str(), 0700);
  StartServer();
}

// Clients end before the server they are connected to, and the folder goes last because the
// processes have their logs and working folders in it.
DisplaySession::~DisplaySession() {
  StopProgram();
  for (Other& o : others_) {
    // A process whose exit code is known has been collected, and its number may belong to another
    // process by now, so it gets no signal.
    if (!o.exitCode) Stop(o.pid);
  }
  Stop(server_);
  std::error_code ec;
  // root_ is empty when the temporary folder could not be made, and then there is nothing to
  // remove.
  if (!root_.empty()) fs::remove_all(root_, ec);
}

// Goes through the tools, the pipe, the server and a first question to the display, and sets
// ready_ only at the end. Each failure before that leaves its message in problem_.
void DisplaySession::StartServer() {
  for (const char* tool : {"Xvfb", "xdotool", "import"}) {
    if (FindInPath(tool).empty()) {
      problem_ = std::string(tool) + " is not installed (make test installs xvfb, xdotool and imagemagick)";
      return;
    }
  }
  int ready[2];
  // Close-on-exec keeps both ends out of processes started later. The server gets its end through
  // fd3.
  if (pipe2(ready, O_CLOEXEC) != 0) {
    problem_ = "cannot make a pipe";
    return;
  }
  const fs::path log = root_ / "xvfb.log";
  const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Spawn s;
  s.argv = {FindInPath("Xvfb"), "-displayfd", "3", "-nolisten",  "tcp",
            "-noreset",         "-screen",    "0", "1024x768x24"};
  s.out = logFd;
  s.err = logFd;
  s.fd3 = ready[1];
  server_ = SpawnProcess(s);
  // The test must close its own copy of the writing end. Otherwise a server that dies early would
  // give no end of file, and the loop below would wait for the whole timeout.
  close(ready[1]);
  if (logFd >= 0) close(logFd);

  // The server writes its display number, a line, once it takes connections.
  std::string number;
  const auto deadline = Clock::now() + kDisplayTimeout;
  // The number may arrive in pieces, so reading goes on until the newline shows that it is
  // complete. Half of "99" would name another display.
  while (server_ > 0 && number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{ready[0], POLLIN, 0};
    // Each poll gets only the time that is left, so several short reads together still keep to the
    // one deadline.
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[32];
    const ssize_t n = read(ready[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(ready[0]);
  if (number.find('\n') == std::string::npos) {
    problem_ = "Xvfb did not start: " + Tail(log);
    Stop(server_);
    server_ = -1;
    return;
  }
  // "99" and a newline become ":99". This has to be set before the call of Tool below, which hands
  // it to xdotool as DISPLAY.
  display_ = ":" + number.substr(0, number.find('\n'));
  if (Tool({"xdotool", "getdisplaygeometry"}).code != 0) {
    problem_ = "the display " + display_ + " does not answer";
    return;
  }
  ready_ = true;
}

// Runs one command to its end and returns its standard output and exit code, while its errors are
// added to tools.log. The code stays -1 when there is no pipe or the tool had to be stopped, so
// callers only compare with 0. argv must not be empty.
DisplaySession::ToolResult DisplaySession::Tool(const std::vector<std::string>& argv) {
  ToolResult result;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  const fs::path log = root_ / "tools.log";
  const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  Spawn s;
  s.argv = argv;
  s.argv[0] = FindInPath(argv[0]);
  for (char** e = environ; *e != nullptr; ++e) {
    // The tool keeps the test's environment except for DISPLAY, which is left out here so that the
    // session's own value, added below, is the only one.
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) s.env.emplace_back(*e);
  }
  s.env.push_back("DISPLAY=" + display_);
  s.out = out[1];
  s.err = logFd;
  const pid_t pid = SpawnProcess(s);
  // With this copy closed, the read below ends as soon as the tool and its children have closed
  // theirs.
  close(out[1]);
  if (logFd >= 0) close(logFd);
  const auto deadline = Clock::now() + kToolTimeout;
  // The output is read while the tool runs. Waiting for its exit first could block both sides, the
  // tool on a full pipe and the test on the tool.
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{out[0], POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    result.out.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  const std::optional<int> code = Reap(pid, std::chrono::milliseconds(0));
  if (code) {
    result.code = *code;
  } else {
    // Its output has ended: it ends too, or it is ended.
    const std::optional<int> late = Reap(pid, kStopTimeout);
    if (late) {
      result.code = *late;
    } else {
      Stop(pid);
    }
  }
  return result;
}

// Builds the map as letter=folder pairs joined by semicolons. For a program in /src/build, P: is
// /src, which gives "C=<root>/c;P=/src". Before Start has set programFolder_ there is only C:.
std::string DisplaySession::ProgramDrives() const {
  std::string drives = "C=" + DriveC().string();
  if (!programFolder_.empty()) drives += ";P=" + programFolder_.parent_path().string();
  return drives;
}

// Starts from a fixed list, so the test's other variables do not reach the program, and then
// applies launch.env in its order. The result is not empty, which matters because SpawnProcess
// takes an empty list as the test's own environment.
std::vector<std::string> DisplaySession::Environment(const Launch& launch) const {
  const char* path = std::getenv("PATH");
  std::vector<std::pair<std::string, std::string>> env = {
      {"DISPLAY", display_},
      {"PATH", path != nullptr ? path : "/usr/bin:/bin"},
      {"HOME", (root_ / "home").string()},
      {"XDG_RUNTIME_DIR", (root_ / "run").string()},
      {"LANG", "C.UTF-8"},
      {"QT_QPA_PLATFORM", "xcb"},
      {"CSK_DRIVES", ProgramDrives()},
      {"CSK_WINDIR", (root_ / "windows").string()},
      {"TMP", "C:\\TMP"},
  };
  for (const auto& [name, value] : launch.env) {
    bool replaced = false;
    for (auto& e : env) {
      // The whole value is replaced, so a test that gives its own CSK_DRIVES must name C: too if
      // it wants it.
      if (e.first == name) e.second = value, replaced = true;
    }
    // A test's own drive map still holds the program's folder (as P:), where CSK.INI is.
    if (name == "CSK_DRIVES" && !programFolder_.empty() && value.find("P=") == std::string::npos) {
      for (auto& e : env) {
        // With the program in /src/build, a value of "D=/data" becomes "D=/data;P=/src".
        if (e.first == name) e.second += ";P=" + programFolder_.parent_path().string();
      }
    }
    if (!replaced) env.emplace_back(name, value);
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

// program_ keeps its number after the program has ended, so a second Start in the same session
// returns false.
bool DisplaySession::Start(const fs::path& program, const Launch& launch) {
  if (!ready_ || program_ > 0) return false;
  std::error_code ec;
  // Must be set before Environment is called, which takes drive P: from it.
  programFolder_ = fs::absolute(program, ec).parent_path();
  const fs::path log = root_ / "program.log";
  const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Spawn s;
  s.argv.push_back(program.string());
  s.argv.insert(s.argv.end(), launch.args.begin(), launch.args.end());
  s.env = Environment(launch);
  s.workDir = launch.workDir.empty() ? WorkDir() : launch.workDir;
  s.out = logFd;
  s.err = logFd;
  program_ = SpawnProcess(s);
  if (logFd >= 0) close(logFd);
  // True means that the process was made. A file that cannot be executed shows later, as exit code
  // 127 from WaitForExit.
  return program_ > 0;
}

// The number returned is the index in others_, from which nothing is removed, so it stays valid
// for the whole session.
int DisplaySession::StartOther(const std::vector<std::string>& argv, const Launch& launch) {
  if (!ready_ || argv.empty()) return -1;
  // Named by the size before the entry is added, so the log has the same number that is returned:
  // the first process gets other0.log and the number 0.
  const fs::path log = root_ / ("other" + std::to_string(others_.size()) + ".log");
  const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Spawn s;
  s.argv = argv;
  // A bare name is looked up in PATH, while a name with a slash is taken as a path.
  if (s.argv[0].find('/') == std::string::npos) s.argv[0] = FindInPath(s.argv[0]);
  s.env = Environment(launch);
  s.workDir = launch.workDir.empty() ? WorkDir() : launch.workDir;
  s.out = logFd;
  s.err = logFd;
  const pid_t pid = SpawnProcess(s);
  if (logFd >= 0) close(logFd);
  if (pid <= 0) return -1;
  others_.push_back(Other{pid, std::nullopt});
  return static_cast<int>(others_.size()) - 1;
}

std::optional<int> DisplaySession::WaitForOtherExit(int other, std::chrono::milliseconds timeout) {
  if (other < 0 || other >= static_cast<int>(others_.size())) return std::nullopt;
  Other& o = others_[static_cast<size_t>(other)];
  // The code is stored in the entry, so that later calls return it without waiting and the
  // destructor knows that the process is gone.
  if (!o.exitCode) o.exitCode = Reap(o.pid, timeout);
  return o.exitCode;
}

std::string DisplaySession::OtherOutput(int other) const {
  return root_.empty() ? "" : Tail(root_ / ("other" + std::to_string(other) + ".log"), 20000);
}

// Makes one check without waiting. When the program has just ended, this collects it and keeps its
// code, which WaitForExit then returns.
bool DisplaySession::Running() {
  if (program_ <= 0 || exitCode_) return false;
  exitCode_ = Reap(program_, std::chrono::milliseconds(0));
  return !exitCode_;
}

std::optional<int> DisplaySession::WaitForExit(std::chrono::milliseconds timeout) {
  if (program_ <= 0) return std::nullopt;
  if (!exitCode_) exitCode_ = Reap(program_, timeout);
  return exitCode_;
}

void DisplaySession::StopProgram() {
  if (program_ > 0 && !exitCode_) {
    Stop(program_);
    // Stop has used up the exit status, so -1 marks the program as ended and keeps later calls
    // from waiting for it or signalling it again.
    exitCode_ = -1;
  }
}

std::string DisplaySession::Output() const { return root_.empty() ? "" : Tail(root_ / "program.log", 20000); }

// Asks xdotool for visible windows that carry the program's process number and also meet the
// criteria; --all joins the conditions with "and". No match means no output and so an empty list,
// without a look at the exit code.
std::vector<XWindow> DisplaySession::Search(const std::vector<std::string>& criteria) {
  if (!ready_ || program_ <= 0) return {};
  std::vector<std::string> argv = {"xdotool",       "search", "--all",
                                   "--onlyvisible", "--pid",  std::to_string(program_)};
  argv.insert(argv.end(), criteria.begin(), criteria.end());
  const ToolResult r = Tool(argv);
  return ParseWindows(r.out);
}

std::vector<XWindow> DisplaySession::Windows() { return Search({}); }

std::optional<XWindow> DisplaySession::FindWindow(const std::string& titlePattern,
                                                  std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Searched before the deadline is checked, so even a timeout of zero looks once.
    const std::vector<XWindow> found = Search({"--name", titlePattern});
    if (!found.empty()) return found.front();
    // A program that has ended will open no more windows, so the wait stops early instead of using
    // up its time.
    if (Clock::now() >= deadline || !Running()) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// The caller takes known from Windows before the action that opens the window. With 10 and 20
// known and 10, 20 and 30 shown, the result is 30.
std::optional<XWindow> DisplaySession::WaitForNewWindow(const std::vector<XWindow>& known,
                                                        std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    for (XWindow w : Windows()) {
      if (std::find(known.begin(), known.end(), w) == known.end()) return w;
    }
    if (Clock::now() >= deadline || !Running()) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Does not ask whether the program still runs: once it has ended it shows no windows, and an empty
// list counts as gone.
bool DisplaySession::WaitUntilGone(XWindow w, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const std::vector<XWindow> shown = Windows();
    if (std::find(shown.begin(), shown.end(), w) == shown.end()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Searches without a process number and does not stop when the program ends, since the window may
// belong to a process from StartOther.
std::optional<XWindow> DisplaySession::FindAnyWindow(const std::string& titlePattern,
                                                     std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (ready_) {
      const ToolResult r = Tool({"xdotool", "search", "--all", "--onlyvisible", "--name", titlePattern});
      const std::vector<XWindow> found = ParseWindows(r.out);
      if (!found.empty()) return found.front();
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Reads the NAME=value lines of xdotool's shell format. For "WIDTH=640" the key is the text before
// the sign and atoi reads 640 after it. Other names are passed over.
std::optional<XGeometry> DisplaySession::Geometry(XWindow w) {
  const ToolResult r = Tool({"xdotool", "getwindowgeometry", "--shell", std::to_string(w)});
  if (r.code != 0) return std::nullopt;
  XGeometry g;
  std::stringstream s(r.out);
  std::string line;
  int seen = 0;
  while (std::getline(s, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") g.x = value, ++seen;
    if (key == "Y") g.y = value, ++seen;
    if (key == "WIDTH") g.width = value, ++seen;
    if (key == "HEIGHT") g.height = value, ++seen;
  }
  // All four values must have been seen, so that a partial answer is not taken for a window at 0
  // or of size 0.
  if (seen != 4) return std::nullopt;
  return g;
}

// Removes the line end that xdotool adds. An empty string can mean an empty title or a failed
// call.
std::string DisplaySession::Title(XWindow w) {
  std::string name = Tool({"xdotool", "getwindowname", std::to_string(w)}).out;
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

// --sync makes xdotool wait until the window has the focus, so keys sent after a true result go
// there. If that does not happen, Tool's time limit ends the wait with false.
bool DisplaySession::Focus(XWindow w) {
  return Tool({"xdotool", "windowfocus", "--sync", std::to_string(w)}).code == 0;
}

// Each name becomes an argument of its own, so "alt+f Return" presses Alt+F and then Return, in
// one xdotool run.
bool DisplaySession::Key(const std::string& keys) {
  std::vector<std::string> argv = {"xdotool", "key"};
  std::stringstream s(keys);
  std::string key;
  while (s >> key) argv.push_back(key);
  return Tool(argv).code == 0;
}

// The double dash ends the options, so that a text such as "-5" is typed and not read as one.
bool DisplaySession::Type(const std::string& text) { return Tool({"xdotool", "type", "--", text}).code == 0; }

// Move and click are one xdotool run, and --sync lets the pointer arrive before button 1 is
// pressed.
bool DisplaySession::Click(XWindow w, int x, int y) {
  return Tool({"xdotool", "mousemove", "--sync", "--window", std::to_string(w), std::to_string(x),
               std::to_string(y), "click", "1"})
             .code == 0;
}

// One run holds the whole sequence of key down, move, click and key up, so no other call of the
// session can come between them.
bool DisplaySession::ClickWith(XWindow w, const std::string& key, int x, int y) {
  return Tool({"xdotool", "keydown", key, "mousemove", "--sync", "--window", std::to_string(w),
               std::to_string(x), std::to_string(y), "click", "1", "keyup", key})
             .code == 0;
}

// Takes a single shot at once, painted or not; window is an id or "root". The temporary name ends
// in .part, so the "png:" prefix has to tell import the format.
bool DisplaySession::Grab(const std::string& window, const fs::path& png) {
  std::error_code ec;
  fs::create_directories(png.parent_path(), ec);
  // Taken into the session's folder first and then renamed into place: a reader never sees half a file.
  const fs::path partial =
      png.parent_path() / (png.filename().string() + "." + std::to_string(getpid()) + ".part");
  const bool taken =
      Tool({"import", "-silent", "-display", display_, "-window", window, "png:" + partial.string()}).code == 0 &&
      fs::exists(partial);
  // The partial file lies in the target's own folder, so the rename stays within one file system
  // and replaces an older picture in one step.
  if (taken) fs::rename(partial, png, ec);
  if (!taken || ec) fs::remove(partial, ec);
  return taken && fs::exists(png);
}

bool DisplaySession::Screenshot(XWindow w, const fs::path& png) { return Grab(std::to_string(w), png); }

// Compares each shot with the one before. A window that changes from shot to shot does not settle,
// and after kDisplayTimeout the result is an empty image.
QImage DisplaySession::SettledShot(const std::string& window, const fs::path& png) {
  // A window is shown before it has painted: shots are taken until two in a row are the same.
  const fs::path scratch = root_ / "shot.png";
  QImage last;
  const auto deadline = Clock::now() + kDisplayTimeout;
  while (Clock::now() < deadline) {
    if (!Grab(window, scratch)) return QImage();
    // One pixel format for all shots, so that the comparison is about the colours only.
    QImage now = QImage(QString::fromStdString(scratch.string())).convertToFormat(QImage::Format_RGB32);
    // last starts as a null image, so the first shot cannot match and at least two are taken.
    if (!now.isNull() && now == last) {
      std::error_code ec;
      fs::create_directories(png.parent_path(), ec);
      const fs::path partial =
          png.parent_path() / (png.filename().string() + "." + std::to_string(getpid()) + ".part");
      // The scratch file may lie on another file system than png, where a rename would fail. It is
      // copied next to the target first and renamed there.
      fs::copy_file(scratch, partial, fs::copy_options::overwrite_existing, ec);
      if (!ec) fs::rename(partial, png, ec);
      return now;
    }
    last = std::move(now);
  }
  return QImage();
}

QImage DisplaySession::Shot(XWindow w, const fs::path& png) { return SettledShot(std::to_string(w), png); }

QImage DisplaySession::ScreenShot(const fs::path& png) { return SettledShot("root", png); }

fs::path ScreenshotDir() { return fs::path(CSK_BINARY_DIR) / "screenshots"; }

// Goes through the region line by line and joins dark lines into bands. The pairs are first and
// last line, both included, in coordinates of the image and not of the region.
std::vector<std::pair<int, int>> DarkBands(const QImage& image, const QRect& region, Across across,
                                           int mergeGap) {
  // A region outside the image gives an empty rectangle, whose end lies before its start, so the
  // loops do not run and no band is returned.
  const QRect r = region.intersected(image.rect());
  const bool rows = across == Across::kRows;
  const int from = rows ? r.top() : r.left();
  const int to = rows ? r.bottom() : r.right();
  std::vector<std::pair<int, int>> bands;
  for (int i = from; i <= to; ++i) {
    bool dark = false;
    const int lineFrom = rows ? r.left() : r.top();
    const int lineTo = rows ? r.right() : r.bottom();
    for (int j = lineFrom; j <= lineTo && !dark; ++j) {
      const QColor c = rows ? image.pixelColor(j, i) : image.pixelColor(i, j);
      // Weighted brightness from 0 to 255. Gray 95 is dark and gray 96 is not; pure red (76) and
      // pure blue (29) count as dark, pure green (149) does not.
      dark = (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000 < 96;
    }
    if (!dark) continue;
    // With a mergeGap of 2, dark rows 10 and 13 have two light rows between them and join (13 - 10
    // = 3), while 10 and 14 stay apart. With 0 only neighbouring lines join.
    if (!bands.empty() && i - bands.back().second <= mergeGap + 1) {
      bands.back().second = i;
    } else {
      bands.emplace_back(i, i);
    }
  }
  return bands;
}

// An exact comparison without tolerance, so a smoothed edge pixel one level off does not match.
// The point must lie inside the image.
bool IsGray(const QImage& image, int x, int y, int level) {
  const QColor c = image.pixelColor(x, y);
  return c.red() == level && c.green() == level && c.blue() == level;
}

int MenuBarHeight(const QImage& frameShot) {
  // Goes down the column four pixels from the right edge, starting at row 4. If rows 4 to 21 are
  // light gray and row 22 is not, the height is 22. The result is 4 when row 4 already differs,
  // and the image must be at least four pixels wide.
  int height = 4;
  while (height < frameShot.height() && IsGray(frameShot, frameShot.width() - 4, height, 192)) ++height;
  return height;
}

}  // namespace csk::test
