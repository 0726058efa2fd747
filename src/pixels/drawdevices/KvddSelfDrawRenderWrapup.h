// The render of the 32-bit DIB draw device. It combines three renders that draw into the same DIB section: the
// software render (thin lines and plain fills), the wide-line render wrapped around it, and the plot-style GDI render
// on the device's memory device context (wide lines unless the device draws them in software, plot-style linetypes,
// plot-style fill patterns, opaque fills while the geometry draws in exclusive-or). State goes to the renders that
// need it; every primitive goes to exactly one of them, chosen again whenever the state it depends on changes.
#pragma once

#include "pixels/gdi/KvddGDIRenderExtend.h"
#include "pixels/raster/KvddSelfDrawRender.h"
#include "pixels/raster/KvddSelfDrawRenderLine.h"

class KvddSelfDrawRenderWrapup : public KvddSurfaceRender {
 public:
  // The surface belongs to the draw device and outlives the render.
  explicit KvddSelfDrawRenderWrapup(KvddRasterSurface& surface);
  ~KvddSelfDrawRenderWrapup() override;

  void beginDraw(KvddDrawDevice* device) override;
  void endDraw() override;
  bool isDrawing() const override { return m_softwareRender.isDrawing(); }

  bool drawPolyline(std::span<const KvddPointD> points) override { return lines().drawPolyline(points); }
  bool drawPolyline(std::span<const KvddPoint> points) override { return lines().drawPolyline(points); }
  bool drawPoint(double x, double y) override { return lines().drawPoint(x, y); }
  bool drawPoint(int32_t x, int32_t y) override { return lines().drawPoint(x, y); }
  bool drawLine(double x1, double y1, double x2, double y2) override { return lines().drawLine(x1, y1, x2, y2); }
  bool drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { return lines().drawLine(x1, y1, x2, y2); }
  bool fillPolygon(std::span<const KvddPointD> points) override { return fills().fillPolygon(points); }
  bool fillPolygon(std::span<const KvddPoint> points) override { return fills().fillPolygon(points); }
  bool fillRect(double x, double y, double width, double height) override {
    return fills().fillRect(x, y, width, height);
  }
  bool fillRect(int32_t x, int32_t y, int32_t width, int32_t height) override {
    return fills().fillRect(x, y, width, height);
  }
  bool fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3) override {
    return fills().fillTriangle(x1, y1, x2, y2, x3, y3);
  }
  bool fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override {
    return fills().fillTriangle(x1, y1, x2, y2, x3, y3);
  }
  bool fillPolyPolygon(std::span<const KvddPointD> points, std::span<const int32_t> counts) override {
    return fills().fillPolyPolygon(points, counts);
  }
  bool fillPolyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) override {
    return fills().fillPolyPolygon(points, counts);
  }
  bool fillPolyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                             KvddFillRule rule) override {
    return fills().fillPolyPolygonByRule(points, counts, rule);
  }

  void setBackgroundColor(KvddColor color) override;
  void setColor(KvddColor drawColor, KvddColor plainColor) override;
  void setLineWeight(int32_t pixels) override;
  void setRop2(KvddRasterMode mode) override;
  void setTransparency(int32_t alpha) override;
  void setHighlightStyle(KvddHighlightStyle style) override;
  void setLineStyle(int32_t lineType, uint8_t flags, KvddLineEnd end, KvddLineJoin join) override;
  void setFillStyle(int32_t fillStyle) override;

  KvddColor backgroundColor() const override { return m_softwareRender.backgroundColor(); }
  KvddColor color() const override { return m_softwareRender.color(); }
  int32_t lineWeight() const override { return m_softwareRender.lineWeight(); }
  KvddRasterMode rop2() const override { return m_softwareRender.rop2(); }
  int32_t transparency() const override { return m_softwareRender.transparency(); }
  KvddHighlightStyle highlightStyle() const override { return m_softwareRender.highlightStyle(); }
  int32_t lineType() const override { return m_gdiRender.lineType(); }
  int32_t fillStyle() const override { return m_gdiRender.fillStyle(); }

  void pushClipRect(double left, double top, double right, double bottom) override;
  void pushClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void pushClipPolygons(std::span<const KvddPointD> points, std::span<const int32_t> counts) override;
  void pushClipPolygons(std::span<const KvddPoint> points, std::span<const int32_t> counts) override;
  void popClip() override;
  void popClipAll() override;
  void setXorMode(bool on) override { m_xorMode = on; }
  void flushPending() override { m_softwareRender.flushLines(); }

  // Set by the owning draw device: wide lines become filled outlines in software instead of GDI pens.
  void setSoftwareWideLines(bool on) { m_softwareWideLines = on; }
  bool softwareWideLines() const { return m_softwareWideLines; }

  // Which render draws lines and fills now (for the device's tests of its routing).
  const KvddSurfaceRender* lineTarget() const { return m_lineTarget; }
  const KvddSurfaceRender* fillTarget() const { return m_fillTarget; }
  const KvddSelfDrawRender& softwareRender() const { return m_softwareRender; }
  const KvddSelfDrawRenderLine& lineRender() const { return m_lineRender; }
  const KvddGDIRenderExtend& gdiRender() const { return m_gdiRender; }

 private:
  // The render that takes the next line or fill. GDI draws into the same pixels at once, so the software render's
  // kept-back lines are drawn out before anything goes to it.
  KvddSurfaceRender& lines() {
    if (m_lineTarget == &m_gdiRender)
      m_softwareRender.flushLines();
    return *m_lineTarget;
  }
  KvddSurfaceRender& fills() {
    if (m_fillTarget == &m_gdiRender)
      m_softwareRender.flushLines();
    return *m_fillTarget;
  }
  void updateLineTarget();
  void updateFillTarget();

  // Declared in this order so that lineRender's target exists before it: the software render is made first.
  KvddSelfDrawRender m_softwareRender;
  KvddSelfDrawRenderLine m_lineRender;
  KvddGDIRenderExtend m_gdiRender;
  KvddSurfaceRender* m_lineTarget;
  KvddSurfaceRender* m_fillTarget;
  bool m_xorMode = false;
  int32_t m_clipDepth = 0;
  bool m_softwareWideLines = false;
};
