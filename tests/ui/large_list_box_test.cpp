// The large list box: scroll scaling, keys, mouse capture and drag scrolling, the header row, the
// notifications and the data transfer, on a real child window.
#include "ui/large_list_box.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QMouseEvent>
#include <algorithm>
#include <vector>

#include "ui_test_support.h"

namespace csk {
namespace {

// Runs the list box as a real child window and checks it through its public fields. Lines answers
// the text requests and keeps a log of the items asked for and of the changes of the current item,
// while Parent logs the notification codes. ListFixture::Make creates both windows and fits the
// list to a whole number of rows, so tests can turn a row number into a y position. Tests then
// send keys, scroll codes or mouse presses, and clear the logs first wherever the setup itself
// would add entries.
class Lines : public wsLgListBox {
 public:
  Lines(Window* parent, int w, int h) : wsLgListBox(parent, 300, 0, 0, w, h) {}
  std::string GetItemText(int32_t n) override {
    asked.push_back(n);
    return textOf ? textOf(n) : "Line " + std::to_string(n);
  }
  std::string GetHeaderText() override { return header; }
  void SetCurrent(int32_t n) override {
    // The base class may leave the current item as it was, so only real changes go into history.
    const int32_t before = current;
    wsLgListBox::SetCurrent(n);
    if (current != before) history.push_back(current);
  }
  std::vector<int32_t> history;
  std::string header;
  std::function<std::string(int32_t)> textOf;
  std::vector<int32_t> asked;
};

class Parent : public Window {
 public:
  Parent() : Window(nullptr) {
    Attr().x = 20;
    Attr().y = 20;
    Attr().width = 300;
    Attr().height = 300;
  }
  bool OnCommand(int id, int code, intptr_t lParam) override {
    // 300 is the id Lines passes to its base class; sender is stored for any id.
    if (id == 300) codes.push_back(code);
    sender = lParam;
    return true;
  }
  std::vector<int> codes;
  intptr_t sender = 0;
};

struct ListFixture : ::testing::Test {
  // A list of `rows` whole item rows (and the header's row when there is a header).
  void Make(int32_t count, int rows, const std::string& header = "", bool hscroll = false) {
    test::App();
    ASSERT_TRUE(parent.Create());
    parent.Show(ShowState::kNormal);
    WidgetOf(parent)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(parent)));
    // The height of 10 is provisional: the real one needs rowHeight, which Make reads after
    // Create.
    list = std::make_unique<Lines>(&parent, 200, 10);
    list->header = header;
    if (hscroll) list->Attr().style |= kWsHScroll;
    list->SetCount(count);
    ASSERT_TRUE(list->Create());
    const int extra = header.empty() ? 0 : 1;
    const Rect frame = list->WindowRect();
    // Borders and any horizontal scroll bar, added back below because Move sets the outer size.
    const int chrome = frame.Height() - list->ClientRect().Height();
    // The spare half row must not count as visible. With a row height of 16, five rows and a
    // header, the client area is 16 * 6 + 8 = 104 high and visibleRows is still 5.
    list->Move(MakeRect(0, 0, 200, list->rowHeight * (rows + extra) + list->rowHeight / 2 + chrome));
    ASSERT_EQ(list->visibleRows, rows);
    parent.codes.clear();
  }
  QWidget* Surface() { return SurfaceOf(*list); }
  void KeyDown(Qt::Key key) { test::Key(Surface(), key); }
  // Presses the left button with the pointer at y (client coordinates), then releases it after `passes`
  // turns of the list's mouse loop.
  void PressAt(int y, int passes) {
    test::PointAt(Surface(), QPoint(20, y));
    for (int i = 0; i < passes; ++i) test::Later([]() {});
    // The events stay inside the client area while the pointer itself may be outside: y = -10
    // presses at 0, but the list finds the pointer above it and scrolls.
    const QPoint inside(20, std::clamp(y, 0, list->height - 1));
    // Queued before the press, because the list's mouse loop runs inside Press and needs the
    // release to end.
    test::Later([this, inside]() { test::Release(Surface(), inside); });
    test::Press(Surface(), inside);
    PumpAll();
  }
  // The second click of a double click: its message comes once the button is up again.
  void DoubleClickAt(int y) {
    PressAt(y, 0);
    const QPoint at(20, y);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, Surface()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(Surface(), &dbl);
  }
  // Declared before list, so the list is destroyed first, while its parent still exists.
  Parent parent;
  std::unique_ptr<Lines> list;
};

TEST(LargeListBox, NewListAndCountsBeforeTheWindowExists) {
  test::App();
  Parent parent;
  Lines list(&parent, 100, 100);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.current, 1);
  EXPECT_EQ(list.top, 1);
  EXPECT_EQ(list.hMax, 999);
  EXPECT_EQ(list.Attr().style, kWsChild | kWsVisible | kWsVScroll | kWsGroup | kWsTabStop);
  EXPECT_STREQ(list.ClassName(), "wsLgListBox");
  // A negative count becomes the largest 32-bit count, not an empty list.
  list.SetCount(-5);
  EXPECT_EQ(list.count, 2147483647);
  list.SetCount(0);
  EXPECT_EQ(list.current, 1);
}

TEST_F(ListFixture, VerticalScaleAndRangeFollowTheCount) {
  Make(0, 10);
  // The range is the count divided by the scale, rounded down: 100000 / 6 = 16666. A list with
  // fewer items than its ten visible rows gets range 1.
  struct Case {
    int32_t count, scale, range;
  } cases[] = {{5, 1, 1},         {10, 1, 10},        {32767, 1, 32767},
               {40000, 2, 20000}, {100000, 6, 16666}, {2147483647, 131070, 16384}};
  for (const Case& c : cases) {
    list->SetCount(c.count);
    EXPECT_EQ(list->scale, c.scale) << c.count;
    EXPECT_EQ(list->vRange, c.range) << c.count;
    int lo = 0;
    int hi = 0;
    list->GetScrollRange(ScrollBar::kVertical, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, c.range);
  }
}

TEST_F(ListFixture, ThumbPositionsScaleToItems) {
  Make(100000, 10);
  list->OnScroll(ScrollBar::kVertical, kSbThumbPosition, 2);
  // Position 2 times scale 6 gives item 12.
  EXPECT_EQ(list->top, 12);
  EXPECT_EQ(list->GetScrollPos(ScrollBar::kVertical), 2);
  list->OnScroll(ScrollBar::kVertical, kSbThumbTrack, 16666);
  // Plain scaling would give 16666 * 6 = 99996; top stops at 99991, so that ten rows end at item
  // 100000.
  EXPECT_EQ(list->top, 100000 - 9) << "the last thumb position shows the last rows";
  list->OnScroll(ScrollBar::kVertical, kSbThumbPosition, 1);
  EXPECT_EQ(list->top, 1);
  list->OnScroll(ScrollBar::kVertical, kSbPageDown, 0);
  EXPECT_EQ(list->top, 11);
  list->OnScroll(ScrollBar::kVertical, kSbLineUp, 0);
  EXPECT_EQ(list->top, 10);
  EXPECT_EQ(list->current, 1) << "scrolling leaves the current item";
  EXPECT_TRUE(parent.codes.empty());
}

TEST_F(ListFixture, KeysMoveTheCurrentItemAndNotifyOnlyChanges) {
  // A page moves by one row less than is visible, 10 to 14 with five rows, but by at least one
  // item when a single row shows. Moves stop at 1 and at the count; an empty list keeps 1.
  struct Case {
    int32_t count;
    int rows;
    int32_t start;
    Qt::Key key;
    int32_t expected;
  } cases[] = {
      {0, 5, 1, Qt::Key_Home, 1},        {0, 5, 1, Qt::Key_Up, 1},       {0, 5, 1, Qt::Key_End, 1},
      {50, 5, 1, Qt::Key_Up, 1},         {50, 5, 50, Qt::Key_Down, 50},  {50, 5, 10, Qt::Key_Down, 11},
      {50, 5, 10, Qt::Key_Up, 9},        {50, 5, 10, Qt::Key_End, 50},   {50, 5, 10, Qt::Key_Home, 1},
      {50, 5, 10, Qt::Key_PageDown, 14}, {50, 5, 10, Qt::Key_PageUp, 6}, {50, 5, 3, Qt::Key_PageUp, 1},
      {50, 5, 48, Qt::Key_PageDown, 50}, {50, 1, 10, Qt::Key_PageUp, 9}, {50, 1, 10, Qt::Key_PageDown, 11},
  };
  for (const Case& c : cases) {
    // Make creates the parent again, so the window of the previous case has to go first.
    parent.Destroy();
    Make(c.count, c.rows);
    list->SetCurrent(c.start);
    parent.codes.clear();
    list->SetFocus();
    // SetFocus sends a code of its own, which must not be mixed with the key's.
    parent.codes.clear();
    KeyDown(c.key);
    EXPECT_EQ(list->current, c.expected) << c.count << " items, " << c.start << " key " << c.key;
    const bool changed = c.expected != c.start;
    EXPECT_EQ(parent.codes, changed ? std::vector<int>{kLbnSelChange} : std::vector<int>{})
        << c.count << " items, " << c.start << " key " << c.key;
    EXPECT_GE(list->current, list->top);
    EXPECT_LE(list->current, list->top + list->visibleRows - 1) << "the current item stays in view";
  }
}

TEST_F(ListFixture, NotificationsCarryTheIdCodeAndTheListBox) {
  Make(20, 5);
  list->SetCurrent(4);
  EXPECT_EQ(parent.codes, std::vector<int>{kLbnSelChange}) << "also for the owner's own call";
  EXPECT_EQ(parent.sender, reinterpret_cast<intptr_t>(list.get()));
  parent.codes.clear();
  list->SetFocus();
  ASSERT_TRUE(list->HasFocus());
  parent.SetFocus();
  EXPECT_EQ(parent.codes, (std::vector<int>{kLbnSetFocus, kLbnKillFocus}));
}

TEST_F(ListFixture, ClickMakesTheRowCurrentAndDoubleClickAddsCodeTwo) {
  Make(50, 5);
  const int rh = list->rowHeight;
  // The middle of the third row, which is item 3 while top is 1.
  PressAt(rh * 2 + rh / 2, 0);
  EXPECT_EQ(list->current, 3);
  EXPECT_FALSE(list->capturing) << "released with the button";
  EXPECT_FALSE(list->HasCapture());
  parent.codes.clear();
  // The first click moves the current item from 3 to 5, hence the selection code ahead of the
  // double click code.
  DoubleClickAt(rh * 4 + rh / 2);
  EXPECT_EQ(list->current, 5);
  EXPECT_EQ(parent.codes, (std::vector<int>{kLbnSelChange, kLbnDblClk}));
}

TEST_F(ListFixture, EmptyListAndHeaderRowIgnoreClicks) {
  Make(0, 5);
  PressAt(5, 0);
  EXPECT_FALSE(list->capturing);
  EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), kLbnSelChange), 0);
  PumpAll();
  parent.Destroy();
  Make(50, 5, "Header");
  EXPECT_TRUE(list->hasHeader);
  list->SetCurrent(4);
  parent.codes.clear();
  PressAt(list->rowHeight / 2, 3);
  EXPECT_EQ(list->current, 4) << "a press on the header does nothing";
  PressAt(list->rowHeight + list->rowHeight / 2, 0);
  EXPECT_EQ(list->current, 1) << "the first item row is below the header";
}

TEST_F(ListFixture, HoldingTheButtonAboveOrBelowScrollsItemByItem) {
  Make(50, 5);
  list->SetCurrent(30);
  list->SetTop(28);
  list->history.clear();
  // Item 1 is at most 29 single steps from item 30, so 40 passes are enough and the surplus ones
  // must change nothing.
  PressAt(-10, 40);
  EXPECT_EQ(list->current, 1) << "up to the first item";
  EXPECT_EQ(list->top, 1);
  ASSERT_GT(list->history.size(), 20u);
  for (size_t i = 1; i < list->history.size(); ++i) {
    EXPECT_EQ(list->history[i], list->history[i - 1] - 1) << "one item per pass";
  }

  list->SetCurrent(40);
  // Only bounds are checked, as the exact number of steps in three passes is left open.
  PressAt(list->height + 10, 3);
  EXPECT_GT(list->current, 40);
  EXPECT_LE(list->current, 50);
}

TEST_F(ListFixture, PaintingAsksForTheVisibleRowsInOrderAndShiftsSideways) {
  Make(100, 5, "Name", true);
  list->SetTop(20);
  list->asked.clear();
  QImage shot = test::Shot(Surface());
  // Item 25 is missing although half of its row would fit: only whole rows are asked for, each
  // once.
  EXPECT_EQ(list->asked, (std::vector<int32_t>{20, 21, 22, 23, 24}));
  const Color highlight = SysColor(kColorHighlight);
  list->SetCurrent(22);
  shot = test::Shot(Surface());
  const int rh = list->rowHeight;
  // Item 22 is the third item row from top 20, one lower for the header; x = 150 lies clear of the
  // short text.
  EXPECT_EQ(test::PixelOf(shot, 150, rh * 3 + rh / 2), highlight) << "row 3 under the header";
  EXPECT_EQ(test::PixelOf(shot, 150, rh / 2), SysColor(kColorActiveCaption)) << "the header row";
  EXPECT_EQ(test::PixelOf(shot, 150, rh - 1), Rgb(0, 0, 0)) << "the line under the header";

  // Texts shorter than the offset show empty rows; the header moves with them.
  list->textOf = [](int32_t) { return std::string("ab"); };
  list->header = "Hdr";
  // Each key press shifts by one character, so three push both "ab" and "Hdr" out completely.
  for (int i = 0; i < 3; ++i) KeyDown(Qt::Key_Right);
  EXPECT_EQ(list->hOffset, 3);
  EXPECT_EQ(list->GetScrollPos(ScrollBar::kHorizontal), 3);
  shot = test::Shot(Surface());
  const Color bk = test::PixelOf(shot, 150, rh * 2 + rh / 2);
  for (int y = 0; y < rh * 6; ++y) {
    const Color rowBk = y < rh ? SysColor(kColorActiveCaption) : (y >= rh * 3 && y < rh * 4 ? highlight : bk);
    // The black line under the header has its own colour.
    if (y == rh - 1) continue;
    for (int x = 0; x < 40; ++x) ASSERT_EQ(test::PixelOf(shot, x, y), rowBk) << x << "," << y;
  }
  list->OnScroll(ScrollBar::kHorizontal, kSbPageUp, 0);
  EXPECT_EQ(list->hOffset, 0);
  // A position beyond the end is held at hMax, 999.
  list->OnScroll(ScrollBar::kHorizontal, kSbThumbTrack, 5000);
  EXPECT_EQ(list->hOffset, 999);
}

TEST_F(ListFixture, DataTransferIsTheCurrentItemNumber) {
  Make(100, 5);
  int32_t n = 77;
  // The result is the size in bytes of the int32_t transferred.
  EXPECT_EQ(list->TransferData(&n, wsLgListBox::Transfer::kSetData), 4u);
  EXPECT_EQ(list->current, 77);
  int32_t out = 0;
  list->TransferData(&out, wsLgListBox::Transfer::kGetData);
  EXPECT_EQ(out, 77);
}

}  // namespace
}  // namespace csk
