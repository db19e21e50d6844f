// Fonts made from logical descriptions: the face when it is installed (or added from a font file),
// otherwise a face of the asked pitch; heights and widths in pixels as the description means them.
#include "platform/window/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>

#include "platform/window/window_qt.h"

namespace csk {
namespace {

bool FamilyInstalled(const QString& family) {
  const QStringList families = QFontDatabase::families();
  return std::any_of(families.begin(), families.end(),
                     [&](const QString& f) { return f.compare(family, Qt::CaseInsensitive) == 0; });
}

}  // namespace

Font CreateFontFrom(const FontSpec& spec) {
  const bool fixed = (spec.pitchAndFamily & 3) == kFixedPitch;
  QFont f;
  const QString face = ToQ(spec.faceName);
  if (!face.isEmpty() && FamilyInstalled(face)) {
    f.setFamily(face);
  } else {
    f.setFamily(fixed ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
  }
  if (fixed) {
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
  }
  f.setWeight(static_cast<QFont::Weight>(std::clamp((spec.weight == 0 ? 400 : spec.weight), 100, 900)));
  f.setItalic(spec.italic);
  f.setUnderline(spec.underline);
  f.setStrikeOut(spec.strikeOut);
  if (spec.height < 0) {
    f.setPixelSize(-spec.height);
  } else if (spec.height > 0) {
    // The cell height: the largest pixel size whose line height fits.
    int px = spec.height;
    f.setPixelSize(px);
    while (px > 1 && QFontMetrics(f).height() > spec.height) f.setPixelSize(--px);
  } else {
    f.setPixelSize(12);
  }
  if (spec.width > 0) {
    const int avg = std::max(QFontMetrics(f).averageCharWidth(), 1);
    f.setStretch(std::clamp(spec.width * 100 / avg, 1, 4000));
  }
  if (spec.quality == 2) f.setStyleStrategy(QFont::NoAntialias);
  auto data = std::make_shared<FontData>();
  data->font = f;
  return Font(std::move(data));
}

}  // namespace csk
