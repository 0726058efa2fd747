/*
 * Routes drawing between a software render and a GDI render that share one picture. Setters pass
 * state on to both sides, then pick the line or fill target again where the choice depends on that
 * state; the primitives simply follow the two target pointers. Since the routing reads its state
 * back from the renders, a setter must update them before it picks a target.
 */
#include "pixels/drawdevices/KvddSelfDrawRenderWrapup.h"

KvddSelfDrawRenderWrapup::KvddSelfDrawRenderWrapup(KvddRasterSurface& surface)
    : m_softwareRender(surface),
      m_lineRender(m_softwareRender),
      m_lineTarget(&m_softwareRender),
      m_fillTarget(&m_softwareRender) {}

KvddSelfDrawRenderWrapup::~KvddSelfDrawRenderWrapup() = default;

void KvddSelfDrawRenderWrapup::beginDraw(KvddDrawDevice* device) {
  m_xorMode = false;
  m_clipDepth = 0;
  m_gdiRender.beginDraw(device);
  // Reaches the software render through the line render wrapped around it; isDrawing() relies on
  // that, as it asks the software render.
  m_lineRender.beginDraw(device);
}

void KvddSelfDrawRenderWrapup::endDraw() {
  m_gdiRender.endDraw();
  m_lineRender.endDraw();
}

// With software wide lines off, weight 1 and type 0 go to the software render, while weight 3 or a
// nonzero type goes to GDI; a highlight mode keeps a thin typed line in software. With them on,
// type 0 of any weight goes to the line render and other types to GDI.
void KvddSelfDrawRenderWrapup::updateLineTarget() {
  const bool highlight = rop2() == KvddRasterMode::kHighlight || rop2() == KvddRasterMode::kHighlightXor;
  m_lineTarget = &m_gdiRender;
  if (!m_softwareWideLines) {
    // GDI draws a line when it carries a plot-style linetype (outside the highlight modes) or when it is wide.
    if (lineWeight() < 2 && (lineType() == 0 || highlight))
      m_lineTarget = &m_softwareRender;
  } else if (lineType() == 0) {
    // Thin lines still reach the software render through the wide-line render.
    m_lineTarget = &m_lineRender;
  }
}

void KvddSelfDrawRenderWrapup::updateFillTarget() {
  // Plot-style patterns go to GDI, and so do opaque fills while the geometry draws in exclusive-or.
  const bool opaqueXor = m_xorMode && transparency() == kKvddOpaque && rop2() == KvddRasterMode::kXor;
  m_fillTarget =
      (fillStyle() == kKvddFillSolid && !opaqueXor) ? static_cast<KvddSurfaceRender*>(&m_softwareRender) : &m_gdiRender;
}

void KvddSelfDrawRenderWrapup::setBackgroundColor(KvddColor color) {
  m_gdiRender.setBackgroundColor(color);
  m_softwareRender.setBackgroundColor(color);
}

void KvddSelfDrawRenderWrapup::setColor(KvddColor drawColor, KvddColor plainColor) {
  m_gdiRender.setColor(drawColor, plainColor);
  m_softwareRender.setColor(drawColor, plainColor);
}

void KvddSelfDrawRenderWrapup::setLineWeight(int32_t pixels) {
  m_gdiRender.setLineWeight(pixels);
  // lineWeight() reads the software render, so the choice below depends on the line render passing
  // the weight on.
  m_lineRender.setLineWeight(pixels);
  updateLineTarget();
}

void KvddSelfDrawRenderWrapup::setRop2(KvddRasterMode mode) {
  m_gdiRender.setRop2(mode);
  m_softwareRender.setRop2(mode);
  // The raster mode enters both decisions: highlight for lines, exclusive-or for fills.
  updateLineTarget();
  updateFillTarget();
}

void KvddSelfDrawRenderWrapup::setTransparency(int32_t alpha) {
  m_gdiRender.setTransparency(alpha);
  m_softwareRender.setTransparency(alpha);
  updateFillTarget();
}

void KvddSelfDrawRenderWrapup::setHighlightStyle(KvddHighlightStyle style) {
  m_gdiRender.setHighlightStyle(style);
  m_softwareRender.setHighlightStyle(style);
}

void KvddSelfDrawRenderWrapup::setLineStyle(int32_t lineType, uint8_t flags, KvddLineEnd end, KvddLineJoin join) {
  m_gdiRender.setLineStyle(lineType, flags, end, join);
  m_lineRender.setLineStyle(lineType, flags, end, join);
  updateLineTarget();
}

void KvddSelfDrawRenderWrapup::setFillStyle(int32_t fillStyle) {
  m_gdiRender.setFillStyle(fillStyle);
  m_lineRender.setFillStyle(fillStyle);
  updateFillTarget();
}

// Both renders get the clip because either may take the next primitive. A rectangle leaves the
// targets as they are but still counts towards the depth.
void KvddSelfDrawRenderWrapup::pushClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ++m_clipDepth;
  m_gdiRender.pushClipRect(left, top, right, bottom);
  m_softwareRender.pushClipRect(left, top, right, bottom);
}

void KvddSelfDrawRenderWrapup::pushClipRect(double left, double top, double right, double bottom) {
  // The integer overload does the counting, so the depth rises once per clip.
  pushClipRect(kvddRound(left), kvddRound(top), kvddRound(right), kvddRound(bottom));
}

void KvddSelfDrawRenderWrapup::pushClipPolygons(std::span<const KvddPointD> points, std::span<const int32_t> counts) {
  ++m_clipDepth;
  m_gdiRender.pushClipPolygons(points, counts);
  m_softwareRender.pushClipPolygons(points, counts);
  // Inside a polygon clip everything is drawn in software; lines through the wide-line render, so that they keep
  // their weight.
  m_lineTarget = &m_lineRender;
  m_fillTarget = &m_softwareRender;
}

void KvddSelfDrawRenderWrapup::pushClipPolygons(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  ++m_clipDepth;
  m_gdiRender.pushClipPolygons(points, counts);
  m_softwareRender.pushClipPolygons(points, counts);
  m_lineTarget = &m_lineRender;
  m_fillTarget = &m_softwareRender;
}

void KvddSelfDrawRenderWrapup::popClip() {
  m_gdiRender.popClip();
  m_softwareRender.popClip();
  // Targets are picked again only when the depth falls from 1 to 0, as an outer polygon clip may
  // still be active before that. A surplus pop leaves the depth at 0.
  if (m_clipDepth > 0 && --m_clipDepth == 0) {
    updateFillTarget();
    updateLineTarget();
  }
}

void KvddSelfDrawRenderWrapup::popClipAll() {
  m_clipDepth = 0;
  m_gdiRender.popClipAll();
  m_softwareRender.popClipAll();
}
