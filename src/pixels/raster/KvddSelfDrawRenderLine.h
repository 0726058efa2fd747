// Gives line weight to a render that only draws thin lines: polylines, points and segments of 2 pixels or more
// become filled pieces with round joins and caps, which the wrapped render fills; everything else passes through.
#pragma once

#include "pixels/render/KvddSurfaceRender.h"

// A decorator: drawing, colours and clips live in the target, while weight, line style and fill
// style are kept here. Only drawPolyline, drawPoint and drawLine look at the weight; they either
// forward the call or build pieces and hand them to the target's fillPolygon.
class KvddSelfDrawRenderLine : public KvddSurfaceRender {
 public:
  // The target is not owned and outlives this render.
  explicit KvddSelfDrawRenderLine(KvddSurfaceRender& target);

  void beginDraw(KvddDrawDevice* device) override;
  void endDraw() override;
  bool isDrawing() const override;

  // For wide lines, true means that no piece failed to fill; an empty span has no pieces and
  // returns true.
  bool drawPolyline(std::span<const KvddPointD> points) override;
  bool drawPolyline(std::span<const KvddPoint> points) override;
  bool fillPolygon(std::span<const KvddPointD> points) override;
  bool fillPolygon(std::span<const KvddPoint> points) override;
  // A wide point is a dot of radius weight / 2 - 0.01, so weight 5 gives 2.49.
  bool drawPoint(double x, double y) override;
  bool drawPoint(int32_t x, int32_t y) override;
  // A wide segment is one capsule, whose round ends reach a pen radius beyond both end points.
  bool drawLine(double x1, double y1, double x2, double y2) override;
  bool drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  bool fillRect(double x, double y, double width, double height) override;
  bool fillRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3) override;
  bool fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override;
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
  // Call it after beginDraw, which resets the weight. From 2 upward, lines are built from pieces.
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
  // Pushes and pops are counted by the target alone, so they must balance there, including any
  // made on it directly.
  void popClip() override;
  void popClipAll() override;
  void setXorMode(bool on) override;
  // Pieces go to the target within the draw call that makes them, so this render has nothing of
  // its own to flush.
  void flushPending() override { target_->flushPending(); }

 private:
  // Weights 0, 1 and below are thin. Every wide form checks this first, so the pen radius is at
  // least 0.99 when pieces are built.
  bool wide() const { return lineWeight_ >= 2; }

  // Set from a reference and never changed afterwards, so the methods use it without a null check.
  KvddSurfaceRender* target_;
  // 0 until setLineWeight is called, so a fresh render forwards its lines.
  int32_t lineWeight_ = 0;
  int32_t lineType_ = 0;
  KvddLineEnd endStyle_ = KvddLineEnd::kRound;
  KvddLineJoin joinStyle_ = KvddLineJoin::kRound;
  // True when the last setLineStyle had any flag bit set.
  bool styleFlag_ = false;
  int32_t fillStyle_ = kKvddFillSolid;
};
