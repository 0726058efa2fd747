// The device-pixel face of an output geometry: the two-dimensional record players replay cached records through it.
// Trait calls go to the geometry's trait setters; geometric calls arrive as pixel polylines, polygons, points,
// segments and polygon sets. The floating forms round to pixels (ties to even) and call their pixel twins.
// gradientFill, drawText and drawOwnerDraw need the device context and are shared by every player.
#pragma once

#include <cstdint>

#include "pixels/render/KvddSurfaceRender.h"
#include "kvbase/gi/KvGiTypes.h"

class KvGiBaseGeometry;
class KvCmEntityColor;
class KvCmTransparency;
class KvPsPlotStyleData;
class KvGiSelfGdiDrawable;
class KvGePoint3d;
class KvGeVector3d;
struct KvGiSelectionStyle;
struct KvGsTextFrame;
struct _TRIVERTEX;
struct _GRADIENT_TRIANGLE;
struct tagLOGFONTW;

class KvGsGeometryPlayer2d {
 public:
  virtual ~KvGsGeometryPlayer2d();

  virtual KvGiBaseGeometry* geometry() const = 0;
  virtual bool isDrawDragging() const;
  virtual bool isRtdisplay() const;
  virtual bool isFastDraw() const;
  virtual bool isHighlighted() const;
  virtual void setFill(bool on);
  virtual void setLineWeight(KvGiLineWeight lineWeight);
  virtual void setColor(const KvCmEntityColor& color);
  virtual void setTransparency(const KvCmTransparency& transparency);
  virtual void setPlotStyle(const KvPsPlotStyleData& plotStyle);
  virtual void applySelectionStyle(const KvGiSelectionStyle& style);

  virtual void drawPoint(const KvddPoint& point);
  virtual void drawLine(const KvddPoint& from, const KvddPoint& to);
  virtual void drawPolyline(int32_t count, const KvddPointD* points, bool closed);
  virtual void drawPolyline(int32_t count, const KvddPoint* points, bool closed) = 0;
  virtual void drawPolygon(int32_t count, const KvddPointD* points, bool filled);
  virtual void drawPolygon(int32_t count, const KvddPoint* points, bool filled) = 0;
  virtual void drawPoints(int32_t count, const KvddPointD* points);
  virtual void drawPoints(int32_t count, const KvddPoint* points) = 0;
  // Two points per segment.
  virtual void drawSegments(int32_t segmentCount, const KvddPointD* points);
  virtual void drawSegments(int32_t segmentCount, const KvddPoint* points) = 0;
  virtual void fillPolyPolygon(const KvddPoint* points, const int32_t* counts, int32_t partCount) = 0;
  virtual void drawPolylineWithTraits(int32_t count, const KvddPoint* points, const KvCmEntityColor& color,
                                      KvGiLineWeight lineWeight);
  virtual bool isEnabled() const = 0;
  virtual KvddDeviceContext dc() const = 0;
  // 0x00BBGGRR words: the colour asked for, the colour actually written (combined with the exclusive-or mask),
  // and the background.
  virtual KvddColor outputColor() const = 0;
  virtual KvddColor drawColor() const = 0;
  virtual KvddColor backgroundColor() const = 0;
  virtual bool drawsTrueTypeText() const;
  virtual void fillTextPolygons(const KvddPoint* points, const int32_t* counts, int32_t partCount);

  // Shaded triangles with GradientFill, composited when the geometry draws translucently.
  void gradientFill(const _TRIVERTEX* vertices, uint32_t vertexCount, const _GRADIENT_TRIANGLE* triangles,
                    uint32_t triangleCount);
  // A run of characters at (x, y) on its baseline with integer advances, in the given Windows font.
  void drawText(int32_t x, int32_t y, const KvGsTextFrame* frame, const wchar_t* characters, uint32_t length,
                const int* advances, tagLOGFONTW& font);
  // An owner-drawn object spanned by origin, u and v in world coordinates.
  void drawOwnerDraw(const KvGiSelfGdiDrawable* drawable, const KvGePoint3d& origin, const KvGeVector3d& u,
                     const KvGeVector3d& v, bool axisAlignedOnly);
};
