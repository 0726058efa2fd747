// The player that records a slide: for one redraw it stands in for a geometry's own player, forwards every call to
// it so that the window is drawn as usual, and writes what is drawn, as colour indexes, polylines and polygons, to
// the slide sink that the host supplies. One player serves the process; one recording runs at a time.
#pragma once

#include "output/base/KvGsGeometryPlayer2d.h"

// Where a slide recording goes; the host keeps it in its own format.
class KvGsSlideSink {
 public:
  virtual ~KvGsSlideSink() = default;
  // A colour holding a colour index.
  virtual void setColor(const KvCmEntityColor& color) = 0;
  virtual void polyline(int32_t count, const KvddPoint* points, bool closed) = 0;
  virtual void polygon(int32_t count, const KvddPoint* points, bool filled) = 0;
};

class KvGsSlideGeometryPlayer2d : public KvGsGeometryPlayer2d {
 public:
  // Starts recording the pass of `geometry` into `sink`: the geometry's current player becomes this one until
  // the recording ends. False, with nothing changed, when the geometry has no player of its own.
  bool begin(KvGiBaseGeometry& geometry, KvGsSlideSink& sink);
  // Puts the geometry's own player back and forgets the recording.
  void end();

  KvGiBaseGeometry* geometry() const override;
  bool isDrawDragging() const override;
  bool isRtdisplay() const override;
  void setFill(bool on) override;
  void setLineWeight(KvGiLineWeight lineWeight) override;
  void setColor(const KvCmEntityColor& color) override;
  void drawPoint(const KvddPoint& point) override;
  void drawLine(const KvddPoint& from, const KvddPoint& to) override;
  using KvGsGeometryPlayer2d::drawPolyline;
  using KvGsGeometryPlayer2d::drawPolygon;
  using KvGsGeometryPlayer2d::drawPoints;
  using KvGsGeometryPlayer2d::drawSegments;
  void drawPolyline(int32_t count, const KvddPoint* points, bool closed) override;
  void drawPolygon(int32_t count, const KvddPoint* points, bool filled) override;
  void drawPoints(int32_t count, const KvddPoint* points) override;
  void drawSegments(int32_t segmentCount, const KvddPoint* points) override;
  void fillPolyPolygon(const KvddPoint* points, const int32_t* counts, int32_t partCount) override;
  void drawPolylineWithTraits(int32_t count, const KvddPoint* points, const KvCmEntityColor& color,
                              KvGiLineWeight lineWeight) override;
  bool isEnabled() const override;
  KvddDeviceContext dc() const override;
  KvddColor outputColor() const override;
  KvddColor drawColor() const override;
  KvddColor backgroundColor() const override;
  // Text reaches the slide as its glyph outlines.
  bool drawsTrueTypeText() const override { return false; }
  void fillTextPolygons(const KvddPoint* points, const int32_t* counts, int32_t partCount) override;

 private:
  KvGiBaseGeometry* m_recordedGeometry = nullptr;
  KvGsSlideSink* m_sink = nullptr;
  KvGsGeometryPlayer2d* m_inner = nullptr;
  const KvddColor* m_palette = nullptr;
  bool m_fillFlag = true;
  KvddColor m_lastOutputColor = 0;
};

// The process's slide player.
KvGsSlideGeometryPlayer2d& slideGeometryPlayer();
