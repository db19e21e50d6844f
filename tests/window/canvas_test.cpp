// The canvas, checked pixel by pixel in a memory image: exclusive edges of rectangles and lines, pattern
// brushes, clipping, opaque and transparent text, bitmaps and icons from resources, and a window's paint.
#include <gtest/gtest.h>

#include "platform/window/fonts.h"
#include "window_test_support.h"

namespace csk::test {
namespace {

// Fully saturated colours, so pixels can be compared for equality. kWhite is also what an
// untouched pixel reads as in a MemoryImage made without a third argument.
const Color kWhite = Rgb(255, 255, 255);
const Color kBlack = Rgb(0, 0, 0);
const Color kRed = Rgb(255, 0, 0);
const Color kBlue = Rgb(0, 0, 255);

// A 3 x 2 bitmap in palette indexes, and an 8 x 8 checkerboard of black and white for a pattern brush.
constexpr BitmapTemplate kBitmaps[] = {
    {9001, 3, 2, "9C0F.7", nullptr},
    {9002, 8, 8,
     "0F0F0F0F"
     "F0F0F0F0"
     "0F0F0F0F"
     "F0F0F0F0"
     "0F0F0F0F"
     "F0F0F0F0"
     "0F0F0F0F"
     "F0F0F0F0",
     nullptr},
    {9003, 4, 4, nullptr, [](Canvas& c, int w, int h) { c.FillRect(MakeRect(0, 0, w, h), SolidBrush(Rgb(0, 255, 0))); }},
};
constexpr IconTemplate kIcons[] = {{"TESTICON", 2, 1, "9.", nullptr}};
// The position of each brace decides which kind of resource a table is taken for. The same object
// goes to AddResources and RemoveResources.
constexpr ResourceSet kCanvasResources = {{}, {}, {}, kBitmaps, kIcons};

// Registers the bitmaps and icons before each test and takes them out afterwards, so the numbers
// from 9001 up and the name TESTICON can be loaded only while a test of this fixture runs.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    AddResources(kCanvasResources);
  }
  void TearDown() override { RemoveResources(kCanvasResources); }
};

// Rectangle takes corners, not a size: (2, 2, 10, 8) covers columns 2 to 9 and rows 2 to 7. The
// one-pixel outline lies inside that area, which leaves columns 3 to 8 and rows 3 to 6 to the red
// brush.
TEST_F(CanvasTest, RectangleAndLinesLeaveOutTheirFarEdge) {
  MemoryImage img(40, 40);
  Canvas& c = img.GetCanvas();
  c.SelectPen(Pen{PenStyle::kSolid, 1, kBlack});
  c.SelectBrush(SolidBrush(kRed));
  c.Rectangle(2, 2, 10, 8);
  c.SelectPen(Pen{PenStyle::kSolid, 1, kBlue});
  c.MoveTo(20, 5);
  c.LineTo(30, 5);
  c.MoveTo(25, 20);
  c.LineTo(25, 10);  // upward: from 20 to 11
  EXPECT_EQ(img.Pixel(2, 2), kBlack);
  EXPECT_EQ(img.Pixel(9, 7), kBlack);
  EXPECT_EQ(img.Pixel(10, 7), kWhite);
  EXPECT_EQ(img.Pixel(9, 8), kWhite);
  EXPECT_EQ(img.Pixel(3, 3), kRed);
  EXPECT_EQ(img.Pixel(8, 6), kRed);
  EXPECT_EQ(img.Pixel(20, 5), kBlue);
  EXPECT_EQ(img.Pixel(29, 5), kBlue);
  EXPECT_EQ(img.Pixel(30, 5), kWhite);
  EXPECT_EQ(img.Pixel(25, 20), kBlue);
  EXPECT_EQ(img.Pixel(25, 11), kBlue);
  EXPECT_EQ(img.Pixel(25, 10), kWhite);
}

// Without a pen the brush reaches the edge itself, so (0, 0) and (4, 4) are both grey. Without a
// brush only the outline is drawn and the inside keeps the white of the surface.
TEST_F(CanvasTest, NullPenAndNullBrush) {
  MemoryImage img(20, 20);
  Canvas& c = img.GetCanvas();
  c.SelectPen(StockPen(StockObject::kNullPen));
  c.SelectBrush(StockBrush(StockObject::kGrayBrush));
  c.Rectangle(0, 0, 5, 5);
  c.SelectPen(StockPen(StockObject::kBlackPen));
  c.SelectBrush(StockBrush(StockObject::kNullBrush));
  c.Rectangle(10, 10, 15, 15);
  EXPECT_EQ(img.Pixel(0, 0), Rgb(128, 128, 128));
  EXPECT_EQ(img.Pixel(4, 4), Rgb(128, 128, 128));
  EXPECT_EQ(img.Pixel(10, 10), kBlack);
  EXPECT_EQ(img.Pixel(12, 12), kWhite);
}

TEST_F(CanvasTest, PatternBrushTilesFromTheOrigin) {
  MemoryImage img(24, 24);
  Canvas& c = img.GetCanvas();
  const Brush pattern = PatternBrush(LoadBitmap(9002));
  ASSERT_EQ(pattern.kind, BrushKind::kPattern);
  // Unlike Rectangle, MakeRect takes a width and a height, so this fills 3 to 20 both ways. The
  // area crosses the tile borders at 8 and 16, where a wrongly joined tile would break the
  // alternation.
  c.FillRect(MakeRect(3, 3, 18, 18), pattern);
  for (int y = 3; y < 21; ++y) {
    for (int x = 3; x < 21; ++x) {
      // The bitmap starts with a black pixel and alternates, so an even sum of coordinates is
      // black: (3, 3) gives 6, black, and (4, 3) gives 7, white. ASSERT stops at the first wrong
      // pixel instead of reporting up to 324 of them.
      ASSERT_EQ(img.Pixel(x, y), ((x + y) % 2 == 0) ? kBlack : kWhite) << x << "," << y;
    }
  }
  EXPECT_EQ(img.Pixel(2, 2), kWhite);
}

TEST_F(CanvasTest, ClippingLimitsDrawing) {
  MemoryImage img(20, 20);
  Canvas& c = img.GetCanvas();
  c.Save();
  // Limits drawing to columns and rows 5 to 9, although the red fill asks for the whole image.
  c.IntersectClipRect(MakeRect(5, 5, 5, 5));
  c.FillRect(MakeRect(0, 0, 20, 20), SolidBrush(kRed));
  // Puts back the clip of the Save above. If the narrow clip stayed in force, the blue square at
  // 15 would lie outside it and not appear.
  c.Restore();
  c.FillRect(MakeRect(15, 15, 2, 2), SolidBrush(kBlue));
  EXPECT_EQ(img.Pixel(4, 4), kWhite);
  EXPECT_EQ(img.Pixel(5, 5), kRed);
  EXPECT_EQ(img.Pixel(9, 9), kRed);
  EXPECT_EQ(img.Pixel(10, 10), kWhite);
  EXPECT_EQ(img.Pixel(15, 15), kBlue);
}

TEST_F(CanvasTest, OpaqueTextFillsItsCellAndTransparentTextDoesNot) {
  MemoryImage img(120, 40);
  Canvas& c = img.GetCanvas();
  c.SelectFont(StockFont(StockObject::kOemFixedFont));
  const TextMetrics m = c.GetTextMetrics();
  // The pixel checks below use m.height - 1 as a row, which would be -1 with an empty font, so the
  // test stops here in that case.
  ASSERT_GT(m.height, 0);
  ASSERT_GT(m.aveCharWidth, 0);
  const Size ext = c.GetTextExtent("ii");
  EXPECT_EQ(ext.cx, 2 * m.aveCharWidth);  // a fixed-pitch font
  c.SetBkColor(kBlue);
  c.SetTextColor(kWhite);
  c.SetBkMode(BkMode::kOpaque);
  c.TextOut(0, 0, "ii");
  c.SetBkMode(BkMode::kTransparent);
  c.SetTextColor(kRed);
  c.TextOut(60, 0, "ii");
  // The corner of an opaque cell is background; a transparent one leaves the surface as it was.
  EXPECT_EQ(img.Pixel(0, m.height - 1), kBlue);
  // The opaque background ends exactly with the measured extent: its last column is ext.cx - 1,
  // and column ext.cx is untouched.
  EXPECT_EQ(img.Pixel(ext.cx - 1, 0), kBlue);
  EXPECT_EQ(img.Pixel(ext.cx, 0), kWhite);
  EXPECT_EQ(img.Pixel(60, m.height - 1), kWhite);
  // Looks for at least one pixel of the transparent text. The thresholds allow for smoothed glyph
  // edges, while the white surface fails the test for green with its 255.
  bool red = false;
  for (int y = 0; y < m.height; ++y) {
    for (int x = 60; x < 60 + ext.cx; ++x) red = red || (img.Pixel(x, y).r > 200 && img.Pixel(x, y).g < 100);
  }
  EXPECT_TRUE(red);
}

TEST_F(CanvasTest, BitmapsAndIconsByNumberAndName) {
  const Bitmap b = LoadBitmap(9001);
  ASSERT_FALSE(b.IsNull());
  EXPECT_EQ(b.Width(), 3);
  EXPECT_TRUE(LoadBitmap(4242).IsNull());
  // A black surface tells the two meanings of '.' apart: in the bitmap it shows up as white, in
  // the icon it leaves the black visible.
  MemoryImage img(10, 10, kBlack);
  Canvas& c = img.GetCanvas();
  // Rows of the template are as long as its width, so "9C0F.7" is "9C0" above "F.7". Drawn at (1,
  // 1), its fifth character lands on (2, 2).
  c.DrawBitmap(b, 1, 1);
  // Bitmap 9003 has no pixel string but a function that paints it. At 4 x 4 it covers 6 to 9 both
  // ways and stays clear of the other two images.
  c.DrawBitmap(LoadBitmap(9003), 6, 6);
  c.DrawIcon(LoadIcon("TESTICON"), 0, 8);
  EXPECT_EQ(img.Pixel(1, 1), kRed);               // 9
  EXPECT_EQ(img.Pixel(2, 1), kBlue);              // C
  EXPECT_EQ(img.Pixel(3, 1), kBlack);             // 0
  EXPECT_EQ(img.Pixel(1, 2), kWhite);             // F
  EXPECT_EQ(img.Pixel(2, 2), kWhite);             // '.' in a bitmap is white
  EXPECT_EQ(img.Pixel(3, 2), Rgb(192, 192, 192)); // 7
  EXPECT_EQ(img.Pixel(7, 7), Rgb(0, 255, 0));     // drawn by its painter
  EXPECT_EQ(img.Pixel(0, 8), kRed);
  EXPECT_EQ(img.Pixel(1, 8), kBlack);             // '.' in an icon is transparent
}

TEST_F(CanvasTest, FontsFromDescriptions) {
  FontSpec fixed;
  fixed.height = 12;
  fixed.width = 8;
  fixed.weight = 700;
  fixed.pitchAndFamily = kFixedPitch;
  // A face that is not expected to be installed, so a substitute has to be found that still keeps
  // to the pitch and size asked for.
  fixed.faceName = "NoSuchFace";
  MemoryImage img(10, 10);
  Canvas& c = img.GetCanvas();
  c.SelectFont(CreateFontFrom(fixed));
  const TextMetrics m = c.GetTextMetrics();
  // The substitute may come out smaller than the 12 asked for, but not taller, so that lines laid
  // out for that height still fit.
  EXPECT_LE(m.height, 12);
  EXPECT_GE(m.height, 9);
  EXPECT_NEAR(m.aveCharWidth, 8, 1);
  EXPECT_EQ(c.GetTextExtent("W").cx, c.GetTextExtent("i").cx);
}

// A window whose paint handler draws a frame; the grabbed window shows it over the erased background.
class PaintWindow : public Window {
 public:
  PaintWindow() : Window(nullptr) {
    Attr().x = 0, Attr().y = 0, Attr().width = 50, Attr().height = 40;
    SetBackground(SolidBrush(Rgb(192, 192, 192)));
  }
  // The null brush keeps the erased grey inside the frame. No pen is selected, so the black frame
  // also shows which pen a paint starts with. As the far edges are left out, passing right and
  // bottom puts the frame on column 49 and row 39.
  void OnPaint(Canvas& c, const Rect&) override {
    c.SelectBrush(StockBrush(StockObject::kNullBrush));
    c.Rectangle(0, 0, ClientRect().right, ClientRect().bottom);
    ++paints;
  }
  int paints = 0;
};

TEST_F(CanvasTest, WindowPaintHandlerDrawsOnTheErasedClientArea) {
  PaintWindow w;
  ASSERT_TRUE(w.Create());
  w.Show(ShowState::kNormal);
  // Grabbing renders the widget into an image. The number of paints up to here is not fixed, so
  // the test asks only for more than none.
  const QImage shot = SurfaceOf(w)->grab().toImage();
  EXPECT_GT(w.paints, 0);
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(0, 0, 0));
  EXPECT_EQ(shot.pixelColor(49, 39), QColor(0, 0, 0));
  EXPECT_EQ(shot.pixelColor(10, 10), QColor(192, 192, 192));
}

}  // namespace
}  // namespace csk::test
