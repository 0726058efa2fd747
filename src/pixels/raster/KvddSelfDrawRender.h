// The software render: the surface-render interface drawn straight into a raster surface, without GDI. It keeps the
// drawing state, converts colours once when they are set, and holds the clip stack, including polygon clips, which
// it realises by saving the pixels under the region's bounding box and restoring those outside the region on pop.
#pragma once

#include <cstdint>
#include <vector>

#include "pixels/raster/KvddLineBand.h"
#include "pixels/raster/KvddRasterSurface.h"
#include "pixels/render/KvddSurfaceRender.h"

class KvddSelfDrawRender : public KvddSurfaceRender {
 public:
  // The surface belongs to the draw device and outlives the render.
  explicit KvddSelfDrawRender(KvddRasterSurface& surface);
  ~KvddSelfDrawRender() override;

  void beginDraw(KvddDrawDevice* device) override;
  void endDraw() override;
  bool isDrawing() const override;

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
  bool fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3) override;
  bool fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override;
  bool fillPolyPolygon(std::span<const KvddPointD> points, std::span<const int32_t> counts) override;
  bool fillPolyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) override;
  bool fillPolyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                             KvddFillRule rule) override;

  void setBackgroundColor(KvddColor color) override;
  void setColor(KvddColor drawColor, KvddColor plainColor) override;
  void setLineWeight(int32_t pixels) override;
  void setRop2(KvddRasterMode mode) override;
  void setTransparency(int32_t alpha) override;
  void setHighlightStyle(KvddHighlightStyle style) override;
  void setLineStyle(int32_t lineType, uint8_t flags, KvddLineEnd end, KvddLineJoin join) override;
  void setFillStyle(int32_t fillStyle) override;

  KvddColor backgroundColor() const override;
  KvddColor color() const override;
  int32_t lineWeight() const override;
  KvddRasterMode rop2() const override;
  int32_t transparency() const override;
  KvddHighlightStyle highlightStyle() const override;
  int32_t lineType() const override;
  int32_t fillStyle() const override;

  void pushClipRect(double left, double top, double right, double bottom) override;
  void pushClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void pushClipPolygons(std::span<const KvddPointD> points, std::span<const int32_t> counts) override;
  void pushClipPolygons(std::span<const KvddPoint> points, std::span<const int32_t> counts) override;
  void popClip() override;
  void popClipAll() override;

  // Between beginDraw and endDraw, thin lines in plain opaque writes are kept back and drawn out a band of rows at a
  // time (see KvddLineBand); every other primitive of this render, endDraw and this call draw them out first. Whoever
  // else touches the surface's pixels meanwhile must call this (or flushPending) before.
  void flushLines() const { band_.flush(*surface_); }
  bool hasPendingLines() const { return !band_.empty(); }
  void flushPending() override { flushLines(); }

  KvddRasterSurface& surface() const { return *surface_; }
  KvddDrawDevice* drawDevice() const { return device_; }
  size_t clipDepth() const { return clipStack_.size(); }

 private:
  // One pushed clip: the rectangle to restore and, for a polygon clip that is not a plain rectangle, the pixels
  // under its bounding box as they were at the push and a mask of the region (1 inside).
  struct ClipEntry {
    KvddRect previous;
    KvddRect box;
    std::vector<uint32_t> savedPixels;
    std::vector<uint8_t> mask;
    bool composite = false;
  };

  KvddLineBand* bandForLines();
  void pushNothing();
  void restoreOutside(const ClipEntry& entry);

  KvddRasterSurface* surface_;
  KvddDrawDevice* device_ = nullptr;
  bool drawing_ = false;
  KvddColor backgroundColor_ = 0;
  KvddColor color_ = 0;
  uint32_t colorPixel_ = 0;
  int32_t lineWeight_ = 0;
  KvddRasterMode rop_ = KvddRasterMode(0);
  int32_t transparency_ = kKvddOpaque;
  std::vector<ClipEntry> clipStack_;
  // Drawing it out changes nothing the render's callers can tell apart, so a const caller may do it.
  mutable KvddLineBand band_;
};
