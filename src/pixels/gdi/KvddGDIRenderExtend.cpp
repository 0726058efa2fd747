/*
 * Turns line types, end and join styles and fill styles into GDI pens and brushes, and leaves
 * highlighting, plain solid lines and solid fills to the base render. The setters only record
 * state and raise a dirty flag; setPen and setBrush later compare that state with the key of a
 * cached object, then make a new one or select the old one again. beginDraw and endDraw bracket
 * this work by noting the objects selected in the device context and putting them back.
 */
#include "pixels/gdi/KvddGDIRenderExtend.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "pixels/gdi/KvddPlotStyleTables.h"
#include "util/KvGsPenPatternScale.h"

namespace {

// A round cap is a half circle sampled at this many steps.
constexpr int kRoundCapSteps = 16;

// Type 0 and anything else outside 1..30 has no dash table, so the pen makers below give it a
// solid pen.
bool isPlotLinetype(int32_t lineType) {
  return lineType >= kKvddFirstPlotLinetype && lineType <= kKvddLastPlotLinetype;
}

// The linetype's dash lengths for GDI, stretched by the module's pen-pattern scale while it is positive. Scaled lengths
// keep at least one pixel, since GDI refuses a user style of zero lengths.
std::vector<DWORD> plotDashes(int32_t lineType) {
  const auto lengths = kvddPlotLinetypeDashes(lineType);
  std::vector<DWORD> dashes(lengths.begin(), lengths.end());
  // At a scale of 2.5 a dash of 4 becomes 10; at 0.1 it would come to 0.4 and is held at 1. A
  // scale of zero or less leaves the table's lengths as they are.
  const double scale = kvgsPenPatternScale();
  if (scale > 0.0)
    for (DWORD& dash : dashes)
      dash = static_cast<DWORD>(std::max(1, kvddRound(dash * scale)));
  return dashes;
}

HPEN makePlotPen(DWORD style, int32_t width, COLORREF color, int32_t lineType) {
  const LOGBRUSH brush = {BS_SOLID, color, 0};
  if (!isPlotLinetype(lineType))
    return ExtCreatePen(style | PS_GEOMETRIC | PS_SOLID, static_cast<DWORD>(width), &brush, 0, nullptr);
  const std::vector<DWORD> dashes = plotDashes(lineType);
  return ExtCreatePen(style | PS_GEOMETRIC | PS_USERSTYLE, static_cast<DWORD>(width), &brush,
                      static_cast<DWORD>(dashes.size()), dashes.data());
}

HPEN makeThinPlotPen(COLORREF color, int32_t lineType) {
  if (!isPlotLinetype(lineType)) {
    const LOGPEN logPen = {PS_SOLID, {0, 0}, color};
    return CreatePenIndirect(&logPen);
  }
  return makePlotPen(0, 0, color, lineType);
}

HBRUSH makePlotBrush(COLORREF color, int32_t fillStyle) {
  using namespace KvddFillStyles;
  switch (fillStyle) {
    case kCheckerboard:
    case kSquareDots: {
      // A one-bit pattern brush has no colour of its own: GDI paints its 0 bits in the context's
      // text colour, which setBrush sets, so `color` plays no part here.
      const auto pattern = kvddPlotFillPattern(fillStyle);
      GdiBitmap bitmap(CreateBitmap(8, 8, 1, 1, pattern.data()));
      return CreatePatternBrush(bitmap.get());
    }
    case kCrosshatch:
      return CreateHatchBrush(HS_CROSS, color);
    case kDiamonds:
      return CreateHatchBrush(HS_DIAGCROSS, color);
    case kHorizontalBars:
      return CreateHatchBrush(HS_HORIZONTAL, color);
    case kSlantLeft:
      return CreateHatchBrush(HS_FDIAGONAL, color);
    case kSlantRight:
      return CreateHatchBrush(HS_BDIAGONAL, color);
    case kVerticalBars:
      return CreateHatchBrush(HS_VERTICAL, color);
    default:
      return CreateSolidBrush(color);
  }
}

}  // namespace

KvddGDIRenderExtend::KvddGDIRenderExtend() = default;

KvddGDIRenderExtend::~KvddGDIRenderExtend() = default;

// The base runs first, so that m_dc is read after it has begun. With a null m_dc, setPen and
// setBrush still make plot pens and brushes but select none of them.
void KvddGDIRenderExtend::beginDraw(KvddDrawDevice* device) {
  KvddGDIRender::beginDraw(device);
  m_lineType = 0;
  m_lineEndStyle = KvddLineEnd::kRound;
  m_lineJoinStyle = KvddLineJoin::kRound;
  m_fillStyle = kKvddFillSolid;
  m_plotPens.dc = m_dc;
  m_plotPens.selectedAtBegin = m_dc ? GetCurrentObject(m_dc, OBJ_PEN) : nullptr;
  m_plotBrush.dc = m_dc;
  m_plotBrush.selectedAtBegin = m_dc ? GetCurrentObject(m_dc, OBJ_BRUSH) : nullptr;
}

// Puts the former objects back before the base ends, so that no cached one stays selected: GDI
// does not delete an object that is selected in a context.
void KvddGDIRenderExtend::endDraw() {
  if (m_plotBrush.dc && m_plotBrush.selectedAtBegin)
    SelectObject(m_plotBrush.dc, m_plotBrush.selectedAtBegin);
  if (m_plotPens.dc && m_plotPens.selectedAtBegin)
    SelectObject(m_plotPens.dc, m_plotPens.selectedAtBegin);
  m_plotBrush.dc = nullptr;
  m_plotBrush.selectedAtBegin = nullptr;
  m_plotPens.dc = nullptr;
  m_plotPens.selectedAtBegin = nullptr;
  KvddGDIRender::endDraw();
}

void KvddGDIRenderExtend::setLineStyle(int32_t lineType, uint8_t, KvddLineEnd end, KvddLineJoin join) {
  if (lineType == m_lineType && end == m_lineEndStyle && join == m_lineJoinStyle)
    return;
  m_lineType = lineType;
  m_lineEndStyle = end;
  m_lineJoinStyle = join;
  m_penDirty = true;
}

void KvddGDIRenderExtend::setFillStyle(int32_t fillStyle) {
  if (fillStyle == m_fillStyle)
    return;
  m_fillStyle = fillStyle;
  m_brushDirty = true;
}

// End and join styles count only from a width of 2 on: with type 0 and flat ends, width 1 stays
// with the base and width 5 takes a plot pen. drawPolyline tests the exact opposite in plainPen,
// so the two conditions must change together.
bool KvddGDIRenderExtend::takesPlotPen() const {
  if (isHighlightMode())
    return false;
  return m_lineType != 0 ||
         (m_lineWeight >= 2 && !(m_lineEndStyle == KvddLineEnd::kRound && m_lineJoinStyle == KvddLineJoin::kRound));
}

// Triangle ends are flat here because drawEndCap adds the tip. Type 3 with square ends and mitred
// joins gives PS_ENDCAP_FLAT | PS_JOIN_MITER.
DWORD KvddGDIRenderExtend::endJoinStyleWord() const {
  DWORD end = PS_ENDCAP_ROUND;
  // Dashed pens end flat: their caps would otherwise be drawn on every dash.
  if (m_lineType != 0 || m_lineEndStyle == KvddLineEnd::kFlat || m_lineEndStyle == KvddLineEnd::kTriangle)
    end = PS_ENDCAP_FLAT;
  else if (m_lineEndStyle == KvddLineEnd::kSquare)
    end = PS_ENDCAP_SQUARE;
  DWORD join = PS_JOIN_ROUND;
  if (m_lineJoinStyle == KvddLineJoin::kMiter)
    join = PS_JOIN_MITER;
  else if (m_lineJoinStyle == KvddLineJoin::kBevel)
    join = PS_JOIN_BEVEL;
  return end | join;
}

void KvddGDIRenderExtend::setPen() {
  // The host may change the pen-pattern scale between two primitives.
  const double dashScale = kvgsPenPatternScale();
  if (dashScale != m_selectedDashScale) {
    m_selectedDashScale = dashScale;
    m_penDirty = true;
  }
  if (!m_penDirty)
    return;
  if (!takesPlotPen()) {
    KvddGDIRender::setPen();
    return;
  }
  m_penDirty = false;
  PlotPenCache& cache = m_plotPens;
  // The dash scale is part of the key: a new scale must show in the next line, not only after a colour change.
  if (m_lineWeight < 2) {
    if (!cache.thinPen || cache.thinColor != m_color || cache.thinLineType != m_lineType ||
        cache.thinDashScale != dashScale) {
      replaceSelected(cache.dc, cache.thinPen, makeThinPlotPen(m_color, m_lineType));
      cache.thinColor = m_color;
      cache.thinLineType = m_lineType;
      cache.thinDashScale = dashScale;
    } else if (cache.dc) {
      // The key matches, but the context may hold another pen by now, such as the wide one or the
      // base's, so the cached pen is selected again.
      SelectObject(cache.dc, cache.thinPen.get());
    }
    return;
  }
  // Comparing the finished style word lets flat and triangle ends share one pen, as both give
  // PS_ENDCAP_FLAT.
  const DWORD style = endJoinStyleWord();
  if (!cache.widePen || cache.wideColor != m_color || cache.wideWidth != m_lineWeight ||
      cache.wideLineType != m_lineType || cache.wideStyle != style || cache.wideDashScale != dashScale) {
    replaceSelected(cache.dc, cache.widePen, makePlotPen(style, m_lineWeight, m_color, m_lineType));
    cache.wideDashScale = dashScale;
    cache.wideColor = m_color;
    cache.wideWidth = m_lineWeight;
    cache.wideLineType = m_lineType;
    cache.wideStyle = style;
  } else if (cache.dc) {
    SelectObject(cache.dc, cache.widePen.get());
  }
}

void KvddGDIRenderExtend::setBrush() {
  if (!m_brushDirty)
    return;
  if (isHighlightMode() || m_fillStyle == kKvddFillSolid) {
    KvddGDIRender::setBrush();
    return;
  }
  m_brushDirty = false;
  PlotBrushCache& cache = m_plotBrush;
  if (!cache.brush || cache.color != m_color || cache.fillStyle != m_fillStyle) {
    replaceSelected(cache.dc, cache.brush, makePlotBrush(m_color, m_fillStyle));
    cache.color = m_color;
    cache.fillStyle = m_fillStyle;
  } else if (cache.dc) {
    SelectObject(cache.dc, cache.brush.get());
  }
  // Done for reused brushes too, since other drawing may have changed these settings. The text
  // colour tints the one-bit patterns, and transparent mode leaves the gaps of hatches open.
  if (cache.dc) {
    SetTextColor(cache.dc, m_color);
    SetBkMode(cache.dc, TRANSPARENT);
  }
}

bool KvddGDIRenderExtend::drawPolyline(std::span<const KvddPoint> points) {
  const bool plainPen =
      isHighlightMode() ||
      (m_lineType == 0 &&
       (m_lineWeight < 2 || (m_lineEndStyle == KvddLineEnd::kRound && m_lineJoinStyle == KvddLineJoin::kRound)));
  if (plainPen)
    return KvddGDIRender::drawPolyline(points);
  // A polyline that returns to its first point has no free ends to cap. The size test also keeps
  // drawEndCap from being called without points.
  const bool open = points.size() >= 2 && !(points.front() == points.back());
  if (m_lineWeight >= 2 && open && (m_lineEndStyle == KvddLineEnd::kTriangle || m_lineType != 0)) {
    // Such pens end flat (dashed) or have no matching GDI end (triangle): the caps are filled polygons.
    const int32_t fillStyle = m_fillStyle;
    // Caps are filled solid even while a hatch is set, and the style in force is put back
    // afterwards. Only the line itself decides the result.
    setFillStyle(kKvddFillSolid);
    drawEndCap(points, true);
    const bool drawn = KvddGDIRender::drawPolyline(points);
    drawEndCap(points, false);
    setFillStyle(fillStyle);
    return drawn;
  }
  return KvddGDIRender::drawPolyline(points);
}

void KvddGDIRenderExtend::drawEndCap(std::span<const KvddPoint> points, bool atStart) {
  // The direction points away from the line, from the nearest vertex that differs from the end.
  const KvddPoint end = atStart ? points.front() : points.back();
  const KvddPoint* inner = nullptr;
  if (atStart) {
    for (size_t i = 1; i < points.size() && !inner; ++i)
      if (!(points[i] == end))
        inner = &points[i];
  } else {
    for (size_t i = points.size() - 1; i-- > 0 && !inner;)
      if (!(points[i] == end))
        inner = &points[i];
  }
  if (!inner)
    return;
  // The cap is built on d, the unit vector out of the line, its normal n and half the width, h. At
  // the end of a line from (0,0) to (10,0) of width 4, d is (1,0), n is (0,1), h is 2 and the base
  // point is (9,0). A square cap is then (9,2), (9,-2), (11,-2), (11,2), and a triangle has its
  // tip at (11,0).
  double dx = end.x - inner->x;
  double dy = end.y - inner->y;
  const double length = std::hypot(dx, dy);
  dx /= length;
  dy /= length;
  const double nx = -dy;
  const double ny = dx;
  const double h = m_lineWeight / 2.0;
  // One pixel back inside the line, so that the cap overlaps the line's flat end.
  const double bx = end.x - dx;
  const double by = end.y - dy;

  std::vector<KvddPoint> cap;
  auto add = [&cap](double x, double y) { cap.push_back({kvddRound(x), kvddRound(y)}); };
  if (m_lineEndStyle == KvddLineEnd::kSquare) {
    add(bx + h * nx, by + h * ny);
    add(bx - h * nx, by - h * ny);
    add(bx - h * nx + h * dx, by - h * ny + h * dy);
    add(bx + h * nx + h * dx, by + h * ny + h * dy);
  } else if (m_lineEndStyle == KvddLineEnd::kRound) {
    // The half circle from +n through d to -n around the base point.
    const double start = std::atan2(ny, nx);
    // The sign picks the way round that passes through d. In the example above n lies at 90
    // degrees and the cross product is -1, so the angle falls through 0, the point (11,0), to -90.
    const double turn = (nx * dy - ny * dx) > 0 ? 1.0 : -1.0;
    for (int step = 0; step <= kRoundCapSteps; ++step) {
      const double angle = start + turn * std::numbers::pi * step / kRoundCapSteps;
      add(bx + h * std::cos(angle), by + h * std::sin(angle));
    }
  } else if (m_lineEndStyle == KvddLineEnd::kTriangle) {
    add(bx + h * dx, by + h * dy);
    add(bx + h * nx, by + h * ny);
    add(bx - h * nx, by - h * ny);
  } else {
    return;
  }
  fillPolygon(std::span<const KvddPoint>(cap));
}
