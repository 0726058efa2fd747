// The surface render over Windows GDI: draws on the device context of a draw device with cached pens and brushes,
// selected lazily before each primitive, and keeps its clip stack in the device context's saved states.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "pixels/gdi/KvddGdiCaches.h"
#include "pixels/render/KvddSurfaceRender.h"

struct KvddClipBox;

class KvddGDIRender : public KvddSurfaceRender {
 public:
  KvddGDIRender();
  ~KvddGDIRender() override;

  void beginDraw(KvddDrawDevice* device) override;
  void endDraw() override;
  bool isDrawing() const override { return m_drawDevice != nullptr; }

  bool drawPolyline(std::span<const KvddPointD> points) override;
  bool drawPolyline(std::span<const KvddPoint> points) override;
  bool fillPolygon(std::span<const KvddPointD> points) override;
  bool fillPolygon(std::span<const KvddPoint> points) override;
  bool drawPoint(double x, double y) override;
  bool drawPoint(int32_t x, int32_t y) override;
  bool drawLine(double x1, double y1, double x2, double y2) override;
  bool drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  bool fillRect(double x, double y, double width, double height) override;
  bool fillRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool drawPolygonOutline(std::span<const KvddPointD> points, bool close) override;
  bool drawPolygonOutline(std::span<const KvddPoint> points, bool close) override;
  bool drawPolygon(std::span<const KvddPointD> points, bool filled) override;
  bool drawPolygon(std::span<const KvddPoint> points, bool filled) override;
  bool drawPoints(std::span<const KvddPointD> points) override;
  bool drawPoints(std::span<const KvddPoint> points) override;
  bool drawPolyPolyline(std::span<const KvddPointD> points, std::span<const int32_t> counts) override;
  bool drawPolyPolyline(std::span<const KvddPoint> points, std::span<const int32_t> counts) override;
  bool fillPolyPolygon(std::span<const KvddPointD> points, std::span<const int32_t> counts) override;
  bool fillPolyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) override;
  bool fillPolyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                             KvddFillRule rule) override;

  void setBackgroundColor(KvddColor color) override;
  void setColor(KvddColor drawColor, KvddColor plainColor) override;
  void setLineWeight(int32_t pixels) override;
  void setRop2(KvddRasterMode mode) override;
  void setTransparency(int32_t alpha) override { m_transparency = alpha; }
  void setHighlightStyle(KvddHighlightStyle style) override { m_highlightStyle = style; }
  void setLineStyle(int32_t lineType, uint8_t flags, KvddLineEnd end, KvddLineJoin join) override {}
  void setFillStyle(int32_t fillStyle) override {}

  KvddColor backgroundColor() const override { return m_backgroundColor; }
  KvddColor color() const override { return m_color; }
  int32_t lineWeight() const override { return m_lineWeight; }
  KvddRasterMode rop2() const override { return m_rop2; }
  int32_t transparency() const override { return m_transparency; }
  KvddHighlightStyle highlightStyle() const override { return m_highlightStyle; }
  int32_t lineType() const override { return 0; }
  int32_t fillStyle() const override { return kKvddFillSolid; }

  // Rectangle edges are inclusive, as for every render.
  void pushClipRect(double left, double top, double right, double bottom) override;
  void pushClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void pushClipPolygons(std::span<const KvddPointD> points, std::span<const int32_t> counts) override;
  void pushClipPolygons(std::span<const KvddPoint> points, std::span<const int32_t> counts) override;
  void popClip() override;
  void popClipAll() override;

  // Select the pen (brush) that matches the current state, when the state changed since the last selection.
  virtual void setPen();
  virtual void setBrush();

  HDC dc() const { return m_dc; }

 protected:
  bool isHighlightMode() const {
    return m_rop2 == KvddRasterMode::kHighlight || m_rop2 == KvddRasterMode::kHighlightXor;
  }
  // The rectangle (0, 0) - (device width, height) within which translucent output is composited.
  RECT deviceRect() const;
  // The floating points rounded to pixels, in a buffer that lives until the next conversion.
  std::span<const KvddPoint> toPixels(std::span<const KvddPointD> points);
  // The box around the device to which far geometry is clipped before it is rounded.
  KvddClipBox reachBox() const;
  // Draws the segments of a far polyline (closed when asked) one by one, each clipped to the reach box.
  bool drawFarSegments(std::span<const KvddPointD> points, bool close);
  // One PolyPolygon of the parts in the render's colour, by the rule; translucent parts blended, by the same rule.
  bool fillParts(std::span<const KvddPoint> points, std::span<const int32_t> counts, KvddFillRule rule);
  // Device-context state that RestoreDC brings back to its saved value but that the render must keep.
  void reapplyContextState();

  KvddDrawDevice* m_drawDevice = nullptr;
  HDC m_dc = nullptr;
  KvddColor m_backgroundColor = 0;
  KvddColor m_color = 0;
  KvddColor m_plainColor = 0;
  int32_t m_lineWeight = 0;
  KvddRasterMode m_rop2 = KvddRasterMode::kCopy;
  int32_t m_transparency = kKvddOpaque;
  KvddHighlightStyle m_highlightStyle = KvddHighlightStyle::kDashed;
  int m_savedRop2 = R2_COPYPEN;
  bool m_penDirty = true;
  bool m_brushDirty = true;
  std::vector<int> m_clipStack;
  KvddGdiPenCache m_penCache;
  KvddGdiBrushCache m_brushCache;
  std::vector<KvddPoint> m_scratch;
  std::vector<int32_t> m_scratchCounts;

 private:
  void dottedSecondPass(std::span<const POINT> points, bool lastPixel);
  void dotOrPixel(const POINT& p);
  void setEndPixel(const POINT& p) { SetPixelV(m_dc, p.x, p.y, m_color); }
};

// A KvddPoint has the layout of a Windows POINT, so pixel point lists go to GDI as they are.
inline std::span<const POINT> asGdiPoints(std::span<const KvddPoint> points) {
  static_assert(sizeof(KvddPoint) == sizeof(POINT) && alignof(KvddPoint) == alignof(POINT));
  return {reinterpret_cast<const POINT*>(points.data()), points.size()};
}
