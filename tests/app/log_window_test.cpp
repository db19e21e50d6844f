// The log window: toggled by the menu and the speed bar, made anew at its first place after each close,
// its body's scroll ranges and pages, the header scrolling sideways with the body, "No transactions" for
// an empty log, and a line added while it is open showing at once.
#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>

#include "main_window_fixture.h"
#include "util/format.h"

namespace csk::test {
namespace {

using LogWindowTest = MainWindowTest;

// The first and last rows (or columns) of an image that hold a dark pixel; (-1, -1) when none does.
std::pair<int, int> DarkSpan(const QImage& image, bool rows) {
  int first = -1;
  int last = -1;
  const int outer = rows ? image.height() : image.width();
  const int inner = rows ? image.width() : image.height();
  for (int a = 0; a < outer; ++a) {
    for (int b = 0; b < inner; ++b) {
      const QColor c = rows ? image.pixelColor(b, a) : image.pixelColor(a, b);
      if (c.lightness() < 100) {
        if (first < 0) first = a;
        last = a;
        break;
      }
    }
  }
  return {first, last};
}

TEST_F(LogWindowTest, TheMenuAndTheSpeedBarToggleItAndItComesBackAtItsFirstPlace) {
  MainWindow& main = Open();
  EXPECT_FALSE(main.LogState().open);
  main.SendCommand(kCmdLogWindow);
  ASSERT_TRUE(main.LogState().open);
  LogWindow* log = main.LogState().window;
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->Title(), "Transaction Log");
  const Rect first = log->WindowRect();
  EXPECT_EQ(first.left, 1);
  EXPECT_EQ(first.Width(), 455);
  EXPECT_EQ(first.Height(), 180);
  EXPECT_TRUE(main.IsMenuItemChecked(kMdiFirstChild)) << "listed in the Files menu as the active document";
  log->Move(MakeRect(40, 30, 300, 120));

  // The menu item again closes it; the speed bar's button opens a fresh one at the first place.
  main.SendCommand(kCmdLogWindow);
  EXPECT_FALSE(main.LogState().open);
  EXPECT_EQ(main.LogState().window, nullptr);
  EXPECT_TRUE(main.OpenChildren().empty());
  PumpAll();
  Click(WidgetOf(main.Bar().Item(kCmdToggleLog)));
  ASSERT_TRUE(main.LogState().open);
  EXPECT_EQ(main.LogState().window->WindowRect(), first);
  Click(WidgetOf(main.Bar().Item(kCmdToggleLog)));
  EXPECT_FALSE(main.LogState().open);

  // Its own close box closes it as well.
  main.SendCommand(kCmdToggleLog);
  ASSERT_TRUE(main.LogState().open);
  main.LogState().window->CloseWindow();
  EXPECT_FALSE(main.LogState().open);
  PumpAll();
}

TEST_F(LogWindowTest, TheBodysRangesFollowItsSizeAndTheLinesAndANewLineShowsAtOnce) {
  MainWindow& main = Open();
  for (int i = 0; i < 30; ++i) main.Log().AddLogLine("Zipped file " + std::to_string(i));
  main.SendCommand(kCmdLogWindow);
  ASSERT_TRUE(main.LogState().open);
  LogWindow& log = *main.LogState().window;
  PumpAll();
  LogBody& body = log.Body();
  const Rect client = log.ClientRect();
  EXPECT_EQ(log.Header().WindowRect(), MakeRect(0, 0, client.Width(), 20));
  EXPECT_EQ(body.WindowRect(), MakeRect(0, 20, client.Width(), client.Height() - 20));
  const int w = body.ClientRect().Width();
  const int h = body.ClientRect().Height();
  EXPECT_EQ(body.RangeX(), w / 8);
  EXPECT_EQ(body.RangeY(), 31 + 2);
  EXPECT_EQ(body.PageX(), w / 8);
  EXPECT_EQ(body.PageY(), (h - 20) / 15);
  int low = -1;
  int high = -1;
  body.GetScrollRange(ScrollBar::kVertical, low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 33);
  body.GetScrollRange(ScrollBar::kHorizontal, low, high);
  EXPECT_EQ(high, w / 8);

  // A line added now: the range follows at once.
  main.Log().AddLogLine("Tested C:\\DATA\\BACKUP.ZIP");
  EXPECT_EQ(body.RangeY(), 34);
  body.GetScrollRange(ScrollBar::kVertical, low, high);
  EXPECT_EQ(high, 34);
  body.Dispatch({kWmVScroll, static_cast<uintptr_t>(kSbBottom), 0});
  EXPECT_EQ(body.ScrollY(), 34);
  // Scrolling by lines and pages stays within the range.
  body.Dispatch({kWmVScroll, static_cast<uintptr_t>(kSbLineDown), 0});
  EXPECT_EQ(body.ScrollY(), 34);
  body.Dispatch({kWmVScroll, static_cast<uintptr_t>(kSbPageUp), 0});
  EXPECT_EQ(body.ScrollY(), 34 - body.PageY());
  body.Dispatch({kWmVScroll, static_cast<uintptr_t>(kSbTop), 0});
  EXPECT_EQ(body.ScrollY(), 0);
  main.SendCommand(kCmdLogWindow);
  PumpAll();
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(LogWindowTest, ALineAddedWhileItIsOpenShowsAtOnce) {
  MainWindow& main = Open();
  main.SendCommand(kCmdLogWindow);
  ASSERT_TRUE(main.LogState().open);
  LogBody& body = main.LogState().window->Body();
  PumpAll();
  const auto rows = [&]() { return DarkSpan(Shot(SurfaceOf(body)), true); };
  const auto one = rows();
  PaintCounter counter(SurfaceOf(body));
  PumpAll();
  EXPECT_EQ(counter.paints, 0) << "nothing to paint while nothing changes";
  main.Log().AddLogLine("Zipped C:\\DATA\\NOTES.TXT");
  PumpAll();
  EXPECT_GT(counter.paints, 0) << "the body is painted again at once";
  EXPECT_EQ(body.RangeY(), 2 + 2);
  const auto two = rows();
  EXPECT_EQ(two.first, one.first);
  EXPECT_GT(two.second, one.second) << "the second line stands below the first";
  main.SendCommand(kCmdLogWindow);
  PumpAll();
}

TEST_F(LogWindowTest, TheHeaderScrollsSidewaysWithTheBody) {
  MainWindow& main = Open();
  main.SendCommand(kCmdLogWindow);
  ASSERT_TRUE(main.LogState().open);
  LogWindow& log = *main.LogState().window;
  PumpAll();
  const auto header = [&]() { return DarkSpan(Shot(SurfaceOf(log.Header())), false); };
  const auto lines = [&]() { return DarkSpan(Shot(SurfaceOf(log.Body())), false); };
  // The right ends of the texts: their left ends go out of sight first.
  const auto header0 = header();
  const auto lines0 = lines();
  ASSERT_GE(header0.first, 0) << "the header shows its text";
  for (int i = 0; i < 3; ++i) log.Body().Dispatch({kWmHScroll, static_cast<uintptr_t>(kSbLineDown), 0});
  PumpAll();
  EXPECT_EQ(log.Body().ScrollX(), 3);
  EXPECT_EQ(header().second, header0.second - 24);
  EXPECT_EQ(lines().second, lines0.second - 24);
  log.Body().Dispatch({kWmHScroll, static_cast<uintptr_t>(kSbTop), 0});
  PumpAll();
  EXPECT_EQ(header(), header0);
  main.SendCommand(kCmdLogWindow);
  PumpAll();
}

TEST_F(LogWindowTest, AnEmptyLogShowsNoTransactionsUnderTheHeader) {
  SetClockSource([]() { return ClockReading{14, 5, 9}; });
  MainWindow& main = Open();
  TransactionLog empty;
  LogWindowState state;
  LogWindow window(main, empty, state);
  ASSERT_TRUE(window.Create());
  EXPECT_TRUE(state.open);
  PumpAll();
  const QImage shown = Shot(SurfaceOf(window.Body()));
  // The same text drawn where the body draws it, in the same font, on the same white.
  MemoryImage expected(shown.width(), shown.height(), Rgb(255, 255, 255));
  Canvas& c = expected.GetCanvas();
  c.SetBkMode(BkMode::kTransparent);
  c.TextOut(1, 15, FormatTime(kLogTimePicture, MakeTime(14, 5, 9)) + kNoTransactionsText);
  const auto rows = DarkSpan(shown, true);
  EXPECT_GE(rows.first, 15);
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      ASSERT_EQ(PixelOf(shown, x, y), expected.Pixel(x, y)) << "at " << x << ", " << y;
    }
  }
  window.Destroy();
  EXPECT_FALSE(state.open);
  // With a line, the first line stands at the top.
  empty.AddLogLine("Started Caskell");
  LogWindow again(main, empty, state);
  ASSERT_TRUE(again.Create());
  PumpAll();
  EXPECT_LT(DarkSpan(Shot(SurfaceOf(again.Body())), true).first, 5);
  again.Destroy();
  PumpAll();
}

}  // namespace
}  // namespace csk::test
