// Pixels of the gauge and of the panels, drawn on a memory image; and the dialogs' colours.
#include <gtest/gtest.h>

#include "resources/ids/filedlg.h"
#include "resources/kit_resources.h"
#include "ui/gauge.h"
#include "ui/kit_colors.h"
#include "ui/kit_dialog.h"
#include "ui/panel.h"
#include "ui_test_support.h"

namespace csk {
namespace {

constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kGray = Rgb(128, 128, 128);
constexpr Color kLtGray = Rgb(192, 192, 192);
constexpr Color kBlack = Rgb(0, 0, 0);
constexpr Color kBlue = Rgb(0, 0, 255);
constexpr Color kTeal = Rgb(0, 128, 128);  // the image's own colour, where nothing is drawn

// Looks at the columns from x0 up to but not including x1; an empty range gives false. It serves
// both to find a colour whose exact column is not fixed and to show that a colour is absent from a
// stretch.
bool RowHas(MemoryImage& img, int y, int x0, int x1, Color c) {
  for (int x = x0; x < x1; ++x) {
    if (img.Pixel(x, y) == c) return true;
  }
  return false;
}

// A gauge of 100 x 20 pixels at (20, 10).
constexpr int kX = 20;
constexpr int kY = 10;
constexpr int kW = 100;
constexpr int kH = 20;

// The three cases are an empty bar, a partly filled one and a full one. The fill is rounded down,
// so 37 gives 37 (37.37), while 100 gives 101, one pixel more than the bar is wide; that is why
// the full bar has its own branch below.
TEST(Gauge, FillScaleAndLabelsAtZeroThirtySevenAndHundred) {
  test::App();
  struct Case {
    int percent;
    int fill;  // percent x 101 / 100
  } cases[] = {{0, 0}, {37, 37}, {100, 101}};
  for (const Case& c : cases) {
    EXPECT_EQ(GaugeFill(kW, c.percent), c.fill);
    // A new image for each case, with room round the bar for the bevel, the scale down to row 44
    // and the labels near row 50.
    MemoryImage img(200, 80, kTeal);
    // The last argument chooses the bevel: true for white and gray edges, false for a black
    // outline.
    DrawGauge(img.GetCanvas(), kX, kY, kW, kH, c.percent, true);
    const int mid = kY + kH / 2;
    // Blue inside the filled part (within its bevel), light gray after it.
    if (c.fill > 8) {
      EXPECT_EQ(img.Pixel(kX + 3, mid), kBlue) << c.percent;
      // Four pixels back from the end of the fill keeps clear of the bevel: for 37 this is column
      // 53, and for 100 column 117.
      EXPECT_EQ(img.Pixel(kX + c.fill - 4, mid), kBlue) << c.percent;
    } else {
      EXPECT_FALSE(RowHas(img, mid, kX, kX + kW, kBlue)) << "an empty bar at " << c.percent;
    }
    if (c.fill < kW) {
      // For 37 the empty part is looked at in columns 59 and 118, just after the bevel and just
      // before the black outline in column 119.
      EXPECT_EQ(img.Pixel(kX + c.fill + 2, mid), kLtGray) << c.percent;
      EXPECT_EQ(img.Pixel(kX + kW - 2, mid), kLtGray) << c.percent;
      EXPECT_EQ(img.Pixel(kX + kW - 1, mid), kBlack) << "the bar's outline at " << c.percent;
    } else {
      // The stretch includes column 121, one past the bar's width, because a fill of 101 reaches
      // over the outline.
      EXPECT_FALSE(RowHas(img, mid, kX, kX + kW + 2, kLtGray)) << "filled over the whole width";
      EXPECT_EQ(img.Pixel(kX + kW + 1, mid), kGray) << "one pixel past the width: the bevel";
    }
    // The raised bevel round the filled part: white at its left, gray at its right.
    if (c.fill > 3) {
      EXPECT_EQ(img.Pixel(kX - 1, mid), kWhite) << c.percent;
    }
    // The gray edge stands at the fill's end: column 20 for 0, 57 for 37 and 121 for 100. An empty
    // bar therefore still shows it, at the bar's left.
    EXPECT_EQ(img.Pixel(kX + c.fill, mid), kGray) << c.percent;
    // The scale: a line at bottom + 5, ticks at both ends and at the quarters.
    const int scaleY = kY + kH + 5;
    // The scale line is in row 35. Its last point looked at is column 118, since column 119 also
    // belongs to the end tick.
    for (int x : {kX, kX + 50, kX + kW - 2}) EXPECT_EQ(img.Pixel(x, scaleY), kBlack) << x;
    EXPECT_EQ(img.Pixel(kX + kW, scaleY), kTeal) << "the line ends before right";
    // The last tick is drawn one pixel inward, in column 119 instead of 120, so that it stays
    // within the bar's width.
    for (int x : {kX, kX + 25, kX + 50, kX + 75, kX + kW - 1}) {
      // Ticks start on the scale line itself and cover rows 35 to 44; row 45 is free again.
      EXPECT_EQ(img.Pixel(x, scaleY + 9), kBlack) << "tick at " << x;
      EXPECT_EQ(img.Pixel(x, scaleY + 10), kTeal) << "ticks are 10 pixels long";
    }
    EXPECT_EQ(img.Pixel(kX + 12, scaleY + 5), kTeal) << "no tick between the quarters";
    // Labels below the scale, in black.
    EXPECT_TRUE(RowHas(img, scaleY + 15, kX - 3, kX + 3, kBlack) ||
                RowHas(img, scaleY + 14, kX - 3, kX + 3, kBlack));
  }
}

TEST(Gauge, PercentageIsYellowOverTheMiddle) {
  test::App();
  MemoryImage img(200, 80, kTeal);
  DrawGauge(img.GetCanvas(), kX, kY, kW, kH, 37, true);
  int yellow = 0;
  // The window covers columns 63 to 89 in the lower part of the bar. At 37 percent the fill ends
  // in column 57, so the figures are looked for over light gray, not over blue.
  for (int y = kY + 9; y < kY + kH; ++y) {
    for (int x = kX + kW / 2 - 7; x < kX + kW / 2 + 20; ++x) {
      const Color p = img.Pixel(x, y);
      // The limits allow for smoothed edges of the letters. Neither the light gray, with 192 in
      // red and green, nor white, with its full blue, passes them.
      if (p.r > 200 && p.g > 200 && p.b < 80) ++yellow;
    }
  }
  // More than five such pixels show that text is there without tying the test to the shapes of a
  // font.
  EXPECT_GT(yellow, 5);
}

TEST(Gauge, BevelIsABlackOutlineOnFewColours) {
  test::App();
  MemoryImage img(200, 80, kTeal);
  // 50 percent fills 50 columns. Without colour the outline lies in the fill's first column, 20,
  // and column 19 outside it stays untouched.
  DrawGauge(img.GetCanvas(), kX, kY, kW, kH, 50, false);
  const int mid = kY + kH / 2;
  EXPECT_EQ(img.Pixel(kX - 1, mid), kTeal) << "no white edge";
  EXPECT_EQ(img.Pixel(kX, mid), kBlack);
  EXPECT_EQ(img.Pixel(kX + 3, mid), kBlue);
}

TEST(Panel, EdgesOfBothKindsOnBothDisplays) {
  test::App();
  // A panel of 40 x 20 at (10, 10); points relative to it.
  constexpr int W = 40;
  constexpr int H = 20;
  // In colour the edges reach outside the rectangle, to -1 at the left and top and to W at the
  // right; in mono the outline stays inside, from 0 to W - 1. The corner points settle which edge
  // wins: on a raised panel the top edge is white at W - 3 but gray at W, and the bottom row is
  // white at 0 but gray at 5.
  struct Case {
    PanelKind kind;
    bool colour;
    int x, y;
    Color expected;
  } cases[] = {
      {PanelKind::kRaised, true, -1, -1, kWhite},        {PanelKind::kRaised, true, W - 3, -1, kWhite},
      {PanelKind::kRaised, true, 0, H - 1, kWhite},      {PanelKind::kRaised, true, 5, H - 1, kGray},
      {PanelKind::kRaised, true, W, H, kGray},           {PanelKind::kRaised, true, -1, H + 1, kGray},
      {PanelKind::kRaised, true, W - 2, 5, kGray},       {PanelKind::kRaised, true, W, -1, kGray},
      {PanelKind::kRaised, true, 5, 5, kTeal},           {PanelKind::kRaised, true, -2, 5, kTeal},
      {PanelKind::kRaised, true, 5, H + 2, kTeal},       {PanelKind::kSunken, true, -1, -1, kGray},
      {PanelKind::kSunken, true, 5, 1, kGray},           {PanelKind::kSunken, true, 1, 5, kGray},
      {PanelKind::kSunken, true, 5, H - 1, kWhite},      {PanelKind::kSunken, true, W, H, kWhite},
      {PanelKind::kSunken, true, W - 1, 5, kWhite},      {PanelKind::kSunken, true, 5, 5, kTeal},
      {PanelKind::kSunken, true, W + 1, 5, kTeal},       {PanelKind::kRaised, false, 0, 0, kBlack},
      {PanelKind::kRaised, false, W - 1, H - 1, kBlack}, {PanelKind::kRaised, false, -1, -1, kTeal},
      {PanelKind::kRaised, false, 5, 5, kTeal},          {PanelKind::kSunken, false, 0, 5, kBlack},
      {PanelKind::kSunken, false, W, H, kTeal},
  };
  for (const Case& c : cases) {
    // Each point gets a new image, so no case depends on what another has drawn. The panel's place
    // at (10, 10) leaves room for the points at -2.
    MemoryImage img(80, 50, kTeal);
    DrawPanel(img.GetCanvas(), 10, 10, W, H, c.kind, c.colour);
    EXPECT_EQ(img.Pixel(10 + c.x, 10 + c.y), c.expected)
        << (c.kind == PanelKind::kRaised ? "raised" : "sunken") << (c.colour ? " colour" : " mono") << " at "
        << c.x << "," << c.y;
  }
}

TEST(Panel, ScreensOfTwoOrFourColoursAreNotColourDisplays) {
  test::App();
  for (int colours : {2, 4}) {
    SetScreenColorCount(colours);
    EXPECT_FALSE(ColorDisplay()) << colours;
  }
  SetScreenColorCount(16);
  EXPECT_TRUE(ColorDisplay());
  // The colour count is shared by all tests of the process, so the 16 must not stay set.
  SetScreenColorCount(0);
}

// For list boxes the number decides as well as the kind: 500 gets gray, while the two file dialog
// lists are left to the system. The other kinds are tried with the same number, 1, so there the
// kind alone makes the difference.
TEST(DialogColours, ListsButtonsAndStaticsAreGrayFileDialogListsAndEditsKeepTheSystemColours) {
  struct Case {
    ControlKind kind;
    int id;
    bool gray;
  } cases[] = {
      {ControlKind::kListBox, 500, true},
      {ControlKind::kListBox, kIdFileTypes, false},
      {ControlKind::kListBox, kIdDirList, false},
      {ControlKind::kStatic, 1, true},
      {ControlKind::kPushButton, 1, true},
      {ControlKind::kCheckBox, 1, true},
      {ControlKind::kEdit, 1, false},
      {ControlKind::kComboBox, 1, false},
  };
  for (const Case& c : cases) {
    const ControlColors colors = ColorsForControl(c.kind, c.id);
    EXPECT_EQ(!colors.systemDefault, c.gray) << static_cast<int>(c.kind) << " " << c.id;
    // The background is compared only where the kit sets the colours itself.
    if (c.gray) {
      EXPECT_EQ(colors.background, kLtGray);
    }
  }
}

TEST(DialogColours, DialogShowsThePatternAndItsControlsTheirColours) {
  test::App();
  KitDialog d(nullptr, test::KitTestTemplate());
  ASSERT_TRUE(d.Create());
  d.Show(ShowState::kNormal);
  const QImage shot = test::Shot(SurfaceOf(d));
  const Bitmap pattern = LoadBitmap(kLgrayBrushBitmap);
  // Pixels are compared at equal coordinates, which holds only if the pattern starts at the
  // surface's top left corner and nothing covers the first 8 x 8 pixels.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(test::PixelOf(shot, x, y), pattern.Pixel(x, y)) << x << "," << y;
  }
  // A list box on gray, a file-type list on the window colour.
  const QImage list = test::Shot(WidgetOf(d.Item(test::kListId)));
  const QImage fileTypes = test::Shot(WidgetOf(d.Item(kIdFileTypes)));
  // The centre shows the background only while no item text or selection lies there.
  EXPECT_EQ(test::PixelOf(list, list.width() / 2, list.height() / 2), kLtGray);
  EXPECT_EQ(test::PixelOf(fileTypes, fileTypes.width() / 2, fileTypes.height() / 2), kWhite);
  d.Destroy();
}

}  // namespace
}  // namespace csk
