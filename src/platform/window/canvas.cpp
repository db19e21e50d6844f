// The canvas over the toolkit's painter, with the platform's conventions kept exactly where drawing code
// depends on them: lines and rectangle outlines are filled pixel runs (so that an end point or the right
// and bottom edge is never touched), text is placed by its cell's top-left corner, and an opaque
// background fills the text cell before the text is drawn. Also the bitmaps, icons, brushes, stock
// objects and system colours.
#include "platform/window/canvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <algorithm>

#include "platform/window/resources.h"
#include "platform/window/window_qt.h"

namespace csk {
namespace {

// Zero or less means that no count is set and ScreenColorCount answers 16. The value holds for the
// whole process, so a test that changes it has to put 0 back, or later drawing sees its number
// too.
int gScreenColors = 0;

// Builds the picture of a bitmap or an icon from a character map or, when pixels is null, by
// letting the painter function draw on a temporary canvas. With neither, the image keeps its plain
// fill. The map needs width * height characters, row after row without separators, because a pixel
// is found at y * width + x.
QImage ImageFromTemplate(int width, int height, const char* pixels, ImagePainter painter, bool transparent) {
  QImage image(std::max(width, 1), std::max(height, 1),
               transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  image.fill(transparent ? QColor(0, 0, 0, 0) : QColor(255, 255, 255));
  if (pixels != nullptr) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // One character is one palette index as a hexadecimal digit in either case: '7' gives 7
        // and 'b' gives 11. Any other character leaves the index at -1 and the pixel at its fill,
        // which is clear in an icon and white in a bitmap.
        const char c = pixels[y * width + x];
        int index = -1;
        if (c >= '0' && c <= '9') index = c - '0';
        if (c >= 'A' && c <= 'F') index = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') index = c - 'a' + 10;
        if (index < 0) continue;
        const Color col = PaletteColor(index);
        image.setPixel(x, y, qRgb(col.r, col.g, col.b));
      }
    }
  } else if (painter != nullptr) {
    // The canvas uses the painter and the painter uses the image, so they are made in this order
    // and destroyed in reverse. Both are gone at the end of the block, before the image is handed
    // out.
    QPainter p(&image);
    Canvas canvas(MakeCanvasImpl(&p, Font()));
    painter(canvas, width, height);
  }
  return image;
}

// Serves only the lines that LineTo leaves to the toolkit. Flat caps keep the stroke from reaching
// past its ends, and a width below 1 is raised to 1. The null style is answered first; its case in
// the switch only keeps the list of styles complete.
QPen ToQPen(const Pen& pen) {
  if (pen.style == PenStyle::kNull) return QPen(Qt::NoPen);
  QPen q(ToQ(pen.color));
  q.setWidth(std::max(pen.width, 1));
  q.setCapStyle(Qt::FlatCap);
  switch (pen.style) {
    case PenStyle::kSolid: q.setStyle(Qt::SolidLine); break;
    case PenStyle::kDash: q.setStyle(Qt::DashLine); break;
    case PenStyle::kDot: q.setStyle(Qt::DotLine); break;
    case PenStyle::kNull: q.setStyle(Qt::NoPen); break;
  }
  return q;
}

}  // namespace

// --- Bitmaps and icons --------------------------------------------------------------------------------

int Bitmap::Width() const { return data_ ? data_->image.width() : 0; }
int Bitmap::Height() const { return data_ ? data_->image.height() : 0; }
Color Bitmap::Pixel(int x, int y) const {
  if (!data_ || !data_->image.valid(x, y)) return Rgb(255, 255, 255);
  return FromQ(QColor(data_->image.pixel(x, y)));
}

// A template without a positive width and height counts as missing. The check comes before
// ImageFromTemplate, which would otherwise raise the sides to 1 and return a one-pixel picture
// instead of a null bitmap.
Bitmap LoadBitmap(int number) {
  const BitmapTemplate* t = FindBitmapTemplate(number);
  if (t == nullptr || t->width <= 0 || t->height <= 0) return Bitmap();
  auto data = std::make_shared<BitmapData>();
  data->image = ImageFromTemplate(t->width, t->height, t->pixels, t->painter, false);
  return Bitmap(std::move(data));
}

int Icon::Width() const { return data_ ? data_->image.width() : 0; }
int Icon::Height() const { return data_ ? data_->image.height() : 0; }

Icon LoadIcon(const std::string& name) {
  const IconTemplate* t = FindIconTemplate(name);
  if (t == nullptr || t->width <= 0 || t->height <= 0) return Icon();
  auto data = std::make_shared<IconData>();
  data->image = ImageFromTemplate(t->width, t->height, t->pixels, t->painter, true);
  return Icon(std::move(data));
}

// --- Brushes, pens, fonts, colours -----------------------------------------------------------------------

Brush SolidBrush(Color c) { return Brush{BrushKind::kSolid, c, Bitmap()}; }

// The 8 x 8 corner is copied into a bitmap of its own, so the brush does not depend on the source
// picture afterwards. A null source gives the null brush, which paints nothing.
Brush PatternBrush(const Bitmap& pattern8x8) {
  if (pattern8x8.IsNull()) return Brush{BrushKind::kNull, Color{}, Bitmap()};
  auto data = std::make_shared<BitmapData>();
  data->image = pattern8x8.Data()->image.copy(0, 0, 8, 8);
  return Brush{BrushKind::kPattern, Color{}, Bitmap(std::move(data))};
}

QBrush ToQBrush(const Brush& brush) {
  switch (brush.kind) {
    case BrushKind::kSolid: return QBrush(ToQ(brush.color));
    case BrushKind::kNull: return QBrush(Qt::NoBrush);
    case BrushKind::kPattern:
      if (brush.pattern.IsNull()) return QBrush(Qt::NoBrush);
      return QBrush(brush.pattern.Data()->image);
  }
  return QBrush(Qt::NoBrush);
}

// Every stock object is listed instead of using a default case, so that a compiler which checks
// switches can point here when a new one is added. Pens and fonts fall through to the null brush
// at the end; StockPen follows the same pattern.
Brush StockBrush(StockObject which) {
  switch (which) {
    case StockObject::kWhiteBrush: return SolidBrush(Rgb(255, 255, 255));
    case StockObject::kLtGrayBrush: return SolidBrush(Rgb(192, 192, 192));
    case StockObject::kGrayBrush: return SolidBrush(Rgb(128, 128, 128));
    case StockObject::kDkGrayBrush: return SolidBrush(Rgb(64, 64, 64));
    case StockObject::kBlackBrush: return SolidBrush(Rgb(0, 0, 0));
    case StockObject::kNullBrush:
    case StockObject::kWhitePen:
    case StockObject::kBlackPen:
    case StockObject::kNullPen:
    case StockObject::kOemFixedFont:
    case StockObject::kAnsiFixedFont:
    case StockObject::kAnsiVarFont:
    case StockObject::kSystemFont: break;
  }
  return Brush{BrushKind::kNull, Color{}, Bitmap()};
}

Pen StockPen(StockObject which) {
  switch (which) {
    case StockObject::kWhitePen: return Pen{PenStyle::kSolid, 1, Rgb(255, 255, 255)};
    case StockObject::kBlackPen: return Pen{PenStyle::kSolid, 1, Rgb(0, 0, 0)};
    case StockObject::kNullPen:
    case StockObject::kWhiteBrush:
    case StockObject::kLtGrayBrush:
    case StockObject::kGrayBrush:
    case StockObject::kDkGrayBrush:
    case StockObject::kBlackBrush:
    case StockObject::kNullBrush:
    case StockObject::kOemFixedFont:
    case StockObject::kAnsiFixedFont:
    case StockObject::kAnsiVarFont:
    case StockObject::kSystemFont: break;
  }
  return Pen{PenStyle::kNull, 1, Color{}};
}

// Makes new font data on each call. Since fonts compare by their data pointer, two calls with the
// same argument give fonts that are not equal; keep one Font where equality matters. The system
// font is a snapshot of the application font, whereas a null font is looked up again at each
// ToQFont.
Font StockFont(StockObject which) {
  QFont f;
  switch (which) {
    case StockObject::kOemFixedFont:
    case StockObject::kAnsiFixedFont:
      f = QFont(QStringLiteral("DejaVu Sans Mono"));
      f.setStyleHint(QFont::Monospace);
      f.setFixedPitch(true);
      f.setPixelSize(12);
      break;
    case StockObject::kAnsiVarFont:
      f = QFont(QStringLiteral("DejaVu Sans"));
      f.setPixelSize(12);
      break;
    case StockObject::kSystemFont:
      f = QGuiApplication::font();
      break;
    case StockObject::kWhiteBrush:
    case StockObject::kLtGrayBrush:
    case StockObject::kGrayBrush:
    case StockObject::kDkGrayBrush:
    case StockObject::kBlackBrush:
    case StockObject::kNullBrush:
    case StockObject::kWhitePen:
    case StockObject::kBlackPen:
    case StockObject::kNullPen: return Font();
  }
  auto data = std::make_shared<FontData>();
  data->font = f;
  return Font(std::move(data));
}

std::string Font::FaceName() const {
  if (!data_) return FromQ(QGuiApplication::font().family());
  // QFontInfo reports the font the toolkit matched, which can differ from the family asked for
  // when that one is not installed.
  return FromQ(QFontInfo(data_->font).family());
}

QFont ToQFont(const Font& font) { return font.IsNull() ? QGuiApplication::font() : font.Data()->font; }

Color SysColor(int index) {
  switch (index) {
    case kColorScrollBar: return Rgb(192, 192, 192);
    case kColorBackground: return Rgb(0, 128, 128);
    case kColorActiveCaption: return Rgb(0, 0, 128);
    case kColorInactiveCaption: return Rgb(255, 255, 255);
    case kColorMenu: return Rgb(255, 255, 255);
    case kColorWindow: return Rgb(255, 255, 255);
    case kColorWindowFrame: return Rgb(0, 0, 0);
    case kColorMenuText: return Rgb(0, 0, 0);
    case kColorWindowText: return Rgb(0, 0, 0);
    case kColorCaptionText: return Rgb(255, 255, 255);
    case kColorHighlight: return Rgb(0, 0, 128);
    case kColorHighlightText: return Rgb(255, 255, 255);
    case kColorBtnFace: return Rgb(192, 192, 192);
    case kColorBtnShadow: return Rgb(128, 128, 128);
    case kColorGrayText: return Rgb(128, 128, 128);
    case kColorBtnText: return Rgb(0, 0, 0);
    case kColorBtnHighlight: return Rgb(255, 255, 255);
    default: return Rgb(192, 192, 192);
  }
}

// The screen of the era: a 16-colour display.
int ScreenColorCount() { return gScreenColors > 0 ? gScreenColors : 16; }
void SetScreenColorCount(int colors) { gScreenColors = colors; }

// --- Canvas ---------------------------------------------------------------------------------------------

std::unique_ptr<CanvasImpl> MakeCanvasImpl(QPainter* painter, const Font& defaultFont) {
  // The painter is borrowed: it must be active now and outlive the canvas made from this.
  // Antialiasing is switched off so that edges fall on whole pixels. The font goes to the painter
  // as well as into the canvas state, because the text calls measure with the painter's font.
  auto impl = std::make_unique<CanvasImpl>();
  impl->painter = painter;
  impl->font = defaultFont;
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setFont(ToQFont(defaultFont));
  return impl;
}

Canvas::Canvas(std::unique_ptr<CanvasImpl> impl) : impl_(std::move(impl)) {}
Canvas::~Canvas() = default;

// Pen and brush are only remembered here and turned into toolkit objects when something is drawn.
// The painter's own pen is therefore free to be overwritten, as the text calls do with the text
// colour.
Pen Canvas::SelectPen(const Pen& pen) { return std::exchange(impl_->pen, pen); }
Brush Canvas::SelectBrush(const Brush& brush) { return std::exchange(impl_->brush, brush); }
// Unlike pen and brush, the font must reach the painter at once, since the text and metric calls
// read it from there. Selecting the returned font again restores both copies; a null font selects
// the application's font.
Font Canvas::SelectFont(const Font& font) {
  Font old = std::exchange(impl_->font, font);
  impl_->painter->setFont(ToQFont(font));
  return old;
}
Color Canvas::SetTextColor(Color c) { return std::exchange(impl_->text, c); }
Color Canvas::SetBkColor(Color c) { return std::exchange(impl_->bk, c); }
BkMode Canvas::SetBkMode(BkMode mode) { return std::exchange(impl_->mode, mode); }
Color Canvas::TextColor() const { return impl_->text; }
Color Canvas::BkColor() const { return impl_->bk; }

void Canvas::MoveTo(int x, int y) { impl_->pos = Point{x, y}; }
Point Canvas::Position() const { return impl_->pos; }

// The position moves even when the null pen draws nothing, so a chain of LineTo calls keeps its
// shape. Solid horizontal and vertical lines are filled as rectangles: from x 4 to 10 the run
// covers 4 to 9, and from 10 back to 4 it covers 10 down to 5. Both ways the start is painted and
// the end is not.
void Canvas::LineTo(int x, int y) {
  const Point from = impl_->pos;
  impl_->pos = Point{x, y};
  const Pen& pen = impl_->pen;
  if (pen.style == PenStyle::kNull) return;
  QPainter& p = *impl_->painter;
  const int w = std::max(pen.width, 1);
  // A wide line is centred on its coordinate, with the odd row out going up or left for even
  // widths: at y 20 a width of 3 covers rows 19 to 21, and a width of 2 covers rows 19 and 20.
  const int half = w / 2;
  const QColor col = ToQ(pen.color);
  if (pen.style == PenStyle::kSolid && (from.y == y || from.x == x)) {
    if (from.y == y) {
      if (from.x == x) return;
      // The run covers from.x up to, not including, x.
      const int left = x > from.x ? from.x : x + 1;
      const int right = x > from.x ? x - 1 : from.x;
      p.fillRect(QRect(left, y - half, right - left + 1, w), col);
    } else {
      const int top = y > from.y ? from.y : y + 1;
      const int bottom = y > from.y ? y - 1 : from.y;
      p.fillRect(QRect(x - half, top, w, bottom - top + 1), col);
    }
    return;
  }
  // Slanted or patterned lines: the toolkit's stroker with flat caps, which leaves the last point out.
  p.save();
  // The pen and brush are set between save and restore so that the painter leaves this call with
  // the settings it came with.
  p.setPen(ToQPen(pen));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPoint(from.x, from.y), QPoint(x, y));
  p.restore();
}

// The outline lies wholly inside the given edges. With a 1-pixel pen, (0, 0, 10, 5) fills columns
// 1 to 8 of rows 1 to 3 and outlines rows 0 and 4 and columns 0 and 9. With the null pen the
// outline width is 0 and the brush covers the whole area. An empty or reversed rectangle draws
// nothing.
void Canvas::Rectangle(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  QPainter& p = *impl_->painter;
  const Pen& pen = impl_->pen;
  const int w = pen.style == PenStyle::kNull ? 0 : std::max(pen.width, 1);
  if (impl_->brush.kind != BrushKind::kNull) {
    p.fillRect(QRect(left + w, top + w, right - left - 2 * w, bottom - top - 2 * w), ToQBrush(impl_->brush));
  }
  if (w == 0) return;
  const QColor col = ToQ(pen.color);
  p.fillRect(QRect(left, top, right - left, w), col);
  p.fillRect(QRect(left, bottom - w, right - left, w), col);
  p.fillRect(QRect(left, top, w, bottom - top), col);
  p.fillRect(QRect(right - w, top, w, bottom - top), col);
}

void Canvas::FillRect(const Rect& r, const Brush& brush) {
  if (r.IsEmpty() || brush.kind == BrushKind::kNull) return;
  impl_->painter->fillRect(ToQ(r), ToQBrush(brush));
}

void Canvas::FrameRect(const Rect& r, const Brush& brush) {
  if (r.IsEmpty() || brush.kind == BrushKind::kNull) return;
  QPainter& p = *impl_->painter;
  const QBrush b = ToQBrush(brush);
  p.fillRect(QRect(r.left, r.top, r.Width(), 1), b);
  p.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), b);
  p.fillRect(QRect(r.left, r.top, 1, r.Height()), b);
  p.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), b);
}

void Canvas::SetPixel(int x, int y, Color c) { impl_->painter->fillRect(QRect(x, y, 1, 1), ToQ(c)); }

// The toolkit places text by its baseline, so the ascent is added to y: with y 10 and an ascent of
// 11 the baseline is at 21. The opaque cell is filled first, as it would otherwise cover the text.
void Canvas::TextOut(int x, int y, const std::string& text) {
  QPainter& p = *impl_->painter;
  const QString q = ToQ(text);
  const QFontMetrics fm(p.font());
  if (impl_->mode == BkMode::kOpaque) {
    p.fillRect(QRect(x, y, fm.horizontalAdvance(q), fm.height()), ToQ(impl_->bk));
  }
  p.setPen(ToQ(impl_->text));
  p.drawText(QPoint(x, y + fm.ascent()), q);
}

void Canvas::ExtTextOut(int x, int y, bool opaque, bool clipped, const Rect& r, const std::string& text) {
  QPainter& p = *impl_->painter;
  // The fill of r happens before the clip is narrowed and takes the place of the text cell's own
  // background below. That cell is filled only when r was not and the mode is opaque.
  if (opaque) p.fillRect(ToQ(r), ToQ(impl_->bk));
  if (clipped) {
    p.save();
    p.setClipRect(ToQ(r), Qt::IntersectClip);
  }
  const QFontMetrics fm(p.font());
  const QString q = ToQ(text);
  if (!opaque && impl_->mode == BkMode::kOpaque) {
    p.fillRect(QRect(x, y, fm.horizontalAdvance(q), fm.height()), ToQ(impl_->bk));
  }
  p.setPen(ToQ(impl_->text));
  p.drawText(QPoint(x, y + fm.ascent()), q);
  if (clipped) p.restore();
}

// Translates the format bits into toolkit flags, then measures, fills and draws with the same
// flags so that all three agree on the layout. Centre wins over right when both are given, and
// vertical centring or bottom alignment counts only together with kDtSingleLine; otherwise text
// starts at the top.
int Canvas::DrawText(const std::string& text, const Rect& r, uint32_t format) {
  QPainter& p = *impl_->painter;
  int flags = 0;
  if (format & kDtCenter) {
    flags |= Qt::AlignHCenter;
  } else if (format & kDtRight) {
    flags |= Qt::AlignRight;
  } else {
    flags |= Qt::AlignLeft;
  }
  if ((format & kDtSingleLine) && (format & kDtVCenter)) {
    flags |= Qt::AlignVCenter;
  } else if ((format & kDtSingleLine) && (format & kDtBottom)) {
    flags |= Qt::AlignBottom;
  } else {
    flags |= Qt::AlignTop;
  }
  if (format & kDtSingleLine) flags |= Qt::TextSingleLine;
  if (format & kDtWordBreak) flags |= Qt::TextWordWrap;
  if (format & kDtNoClip) flags |= Qt::TextDontClip;
  QString q = ToQ(text);
  if (!(format & kDtNoPrefix)) flags |= Qt::TextShowMnemonic;
  // The measured box can be larger than r. The opaque fill is cut to r even when the text itself
  // may run outside it, while the returned height is the full one, so a caller can compare it with
  // r to learn whether the text fits.
  const QRect bounds = p.boundingRect(ToQ(r), flags, q);
  if (impl_->mode == BkMode::kOpaque) p.fillRect(bounds.intersected(ToQ(r)), ToQ(impl_->bk));
  p.setPen(ToQ(impl_->text));
  if (!(format & kDtNoClip)) {
    p.save();
    p.setClipRect(ToQ(r), Qt::IntersectClip);
  }
  p.drawText(ToQ(r), flags, q);
  if (!(format & kDtNoClip)) p.restore();
  return bounds.height();
}

TextMetrics Canvas::GetTextMetrics() const {
  const QFontMetrics fm(impl_->painter->font());
  TextMetrics m;
  m.ascent = fm.ascent();
  m.descent = fm.descent();
  m.height = fm.height();
  m.externalLeading = std::max(fm.leading(), 0);
  m.internalLeading = std::max(0, fm.height() - impl_->painter->font().pixelSize());
  m.aveCharWidth = fm.averageCharWidth();
  m.maxCharWidth = fm.maxWidth();
  return m;
}

Size Canvas::GetTextExtent(const std::string& text) const {
  const QFontMetrics fm(impl_->painter->font());
  return Size{fm.horizontalAdvance(ToQ(text)), fm.height()};
}

void Canvas::DrawBitmap(const Bitmap& bitmap, int x, int y) {
  if (bitmap.IsNull()) return;
  impl_->painter->drawImage(QPoint(x, y), bitmap.Data()->image);
}

void Canvas::DrawBitmapPart(const Bitmap& bitmap, const Rect& dest, int srcX, int srcY) {
  if (bitmap.IsNull() || dest.IsEmpty()) return;
  // The source part has exactly the size of dest, which is what keeps the toolkit from scaling it.
  impl_->painter->drawImage(QPoint(dest.left, dest.top), bitmap.Data()->image,
                            QRect(srcX, srcY, dest.Width(), dest.Height()));
}

void Canvas::StretchBitmap(const Bitmap& bitmap, const Rect& dest) {
  if (bitmap.IsNull() || dest.IsEmpty()) return;
  impl_->painter->drawImage(ToQ(dest), bitmap.Data()->image);
}

void Canvas::DrawIcon(const Icon& icon, int x, int y) {
  if (icon.IsNull()) return;
  impl_->painter->drawImage(QPoint(x, y), icon.Data()->image);
}

void Canvas::IntersectClipRect(const Rect& r) { impl_->painter->setClipRect(ToQ(r), Qt::IntersectClip); }
// Drops the whole clip, not just the last rectangle. To undo one IntersectClipRect, put it between
// Save and Restore.
void Canvas::ResetClip() { impl_->painter->setClipping(false); }

// The painter's stack and the list of saved settings grow together: the first holds the clip and
// the toolkit font, the second what the canvas remembers itself. The current position is in
// neither and stays where it is after Restore.
void Canvas::Save() {
  impl_->painter->save();
  impl_->saved.push_back({impl_->pen, impl_->brush, impl_->font, impl_->text, impl_->bk, impl_->mode});
}

void Canvas::Restore() {
  // Without a matching Save nothing happens, and the painter's own stack is left alone, so that
  // both stacks keep the same depth.
  if (impl_->saved.empty()) return;
  impl_->painter->restore();
  const CanvasImpl::Saved s = impl_->saved.back();
  impl_->saved.pop_back();
  impl_->pen = s.pen;
  impl_->brush = s.brush;
  impl_->font = s.font;
  impl_->text = s.text;
  impl_->bk = s.bk;
  impl_->mode = s.mode;
}

Size Canvas::SurfaceSize() const {
  const QPaintDevice* d = impl_->painter->device();
  return d ? Size{d->width(), d->height()} : Size{};
}

// A positive count in the canvas state describes this device and wins; otherwise the device counts
// as the screen, including a count set by a test.
int Canvas::ColorCount() const { return impl_->colors > 0 ? impl_->colors : ScreenColorCount(); }

// --- Memory image ---------------------------------------------------------------------------------------

struct MemoryImage::Data {
  QImage image;
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<Canvas> canvas;
  // Ends drawing in order of dependence: first the canvas that points to the painter, then the
  // painter that points to the image. The image can then be read or copied with no painter active
  // on it. Calling this with nothing open does no harm.
  void End() {
    canvas.reset();
    if (painter) painter->end();
    painter.reset();
  }
};

MemoryImage::MemoryImage(int width, int height, Color fill) : data_(std::make_unique<Data>()) {
  data_->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  data_->image.fill(ToQ(fill));
}

MemoryImage::~MemoryImage() { data_->End(); }

// Opens painter and canvas on first use and returns the same canvas until End runs. A canvas made
// afterwards has default pen, brush, colours and clip again, so selections have to be repeated
// after reading a pixel.
Canvas& MemoryImage::GetCanvas() {
  if (!data_->canvas) {
    data_->painter = std::make_unique<QPainter>(&data_->image);
    data_->canvas = std::make_unique<Canvas>(MakeCanvasImpl(data_->painter.get(), StockFont(StockObject::kSystemFont)));
  }
  return *data_->canvas;
}

Color MemoryImage::Pixel(int x, int y) {
  data_->End();
  if (!data_->image.valid(x, y)) return Rgb(255, 255, 255);
  return FromQ(QColor(data_->image.pixel(x, y)));
}

Bitmap MemoryImage::ToBitmap() {
  data_->End();
  auto bd = std::make_shared<BitmapData>();
  // A deep copy, so that later drawing on this image does not change the bitmap.
  bd->image = data_->image.copy();
  return Bitmap(std::move(bd));
}

bool MemoryImage::SavePng(const std::string& hostPath) {
  data_->End();
  return data_->image.save(QString::fromStdString(hostPath), "PNG");
}

int MemoryImage::Width() const { return data_->image.width(); }
int MemoryImage::Height() const { return data_->image.height(); }

}  // namespace csk
