// Drawing: pens, brushes (solid, 8x8 pattern), fonts, bitmaps by number, icons by name, and the canvas
// that paints with them on a window, a memory image or a printer page. Coordinates are pixels with the
// platform's conventions: rectangles exclude their right and bottom edges, a line excludes its end point,
// text is placed by the top-left corner of its cell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/win_types.h"

namespace csk {

enum class PenStyle : uint8_t { kSolid, kDash, kDot, kNull };

struct Pen {
  PenStyle style = PenStyle::kSolid;
  int width = 1;
  Color color{};
};

struct BitmapData;
struct FontData;
struct IconData;

// A bitmap: a picture in memory, shared when copied. A null bitmap has no pixels.
class Bitmap {
 public:
  Bitmap() = default;
  explicit Bitmap(std::shared_ptr<BitmapData> data) : data_(std::move(data)) {}
  bool IsNull() const { return data_ == nullptr; }
  int Width() const;
  int Height() const;
  Color Pixel(int x, int y) const;  // white outside the bitmap
  const std::shared_ptr<BitmapData>& Data() const { return data_; }

 private:
  std::shared_ptr<BitmapData> data_;
};

// The bitmap resource of that number; null when there is none.
Bitmap LoadBitmap(int number);

class Icon {
 public:
  Icon() = default;
  explicit Icon(std::shared_ptr<IconData> data) : data_(std::move(data)) {}
  bool IsNull() const { return data_ == nullptr; }
  int Width() const;
  int Height() const;
  const std::shared_ptr<IconData>& Data() const { return data_; }

 private:
  std::shared_ptr<IconData> data_;
};

Icon LoadIcon(const std::string& name);

enum class BrushKind : uint8_t { kSolid, kNull, kPattern };

struct Brush {
  BrushKind kind = BrushKind::kSolid;
  Color color{};
  Bitmap pattern;  // kPattern: an 8 x 8 bitmap tiled from the surface's origin
};

Brush SolidBrush(Color c);
Brush PatternBrush(const Bitmap& pattern8x8);  // uses the top-left 8 x 8 pixels

// A font, shared when copied. A null font stands for the surface's default font.
class Font {
 public:
  Font() = default;
  explicit Font(std::shared_ptr<FontData> data) : data_(std::move(data)) {}
  bool IsNull() const { return data_ == nullptr; }
  const std::shared_ptr<FontData>& Data() const { return data_; }
  std::string FaceName() const;  // the family actually used
  bool operator==(const Font& o) const { return data_ == o.data_; }

 private:
  std::shared_ptr<FontData> data_;
};

// Stock objects of the platform.
enum class StockObject : uint8_t {
  kWhiteBrush,
  kLtGrayBrush,
  kGrayBrush,
  kDkGrayBrush,
  kBlackBrush,
  kNullBrush,
  kWhitePen,
  kBlackPen,
  kNullPen,
  kOemFixedFont,   // the fixed-pitch font of the character screen
  kAnsiFixedFont,
  kAnsiVarFont,    // the variable-width text font
  kSystemFont,     // the font of menus, captions and dialogs
};
Brush StockBrush(StockObject which);  // a brush kind; other kinds give the null brush
Pen StockPen(StockObject which);
Font StockFont(StockObject which);

// System colours by the platform's index numbers.
constexpr int kColorScrollBar = 0;
constexpr int kColorBackground = 1;
constexpr int kColorActiveCaption = 2;
constexpr int kColorInactiveCaption = 3;
constexpr int kColorMenu = 4;
constexpr int kColorWindow = 5;
constexpr int kColorWindowFrame = 6;
constexpr int kColorMenuText = 7;
constexpr int kColorWindowText = 8;
constexpr int kColorCaptionText = 9;
constexpr int kColorHighlight = 13;
constexpr int kColorHighlightText = 14;
constexpr int kColorBtnFace = 15;
constexpr int kColorBtnShadow = 16;
constexpr int kColorGrayText = 17;
constexpr int kColorBtnText = 18;
constexpr int kColorBtnHighlight = 20;
Color SysColor(int index);

// Number of colours the screen offers (for the colour-display test). A test may set it to see how
// drawing adapts to 2 or 16 colours; 0 puts back the real value.
int ScreenColorCount();
void SetScreenColorCount(int colors);

struct TextMetrics {
  int height = 0;           // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
};

enum class BkMode : uint8_t { kTransparent, kOpaque };

// Formats of DrawText.
constexpr uint32_t kDtLeft = 0x0000;
constexpr uint32_t kDtCenter = 0x0001;
constexpr uint32_t kDtRight = 0x0002;
constexpr uint32_t kDtVCenter = 0x0004;
constexpr uint32_t kDtBottom = 0x0008;
constexpr uint32_t kDtWordBreak = 0x0010;
constexpr uint32_t kDtSingleLine = 0x0020;
constexpr uint32_t kDtNoClip = 0x0100;
constexpr uint32_t kDtNoPrefix = 0x0800;

struct CanvasImpl;

// A drawing surface with the current pen, brush, font, text and background colours, background mode,
// current position and clip. Made by the layer for a paint handler, a memory image or a printer page.
class Canvas {
 public:
  explicit Canvas(std::unique_ptr<CanvasImpl> impl);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Selecting returns what was selected before.
  Pen SelectPen(const Pen& pen);
  Brush SelectBrush(const Brush& brush);
  Font SelectFont(const Font& font);
  Color SetTextColor(Color c);
  Color SetBkColor(Color c);
  BkMode SetBkMode(BkMode mode);
  Color TextColor() const;
  Color BkColor() const;

  void MoveTo(int x, int y);
  void LineTo(int x, int y);  // with the pen, excluding (x, y); the position moves there
  Point Position() const;
  void Rectangle(int left, int top, int right, int bottom);  // outlined with the pen, filled with the brush
  void FillRect(const Rect& r, const Brush& brush);
  void FrameRect(const Rect& r, const Brush& brush);  // a 1-pixel border inside r
  void SetPixel(int x, int y, Color c);

  // Text in the current font and text colour; the background of the text cell is filled with the
  // background colour when the mode is opaque.
  void TextOut(int x, int y, const std::string& text);
  // With opaque: r is first filled with the background colour; with clipped: the text is clipped to r.
  void ExtTextOut(int x, int y, bool opaque, bool clipped, const Rect& r, const std::string& text);
  // Text laid out in r by the kDt... format ('&' marks a mnemonic unless kDtNoPrefix); returns its height.
  int DrawText(const std::string& text, const Rect& r, uint32_t format);
  TextMetrics GetTextMetrics() const;
  Size GetTextExtent(const std::string& text) const;

  void DrawBitmap(const Bitmap& bitmap, int x, int y);  // full size
  // The part of the bitmap from (srcX, srcY) copied into dest without scaling.
  void DrawBitmapPart(const Bitmap& bitmap, const Rect& dest, int srcX, int srcY);
  void StretchBitmap(const Bitmap& bitmap, const Rect& dest);
  void DrawIcon(const Icon& icon, int x, int y);

  void IntersectClipRect(const Rect& r);
  void ResetClip();
  void Save();     // clip, pen, brush, font, colours, mode
  void Restore();

  Size SurfaceSize() const;
  int ColorCount() const;  // colours of the device

  CanvasImpl& Impl() { return *impl_; }

 private:
  std::unique_ptr<CanvasImpl> impl_;
};

// An image in memory to draw on and to read back: tests check drawing by its pixels, screenshots save it.
class MemoryImage {
 public:
  MemoryImage(int width, int height, Color fill = Rgb(255, 255, 255));
  ~MemoryImage();
  MemoryImage(const MemoryImage&) = delete;
  MemoryImage& operator=(const MemoryImage&) = delete;

  // The canvas stays valid until Pixel, ToBitmap or SavePng ends the drawing; the next call starts anew.
  Canvas& GetCanvas();
  Color Pixel(int x, int y);
  Bitmap ToBitmap();
  bool SavePng(const std::string& hostPath);
  int Width() const;
  int Height() const;

 private:
  struct Data;
  std::unique_ptr<Data> data_;
};

}  // namespace csk
