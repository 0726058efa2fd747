// The GDI geometry's device-pixel face, pass bracket, output state, clips and pixel primitives.
// Sections: the device-pixel face; construction and the pass bracket; output state; pens and brushes; highlighted
// wide lines; pixel primitives; clips.
#include "output/gdi/KvGiGDIGeometry.h"

#include <algorithm>
#include <cstdint>

#include "output/base/KvGiScratchBuffers.h"
#include "pixels/gdi/AlphaBlendItems.h"
#include "pixels/gdi/GdiMsimg32.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

namespace {

constexpr double kDeviationPixels = 0.5;
// Pens this wide or wider are geometric; thinner ones are cosmetic one-pixel pens whatever the width asked for.
constexpr int32_t kWidePen = 2;
constexpr uint32_t kPaletteBackground = 0;
// A view's clear colour of 0 leaves the background alone, this value asks for the device's
// background, and other values take palette entry 0.
constexpr int kClearColorOfDevice = 1;

// Both tests are needed: a context recording an enhanced metafile reports the capabilities of its
// reference device, so its technology alone does not give it away.
bool isMetafileContext(HDC dc) {
  return GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE || GetObjectType(dc) == OBJ_ENHMETADC;
}

}  // namespace

// The device-pixel face.

KvGiBaseGeometry* KvGiGDIPixelOutput::geometry() const { return &m_owner; }
void KvGiGDIPixelOutput::polyline(std::span<const KvddPoint> points) {
  // Point arrays are handed to GDI by a cast without copying, which works only while both point
  // types have the same size.
  static_assert(sizeof(KvddPoint) == sizeof(POINT));
  // drawFarPixels answers true when it has dealt with the points itself; the ordinary path must
  // then be skipped or the line would be drawn twice.
  if (!m_owner.drawFarPixels(points, false, false))
    m_owner.drawPolyline(int32_t(points.size()), reinterpret_cast<const POINT*>(points.data()), false);
}
void KvGiGDIPixelOutput::polygon(std::span<const KvddPoint> points) {
  if (!m_owner.drawFarPixels(points, true, true))
    m_owner.drawPolygon(int32_t(points.size()), reinterpret_cast<const POINT*>(points.data()), true);
}
void KvGiGDIPixelOutput::points(std::span<const KvddPoint> points) {
  m_owner.drawPoints(int32_t(points.size()), reinterpret_cast<const POINT*>(points.data()));
}
void KvGiGDIPixelOutput::segments(std::span<const KvddPoint> points) {
  // The whole set is tested once; if it is not within reach, each pair goes through polyline,
  // which makes its own far test. An odd last point is ignored on both paths: 5 points make 2
  // segments.
  if (!m_owner.withinReach(points)) {
    for (size_t i = 0; i + 1 < points.size(); i += 2)
      polyline(points.subspan(i, 2));
    return;
  }
  m_owner.drawSegments(int32_t(points.size() / 2), reinterpret_cast<const POINT*>(points.data()));
}
void KvGiGDIPixelOutput::polyline(std::span<const KvddPointD> points) {
  // The far test gets the floating values, before the base version works on them.
  if (!m_owner.drawFarPixels(points, false, false))
    KvddPixelOutput2d::polyline(points);
}
void KvGiGDIPixelOutput::polygon(std::span<const KvddPointD> points) {
  if (!m_owner.drawFarPixels(points, true, true))
    KvddPixelOutput2d::polygon(points);
}
void KvGiGDIPixelOutput::segments(std::span<const KvddPointD> points) {
  // Each segment is tested alone, so one that lies far off does not change how the others are
  // drawn.
  for (size_t i = 0; i + 1 < points.size(); i += 2)
    if (!m_owner.drawFarPixels(points.subspan(i, 2), false, false))
      KvddPixelOutput2d::segments(points.subspan(i, 2));
}
void KvGiGDIPixelOutput::polyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  m_owner.fillPolygonSet(reinterpret_cast<const POINT*>(points.data()), counts.data(), int32_t(counts.size()));
}
void KvGiGDIPixelOutput::polyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                                           KvddFillRule rule) {
  m_owner.fillPolygonSet(points, counts, rule);
}
KvddDeviceContext KvGiGDIPixelOutput::dc() const { return reinterpret_cast<KvddDeviceContext>(m_owner.m_dc); }
KvddColor KvGiGDIPixelOutput::outputColor() const { return m_owner.m_outputColor; }
KvddColor KvGiGDIPixelOutput::drawColor() const { return m_owner.drawColor(); }
KvddColor KvGiGDIPixelOutput::backgroundColor() const { return m_owner.m_backgroundColor; }

// Construction and the pass bracket.

KvGiGDIGeometry::KvGiGDIGeometry() : m_gradientAvailable(isGradientFillAvailable()), m_pixelOutput(*this) {
  m_pointBuffer.reserve(kKvGiScratchInitialCapacity);
  const double deviations[5] = {kDeviationPixels, kDeviationPixels, kDeviationPixels, kDeviationPixels,
                                kDeviationPixels};
  setDeviation(deviations);
  // Drawing goes to this face until another is put in its place, as a slide recording does for one
  // redraw.
  setCurrentPixelOutput(&m_pixelOutput);
}

KvGiGDIGeometry::~KvGiGDIGeometry() = default;

void KvGiGDIGeometry::setupForPass(KvGsBaseDevice* device, KvGiOutputDevice* outputDevice) {
  // A device of another kind becomes null here, which setupForView accepts: the background is then
  // 0 and no drawing context settings are looked up.
  setupForView(dynamic_cast<KvGsBaseVectorizeDevice*>(device), outputDevice);
}

void KvGiGDIGeometry::setDeviceRect(const KvGsDCRect& rect) {
  // A rectangle given with swapped corners is put in order first, so the base receives the minimum
  // corner before the maximum.
  KvGsDCRect normal = rect;
  normal.normalize();
  KvGiBaseGeometry::setDeviceRect({normal.m_min.x, normal.m_min.y, normal.m_max.x, normal.m_max.y});
}

// The palette stays the device's; the geometry keeps a pointer to it.
void KvGiGDIGeometry::setDevicePalette(std::span<const uint32_t> palette) {
  // The count is held in 16 bits, so a longer palette is cut at 65535 entries; a plain cast would
  // turn 65536 into 0.
  setPalette(palette.data(), uint16_t(std::min<size_t>(palette.size(), UINT16_MAX)));
}

// Opens a pass and must be paired with endView, which undoes the changes made to the context.
// Without a context the state is still reset, and the drawing primitives that test m_dc do
// nothing.
void KvGiGDIGeometry::setupForView(KvGsBaseVectorizeDevice* device, KvGiOutputDevice* outputDevice) {
  // The background is taken first: the base fades towards it, and must not fade towards the last pass's.
  m_backgroundColor = device ? device->getBackgroundColor() : 0;
  KvGiBaseGeometry::setupForView(device, outputDevice);
  m_gdiDevice = dynamic_cast<KvGiGDIOutputDevice*>(outputDevice);
  m_dc = m_gdiDevice ? m_gdiDevice->drawDC() : nullptr;
  m_outputColor = m_backgroundColor;
  m_xorMask = 0;
  m_rop2 = Rop2::kCopyPen;
  // The flags may still describe objects selected into the previous pass's context, so they are
  // dropped before anything is drawn.
  invalidatePenAndBrush();
  m_clipStack.clear();
  m_drawEverySize = false;
  if (!m_dc)
    return;
  // The save comes before the first change to the context, so restoring this level in endView also
  // takes back the modes, colours, pens and brushes set below, and any clip that was never popped.
  m_savedDc = SaveDC(m_dc);
  SetBkColor(m_dc, m_backgroundColor);
  SetBkMode(m_dc, TRANSPARENT);
  SetROP2(m_dc, int(m_rop2));
  SetPolyFillMode(m_dc, ALTERNATE);
  // The draw colour depends on the output colour and the exclusive-or mask, which are both set by
  // now.
  SetTextColor(m_dc, drawColor());
  m_penCache.begin(m_dc);
  m_brushCache.begin(m_dc);
  // The pass starts with null objects, and since the flags are invalid the first primitive selects
  // what it needs.
  m_penCache.selectNull();
  m_brushCache.selectNull();
  if (const auto* context = device ? dynamic_cast<const KvGiContextForDbDatabase*>(device->userGiContext()) : nullptr)
    m_noSizeWindow = context->isIgnoreTTFHeight();
  m_drawEverySize = isMetafileContext(m_dc);
}

void KvGiGDIGeometry::endView() {
  m_noSizeWindow = false;
  m_drawEverySize = false;
  if (m_dc) {
    // Restoring first takes the cached pens and brushes out of the context before the caches
    // finish with them; GDI does not delete an object that is still selected.
    RestoreDC(m_dc, m_savedDc);
    m_penCache.end();
    m_brushCache.end();
  }
  m_savedDc = -1;
  m_clipStack.clear();
  // Clearing the flags along with the context keeps the next pass from relying on pens that were
  // selected into this one.
  invalidatePenAndBrush();
  m_dc = nullptr;
  m_gdiDevice = nullptr;
  KvGiBaseGeometry::endView();
  kvGiTrimScratch(m_pointBuffer);
  kvGiTrimScratch(m_gradientTriangles);
  kvGiTrimScratch(m_gradientVertices);
}

void KvGiGDIGeometry::beginViewport(KvGsViewImpl* view, bool clearScreen, bool frame) {
  KvGiBaseGeometry::beginViewport(view, clearScreen, frame);
  if (view && view->clearColor() != 0) {
    // A clear colour of 1 with a base device gives the device's background; 1 without a base
    // device, or another non-zero value, gives palette entry 0.
    m_backgroundColor = view->clearColor() == kClearColorOfDevice && view->baseDevice()
                            ? view->baseDevice()->getBackgroundColor()
                            : paletteEntry(kPaletteBackground);
    if (m_dc) {
      // The context's background colour has to follow the member, because the gaps of dotted lines
      // are painted with it in withDottedPass.
      SetBkColor(m_dc, m_backgroundColor);
      if (clearScreen) {
        const KvGsDCRect rect = view->screenRect();
        // The pen is needed as well as the brush: with a null pen, Rectangle fills one pixel less
        // in width and in height.
        m_penCache.selectSolid(m_backgroundColor);
        m_brushCache.selectSolid(m_backgroundColor);
        Rectangle(m_dc, rect.m_min.x, rect.m_min.y, rect.m_max.x, rect.m_max.y);
        m_penCache.selectNull();
        m_brushCache.selectNull();
        // The objects above were selected without going through applyPenAndBrush, so its flags no
        // longer tell what the context holds.
        invalidatePenAndBrush();
      }
    }
  }
  resetTraits();
}

void KvGiGDIGeometry::resetTraits() {
  KvGiBaseGeometry::resetTraits();
  // The reset may change traits that the pen and brush depend on, so both are chosen afresh at the
  // next primitive.
  invalidatePenAndBrush();
}

// Output state.

void KvGiGDIGeometry::setOutputColor(KvddColor color) {
  // An unchanged colour keeps the selected pen and brush, which spares a new selection when many
  // primitives share one colour.
  if (color == m_outputColor)
    return;
  invalidatePenAndBrush();
  // The new colour must be stored before the text colour is set, since drawColor is worked out
  // from it.
  m_outputColor = color;
  if (m_dc)
    SetTextColor(m_dc, drawColor());
}

// Only changes that alter the pen make it stale: going from 0 to 1 keeps it, while 1 to 3 and 5 to
// 3 both need a new one. The brush does not depend on the width.
void KvGiGDIGeometry::setPenWidth(int32_t pixels) {
  if (pixels == m_penWidth)
    return;
  // Thin pens do not depend on the width.
  if (!(m_penValid && m_penWidth < kWidePen && pixels < kWidePen))
    m_penValid = false;
  m_penWidth = pixels;
}

// Only the brush depends on the fill mode, so the pen stays valid.
void KvGiGDIGeometry::setFillOn(bool on) {
  if (on != m_fillMode)
    m_brushValid = false;
  m_fillMode = on;
}

void KvGiGDIGeometry::setTransparencyAlpha(int32_t alpha) {
  // A negative alpha means opaque, and larger values are capped so that they fit the byte used for
  // blending: 300 becomes 255.
  m_transparencyAlpha = alpha < 0 ? kKvddOpaque : std::min(alpha, 255);
}

void KvGiGDIGeometry::setDrawMode() {
  if (drawMode() == KvGiDrawMode::kBackground)
    setOutputColor(m_backgroundColor);
  else if (drawMode() == KvGiDrawMode::kForeground)
    setOutputColor(foregroundColor());
  if (drawMode() == KvGiDrawMode::kXor) {
    m_rop2 = Rop2::kXorPen;
    // With the background as mask, drawing over the background shows the colour asked for. On a
    // background of 0x00FFFFFF, colour 0x000000FF is written as 0x00FFFF00, and the exclusive-or
    // with the background gives 0x000000FF again.
    m_xorMask = m_backgroundColor;
  } else {
    m_rop2 = Rop2::kCopyPen;
    m_xorMask = 0;
  }
  // The mask changes the draw colour without passing through setOutputColor, so the pen and brush
  // have to be dropped here.
  invalidatePenAndBrush();
  if (m_dc) {
    SetROP2(m_dc, int(m_rop2));
    SetTextColor(m_dc, drawColor());
  }
}

// Highlighting decides between dotted and solid pens and between stippled and solid brushes, so
// both are chosen again.
void KvGiGDIGeometry::applyHighlightStyle() { invalidatePenAndBrush(); }

// Pens and brushes.

void KvGiGDIGeometry::applyPenAndBrush(bool penOnly) {
  const COLORREF color = drawColor();
  // The setters only clear flags; selection waits until a primitive needs it, so several trait
  // changes in a row cost one selection.
  if (!m_penValid) {
    if (m_dc) {
      // The width is tested before the highlight, so a highlighted wide line gets its solid wide
      // pen here and its dots later from withDottedPass.
      if (m_penWidth >= kWidePen)
        m_penCache.selectWide(color, m_penWidth);
      else if (isHighlighted())
        m_penCache.selectDotted(color);
      else
        m_penCache.selectSolid(color);
    }
    m_penValid = true;
  }
  // A call for the pen only leaves a stale brush marked as stale, and the next fill selects it.
  if (penOnly || m_brushValid)
    return;
  if (m_dc) {
    // The stipple's zero bits take the draw colour, its one bits the background.
    if (m_fillMode && isHighlighted())
      m_brushCache.selectHighlight(color, m_backgroundColor);
    else if (m_fillMode)
      m_brushCache.selectSolid(color);
    else
      m_brushCache.selectNull();
  }
  m_brushValid = true;
}

HPEN KvGiGDIGeometry::selectedPen() const { return static_cast<HPEN>(GetCurrentObject(m_dc, OBJ_PEN)); }
HBRUSH KvGiGDIGeometry::selectedBrush() const { return static_cast<HBRUSH>(GetCurrentObject(m_dc, OBJ_BRUSH)); }

// Cosmetic lines leave out their last pixel; thin, plain lines on screen get it back. Metafiles are played at
// other scales, where the extra pixel would show.
void KvGiGDIGeometry::drawLastPixel(const POINT& point) {
  if (m_penWidth < kWidePen && !isHighlighted() && !m_drawEverySize)
    SetPixel(m_dc, point.x, point.y, drawColor());
}

// Highlighted wide lines are drawn a second time with a dotted one-pixel pen over an opaque background.
template <class Draw>
void KvGiGDIGeometry::withDottedPass(Draw draw) {
  if (m_penWidth < kWidePen || !isHighlighted())
    return;
  // The highlight is off while the dots' colour is read and the shape is drawn again. The callback
  // must make raw GDI calls only, as going through applyPenAndBrush could replace the dotted pen.
  setHighlight(false, highlightStyle());
  const HPEN previous = selectedPen();
  m_penCache.selectDotted(drawColor());
  SetBkMode(m_dc, OPAQUE);
  draw();
  SetBkMode(m_dc, TRANSPARENT);
  SelectObject(m_dc, previous);
  setHighlight(true, highlightStyle());
  // The pen was changed past the flags and the highlight was switched twice, so the next primitive
  // has to choose its objects again.
  invalidatePenAndBrush();
}

void KvGiGDIGeometry::drawPoint(const POINT& point) {
  if (!m_dc)
    return;
  // A line of no length lets the wide pen leave a mark of its own size; a thin point is a single
  // pixel and needs no pen.
  if (m_penWidth > 1) {
    applyPenAndBrush(true);
    const POINT twice[2] = {point, point};
    Polyline(m_dc, twice, 2);
  } else {
    SetPixel(m_dc, point.x, point.y, drawColor());
  }
}

void KvGiGDIGeometry::drawLine(const POINT& from, const POINT& to) {
  if (!m_dc)
    return;
  applyPenAndBrush(true);
  // The raw calls sit in a lambda so that withDottedPass can repeat exactly the same line with its
  // own pen.
  auto line = [&] {
    MoveToEx(m_dc, from.x, from.y, nullptr);
    LineTo(m_dc, to.x, to.y);
  };
  line();
  drawLastPixel(to);
  withDottedPass(line);
}

// Needs at least one point, which its callers check. The closing line is drawn only if the shape
// has more than two points and does not already end where it began: a square given as five points
// gets none.
void KvGiGDIGeometry::polylineRaw(int32_t count, const POINT* points, bool closed) {
  Polyline(m_dc, points, count);
  const POINT& first = points[0];
  const POINT& last = points[count - 1];
  if (closed && count > 2 && (first.x != last.x || first.y != last.y)) {
    // Polyline neither uses nor moves the current position, so it must be set before LineTo.
    MoveToEx(m_dc, last.x, last.y, nullptr);
    LineTo(m_dc, first.x, first.y);
  }
}

void KvGiGDIGeometry::drawPolyline(int32_t count, const POINT* points, bool closed) {
  if (!m_dc || count < 1)
    return;
  if (count == 1) {
    drawPoint(points[0]);
    return;
  }
  // Polyline leaves out its end pixel, so a thin line between two equal points would show nothing;
  // the pixel is set directly.
  if (count == 2 && m_penWidth <= 1 && points[0].x == points[1].x && points[0].y == points[1].y) {
    SetPixel(m_dc, points[0].x, points[0].y, drawColor());
    return;
  }
  applyPenAndBrush(true);
  polylineRaw(count, points, closed);
  // A closed shape needs no extra pixel: either the closing line starts at the last point, or that
  // point equals the first, which is already drawn.
  const bool closing = closed && count > 2;
  if (!closing)
    drawLastPixel(points[count - 1]);
  withDottedPass([&] { polylineRaw(count, points, closed); });
}

// Fills with the null pen (or, for TrueType glyphs, a one-pixel pen of the draw colour) so that the selected wide or
// dotted pen does not outline the shape.
void KvGiGDIGeometry::fillWithoutOutline(const std::function<void()>& fill) {
  const HPEN previous = selectedPen();
  if (m_textIsTrueType)
    m_penCache.selectSolid(drawColor());
  else
    m_penCache.selectNull();
  fill();
  // Putting the same pen back keeps the pen flag true, so nothing needs to be invalidated.
  SelectObject(m_dc, previous);
}

void KvGiGDIGeometry::drawPolygon(int32_t count, const POINT* points, bool filled) {
  if (!m_dc || count < 1)
    return;
  // The fill mode is changed for this polygon only and put back at the end, whichever branch draws
  // it.
  const bool wasFilled = m_fillMode;
  setFill(filled);
  // Fewer than three points enclose no area, so they go to the outline branch even when a fill was
  // asked for.
  if (filled && count > 2) {
    applyPenAndBrush();
    if (m_penWidth > 1 || isHighlighted()) {
      fillWithoutOutline([&] { Polygon(m_dc, points, count); });
    } else if (m_transparencyAlpha >= 0) {
      const RECT clip{0, 0, m_gdiDevice ? m_gdiDevice->width() : 0, m_gdiDevice ? m_gdiDevice->height() : 0};
      alphaBlendPolygon(m_dc, clip, std::span(points, size_t(count)), m_outputColor, uint8_t(m_transparencyAlpha));
    } else if (count == 3 && ((points[0].x == points[1].x && points[0].y == points[1].y) ||
                              (points[1].x == points[2].x && points[1].y == points[2].y) ||
                              (points[2].x == points[0].x && points[2].y == points[0].y))) {
      // A triangle without area still shows as its edge.
      Polyline(m_dc, points, 3);
    } else {
      // The selected thin pen has the same colour as the brush, so the polygon's edge pixels are
      // covered too.
      Polygon(m_dc, points, count);
    }
  } else {
    // Outlines are always one pixel wide.
    const int32_t width = m_penWidth;
    // With the width at 1, drawPolyline picks a thin pen and skips the second dotted pass. The
    // flag is cleared both here and after the outline, because each change of width needs another
    // pen.
    if (width > 1) {
      m_penValid = false;
      m_penWidth = 1;
    }
    drawPolyline(count, points, count > 2);
    if (width > 1) {
      m_penWidth = width;
      m_penValid = false;
    }
  }
  setFill(wasFilled);
}

void KvGiGDIGeometry::drawPoints(int32_t count, const POINT* points) {
  for (int32_t i = 0; i < count; ++i)
    drawPoint(points[i]);
}

void KvGiGDIGeometry::drawSegments(int32_t segmentCount, const POINT* points) {
  // Each segment goes through drawLine and so gets its own last pixel and, where it applies, its
  // own dotted pass.
  for (int32_t i = 0; i < segmentCount; ++i)
    drawLine(points[2 * i], points[2 * i + 1]);
}

void KvGiGDIGeometry::fillPolygonSet(const POINT* points, const int32_t* counts, int32_t partCount, KvddFillRule rule) {
  if (!m_dc || partCount < 1)
    return;
  // The fill mode and pen width are borrowed for this set and put back after it, so the caller's
  // traits are unchanged.
  const bool wasFilled = m_fillMode;
  const int32_t width = m_penWidth;
  setFill(true);
  setPenWidthIfLineweights(0);
  applyPenAndBrush();
  std::vector<INT> sizes(static_cast<size_t>(partCount));
  // Counts may be negative, but GDI expects plain sizes, so the sign is dropped.
  for (int32_t i = 0; i < partCount; ++i)
    sizes[i] = std::abs(counts[i]);
  // The mode decides what happens to nested loops: a square inside another that runs the same way
  // is a hole with ALTERNATE and filled with WINDING.
  SetPolyFillMode(m_dc, rule == KvddFillRule::kEvenOdd ? ALTERNATE : WINDING);
  // Sets come by the odd rule only from faces whose loops cross each other too often to be tessellated; translucent
  // ones blend as drawPolygon blends a translucent polygon.
  if (rule == KvddFillRule::kEvenOdd && m_transparencyAlpha >= 0 && !isHighlighted())
    blendCrowdedFace(points, sizes, true);
  else if (rule != KvddFillRule::kEvenOdd || !drawThroughMask(points, sizes))
    PolyPolygon(m_dc, points, sizes.data(), partCount);
  // ALTERNATE is the mode set at the start of the pass, and drawPolygon and the clip paths rely on
  // it without setting it themselves.
  SetPolyFillMode(m_dc, ALTERNATE);
  setFill(wasFilled);
  setPenWidth(width);
}

// Clips: each push saves the context, so that a pop restores the clip that was before it.

void KvGiGDIGeometry::pushClipRect(const KvddPoint& lowerLeft, const KvddPoint& upperRight) {
  if (!m_dc)
    return;
  // The saved level is kept so that popClip can return to exactly this state.
  m_clipStack.push_back(SaveDC(m_dc));
  // Pixel y grows downwards, so the upper corner supplies the top: corners (10, 90) and (60, 20)
  // give left 10, top 20, right 60, bottom 90. The rectangle is intersected with the current clip,
  // so nested clips can only shrink it.
  IntersectClipRect(m_dc, lowerLeft.x, upperRight.y, upperRight.x, lowerLeft.y);
}

void KvGiGDIGeometry::pushClipPolygons(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  if (!m_dc)
    return;
  m_clipStack.push_back(SaveDC(m_dc));
  std::vector<INT> sizes(counts.begin(), counts.end());
  for (INT& size : sizes)
    size = std::abs(size);
  // Between BeginPath and EndPath the polygons are recorded as a path and nothing appears on
  // screen.
  BeginPath(m_dc);
  PolyPolygon(m_dc, reinterpret_cast<const POINT*>(points.data()), sizes.data(), int(sizes.size()));
  EndPath(m_dc);
  // The path becomes a region by the context's polygon fill mode, so with ALTERNATE an inner loop
  // cuts a hole in the clip. RGN_AND keeps it within the clips already pushed.
  SelectClipPath(m_dc, RGN_AND);
}

void KvGiGDIGeometry::popClip() {
  // A pop without a matching push is ignored.
  if (!m_dc || m_clipStack.empty())
    return;
  // RestoreDC also puts back the pen and brush of the push; the current ones are selected again after it.
  const HPEN pen = selectedPen();
  const HBRUSH brush = selectedBrush();
  RestoreDC(m_dc, m_clipStack.back());
  m_clipStack.pop_back();
  // The flags are dropped as well, so the next primitive checks its pen and brush against the
  // current traits.
  invalidatePenAndBrush();
  SelectObject(m_dc, brush);
  SelectObject(m_dc, pen);
}
