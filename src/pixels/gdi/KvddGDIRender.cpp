// The render interface over a GDI device context: colours, pens and brushes made once per change, lines, points,
// polygons and poly-polygons in integer and floating pixels, and a clip stack of saved context states.
// Sections: construction and the draw bracket; colour, weight, pen and brush; dotted second passes; lines and points;
// fills and outlines; poly-polylines and poly-polygons; clips.
#include "pixels/gdi/KvddGDIRender.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "pixels/gdi/AlphaBlendItems.h"
#include "pixels/gdi/GdiDrawParts.h"
#include "pixels/gdi/GdiMaskFill.h"
#include "pixels/raster/KvddRasterFill.h"
#include "pixels/render/KvddDrawDevice.h"

namespace {

constexpr size_t kInitialClipDepth = 16;

// Inclusive right and bottom edges become GDI's exclusive ones without wrapping at the top of the range.
int exclusiveEdge(int32_t inclusive) { return inclusive == INT32_MAX ? INT32_MAX : inclusive + 1; }

}  // namespace

KvddGDIRender::KvddGDIRender() { m_clipStack.reserve(kInitialClipDepth); }

KvddGDIRender::~KvddGDIRender() = default;

void KvddGDIRender::beginDraw(KvddDrawDevice* device) {
  m_drawDevice = device;
  m_dc = device ? reinterpret_cast<HDC>(device->drawDC()) : nullptr;
  m_rop2 = KvddRasterMode::kCopy;
  m_color = 0;
  m_plainColor = 0;
  m_lineWeight = 0;
  m_penDirty = true;
  m_brushDirty = true;
  if (!m_dc)
    return;
  m_savedRop2 = SetROP2(m_dc, R2_COPYPEN);
  m_penCache.begin(m_dc);
  m_brushCache.begin(m_dc);
  m_penCache.selectNull();
  m_brushCache.selectNull();
}

void KvddGDIRender::endDraw() {
  if (m_dc) {
    m_brushCache.end();
    m_penCache.end();
    SetROP2(m_dc, m_savedRop2);
  }
  m_drawDevice = nullptr;
  m_dc = nullptr;
}

RECT KvddGDIRender::deviceRect() const {
  return {0, 0, m_drawDevice ? m_drawDevice->width() : 0, m_drawDevice ? m_drawDevice->height() : 0};
}

namespace {

// Device coordinates up to this magnitude go to GDI as they are; geometry reaching farther is clipped in doubles to a
// box around the device first, so that rounding cannot wrap it and GDI never sees coordinates beyond its range.
constexpr double kGdiReach = double(1 << 26);
constexpr double kGdiMargin = double(1 << 16);

bool reachesFar(std::span<const KvddPointD> points) { return !kvddWithinReach(points, kGdiReach); }

}  // namespace

KvddClipBox KvddGDIRender::reachBox() const {
  const RECT device = deviceRect();
  return {device.left - kGdiMargin, device.top - kGdiMargin, device.right + kGdiMargin, device.bottom + kGdiMargin};
}

bool KvddGDIRender::drawFarSegments(std::span<const KvddPointD> points, bool close) {
  const KvddClipBox box = reachBox();
  const size_t n = points.size();
  for (size_t i = 0; i + 1 < n + (close && n > 2 ? 1 : 0); ++i) {
    double x0 = points[i].x, y0 = points[i].y, x1 = points[(i + 1) % n].x, y1 = points[(i + 1) % n].y;
    if (kvddClipSegmentToBox(box, x0, y0, x1, y1))
      drawLine(kvddRound(x0), kvddRound(y0), kvddRound(x1), kvddRound(y1));
  }
  return true;
}

std::span<const KvddPoint> KvddGDIRender::toPixels(std::span<const KvddPointD> points) {
  m_scratch.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    m_scratch[i] = {kvddRound(points[i].x), kvddRound(points[i].y)};
  return m_scratch;
}

void KvddGDIRender::setBackgroundColor(KvddColor color) {
  m_backgroundColor = color;
  if (m_dc)
    SetBkColor(m_dc, color);
}

void KvddGDIRender::setColor(KvddColor drawColor, KvddColor plainColor) {
  if (drawColor == m_color && plainColor == m_plainColor)
    return;
  m_color = drawColor;
  m_plainColor = plainColor;
  m_penDirty = true;
  m_brushDirty = true;
}

void KvddGDIRender::setLineWeight(int32_t pixels) {
  if (pixels == m_lineWeight)
    return;
  m_lineWeight = pixels;
  m_penDirty = true;
}

void KvddGDIRender::setRop2(KvddRasterMode mode) {
  if (mode == m_rop2)
    return;
  // Only exclusive-or changes the device context's raster operation: every other mode draws with R2_COPYPEN.
  if ((mode == KvddRasterMode::kXor) != (m_rop2 == KvddRasterMode::kXor) && m_dc)
    SetROP2(m_dc, mode == KvddRasterMode::kXor ? R2_XORPEN : R2_COPYPEN);
  m_rop2 = mode;
  m_penDirty = true;
  m_brushDirty = true;
}

void KvddGDIRender::setPen() {
  if (!m_penDirty)
    return;
  m_penDirty = false;
  if (m_lineWeight < 2) {
    if (isHighlightMode())
      m_penCache.selectDotted(m_color);
    else
      m_penCache.selectSolid(m_color);
    return;
  }
  // Wide lines are solid in every raster mode; highlighted ones get a dotted second pass.
  m_penCache.selectWide(m_color, m_lineWeight);
}

void KvddGDIRender::setBrush() {
  if (!m_brushDirty)
    return;
  m_brushDirty = false;
  if (isHighlightMode())
    m_brushCache.selectHighlight(m_color, m_backgroundColor);
  else
    m_brushCache.selectSolid(m_color);
}

void KvddGDIRender::dottedSecondPass(std::span<const POINT> points, bool lastPixel) {
  // Alternating dots of the colour and of the background along the middle of a wide highlighted line.
  HGDIOBJ remembered = GetCurrentObject(m_dc, OBJ_PEN);
  m_penCache.selectDotted(m_color);
  const int previousMode = SetBkMode(m_dc, OPAQUE);
  Polyline(m_dc, points.data(), static_cast<int>(points.size()));
  SetBkMode(m_dc, previousMode);
  if (lastPixel)
    setEndPixel(points.back());
  SelectObject(m_dc, remembered);
}

void KvddGDIRender::dotOrPixel(const POINT& p) {
  if (m_lineWeight > 1) {
    // A zero-length polyline with a wide pen is a dot of the pen's width.
    setPen();
    const POINT dot[2] = {p, p};
    Polyline(m_dc, dot, 2);
  } else {
    setEndPixel(p);
  }
}

bool KvddGDIRender::drawPolyline(std::span<const KvddPoint> pixelPoints) {
  const auto points = asGdiPoints(pixelPoints);
  if (points.empty())
    return false;
  if (points.size() == 1) {
    dotOrPixel(points[0]);
    return true;
  }
  setPen();
  Polyline(m_dc, points.data(), static_cast<int>(points.size()));
  if (m_lineWeight < 2)
    setEndPixel(points.back());  // GDI leaves the last pixel of a polyline out.
  else if (isHighlightMode())
    dottedSecondPass(points, true);
  return true;
}

bool KvddGDIRender::drawPolyline(std::span<const KvddPointD> points) {
  if (points.empty())
    return true;
  if (reachesFar(points))
    return points.size() == 1 ? drawPoint(points[0].x, points[0].y) : drawFarSegments(points, false);
  return drawPolyline(toPixels(points));
}

bool KvddGDIRender::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  setPen();
  MoveToEx(m_dc, x1, y1, nullptr);
  LineTo(m_dc, x2, y2);
  if (m_lineWeight < 2) {
    setEndPixel({x2, y2});
  } else if (isHighlightMode()) {
    const POINT ends[2] = {{x1, y1}, {x2, y2}};
    dottedSecondPass(ends, false);
  }
  return true;
}

bool KvddGDIRender::drawLine(double x1, double y1, double x2, double y2) {
  const KvddPointD ends[2] = {{x1, y1}, {x2, y2}};
  if (reachesFar(ends))
    return drawFarSegments(ends, false);
  return drawLine(kvddRound(x1), kvddRound(y1), kvddRound(x2), kvddRound(y2));
}

bool KvddGDIRender::drawPoint(int32_t x, int32_t y) {
  dotOrPixel({x, y});
  return true;
}

bool KvddGDIRender::drawPoint(double x, double y) {
  // A point beyond reach lies off the device.
  if (!(std::fabs(x) <= kGdiReach && std::fabs(y) <= kGdiReach))
    return true;
  return drawPoint(kvddRound(x), kvddRound(y));
}

bool KvddGDIRender::fillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  const RECT rect = {x, y, x + width, y + height};
  if (m_transparency >= 0) {
    // Translucent rectangles blend like translucent polygons, whose fill leaves the right and bottom edges out: the
    // rectangle's pixels are x .. x + width - 1.
    const POINT corners[4] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
    if (width > 0 && height > 0)
      alphaBlendPolygon(m_dc, deviceRect(), corners, m_plainColor, static_cast<uint8_t>(m_transparency));
    return true;
  }
  if (fillStyle() != kKvddFillSolid) {
    // A plot-style fill pattern lives in the brush, which the opaque text-rectangle fill below would not use.
    const KvddPoint corners[4] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
    return width > 0 && height > 0 ? fillPolygon(std::span<const KvddPoint>(corners)) : true;
  }
  if (m_rop2 == KvddRasterMode::kXor) {
    // The pen's exclusive-or, for a rectangle: the destination XORed with a solid pattern of the colour.
    GdiBrush brush(CreateSolidBrush(m_color));
    ScopedSelect selected(m_dc, brush.get());
    PatBlt(m_dc, rect.left, rect.top, width, height, PATINVERT);
    return true;
  }
  const COLORREF previous = SetBkColor(m_dc, m_color);
  ExtTextOutW(m_dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  SetBkColor(m_dc, previous);
  return true;
}

bool KvddGDIRender::fillRect(double x, double y, double width, double height) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height))
    return true;
  const KvddPointD corners[2] = {{x, y}, {x + width, y + height}};
  if (!reachesFar(corners))
    return fillRect(kvddRound(x), kvddRound(y), kvddRound(width), kvddRound(height));
  const KvddClipBox box = reachBox();
  const int32_t left = kvddRound(std::clamp(x, box.left, box.right));
  const int32_t top = kvddRound(std::clamp(y, box.top, box.bottom));
  const int32_t right = kvddRound(std::clamp(x + width, box.left, box.right));
  const int32_t bottom = kvddRound(std::clamp(y + height, box.top, box.bottom));
  return fillRect(left, top, right - left, bottom - top);
}

bool KvddGDIRender::fillPolygon(std::span<const KvddPoint> pixelPoints) {
  if (pixelPoints.size() <= 2)
    return drawPolyline(pixelPoints);
  const auto points = asGdiPoints(pixelPoints);
  HGDIOBJ remembered = GetCurrentObject(m_dc, OBJ_PEN);
  // A thin plain fill gets its border in the colour too, so that it covers what its outline would.
  if (m_lineWeight < 2 && !isHighlightMode() && fillStyle() == kKvddFillSolid)
    m_penCache.selectSolid(m_color);
  else
    m_penCache.selectNull();
  setBrush();
  if (m_transparency >= 0)
    alphaBlendPolygon(m_dc, deviceRect(), points, m_plainColor, static_cast<uint8_t>(m_transparency));
  else
    Polygon(m_dc, points.data(), static_cast<int>(points.size()));
  SelectObject(m_dc, remembered);
  return true;
}

bool KvddGDIRender::fillPolygon(std::span<const KvddPointD> points) {
  if (points.empty())
    return true;
  if (reachesFar(points)) {
    const int32_t count = int32_t(points.size());
    kvddClipPolygonsToBox(reachBox(), points, std::span<const int32_t>(&count, 1), m_scratch, m_scratchCounts);
    return m_scratch.size() < 3 || fillPolygon(std::span<const KvddPoint>(m_scratch));
  }
  return fillPolygon(toPixels(points));
}

bool KvddGDIRender::drawPolygonOutline(std::span<const KvddPoint> points, bool close) {
  if (!close || points.size() < 3)
    return drawPolyline(points);
  HGDIOBJ remembered = GetCurrentObject(m_dc, OBJ_BRUSH);
  m_brushCache.selectNull();
  setPen();
  const auto gdiPoints = asGdiPoints(points);
  Polygon(m_dc, gdiPoints.data(), static_cast<int>(gdiPoints.size()));
  SelectObject(m_dc, remembered);
  return true;
}

bool KvddGDIRender::drawPolygonOutline(std::span<const KvddPointD> points, bool close) {
  if (points.empty())
    return true;
  if (reachesFar(points))
    return drawFarSegments(points, close);
  return drawPolygonOutline(toPixels(points), close);
}

bool KvddGDIRender::drawPolygon(std::span<const KvddPoint> points, bool filled) {
  if (filled)
    return fillPolygon(points);
  if (points.empty())
    return false;
  if (points.size() < 3)
    return drawPolyline(points);
  // Always a closed one-pixel solid outline, whatever the line weight and raster mode; a triangle too.
  HGDIOBJ rememberedPen = GetCurrentObject(m_dc, OBJ_PEN);
  HGDIOBJ rememberedBrush = GetCurrentObject(m_dc, OBJ_BRUSH);
  m_penCache.selectSolid(m_color);
  m_brushCache.selectNull();
  const auto gdiPoints = asGdiPoints(points);
  Polygon(m_dc, gdiPoints.data(), static_cast<int>(gdiPoints.size()));
  SelectObject(m_dc, rememberedPen);
  SelectObject(m_dc, rememberedBrush);
  return true;
}

bool KvddGDIRender::drawPolygon(std::span<const KvddPointD> points, bool filled) {
  if (points.empty())
    return true;
  if (reachesFar(points))
    return filled ? fillPolygon(points) : drawFarSegments(points, true);
  return drawPolygon(toPixels(points), filled);
}

bool KvddGDIRender::drawPoints(std::span<const KvddPoint> points) {
  for (const KvddPoint& p : points)
    SetPixelV(m_dc, p.x, p.y, m_color);
  return true;
}

bool KvddGDIRender::drawPoints(std::span<const KvddPointD> points) {
  for (const KvddPointD& p : points)
    if (std::fabs(p.x) <= kGdiReach && std::fabs(p.y) <= kGdiReach)
      SetPixelV(m_dc, kvddRound(p.x), kvddRound(p.y), m_color);
  return true;
}

bool KvddGDIRender::drawPolyPolyline(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  const GdiParts parts = gdiParts(points.size(), counts);
  if (parts.empty())
    return true;
  setPen();
  PolyPolyline(m_dc, asGdiPoints(points).data(), reinterpret_cast<const DWORD*>(parts.counts.data()),
               static_cast<DWORD>(parts.counts.size()));
  return true;
}

bool KvddGDIRender::drawPolyPolyline(std::span<const KvddPointD> points, std::span<const int32_t> counts) {
  if (points.empty())
    return true;
  if (reachesFar(points)) {
    size_t start = 0;
    for (int32_t count : counts) {
      if (count < 0 || size_t(count) > points.size() - start)
        break;
      drawPolyline(points.subspan(start, size_t(count)));
      start += size_t(count);
    }
    return true;
  }
  return drawPolyPolyline(toPixels(points), counts);
}

bool KvddGDIRender::fillPolyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  return fillParts(points, counts, KvddFillRule::kNonZero);
}

bool KvddGDIRender::fillParts(std::span<const KvddPoint> points, std::span<const int32_t> counts, KvddFillRule rule) {
  const GdiParts parts = gdiParts(points.size(), counts);
  if (parts.empty())
    return true;
  const POINT* gdiPoints = asGdiPoints(points).data();
  HGDIOBJ remembered = GetCurrentObject(m_dc, OBJ_PEN);
  if (isHighlightMode())
    m_penCache.selectNull();
  else
    m_penCache.selectSolid(m_color);
  if (m_transparency >= 0 && m_rop2 == KvddRasterMode::kCopy && rule == KvddFillRule::kEvenOdd) {
    const AlphaBlendCrowdedPolyPolygon item(gdiPoints, parts.counts.data(), static_cast<int32_t>(parts.counts.size()),
                                            m_color, true);
    alphaBlendItem(m_dc, deviceRect(), static_cast<uint8_t>(m_transparency), item);
  } else if (m_transparency >= 0 && m_rop2 == KvddRasterMode::kCopy) {
    const AlphaBlendPolyPolygon item(gdiPoints, parts.counts.data(), static_cast<int32_t>(parts.counts.size()),
                                     m_color);
    alphaBlendItem(m_dc, deviceRect(), static_cast<uint8_t>(m_transparency), item);
  } else {
    setBrush();
    const int previousMode = SetPolyFillMode(m_dc, rule == KvddFillRule::kEvenOdd ? ALTERNATE : WINDING);
    // Sets come by the odd rule only from faces whose loops cross each other too often to be tessellated, whose
    // edges crowd the rows of GDI's own fill.
    if (rule != KvddFillRule::kEvenOdd || !gdiPolyPolygonThroughMask(m_dc, points, parts.counts, rule))
      PolyPolygon(m_dc, gdiPoints, parts.counts.data(), static_cast<int>(parts.counts.size()));
    SetPolyFillMode(m_dc, previousMode);
  }
  SelectObject(m_dc, remembered);
  return true;
}

bool KvddGDIRender::fillPolyPolygon(std::span<const KvddPointD> points, std::span<const int32_t> counts) {
  if (points.empty())
    return true;
  if (reachesFar(points)) {
    kvddClipPolygonsToBox(reachBox(), points, counts, m_scratch, m_scratchCounts);
    const std::vector<int32_t> clippedCounts = m_scratchCounts;
    return fillPolyPolygon(std::span<const KvddPoint>(m_scratch), clippedCounts);
  }
  return fillPolyPolygon(toPixels(points), counts);
}

bool KvddGDIRender::fillPolyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                                          KvddFillRule rule) {
  if (points.empty())
    return true;
  if (reachesFar(points)) {
    kvddClipPolygonsToBox(reachBox(), points, counts, m_scratch, m_scratchCounts);
    const std::vector<int32_t> clippedCounts = m_scratchCounts;
    return fillParts(std::span<const KvddPoint>(m_scratch), clippedCounts, rule);
  }
  return fillParts(toPixels(points), counts, rule);
}

void KvddGDIRender::pushClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  m_clipStack.push_back(SaveDC(m_dc));
  IntersectClipRect(m_dc, left, top, exclusiveEdge(right), exclusiveEdge(bottom));
}

void KvddGDIRender::pushClipRect(double left, double top, double right, double bottom) {
  // Far edges only need to stay beyond the device; a NaN edge lets nothing through.
  const KvddClipBox box = reachBox();
  auto edge = [](double v, double low, double high) {
    return kvddRound(std::isnan(v) ? low : std::clamp(v, low, high));
  };
  const bool none = std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom);
  pushClipRect(edge(left, box.left, box.right), edge(top, box.top, box.bottom),
               none ? edge(left, box.left, box.right) - 1 : edge(right, box.left, box.right),
               edge(bottom, box.top, box.bottom));
}

void KvddGDIRender::pushClipPolygons(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  m_clipStack.push_back(SaveDC(m_dc));
  const GdiParts parts = gdiParts(points.size(), counts);
  BeginPath(m_dc);
  if (!parts.empty())
    PolyPolygon(m_dc, asGdiPoints(points).data(), parts.counts.data(), static_cast<int>(parts.counts.size()));
  EndPath(m_dc);
  SelectClipPath(m_dc, RGN_AND);
}

void KvddGDIRender::pushClipPolygons(std::span<const KvddPointD> points, std::span<const int32_t> counts) {
  if (reachesFar(points)) {
    kvddClipPolygonsToBox(reachBox(), points, counts, m_scratch, m_scratchCounts);
    const std::vector<int32_t> clippedCounts = m_scratchCounts;
    pushClipPolygons(std::span<const KvddPoint>(m_scratch), clippedCounts);
    return;
  }
  pushClipPolygons(toPixels(points), counts);
}

void KvddGDIRender::reapplyContextState() {
  SetROP2(m_dc, m_rop2 == KvddRasterMode::kXor ? R2_XORPEN : R2_COPYPEN);
  SetBkColor(m_dc, m_backgroundColor);
}

void KvddGDIRender::popClip() {
  if (m_clipStack.empty())
    return;
  HGDIOBJ pen = GetCurrentObject(m_dc, OBJ_PEN);
  HGDIOBJ brush = GetCurrentObject(m_dc, OBJ_BRUSH);
  RestoreDC(m_dc, m_clipStack.back());
  SelectObject(m_dc, pen);
  SelectObject(m_dc, brush);
  // RestoreDC also brings back the raster operation and background colour of the push; the render's state stays.
  reapplyContextState();
  m_clipStack.pop_back();
  m_penDirty = true;
  m_brushDirty = true;
}

void KvddGDIRender::popClipAll() {
  if (!m_clipStack.empty()) {
    HGDIOBJ pen = GetCurrentObject(m_dc, OBJ_PEN);
    HGDIOBJ brush = GetCurrentObject(m_dc, OBJ_BRUSH);
    RestoreDC(m_dc, m_clipStack.front());
    SelectObject(m_dc, pen);
    SelectObject(m_dc, brush);
    reapplyContextState();
    m_clipStack.clear();
    m_penDirty = true;
    m_brushDirty = true;
  }
  SelectClipRgn(m_dc, nullptr);
}
