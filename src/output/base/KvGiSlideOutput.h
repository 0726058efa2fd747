// The recorder of a slide: for one redraw it stands in front of a geometry's own device-pixel face, forwards every
// call to it so that the window is drawn as usual, and writes what is drawn, as colour indexes, polylines and
// polygons, to the slide sink that the host supplies. One recorder serves the process; one recording runs at a time.
#pragma once

#include "output/base/KvGiGeometryPixelOutput.h"

// Where a slide recording goes; the host keeps it in its own format.
class KvGsSlideSink {
 public:
  virtual ~KvGsSlideSink() = default;
  // A colour holding a colour index.
  virtual void setColor(const KvCmEntityColor& color) = 0;
  virtual void polyline(std::span<const KvddPoint> points, bool closed) = 0;
  virtual void polygon(std::span<const KvddPoint> points, bool filled) = 0;
};

class KvGiSlideOutput final : public KvGiGeometryPixelOutput {
 public:
  // Starts recording the pass of `geometry` into `sink`: the geometry's current face becomes this one until the
  // recording ends. False, with nothing changed, when the geometry has no face of its own.
  bool begin(KvGiBaseGeometry& geometry, KvGsSlideSink& sink);
  // Puts the geometry's own face back and forgets the recording.
  void end();

  // Switches the geometry's fill; polygons reach the slide filled only while it is on.
  void setFill(bool on);

  KvGiBaseGeometry* geometry() const override;
  KvddDeviceContext dc() const override;
  KvddColor outputColor() const override;
  KvddColor drawColor() const override;
  KvddColor backgroundColor() const override;

  void setColor(const KvCmEntityColor& color) override;
  using KvddPixelOutput2d::points;
  using KvddPixelOutput2d::polygon;
  using KvddPixelOutput2d::polyline;
  using KvddPixelOutput2d::segments;
  void polyline(std::span<const KvddPoint> points) override;
  void polygon(std::span<const KvddPoint> points) override;
  void points(std::span<const KvddPoint> points) override;
  void segments(std::span<const KvddPoint> points) override;
  void polyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) override;
  void polyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                         KvddFillRule rule) override;
  // Glyph outlines reach the slide as closed outlines, holes left out.
  void textPolyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) override;
  void directPolyline(std::span<const KvddPoint> points, const KvCmEntityColor& color,
                      KvGiLineWeight lineWeight) override;
  // Text reaches the slide as its glyph outlines.
  bool drawsDeviceText() const override { return false; }

 private:
  KvGiBaseGeometry* m_recordedGeometry = nullptr;
  KvGsSlideSink* m_sink = nullptr;
  KvGiGeometryPixelOutput* m_inner = nullptr;
  const KvddColor* m_palette = nullptr;
  bool m_fillFlag = true;
  KvddColor m_lastOutputColor = 0;
};

// The process's slide recorder.
KvGiSlideOutput& slideOutput();
