// The program's artwork, drawn in code in the 16 colours of the era's palette: the 63 x 39 faces of the
// picture buttons and speed-bar buttons (a raised gray button with a small picture above a bold label;
// the focused face adds a double border and a dotted ring round the label), the 32 x 32 icons, and the
// 8 x 8 background pattern LGRAY_BRUSH. Every picture is made of filled rectangles, aliased lines and
// pixel discs, so that each pixel is one of the 16 palette colours.
#include <cstdlib>
#include <string>

#include "platform/window/canvas.h"
#include "platform/window/fonts.h"
#include "resources/kit_resources.h"

namespace csk {
namespace {

// Palette indexes.
constexpr int kBlack = 0;
constexpr int kDarkRed = 1;
constexpr int kDarkGreen = 2;
constexpr int kDarkYellow = 3;
constexpr int kNavy = 4;
constexpr int kDarkCyan = 6;
constexpr int kLightGray = 7;
constexpr int kDarkGray = 8;
constexpr int kRed = 9;
constexpr int kGreen = 10;
constexpr int kYellow = 11;
constexpr int kBlue = 12;
constexpr int kMagenta = 13;
constexpr int kCyan = 14;
constexpr int kWhite = 15;

Color P(int index) { return PaletteColor(index); }

void Box(Canvas& c, int x, int y, int w, int h, int color) {
  c.FillRect(MakeRect(x, y, w, h), SolidBrush(P(color)));
}

void Outline(Canvas& c, int x, int y, int w, int h, int color) {
  c.FrameRect(MakeRect(x, y, w, h), SolidBrush(P(color)));
}

// A filled box with a black outline.
void Block(Canvas& c, int x, int y, int w, int h, int fill) {
  Box(c, x, y, w, h, fill);
  Outline(c, x, y, w, h, kBlack);
}

// A line including both end points.
void Line(Canvas& c, int x0, int y0, int x1, int y1, int color, int width = 1) {
  c.SelectPen(Pen{PenStyle::kSolid, width, P(color)});
  c.MoveTo(x0, y0);
  c.LineTo(x1, y1);
  c.SetPixel(x1, y1, P(color));
  if (width > 1) Box(c, x1 - width / 2, y1 - width / 2, width, width, color);
}

void Disc(Canvas& c, int cx, int cy, int r, int color) {
  for (int y = -r; y <= r; ++y) {
    for (int x = -r; x <= r; ++x) {
      if (x * x + y * y <= r * r + r / 2) c.SetPixel(cx + x, cy + y, P(color));
    }
  }
}

void Ring(Canvas& c, int cx, int cy, int r, int color) {
  for (int y = -r; y <= r; ++y) {
    for (int x = -r; x <= r; ++x) {
      const int d = x * x + y * y;
      if (d <= r * r + r / 2 && d > (r - 1) * (r - 1) + (r - 1) / 2) c.SetPixel(cx + x, cy + y, P(color));
    }
  }
}

// A sheet of paper with a folded corner and text lines.
void Page(Canvas& c, int x, int y, int w, int h, int lines = kDarkGray) {
  Block(c, x, y, w, h, kWhite);
  Box(c, x + w - 4, y, 4, 4, kLightGray);
  Line(c, x + w - 4, y, x + w - 1, y + 3, kBlack);
  Line(c, x + w - 4, y, x + w - 4, y + 3, kBlack);
  Line(c, x + w - 4, y + 3, x + w - 1, y + 3, kBlack);
  for (int ly = y + 5; ly < y + h - 2; ly += 2) Line(c, x + 2, ly, x + w - 4, ly, lines);
}

// An arrow pointing right, its tip at (x, y).
void ArrowRight(Canvas& c, int x, int y, int length, int color) {
  Box(c, x - length, y - 1, length - 3, 3, color);
  for (int i = 0; i < 4; ++i) Line(c, x - 3 - i, y - i, x - 3 - i, y + i, color);
}

void ArrowDown(Canvas& c, int x, int y, int length, int color) {
  Box(c, x - 1, y - length, 3, length - 3, color);
  for (int i = 0; i < 4; ++i) Line(c, x - i, y - 3 - i, x + i, y - 3 - i, color);
}

void ArrowUp(Canvas& c, int x, int y, int length, int color) {
  Box(c, x - 1, y + 4, 3, length - 3, color);
  for (int i = 0; i < 4; ++i) Line(c, x - i, y + i, x + i, y + i, color);
}

// The archive: a yellow parcel with a zip down its middle.
void Parcel(Canvas& c, int x, int y, int w, int h) {
  Block(c, x, y, w, h, kYellow);
  Line(c, x + 1, y + 1, x + w - 2, y + 1, kWhite);
  Line(c, x + 1, y + h - 2, x + w - 2, y + h - 2, kDarkYellow);
  const int mid = x + w / 2;
  for (int ty = y + 1; ty < y + h - 1; ++ty) c.SetPixel(mid - 1 + (ty & 1), ty, P(kBlack));
}

void Folder(Canvas& c, int x, int y, int w, int h) {
  Block(c, x, y + 2, w, h - 2, kYellow);
  Block(c, x, y, w / 2, 3, kYellow);
  Line(c, x + 1, y + 3, x + w - 2, y + 3, kWhite);
  Line(c, x + 1, y + h - 2, x + w - 2, y + h - 2, kDarkYellow);
}

void Tag(Canvas& c, int x, int y) {
  // A luggage label pointing left, with its hole.
  Block(c, x + 4, y, 12, 9, kYellow);
  for (int i = 0; i < 5; ++i) Line(c, x + i, y + 4 - i, x + i, y + 4 + i, kYellow);
  Line(c, x, y + 4, x + 4, y, kBlack);
  Line(c, x, y + 4, x + 4, y + 8, kBlack);
  Box(c, x + 4, y + 1, 1, 7, kYellow);
  c.SetPixel(x + 4, y + 4, P(kBlack));
  Box(c, x + 4, y + 4, 2, 1, kBlack);
}

// The pictures of the faces, in a 20 x 16 area at (x, y).
void Glyph(Canvas& c, int id, int x, int y) {
  switch (id) {
    case kBtnOk:  // Ok: a green tick
      Line(c, x + 3, y + 8, x + 8, y + 13, kDarkGreen, 3);
      Line(c, x + 8, y + 13, x + 17, y + 2, kDarkGreen, 3);
      return;
    case kBtnCancel:
    case kBtnFileCancel:  // Cancel: a red cross
      Line(c, x + 4, y + 2, x + 15, y + 13, kRed, 3);
      Line(c, x + 15, y + 2, x + 4, y + 13, kRed, 3);
      return;
    case kBtnZip:  // Zip: files pressed into the parcel
      Parcel(c, x + 5, y + 4, 11, 11);
      ArrowRight(c, x + 5, y + 9, 5, kNavy);
      for (int i = 0; i < 4; ++i) Line(c, x + 19 - i, y + 9 - i, x + 19 - i, y + 9 + i, kNavy);
      Box(c, x + 19, y + 8, 1, 3, kNavy);
      return;
    case kBtnUnzip:  // Unzip: a page rising out of the opened parcel
      Parcel(c, x + 4, y + 8, 12, 8);
      Page(c, x + 6, y, 8, 9);
      ArrowUp(c, x + 17, y, 7, kNavy);
      return;
    case kBtnComment:  // Comment: a speech balloon
      Block(c, x + 1, y + 1, 18, 10, kWhite);
      for (int i = 0; i < 4; ++i) Line(c, x + 4, y + 11 + i, x + 7 - i, y + 11 + i, kWhite);
      Line(c, x + 4, y + 10, x + 4, y + 14, kBlack);
      Line(c, x + 4, y + 14, x + 8, y + 10, kBlack);
      Line(c, x + 4, y + 4, x + 15, y + 4, kNavy);
      Line(c, x + 4, y + 7, x + 12, y + 7, kNavy);
      return;
    case kBtnAddTo:  // Add to list: a page and a green plus
      Page(c, x + 2, y, 11, 15);
      Block(c, x + 12, y + 8, 8, 3, kGreen);
      Block(c, x + 14, y + 6, 4, 7, kGreen);
      Box(c, x + 13, y + 9, 6, 1, kGreen);
      Box(c, x + 15, y + 7, 2, 5, kGreen);
      return;
    case kBtnClearMarks:  // Clear marks: an eraser
      Block(c, x + 2, y + 6, 10, 8, kMagenta);
      Block(c, x + 11, y + 6, 7, 8, kWhite);
      Line(c, x + 3, y + 7, x + 10, y + 7, kWhite);
      Line(c, x + 1, y + 15, x + 19, y + 15, kDarkGray);
      return;
    case kBtnView:  // View: a magnifying glass over a page
      Page(c, x + 1, y, 11, 14);
      Disc(c, x + 11, y + 7, 5, kCyan);
      Ring(c, x + 11, y + 7, 5, kBlack);
      Ring(c, x + 11, y + 7, 4, kBlack);
      Line(c, x + 15, y + 11, x + 19, y + 15, kDarkYellow, 3);
      return;
    case kBtnDest:  // Dest: an arrow into a folder
      Folder(c, x + 2, y + 6, 16, 10);
      ArrowDown(c, x + 10, y + 9, 9, kRed);
      return;
    case kBtnMove:  // Move: a page carried to the right
      Page(c, x, y + 1, 9, 13);
      ArrowRight(c, x + 20, y + 8, 10, kNavy);
      return;
    case kBtnHelp:  // Help: a question mark on a blue disc
      Disc(c, x + 10, y + 8, 7, kBlue);
      Ring(c, x + 10, y + 8, 7, kNavy);
      Box(c, x + 8, y + 3, 5, 2, kWhite);
      Box(c, x + 12, y + 4, 2, 3, kWhite);
      Box(c, x + 10, y + 7, 3, 2, kWhite);
      Box(c, x + 10, y + 9, 2, 2, kWhite);
      Box(c, x + 10, y + 12, 2, 2, kWhite);
      Box(c, x + 7, y + 4, 2, 2, kWhite);
      return;
    case kBtnExit:  // Halt: a stop sign
      Disc(c, x + 10, y + 8, 7, kRed);
      Ring(c, x + 10, y + 8, 7, kDarkRed);
      Box(c, x + 5, y + 7, 11, 3, kWhite);
      return;
    case kBtnLog:  // Log: a ruled notebook with rings
      Block(c, x + 3, y + 1, 14, 15, kWhite);
      for (int ly = y + 5; ly < y + 15; ly += 2) Line(c, x + 5, ly, x + 15, ly, kBlue);
      Line(c, x + 6, y + 2, x + 6, y + 14, kRed);
      for (int rx = x + 5; rx < x + 17; rx += 3) Box(c, rx, y, 1, 3, kBlack);
      return;
    case kBtnTest:  // Test: a test tube half full
      Block(c, x + 7, y, 6, 15, kWhite);
      Box(c, x + 8, y + 7, 4, 7, kGreen);
      Box(c, x + 6, y, 8, 1, kBlack);
      Line(c, x + 8, y + 7, x + 11, y + 7, kDarkGreen);
      c.SetPixel(x + 9, y + 10, P(kWhite));
      return;
    case kBtnGo:  // Go: a green triangle pointing right
      for (int i = 0; i < 8; ++i) Line(c, x + 5 + i, y + i, x + 5 + i, y + 15 - i, kGreen);
      Line(c, x + 5, y, x + 5, y + 15, kBlack);
      Line(c, x + 5, y, x + 13, y + 8, kBlack);
      Line(c, x + 5, y + 15, x + 13, y + 7, kBlack);
      return;
    case kBtnMark:  // Mark: a list with one line chosen, and the pointer
      Block(c, x + 1, y, 14, 15, kWhite);
      for (int ly = y + 2; ly < y + 14; ly += 3) Line(c, x + 3, ly, x + 12, ly, kDarkGray);
      Box(c, x + 2, y + 7, 12, 3, kNavy);
      for (int i = 0; i < 7; ++i) Line(c, x + 12, y + 6 + i, x + 12 + i, y + 6 + i, kBlack);
      Line(c, x + 14, y + 12, x + 16, y + 15, kBlack, 2);
      return;
    case kBtnTools:  // Tools: a hammer
      Line(c, x + 6, y + 6, x + 16, y + 15, kDarkYellow, 3);
      Block(c, x + 2, y + 1, 10, 6, kDarkGray);
      Line(c, x + 3, y + 2, x + 10, y + 2, kLightGray);
      return;
    case kBtnDelete:  // Delete: a waste bin
      Block(c, x + 4, y + 4, 12, 12, kLightGray);
      Block(c, x + 2, y + 2, 16, 3, kDarkGray);
      Box(c, x + 8, y, 4, 2, kBlack);
      for (int lx = x + 7; lx < x + 15; lx += 3) Line(c, lx, y + 6, lx, y + 14, kDarkGray);
      return;
    case kBtnCopy:  // Copy: two pages
      Page(c, x + 1, y, 10, 12);
      Page(c, x + 8, y + 4, 10, 12);
      return;
    case kBtnRemoveTags:  // Remove tags: a label struck out
      Tag(c, x + 1, y + 3);
      Line(c, x + 12, y + 8, x + 19, y + 15, kRed, 2);
      Line(c, x + 19, y + 8, x + 12, y + 15, kRed, 2);
      return;
    default:
      return;
  }
}

const char* LabelOf(int id) {
  switch (id) {
    case kBtnOk:
      return "Ok";
    case kBtnCancel:
    case kBtnFileCancel:
      return "Cancel";
    case kBtnZip:
      return "Zip";
    case kBtnUnzip:
      return "Unzip";
    case kBtnComment:
      return "Comment";
    case kBtnAddTo:
      return "Add";
    case kBtnClearMarks:
      return "Clear";
    case kBtnView:
      return "View";
    case kBtnDest:
      return "Dest";
    case kBtnMove:
      return "Move";
    case kBtnHelp:
      return "Help";
    case kBtnExit:
      return "Exit";
    case kBtnLog:
      return "Log";
    case kBtnTest:
      return "Test";
    case kBtnGo:
      return "Go";
    case kBtnMark:
      return "Mark";
    case kBtnTools:
      return "Tools";
    case kBtnDelete:
      return "Delete";
    case kBtnCopy:
      return "Copy";
    case kBtnRemoveTags:
      return "Untag";
    default:
      return "";
  }
}

Font LabelFont() {
  FontSpec face;
  face.height = -10;
  face.weight = 700;
  face.quality = 2;  // no smoothing: the label stays in palette colours
  face.faceName = "DejaVu Sans";
  return CreateFontFrom(face);
}

// A face: the raised button, its picture and its label; the focused face has a double border and a
// dotted ring round the label.
void DrawFace(Canvas& c, int w, int h, int id, bool focused) {
  Box(c, 0, 0, w, h, kLightGray);
  Outline(c, 0, 0, w, h, kBlack);
  int in = 1;
  if (focused) {
    Outline(c, 1, 1, w - 2, h - 2, kBlack);
    in = 2;
  }
  Box(c, in, in, w - 2 * in - 1, 2, kWhite);
  Box(c, in, in, 2, h - 2 * in - 1, kWhite);
  Box(c, in, h - in - 2, w - 2 * in, 2, kDarkGray);
  Box(c, w - in - 2, in, 2, h - 2 * in, kDarkGray);
  Glyph(c, id, (w - 20) / 2, 4);
  c.SelectFont(LabelFont());
  c.SetBkMode(BkMode::kTransparent);
  c.SetTextColor(P(kBlack));
  const std::string label = LabelOf(id);
  const Rect labelRect{4, 22, w - 4, 35};
  c.DrawText(label, labelRect, kDtCenter | kDtSingleLine | kDtVCenter | kDtNoPrefix);
  if (focused) {
    const Size ext = c.GetTextExtent(label);
    const int left = (w - ext.cx) / 2 - 3;
    const int right = (w + ext.cx) / 2 + 2;
    for (int x = left; x <= right; x += 2) {
      c.SetPixel(x, 22, P(kBlack));
      c.SetPixel(x, 35, P(kBlack));
    }
    for (int y = 22; y <= 35; y += 2) {
      c.SetPixel(left, y, P(kBlack));
      c.SetPixel(right, y, P(kBlack));
    }
  }
}

template <int N>
void PaintFace(Canvas& c, int w, int h) {
  if constexpr (N >= kFocusedFaceNumber) {
    DrawFace(c, w, h, N - kFocusedFaceNumber, true);
  } else {
    DrawFace(c, w, h, N - kNormalFaceNumber, false);
  }
}

// Icons (32 x 32, transparent where nothing is drawn).

// The program: the zipped parcel held in a clamp.
void PaintProgramIcon(Canvas& c, int, int) {
  Box(c, 3, 24, 26, 4, kDarkGray);
  Parcel(c, 7, 8, 18, 17);
  Block(c, 14, 4, 4, 5, kRed);
  Block(c, 2, 12, 4, 10, kBlue);
  Block(c, 26, 12, 4, 10, kBlue);
  Box(c, 5, 15, 3, 4, kNavy);
  Box(c, 24, 15, 3, 4, kNavy);
  Line(c, 8, 27, 23, 27, kBlack);
}

// A raised hand on a red disc.
void PaintHandIcon(Canvas& c, int, int) {
  Disc(c, 15, 15, 15, kRed);
  Ring(c, 15, 15, 15, kDarkRed);
  // Fingers, the palm and the thumb.
  Block(c, 9, 8, 3, 11, kWhite);
  Block(c, 12, 5, 3, 13, kWhite);
  Block(c, 15, 4, 3, 14, kWhite);
  Block(c, 18, 6, 3, 12, kWhite);
  Block(c, 9, 16, 13, 9, kWhite);
  Box(c, 10, 16, 11, 2, kWhite);
  for (int i = 0; i < 5; ++i) Box(c, 21 + i / 2, 18 - i, 3, 2, kWhite);
  Line(c, 21, 19, 25, 14, kBlack);
  Line(c, 21, 20, 25, 15, kBlack);
  Box(c, 21, 17, 1, 3, kWhite);
}

// A question mark on a blue disc.
void PaintQuestionIcon(Canvas& c, int, int) {
  Disc(c, 15, 15, 15, kBlue);
  Ring(c, 15, 15, 15, kNavy);
  Box(c, 11, 6, 9, 3, kWhite);
  Box(c, 18, 8, 3, 6, kWhite);
  Box(c, 9, 8, 3, 3, kWhite);
  Box(c, 14, 13, 5, 3, kWhite);
  Box(c, 14, 16, 3, 4, kWhite);
  Box(c, 14, 22, 3, 3, kWhite);
}

// The maker's mark: a white T on a dark cyan diamond.
void PaintMakerIcon(Canvas& c, int, int) {
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int d = std::abs(x - 15) + std::abs(y - 15);
      if (d <= 15) c.SetPixel(x, y, P(d == 15 ? kBlack : (d >= 13 ? kCyan : kDarkCyan)));
    }
  }
  Box(c, 9, 9, 13, 3, kWhite);
  Box(c, 14, 12, 3, 12, kWhite);
  Box(c, 14, 22, 5, 2, kWhite);
}

// The dialogs' background: light gray with a sparse white and gray grain.
constexpr char kLgrayBrush[] =
    "F7777777"
    "77777777"
    "77787777"
    "77777777"
    "7777F777"
    "77777777"
    "78777777"
    "77777777";

#define CSK_FACES(id)                                                                  \
  {kNormalFaceNumber + (id), 63, 39, nullptr, &PaintFace<kNormalFaceNumber + (id)>}, { \
    kFocusedFaceNumber + (id), 63, 39, nullptr, &PaintFace<kFocusedFaceNumber + (id)>  \
  }
#define CSK_FACE(id) \
  { kNormalFaceNumber + (id), 63, 39, nullptr, &PaintFace<kNormalFaceNumber + (id)> }

constexpr BitmapTemplate kBitmaps[] = {
    {kLgrayBrushBitmap, 8, 8, kLgrayBrush, nullptr},
    CSK_FACES(kBtnOk),
    CSK_FACES(kBtnCancel),
    CSK_FACES(kBtnFileCancel),
    CSK_FACES(kBtnZip),
    CSK_FACES(kBtnUnzip),
    CSK_FACES(kBtnComment),
    CSK_FACES(kBtnAddTo),
    CSK_FACES(kBtnView),
    CSK_FACES(kBtnDest),
    CSK_FACES(kBtnMove),
    CSK_FACES(kBtnTest),
    CSK_FACES(kBtnGo),
    CSK_FACES(kBtnTools),
    CSK_FACES(kBtnDelete),
    CSK_FACES(kBtnCopy),
    CSK_FACES(kBtnRemoveTags),
    CSK_FACE(kBtnClearMarks),
    CSK_FACE(kBtnHelp),
    CSK_FACE(kBtnExit),
    CSK_FACE(kBtnLog),
    CSK_FACE(kBtnMark),
};

#undef CSK_FACES
#undef CSK_FACE

constexpr IconTemplate kIcons[] = {
    {"CSKI", 32, 32, nullptr, &PaintProgramIcon},
    {"HANDUP", 32, 32, nullptr, &PaintHandIcon},
    {"QUESMARK", 32, 32, nullptr, &PaintQuestionIcon},
    {"BTARNVEL", 32, 32, nullptr, &PaintMakerIcon},
};

}  // namespace

std::span<const BitmapTemplate> KitBitmaps() { return kBitmaps; }
std::span<const IconTemplate> KitIcons() { return kIcons; }

}  // namespace csk
