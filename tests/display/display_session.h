// Tests on a real X display. A DisplaySession starts a private Xvfb server on a free display number,
// starts the program on it with a clean environment (a temporary home, drive map and working folder),
// gives it real input through xdotool (keys, typing, clicks at points of windows) and takes screenshots
// with ImageMagick's import. Every wait polls for what it waits for (the display, a window by name, a
// window gone, the program's end) until a bounded timeout; nothing waits a fixed time. Besides the program
// a session can start other processes (a second copy, a window to cover the program's). Every process the
// session starts ends with it, also when the test process dies. A bare Xvfb has no window manager: windows
// get the focus through Focus (xdotool windowfocus), and a dialog the program opens takes the focus itself.
#pragma once

#include <sys/types.h>

#include <QImage>
#include <QRect>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace csk::test {

using XWindow = unsigned long;  // an X window id, as xdotool prints it

struct XGeometry {
  int x = 0;  // on the screen
  int y = 0;
  int width = 0;
  int height = 0;
};

// How long a wait may take before it gives up (and its test fails).
constexpr std::chrono::milliseconds kDisplayTimeout{20000};

// What the program is started with besides the session's clean environment.
struct Launch {
  std::vector<std::string> args;                         // after the program's name
  std::vector<std::pair<std::string, std::string>> env;  // added to, or replacing, the clean environment
  std::filesystem::path workDir;                         // empty: WorkDir()
};

class DisplaySession {
 public:
  // Makes the temporary folder and starts Xvfb; Ready tells whether that worked.
  DisplaySession();
  ~DisplaySession();
  DisplaySession(const DisplaySession&) = delete;
  DisplaySession& operator=(const DisplaySession&) = delete;

  bool Ready() const { return ready_; }
  // Why the session is not ready (missing tools, a server that did not start): the message of a skip.
  const std::string& Problem() const { return problem_; }
  const std::string& Display() const { return display_; }  // ":N"

  const std::filesystem::path& Root() const { return root_; }   // the temporary folder, removed at the end
  std::filesystem::path DriveC() const { return root_ / "c"; }  // the program's drive C:
  std::filesystem::path WorkDir() const { return DriveC() / "WORK"; }  // C:\WORK, its working folder

  // Starts the program (one per session). Its clean environment: DISPLAY, PATH, HOME, XDG_RUNTIME_DIR,
  // QT_QPA_PLATFORM=xcb, CSK_DRIVES with C: as DriveC() and P: over the folder above the program's (so
  // that it finds CSK.INI beside itself, as P:\BUILD\CSK.INI), CSK_WINDIR and TMP inside Root(); then
  // launch.env.
  bool Start(const std::filesystem::path& program, const Launch& launch = {});
  bool Running();
  // The program's exit code once it has ended; nullopt when it is still running after the timeout.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = kDisplayTimeout);
  // What the program wrote to its standard output and error.
  std::string Output() const;

  // Another process on the display beside the program: a second copy of it, or a tool that shows a
  // window. It gets the same clean environment (then launch.env) and ends with the session. Returns its
  // number for WaitForOtherExit, or -1 when it cannot be started.
  int StartOther(const std::vector<std::string>& argv, const Launch& launch = {});
  std::optional<int> WaitForOtherExit(int other, std::chrono::milliseconds timeout = kDisplayTimeout);
  std::string OtherOutput(int other) const;

  // The program's visible windows (menus and dialogs included).
  std::vector<XWindow> Windows();
  // The first visible window of the program whose title matches the regular expression (as xdotool
  // matches it: "^Caskell$" for exactly that title), once it is there.
  std::optional<XWindow> FindWindow(const std::string& titlePattern,
                                    std::chrono::milliseconds timeout = kDisplayTimeout);
  // A visible window of the program that is not among known (a menu that dropped down, a dialog).
  std::optional<XWindow> WaitForNewWindow(const std::vector<XWindow>& known,
                                          std::chrono::milliseconds timeout = kDisplayTimeout);
  // True once the window is no longer shown.
  bool WaitUntilGone(XWindow w, std::chrono::milliseconds timeout = kDisplayTimeout);
  // A visible window of any client of the display whose title matches, once it is there.
  std::optional<XWindow> FindAnyWindow(const std::string& titlePattern,
                                       std::chrono::milliseconds timeout = kDisplayTimeout);
  std::optional<XGeometry> Geometry(XWindow w);
  std::string Title(XWindow w);

  // Input. Keys are xdotool's key names, several separated by blanks ("alt+f", "Escape", "Return a").
  bool Focus(XWindow w);
  bool Key(const std::string& keys);  // to the window that has the focus
  bool Type(const std::string& text);
  // A left click at a point of the window (in its own coordinates).
  bool Click(XWindow w, int x, int y);
  // The same with a key held down around it: "shift" for a Shift+click, "ctrl" for a Ctrl+click.
  bool ClickWith(XWindow w, const std::string& key, int x, int y);

  // A screenshot of the window as a PNG file. Shot waits until the window has painted (two shots in a row
  // alike), saves it as the PNG file and gives the image; an empty image when it could not be taken.
  bool Screenshot(XWindow w, const std::filesystem::path& png);
  QImage Shot(XWindow w, const std::filesystem::path& png);
  // The same of the whole screen, where windows that overlap show as they are stacked.
  QImage ScreenShot(const std::filesystem::path& png);

 private:
  struct ToolResult {
    int code = -1;
    std::string out;
  };
  // Runs an outside tool on the session's display and waits (bounded) for it.
  ToolResult Tool(const std::vector<std::string>& argv);
  std::vector<XWindow> Search(const std::vector<std::string>& criteria);
  std::string ProgramDrives() const;
  std::vector<std::string> Environment(const Launch& launch) const;
  // Shots of an X window given as import names it (an id, or "root") until two in a row are alike.
  QImage SettledShot(const std::string& window, const std::filesystem::path& png);
  bool Grab(const std::string& window, const std::filesystem::path& png);
  void StartServer();
  void StopProgram();

  bool ready_ = false;
  std::string problem_;
  std::string display_;
  std::filesystem::path root_;
  pid_t server_ = -1;
  pid_t program_ = -1;
  std::optional<int> exitCode_;
  std::filesystem::path programFolder_;  // the folder of the program, once started
  struct Other {
    pid_t pid = -1;
    std::optional<int> exitCode;
  };
  std::vector<Other> others_;
};

// Where the display tests put their screenshots: build/screenshots.
std::filesystem::path ScreenshotDir();

// Bands of dark pixels (text, mostly) across a region of an image: with rows, the runs of rows that hold
// a dark pixel (lines of text, one band per menu item); with columns, the runs of columns (words of a
// menu bar). Bands closer than mergeGap pixels count as one.
enum class Across { kRows, kColumns };
std::vector<std::pair<int, int>> DarkBands(const QImage& image, const QRect& region, Across across,
                                           int mergeGap);

// Whether the pixel is the gray of that level (red, green and blue all equal to it).
bool IsGray(const QImage& image, int x, int y, int level);
// The height of the main window's menu bar in a shot of the window: the rows of its light gray (192) near
// the right edge, from the top, down to where the speed bar's darker gray begins.
int MenuBarHeight(const QImage& frameShot);

}  // namespace csk::test
