// The self-draw geometry's pass bracket, output state, primitives and text, and its device-pixel face.
// Sections: the device-pixel face; construction and the pass bracket; output state; clips; primitives and text.
#include "output/selfdraw/KvGiSelfDrawGeometry.h"

#include <algorithm>
#include <cmath>

#include "output/base/KvGiScratchBuffers.h"
#include "pixels/render/KvddDrawDevice.h"
#include "pixels/gdi/GdiMsimg32.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/text/KvGiFont.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/gi/traits/KvPsPlotStyleData.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

namespace {

// Coordinates reach this geometry in device pixels, so this allows a curve to stray half a pixel
// from its true shape.
constexpr double kDeviationPixels = 0.5;
// Extrusions shorter than half a pixel on screen draw as plain polylines.
constexpr double kMinExtrusionSquared = 0.25;
constexpr uint32_t kPaletteBackground = 0;

// Plot-style values that mean "the drawable's own": mapped to the render's plain forms.
constexpr int32_t kPlotLinetypeLast = 30;

// Tells whether a four-point face has collapsed to a line or a point: two pairs of equal
// neighbours, such as A, A, B, B, or three equal points in a row.
bool degenerateQuad(const KvddPoint q[4]) {
  return (q[0] == q[1] && (q[2] == q[3] || q[1] == q[2])) || (q[1] == q[2] && q[2] == q[3]);
}

}  // namespace

// The device-pixel face.

KvGiBaseGeometry* KvGiSelfDrawPixelOutput::geometry() const { return &m_owner; }
// The drawing calls of this face use the owner's render without testing it, so they may run only
// between a setupForView() that found a render and the endView() that drops it.
void KvGiSelfDrawPixelOutput::polyline(std::span<const KvddPointD> points) {
  if (!points.empty())
    m_owner.m_render->drawPolyline(points);
}
void KvGiSelfDrawPixelOutput::polyline(std::span<const KvddPoint> points) {
  if (!points.empty())
    m_owner.m_render->drawPolyline(points);
}
void KvGiSelfDrawPixelOutput::polygon(std::span<const KvddPointD> points) {
  if (!points.empty())
    m_owner.m_render->fillPolygon(points);
}
void KvGiSelfDrawPixelOutput::polygon(std::span<const KvddPoint> points) {
  if (!points.empty())
    m_owner.m_render->fillPolygon(points);
}
void KvGiSelfDrawPixelOutput::points(std::span<const KvddPointD> points) {
  for (const KvddPointD& point : points)
    m_owner.m_render->drawPoint(point.x, point.y);
}
void KvGiSelfDrawPixelOutput::points(std::span<const KvddPoint> points) {
  for (const KvddPoint& point : points)
    m_owner.m_render->drawPoint(point.x, point.y);
}
void KvGiSelfDrawPixelOutput::segments(std::span<const KvddPointD> points) {
  // Points are taken in pairs, and an odd one at the end is ignored. The test on i + 1 also covers
  // an empty span.
  for (size_t i = 0; i + 1 < points.size(); i += 2)
    m_owner.m_render->drawLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
}
void KvGiSelfDrawPixelOutput::segments(std::span<const KvddPoint> points) {
  for (size_t i = 0; i + 1 < points.size(); i += 2)
    m_owner.m_render->drawLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
}
void KvGiSelfDrawPixelOutput::polyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  if (counts.empty())
    return;
  // Holes may come with negative counts; the render takes every part's size as it is.
  std::vector<int32_t> sizes(counts.size());
  // The span handed on is cut to the sum of the sizes, so counts of 4 and -3 pass on 7 points. The
  // caller must supply at least that many.
  size_t total = 0;
  for (size_t i = 0; i < counts.size(); ++i) {
    sizes[i] = std::abs(counts[i]);
    total += size_t(sizes[i]);
  }
  m_owner.m_render->fillPolyPolygon(std::span(points.data(), total), std::span<const int32_t>(sizes));
}
void KvGiSelfDrawPixelOutput::polyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                                                KvddFillRule rule) {
  if (!counts.empty())
    m_owner.m_render->fillPolyPolygonByRule(points, counts, rule);
}
// Whoever takes the context draws on the render's pixels with GDI: the render's kept-back lines go first.
KvddDeviceContext KvGiSelfDrawPixelOutput::dc() const {
  if (m_owner.m_render)
    m_owner.m_render->flushPending();
  return m_owner.m_drawDC;
}
KvddColor KvGiSelfDrawPixelOutput::outputColor() const { return m_owner.m_outputColor; }
// The value that setOutputColor() gives the render as its first colour; it differs from
// outputColor() while an XOR mask is in force.
KvddColor KvGiSelfDrawPixelOutput::drawColor() const { return m_owner.m_outputColor ^ m_owner.m_xorMask; }
KvddColor KvGiSelfDrawPixelOutput::backgroundColor() const {
  return m_owner.m_render ? m_owner.m_render->backgroundColor() : m_owner.m_backgroundColor;
}

// Construction and the pass bracket.

KvGiSelfDrawGeometry::KvGiSelfDrawGeometry()
    : m_gradientFillAvailable(isGradientFillAvailable()), m_pixelOutput(*this) {
  m_pointBuffer.reserve(kKvGiScratchInitialCapacity);
  const double deviations[5] = {kDeviationPixels, kDeviationPixels, kDeviationPixels, kDeviationPixels,
                                kDeviationPixels};
  // The base takes five deviations, and all of them get the same half pixel.
  setDeviation(deviations);
  // Makes the device-pixel face of this object the one the base class draws through; it is a
  // member, so it lives as long as the geometry.
  setCurrentPixelOutput(&m_pixelOutput);
}

KvGiSelfDrawGeometry::~KvGiSelfDrawGeometry() = default;

void KvGiSelfDrawGeometry::setupForView(KvGsBaseVectorizeDevice* device, KvGiOutputDevice* outputDevice) {
  // The background is taken first: the base fades towards it, and must not fade towards the last pass's.
  m_backgroundColor = device ? device->getBackgroundColor() : 0;
  KvGiBaseGeometry::setupForView(device, outputDevice);
  // Each pointer is derived from the one before, so an output device of another type leaves all
  // four null. The primitives then return early, while state setters such as setOutputColor()
  // still record their values.
  m_outputDevice = dynamic_cast<KvGiSelfDrawOutputDevice*>(outputDevice);
  m_drawDevice = m_outputDevice ? m_outputDevice->drawDevice() : nullptr;
  m_render = m_drawDevice ? m_drawDevice->render() : nullptr;
  m_drawDC = m_drawDevice ? m_drawDevice->drawDC() : nullptr;
  if (!m_render)
    return;
  m_render->setBackgroundColor(m_backgroundColor);
  // Opens the drawing bracket on the render, which endView() closes with endDraw().
  m_render->beginDraw(m_drawDevice);
}

void KvGiSelfDrawGeometry::setupForPass(KvGsBaseDevice* device, KvGiOutputDevice* outputDevice) {
  // A device that is not a vectorizing one becomes null here, and setupForView() then takes 0 as
  // the background.
  setupForView(dynamic_cast<KvGsBaseVectorizeDevice*>(device), outputDevice);
}

void KvGiSelfDrawGeometry::setDeviceRect(const KvGsDCRect& rect) {
  // Works on a copy because normalize() changes it; the base gets left not above right and top not
  // above bottom, whichever way the corners came.
  KvGsDCRect normal = rect;
  normal.normalize();
  KvGiBaseGeometry::setDeviceRect({normal.m_min.x, normal.m_min.y, normal.m_max.x, normal.m_max.y});
}

// The palette stays the device's; the geometry keeps a pointer to it.
void KvGiSelfDrawGeometry::setDevicePalette(std::span<const uint32_t> palette) {
  // The entry count is a 16-bit number, so a longer palette is cut to 65535 entries instead of
  // wrapping to a small count.
  setPalette(palette.data(), uint16_t(std::min<size_t>(palette.size(), UINT16_MAX)));
}

void KvGiSelfDrawGeometry::endView() {
  // The render must finish before the pointers are dropped, as it may still hold back lines that
  // belong to this pass.
  if (m_render)
    m_render->endDraw();
  m_drawDC = nullptr;
  m_render = nullptr;
  m_drawDevice = nullptr;
  m_outputDevice = nullptr;
  KvGiBaseGeometry::endView();
  // The scratch buffers live on between passes; trimming them here keeps one very large drawing
  // from holding its memory for good.
  kvGiTrimScratch(m_pointBuffer);
  kvGiTrimScratch(m_gradientVertices);
  kvGiTrimScratch(m_gradientTriangles);
}

void KvGiSelfDrawGeometry::beginViewport(KvGsViewImpl* view, bool clearScreen, bool frame) {
  KvGiBaseGeometry::beginViewport(view, clearScreen, frame);
  // A clear colour of 0 leaves the background as setupForView() set it and clears nothing. 1 takes
  // the device's background, and other values take palette entry 0, as does 1 when the view has no
  // device.
  if (view && m_render && view->clearColor() != 0) {
    const KvddColor clear = view->clearColor() == 1 && view->baseDevice() ? view->baseDevice()->getBackgroundColor()
                                                                          : paletteEntry(kPaletteBackground);
    // The background changes even when nothing is cleared, because later drawing in this viewport
    // uses it for masks and background strokes.
    m_backgroundColor = clear;
    m_render->setBackgroundColor(clear);
    if (clearScreen) {
      // Plain copy mode is needed since the previous viewport may have ended in an XOR or
      // highlight mode. The colour goes straight to the render, so m_outputColor stays as it was.
      m_render->setRop2(KvddRasterMode::kCopy);
      m_render->setColor(clear, clear);
      const KvGsDCRect rect = view->screenRect();
      const KvGsClearDrawCallback callback = m_outputDevice ? m_outputDevice->clearCallback() : nullptr;
      const int32_t mode = m_outputDevice ? m_outputDevice->drawCallbackMode() : 0;
      const RECT area{rect.m_min.x, rect.m_min.y, rect.m_max.x, rect.m_max.y};
      auto fill = [&] {
        m_render->fillRect(rect.m_min.x, rect.m_min.y, int32_t(rect.width()), int32_t(rect.height()));
      };
      // The callback draws with GDI on the same pixels, so lines the render still holds back must
      // be written before it, or they would land on top of its work.
      if (callback)
        m_render->flushPending();
      // Mode 0, or no callback, fills only. A positive mode fills and then calls back, so the
      // callback draws over the fill. A negative mode asks the callback first and fills only if it
      // returns false.
      if (mode == 0 || !callback) {
        fill();
      } else if (mode > 0) {
        fill();
        callback(reinterpret_cast<HDC>(m_drawDC), area, clear, view);
      } else if (!callback(reinterpret_cast<HDC>(m_drawDC), area, clear, view)) {
        fill();
      }
    }
  }
  resetTraits();
  m_xorMask = 0;
}

// Output state.

void KvGiSelfDrawGeometry::setOutputColor(KvddColor color) {
  m_outputColor = color;
  if (m_render)
    m_render->setColor(color ^ m_xorMask, color);
}

void KvGiSelfDrawGeometry::setPenWidth(int32_t pixels) {
  if (pixels == m_penWidth)
    return;
  // m_penWidth keeps the value asked for, 0 included, while the render gets at least 1. The
  // render's weight is compared separately because setupTextGlyphs() changes it without touching
  // m_penWidth.
  m_penWidth = pixels;
  const int32_t weight = std::max(pixels, 1);
  if (m_render && m_render->lineWeight() != weight)
    m_render->setLineWeight(weight);
}

void KvGiSelfDrawGeometry::setTransparencyAlpha(int32_t alpha) {
  // A negative alpha means opaque, and values above 255 are held to 255, so 300 and 255 count as
  // the same setting and the second returns early.
  alpha = alpha < 0 ? kKvddOpaque : std::min(alpha, 255);
  if (alpha == m_transparencyAlpha)
    return;
  m_transparencyAlpha = alpha;
  if (m_render)
    m_render->setTransparency(alpha);
}

int32_t KvGiSelfDrawGeometry::mapPlotLinetype(int16_t linetype) {
  // Linetypes 1 to 30 pass through unchanged; any other number, such as 0 or 31, becomes 0.
  return linetype >= 1 && linetype <= kPlotLinetypeLast ? linetype : 0;
}
int32_t KvGiSelfDrawGeometry::mapLineEndStyle(int32_t endStyle) {
  // An end style left to the object is drawn round; other values go on as they are. The join style
  // below follows the same rule, and the fill style falls back to solid.
  return endStyle == int32_t(KvPsPlotStyleData::EndStyle::kObject) ? int32_t(KvddLineEnd::kRound) : endStyle;
}
int32_t KvGiSelfDrawGeometry::mapLineJoinStyle(int32_t joinStyle) {
  return joinStyle == int32_t(KvPsPlotStyleData::JoinStyle::kObject) ? int32_t(KvddLineJoin::kRound) : joinStyle;
}
int32_t KvGiSelfDrawGeometry::mapFillStyle(int32_t fillStyle) {
  return fillStyle == int32_t(KvPsPlotStyleData::FillStyle::kObject) ? kKvddFillSolid : fillStyle;
}

void KvGiSelfDrawGeometry::applyPlotStyle(const KvPsPlotStyleData& plotStyle) {
  // Colour and width go through the setters, so they are recorded even without a render; the line
  // and fill styles are handed over only when there is one.
  setOutputColor(colorToRgb(plotStyle.color));
  setPenWidth(lineweightToPixelsD(plotStyle.lineweight));
  if (!m_render)
    return;
  m_render->setLineStyle(mapPlotLinetype(plotStyle.linetype), plotStyle.adaptiveLinetype,
                         KvddLineEnd(mapLineEndStyle(int32_t(plotStyle.endStyle))),
                         KvddLineJoin(mapLineJoinStyle(int32_t(plotStyle.joinStyle))));
  m_render->setFillStyle(mapFillStyle(int32_t(plotStyle.fillStyle)));
}

void KvGiSelfDrawGeometry::setDrawMode() {
  KvGiBaseGeometry::setDrawMode();
  if (!m_render)
    return;
  // The fill-XOR mode starts out in copy mode below; switchForFill() and switchForLines() then
  // change the raster mode as fills and lines alternate.
  m_render->setXorMode(drawMode() == KvGiDrawMode::kFillXor);
  if (drawMode() == KvGiDrawMode::kXor) {
    m_render->setRop2(KvddRasterMode::kXor);
    // The mask is the background entry of the palette, so that a colour drawn over plain
    // background shows as itself and drawing it again brings the background back.
    m_xorMask = paletteEntry(kPaletteBackground);
  } else {
    m_render->setRop2(KvddRasterMode::kCopy);
    m_xorMask = 0;
  }
  // The mask may have changed, and the render holds the masked colour, so it has to be sent again
  // although m_outputColor is the same.
  m_render->setColor(m_outputColor ^ m_xorMask, m_outputColor);
}

void KvGiSelfDrawGeometry::applyHighlightStyle() {
  if (!m_render)
    return;
  if (!isHighlighted()) {
    m_render->setHighlightStyle(KvddHighlightStyle::kDashed);
    m_render->setRop2(KvddRasterMode::kCopy);
    m_xorMask = 0;
    return;
  }
  static constexpr KvddHighlightStyle kByStyle[] = {KvddHighlightStyle::kDashed, KvddHighlightStyle::kTripleSolid,
                                                    KvddHighlightStyle::kTripleDashed};
  // Styles 0, 1 and 2 pick dashed, triple solid and triple dashed; any other number falls back to
  // dashed.
  const int32_t style = highlightStyle();
  m_render->setHighlightStyle(style >= 0 && style < 3 ? kByStyle[style] : KvddHighlightStyle::kDashed);
  if (drawMode() == KvGiDrawMode::kXor) {
    m_render->setRop2(KvddRasterMode::kHighlightXor);
    // Without a palette there is no background entry to read, so the mask stays 0.
    m_xorMask = palette() ? paletteEntry(kPaletteBackground) : 0;
  } else {
    m_render->setRop2(KvddRasterMode::kHighlight);
    m_xorMask = 0;
  }
}

// Sets the raster mode, the mask and the masked colour as one step. It returns early when the mode
// already matches, so a run of fills or a run of lines costs a single switch.
void KvGiSelfDrawGeometry::switchRop(KvddRasterMode mode, KvddColor mask) {
  if (!m_render || m_render->rop2() == mode)
    return;
  m_render->setRop2(mode);
  m_xorMask = mask;
  m_render->setColor(m_outputColor ^ m_xorMask, m_outputColor);
}

// Acts only in the fill-XOR mode, where fills are XORed and lines copied. Each primitive calls
// this or switchForLines() before it draws, because the one before may have left the other mode
// set.
void KvGiSelfDrawGeometry::switchForFill() {
  if (drawMode() == KvGiDrawMode::kFillXor)
    switchRop(KvddRasterMode::kXor, paletteEntry(kPaletteBackground));
}

void KvGiSelfDrawGeometry::switchForLines() {
  if (drawMode() == KvGiDrawMode::kFillXor)
    switchRop(KvddRasterMode::kCopy, 0);
}

// Clips.

void KvGiSelfDrawGeometry::pushClipRect(const KvddPoint& first, const KvddPoint& second) {
  // The two corners may come in either order; the render gets the smaller x and y first.
  if (m_render)
    m_render->pushClipRect(std::min(first.x, second.x), std::min(first.y, second.y), std::max(first.x, second.x),
                           std::max(first.y, second.y));
}

void KvGiSelfDrawGeometry::pushClipPolygons(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  if (m_render)
    m_render->pushClipPolygons(points, counts);
}

void KvGiSelfDrawGeometry::popClip() {
  if (m_render)
    m_render->popClip();
}

// Primitives.

namespace {

// Pixel coordinates up to this magnitude round to integers; beyond it the doubles go to the render, which clips them
// before it rounds, so that geometry far off the device neither wraps onto it nor vanishes.
constexpr double kIntegerReach = double(1 << 29);

// Written as a negated <= so that a NaN, which fails each comparison, also counts as out of reach
// and is not rounded.
bool beyondReach(const KvGePoint3d& p) { return !(std::fabs(p.x) <= kIntegerReach && std::fabs(p.y) <= kIntegerReach); }

}  // namespace

// Rounds into the shared m_pointBuffer and records in m_roundedFar whether a point lay out of
// reach; fillRounded() and drawPixelLine() read that flag. The result stays good only until the
// next rounding call.
const std::vector<KvddPoint>& KvGiSelfDrawGeometry::roundInto(uint32_t count, const KvGePoint3d* points) {
  m_pointBuffer.resize(count);
  m_roundedFar = false;
  for (uint32_t i = 0; i < count; ++i) {
    m_pointBuffer[i] = {kvddRound(points[i].x), kvddRound(points[i].y)};
    m_roundedFar = m_roundedFar || beyondReach(points[i]);
  }
  if (m_roundedFar) {
    // One far point sends the whole figure through as doubles, near points included, since the
    // render takes a figure in one number type.
    m_farBuffer.resize(count);
    for (uint32_t i = 0; i < count; ++i)
      m_farBuffer[i] = {points[i].x, points[i].y};
  }
  return m_pointBuffer;
}

// Does the same for points named by index into the current vertex list. The indices are used
// unchecked, so they must lie within that list.
const std::vector<KvddPoint>& KvGiSelfDrawGeometry::roundIndexed(uint32_t count, const int32_t* indices) {
  const KvGePoint3d* vertices = vertexDataList();
  m_pointBuffer.resize(count);
  m_roundedFar = false;
  for (uint32_t i = 0; i < count; ++i) {
    m_pointBuffer[i] = {kvddRound(vertices[indices[i]].x), kvddRound(vertices[indices[i]].y)};
    m_roundedFar = m_roundedFar || beyondReach(vertices[indices[i]]);
  }
  if (m_roundedFar) {
    m_farBuffer.resize(count);
    for (uint32_t i = 0; i < count; ++i)
      m_farBuffer[i] = {vertices[indices[i]].x, vertices[indices[i]].y};
  }
  return m_pointBuffer;
}

// Fills what the last roundInto() or roundIndexed() left behind; no other rounding may come in
// between.
void KvGiSelfDrawGeometry::fillRounded() {
  if (m_roundedFar)
    m_render->fillPolygon(std::span<const KvddPointD>(m_farBuffer));
  else
    m_render->fillPolygon(std::span<const KvddPoint>(m_pointBuffer));
}

// Three points or more as a polyline, two as a line, one as a point.
void KvGiSelfDrawGeometry::drawPixelLine(std::span<const KvddPoint> points) {
  // The far flag belongs to m_pointBuffer alone, so the exact points are used only when the span
  // given is that very buffer.
  if (m_roundedFar && points.data() == m_pointBuffer.data()) {
    const std::span<const KvddPointD> exact(m_farBuffer);
    if (exact.size() >= 3)
      m_render->drawPolyline(exact);
    else if (exact.size() == 2)
      m_render->drawLine(exact[0].x, exact[0].y, exact[1].x, exact[1].y);
    else if (exact.size() == 1)
      m_render->drawPoint(exact[0].x, exact[0].y);
    return;
  }
  if (points.size() >= 3)
    m_render->drawPolyline(points);
  else if (points.size() == 2)
    m_render->drawLine(points[0].x, points[0].y, points[1].x, points[1].y);
  else if (points.size() == 1)
    m_render->drawPoint(points[0].x, points[0].y);
}

void KvGiSelfDrawGeometry::polylineOut(uint32_t pointCount, const KvGePoint3d* points) {
  if (!m_render || pointCount == 0)
    return;
  switchForLines();
  drawPixelLine(roundInto(pointCount, points));
}

void KvGiSelfDrawGeometry::polylineOut(uint32_t pointCount, const int32_t* vertexIndices) {
  if (!m_render || pointCount == 0)
    return;
  switchForLines();
  roundIndexed(pointCount, vertexIndices);
  // Goes out as a polyline whatever the count, without the line and point forms that
  // drawPixelLine() uses.
  if (m_roundedFar)
    m_render->drawPolyline(std::span<const KvddPointD>(m_farBuffer));
  else
    m_render->drawPolyline(std::span<const KvddPoint>(m_pointBuffer));
}

void KvGiSelfDrawGeometry::polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d*,
                                        const KvGeVector3d* extrusion, KvGsMarker) {
  if (!m_render || pointCount == 0)
    return;
  // Both sides are squares, which saves a root. An extrusion of (0.3, 0.4) has the square 0.25 and
  // is drawn plain; z does not count, as it does not show on screen.
  if (!extrusion || extrusion->x * extrusion->x + extrusion->y * extrusion->y <= kMinExtrusionSquared) {
    polylineOut(pointCount, points);
    return;
  }
  // A ribbon: the first point's side, then one quadrilateral outline per segment.
  switchForLines();
  const KvGeVector3d& e = *extrusion;
  auto pixel = [](const KvGePoint3d& p) { return KvddPoint{kvddRound(p.x), kvddRound(p.y)}; };
  const KvddPoint first = pixel(points[0]);
  const KvddPoint firstUp = pixel(points[0] + e);
  m_render->drawLine(first.x, first.y, firstUp.x, firstUp.y);
  for (uint32_t i = 1; i < pointCount; ++i) {
    // The four points leave the side from points[i - 1] + e back to points[i - 1] undrawn. The
    // line above has drawn it for the first segment, and for later ones it is the far side of the
    // quadrilateral before.
    const KvddPoint quad[4] = {pixel(points[i - 1]), pixel(points[i]), pixel(points[i] + e), pixel(points[i - 1] + e)};
    m_render->drawPolyline(std::span<const KvddPoint>(quad));
  }
}

void KvGiSelfDrawGeometry::infiniteLineOut(const KvGePoint3d& first, const KvGePoint3d& second, bool ray) {
  KvGePoint3d from, to;
  // A false result means that no part of the line is to be drawn; otherwise from and to are the
  // ends of the clipped piece.
  if (!m_render || !clipInfiniteLine(first, second, ray, from, to))
    return;
  if (beyondReach(from) || beyondReach(to))
    m_render->drawLine(from.x, from.y, to.x, to.y);
  else
    m_render->drawLine(kvddRound(from.x), kvddRound(from.y), kvddRound(to.x), kvddRound(to.y));
}

void KvGiSelfDrawGeometry::xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) {
  infiniteLineOut(first, second, false);
}

void KvGiSelfDrawGeometry::rayProc(const KvGePoint3d& base, const KvGePoint3d& through) {
  infiniteLineOut(base, through, true);
}

void KvGiSelfDrawGeometry::polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker) {
  if (!m_render)
    return;
  // Points go out as doubles, so the rounding is left to the render and no far-point buffer is
  // needed.
  for (uint32_t i = 0; i < pointCount; ++i)
    m_render->drawPoint(points[i].x, points[i].y);
}

void KvGiSelfDrawGeometry::polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d*) {
  if (!m_render || pointCount == 0)
    return;
  if (m_fillOn)
    switchForFill();
  else
    switchForLines();
  // Fewer than three points enclose nothing, so they are drawn as a line or a point even when
  // filling is on.
  if (pointCount < 3) {
    drawPixelLine(roundInto(pointCount, points));
    return;
  }
  roundInto(pointCount, points);
  if (m_fillOn) {
    fillRounded();
    return;
  }
  if (m_roundedFar) {
    // An unfilled polygon is an outline, and a polyline does not close itself, so the first point
    // is repeated at the end. There are at least three points here, so front() is valid.
    m_farBuffer.push_back(m_farBuffer.front());
    m_render->drawPolyline(std::span<const KvddPointD>(m_farBuffer));
    return;
  }
  // A polygon that already ends on its first pixel gets no second closing point.
  if (!(m_pointBuffer.back() == m_pointBuffer.front()))
    m_pointBuffer.push_back(m_pointBuffer.front());
  m_render->drawPolyline(std::span<const KvddPoint>(m_pointBuffer));
}

void KvGiSelfDrawGeometry::meshFaceOut(const int32_t* quad, const KvGeVector3d* normal) {
  if (!m_render)
    return;
  // While vertex colours are collected, the face goes to the simplifier, whose triangles come back
  // through triangleOut().
  if (m_collectingGradients) {
    switchForFill();
    KvGiGeometrySimplifier::meshFaceOut(quad, normal);
    return;
  }
  // The grid order i0, i1, i2, i3 drawn round the face: i0, i1, i3, i2.
  const int32_t around[4] = {quad[0], quad[1], quad[3], quad[2]};
  const auto& points = roundIndexed(4, around);
  // In the fill-XOR mode a face that has collapsed to a line is treated as a line and drawn in
  // copy mode; other faces are XORed.
  if (drawMode() == KvGiDrawMode::kFillXor) {
    if (degenerateQuad(points.data()))
      switchForLines();
    else
      switchForFill();
  }
  fillRounded();
}

void KvGiSelfDrawGeometry::shellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal) {
  if (!m_render || faceListSize == 0)
    return;
  const int32_t loopSize = faceList[0];
  // A single loop that takes up the whole list can be filled directly. The list 4, 0, 1, 2, 3 has
  // 4 + 1 = 5 entries and passes; a hole after it makes the list longer, and the simplifier has to
  // handle it.
  if (!m_collectingGradients && loopSize > 0 && uint32_t(loopSize) + 1 == faceListSize) {
    const auto& points = roundIndexed(uint32_t(loopSize), faceList + 1);
    if (drawMode() == KvGiDrawMode::kFillXor) {
      if (loopSize == 4 && degenerateQuad(points.data()))
        switchForLines();
      else
        switchForFill();
    }
    fillRounded();
    return;
  }
  switchForFill();
  KvGiGeometrySimplifier::shellFaceOut(faceListSize, faceList, normal);
}

void KvGiSelfDrawGeometry::filledLoopsOut(std::span<const std::vector<uint32_t>> loops, const KvGeVector3d*) {
  const KvGePoint3d* vertices = vertexDataList();
  if (!m_render || !vertices)
    return;
  std::vector<KvddPointD> points;
  std::vector<int32_t> counts;
  for (const std::vector<uint32_t>& loop : loops) {
    for (const uint32_t index : loop)
      points.push_back({vertices[index].x, vertices[index].y});
    counts.push_back(int32_t(loop.size()));
  }
  // By the even-odd rule a loop inside another becomes a hole whichever way it runs. The points
  // stay doubles, so far coordinates need no separate path.
  m_render->fillPolyPolygonByRule(points, counts, KvddFillRule::kEvenOdd);
}

void KvGiSelfDrawGeometry::triangleOut(const int32_t* vertexIndices, const KvGeVector3d*) {
  if (m_collectingGradients) {
    // The indices will refer to m_gradientVertices in the GradientFill call, so a triangle with an
    // index outside that list is dropped.
    for (int i = 0; i < 3; ++i)
      if (vertexIndices[i] < 0 || size_t(vertexIndices[i]) >= m_gradientVertices.size())
        return;
    m_gradientTriangles.push_back({ULONG(vertexIndices[0]), ULONG(vertexIndices[1]), ULONG(vertexIndices[2])});
    return;
  }
  if (m_render) {
    roundIndexed(3, vertexIndices);
    fillRounded();
  }
}

bool KvGiSelfDrawGeometry::collectsGradients(const KvGiVertexData* vertexData) const {
  // Vertex colours are blended only for filled faces that carry true colours, outside a drag and
  // where GradientFill is available. In other cases the shell or mesh takes the simplifier's
  // ordinary path.
  return fillMode() && !isDragging() && vertexData && vertexData->trueColors() && m_gradientFillAvailable;
}

void KvGiSelfDrawGeometry::flushGradients() {
  // The casts rely on the gradient types having the same memory layout as the GDI structures
  // collected here.
  if (!m_gradientTriangles.empty())
    m_pixelOutput.gradientFill(
        std::span(reinterpret_cast<const KvddGradientVertex*>(m_gradientVertices.data()), m_gradientVertices.size()),
        std::span(reinterpret_cast<const KvddGradientTriangle*>(m_gradientTriangles.data()),
                  m_gradientTriangles.size()));
  // Cleared even when no triangle came in, so the next shell starts from an empty list and faces
  // are drawn directly again.
  m_gradientVertices.clear();
  m_gradientTriangles.clear();
  m_collectingGradients = false;
}

// Every vertex becomes a gradient vertex in 16-bit channels; the simplifier's triangles then collect into one
// GradientFill call for the whole shell or mesh.
template <class Run>
static void collectGradientVertices(std::vector<TRIVERTEX>& out, uint32_t count, const KvGePoint3d* vertices,
                                    const KvGiVertexData& data, Run run) {
  out.resize(count);
  const KvCmEntityColor* colors = data.trueColors();
  for (uint32_t i = 0; i < count; ++i) {
    out[i].x = kvddRound(vertices[i].x);
    out[i].y = kvddRound(vertices[i].y);
    // An 8-bit channel goes into the high byte of a 16-bit one, so 255 becomes 0xFF00.
    out[i].Red = COLOR16(colors[i].red() << 8);
    out[i].Green = COLOR16(colors[i].green() << 8);
    out[i].Blue = COLOR16(colors[i].blue() << 8);
    out[i].Alpha = 0;
  }
  // Runs after the vertices are in place, because triangleOut() checks its indices against their
  // number.
  run();
}

void KvGiSelfDrawGeometry::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                     const int32_t* faceList, const KvGiEdgeData* edgeData,
                                     const KvGiFaceData* faceData, const KvGiVertexData* vertexData) {
  if (!collectsGradients(vertexData)) {
    KvGiGeometrySimplifier::shellProc(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData);
    return;
  }
  collectGradientVertices(m_gradientVertices, vertexCount, vertices, *vertexData, [&] {
    // Must be set before the simplifier runs, as meshFaceOut(), shellFaceOut() and triangleOut()
    // choose between collecting and drawing by it; flushGradients() resets it.
    m_collectingGradients = true;
    KvGiGeometrySimplifier::shellProc(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData);
  });
  flushGradients();
}

void KvGiSelfDrawGeometry::meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                                    const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                    const KvGiVertexData* vertexData) {
  if (!collectsGradients(vertexData)) {
    KvGiGeometrySimplifier::meshProc(rows, columns, vertices, edgeData, faceData, vertexData);
    return;
  }
  // A mesh has rows times columns vertices, so a grid of 3 by 4 collects 12.
  collectGradientVertices(m_gradientVertices, rows * columns, vertices, *vertexData, [&] {
    m_collectingGradients = true;
    KvGiGeometrySimplifier::meshProc(rows, columns, vertices, edgeData, faceData, vertexData);
  });
  flushGradients();
}

bool KvGiSelfDrawGeometry::generateExtrusionData(const KvGeVector3d* extrusion) const {
  // An extrusion of zero length or along Z has no extent in the screen plane, so in the fill-XOR
  // mode it gives no extrusion data. In other modes a non-null vector is enough.
  if (drawMode() == KvGiDrawMode::kFillXor)
    return extrusion && !extrusion->isZeroLength() && !extrusion->isParallelTo(KvGeVector3d::kZAxis);
  return extrusion != nullptr;
}

// Text.

void KvGiSelfDrawGeometry::setupTextGlyphs(const KvGeVector3d& direction, const KvGeVector3d& up) {
  // When no glyph mode is chosen, the fill flag and the line weight stay as they are and nothing
  // is saved.
  if (!chooseGlyphMode(direction, up))
    return;
  m_savedFillOn = m_fillOn;
  setFill(true);
  // Glyphs are drawn with a weight of 1 so that a wide pen does not thicken them. m_penWidth is
  // left alone, which lets endText() find the right weight again.
  if (m_render && m_render->lineWeight() >= 2)
    m_render->setLineWeight(1);
}

void KvGiSelfDrawGeometry::ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                       const KvGeVector3d& upVector, const wchar_t* message, uint32_t length,
                                       const double* advances, const KvGiTextStyle& style, double width,
                                       double height) {
  drawTrueTypeText(position, direction, upVector, message, length, advances, style, width, height);
}

// The glyphs of font text are fills, so in the fill-XOR mode they need the XOR raster mode.
void KvGiSelfDrawGeometry::prepareFontText() { switchForFill(); }

void KvGiSelfDrawGeometry::ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                           const int32_t* faceList, const uint8_t* curveTypes,
                                           const KvGiFaceData* faceData) {
  if (m_glyphMode > 0 || !m_render)
    return;
  (void)curveTypes;
  (void)faceData;
  m_pointBuffer.clear();
  std::vector<int32_t> counts;
  counts.reserve(256);
  // The list is a run of loops, each a count followed by that many vertex indices; the sign of the
  // count is dropped. The inner loop also stops at the end of the list, so a count that is too
  // large cannot read past it.
  for (uint32_t i = 0; i < faceListSize;) {
    const int32_t count = std::abs(faceList[i++]);
    for (int32_t k = 0; k < count && i < faceListSize; ++k, ++i) {
      const int32_t index = faceList[i];
      if (index >= 0 && uint32_t(index) < vertexCount)
        m_pointBuffer.push_back({kvddRound(vertices[index].x), kvddRound(vertices[index].y)});
    }
    counts.push_back(count);
  }
  // Glyph modes below the limit are filled, with all loops in one call so that the inner ones can
  // form holes; the others are drawn as outlines.
  if (m_glyphMode < kFilledGlyphBelow)
    m_render->fillPolyPolygon(std::span<const KvddPoint>(m_pointBuffer), counts);
  else
    m_render->drawPolyPolyline(std::span<const KvddPoint>(m_pointBuffer), counts);
}

void KvGiSelfDrawGeometry::endText() {
  if (m_glyphMode < 1) {
    setFill(m_savedFillOn);
    // The weight is worked out from m_penWidth just as setPenWidth() does it. Calling
    // setPenWidth() with the same width would return early and leave the glyph weight of 1 in
    // place.
    const int32_t weight = std::max(m_penWidth, 1);
    if (m_render && m_render->lineWeight() != weight)
      m_render->setLineWeight(weight);
  }
  KvGiBaseGeometry::endText();
}
