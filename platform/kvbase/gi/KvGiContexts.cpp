// The default behaviour of contexts: no plot styles, and the standard text engine for text, shapes and their
// extents.
#include <algorithm>
#include <atomic>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/vectorizer/KvGiConveyorGeometry.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiSelectionStyle.h"
#include "kvbase/gi/text/KvGiFont.h"
#include "kvbase/gi/text/KvGiTextLayout.h"
#include "kvbase/gi/text/KvGiTextStyle.h"

const KvPsPlotStyleData KvPsPlotStyleData::kDefault{};

void KvGiContextEx::plotStyle(int32_t, KvPsPlotStyleData& data) const { data = KvPsPlotStyleData::kDefault; }

void KvGiContextEx::plotStyle(KvGiObjectId, KvPsPlotStyleData& data) const { data = KvPsPlotStyleData::kDefault; }

int32_t KvGiContextEx::selectionStyle(uint32_t, KvGiSelectionStyle& style) const {
  // The kind is ignored, so callers get the same style and the same count whichever kind they ask
  // for.
  style.setForStippling();
  return 2;
}

void KvGiDefaultContext::drawText(KvGiConveyorGeometry& geometry, const KvGePoint3d& position,
                                  const KvGeVector3d& direction, const KvGeVector3d& upVector, const wchar_t* message,
                                  int32_t length, bool raw, const KvGiTextStyle& style) const {
  // Only a length of exactly 0 counts as empty: -1, which stands for text up to the terminating
  // zero, must pass. The first character is read whatever the length, so message has to point at
  // readable memory.
  if (!message || length == 0 || !*message)
    return;
  geometry.textProc(position, direction, upVector, message, length, raw, style);
}

void KvGiDefaultContext::drawShape(KvGiConveyorGeometry& geometry, const KvGePoint3d& position,
                                   const KvGeVector3d& direction, const KvGeVector3d& upVector, int32_t shapeNumber,
                                   const KvGiTextStyle& style) const {
  geometry.shapeProc(position, direction, upVector, shapeNumber, style);
}

namespace {

// The box of the glyphs' outlines laid out along x, in text units; empty text gives a zero box.
void layoutBox(const KvGiFont& font, const std::u32string& text, const std::vector<double>& advances, double& minX,
               double& minY, double& maxX, double& maxY) {
  // The bounds start inverted so that the first outline point replaces both ends; if no glyph has
  // a point, minY stays above maxY, which is tested at the end.
  minX = minY = 1e300;
  maxX = maxY = -1e300;
  double pen = 0.0;
  KvGiGlyphOutline glyph;
  for (size_t i = 0; i < text.size(); ++i) {
    font.outline(text[i], glyph);
    for (const KvGePoint2d& p : glyph.points) {
      minX = std::min(minX, p.x + pen);
      maxX = std::max(maxX, p.x + pen);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    // advances is indexed by character without a check, so it must hold at least one entry per
    // character of text.
    pen += advances[i];
  }
  // The advance of the last character counts, so that boxes of consecutive texts abut.
  maxX = std::max(maxX, pen);
  // The pen's starting point belongs to the box too. Two blanks without outline points and with
  // advances of 0.5 give x from 0 to 1.
  minX = std::min(minX, 0.0);
  // True only when no outline point was seen; such text keeps its width but gets zero height
  // instead of the inverted start values.
  if (minY > maxY)
    minY = maxY = 0.0;
}

}  // namespace

void KvGiDefaultContext::textExtentsBox(const KvGiTextStyle& style, const wchar_t* message, int32_t length, bool raw,
                                        KvGePoint3d& min, KvGePoint3d& max) const {
  // Set before the early returns, so a missing font or empty text leaves a zero box, not the
  // caller's old values.
  min = max = KvGePoint3d();
  const KvGiFont* font = KvGiFont::forStyle(style);
  if (!font || !message || length == 0)
    return;
  const KvGiTextLayout layout = KvGiTextLayout::make(message, length, raw, *font, style);
  if (layout.characters.empty())
    return;
  double x0, y0, x1, y1;
  layoutBox(*font, layout.characters, layout.advances, x0, y0, x1, y1);
  const double height = style.textSize();
  // The x scale widens the box without changing its height: with text size 2 and x scale 0.5, a
  // layout box from (0, 0) to (3, 1) becomes (0, 0) to (3, 2).
  const double width = height * style.xScale();
  min = KvGePoint3d(x0 * width, y0 * height, 0.0);
  max = KvGePoint3d(x1 * width, y1 * height, 0.0);
}

void KvGiDefaultContext::shapeExtentsBox(const KvGiTextStyle& style, int32_t shapeNumber, KvGePoint3d& min,
                                         KvGePoint3d& max) const {
  min = max = KvGePoint3d();
  const KvGiFont* font = KvGiFont::forStyle(style);
  if (!font || shapeNumber <= 0)
    return;
  // The shape number serves as the character code, so a shape is measured as a text of one
  // character.
  const std::u32string text(1, char32_t(shapeNumber));
  const std::vector<double> advances{font->advance(text[0], 0)};
  double x0, y0, x1, y1;
  layoutBox(*font, text, advances, x0, y0, x1, y1);
  const double height = style.textSize();
  const double width = height * style.xScale();
  min = KvGePoint3d(x0 * width, y0 * height, 0.0);
  max = KvGePoint3d(x1 * width, y1 * height, 0.0);
}

namespace {

// One opener serves all contexts of this class, whichever database they hold; it is atomic because
// it may be replaced while drawables are being opened.
std::atomic<KvGiContextForDbDatabase::OpenDrawableFn> g_openDrawable{nullptr};

}  // namespace

void KvGiContextForDbDatabase::setOpenDrawableFn(OpenDrawableFn fn) { g_openDrawable.store(fn); }

KvGiDrawable* KvGiContextForDbDatabase::openDrawable(KvGiObjectId id) const {
  // Loaded once, so that the null test and the call use the same pointer even if another opener is
  // installed in between.
  const OpenDrawableFn open = g_openDrawable.load();
  return open != nullptr && id != nullptr ? open(id) : nullptr;
}
