// The output geometry of the GDI devices: it turns every primitive, trait and text run into GDI calls on the device
// context of its GDI device (a window's back buffer, a bitmap, or a metafile context). Pens and brushes are chosen
// lazily and kept in small caches; wide lines are geometric pens; highlighted wide lines get a second, dotted pass
// and highlighted fills a stipple; translucent fills go through AlphaBlend; Gouraud-shaded shells and meshes become
// one GradientFill each, or on metafile contexts a picture written back as rectangles of one colour. Coordinates are
// device pixels, rounded ties to even; colours are 0x00BBGGRR words.
//
// Index: KvGiGDIPixelOutput; pass and viewport brackets; output state; pixel primitives; simplifier outputs;
// shading; text.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "pixels/gdi/KvddGdiCaches.h"
#include "output/base/KvGiBaseGeometry.h"
#include "output/base/KvGiGeometryPixelOutput.h"
#include "output/base/KvGiOutputQueries.h"
#include "output/base/KvGsDeviceGeometry.h"

class KvGiGDIGeometry;

// What the geometry asks of the GDI device it draws for: the context that drawing goes to now and its size.
class KvGiGDIOutputDevice : public KvGiOutputDevice {
 public:
  virtual HDC drawDC() const = 0;
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
};

// The geometry's device-pixel face: played records reach the geometry's pixel primitives; floating pixels are rounded
// first.
struct KvddClipBox;

class KvGiGDIPixelOutput final : public KvGiGeometryPixelOutput {
 public:
  explicit KvGiGDIPixelOutput(KvGiGDIGeometry& owner) : m_owner(owner) {}

  KvGiBaseGeometry* geometry() const override;
  using KvddPixelOutput2d::points;
  using KvddPixelOutput2d::polygon;
  using KvddPixelOutput2d::polyline;
  using KvddPixelOutput2d::segments;
  void polyline(std::span<const KvddPoint> points) override;
  void polygon(std::span<const KvddPoint> points) override;
  void points(std::span<const KvddPoint> points) override;
  void segments(std::span<const KvddPoint> points) override;
  // Floating pixels far off the device are clipped in doubles before they are rounded.
  void polyline(std::span<const KvddPointD> points) override;
  void polygon(std::span<const KvddPointD> points) override;
  void segments(std::span<const KvddPointD> points) override;
  void polyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) override;
  void polyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                         KvddFillRule rule) override;
  KvddDeviceContext dc() const override;
  KvddColor outputColor() const override;
  KvddColor drawColor() const override;
  KvddColor backgroundColor() const override;

 private:
  KvGiGDIGeometry& m_owner;
};

class KvGiGDIGeometry : public KvGiBaseGeometry, public KvGsDeviceGeometry {
 public:
  // The raster operations the geometry uses (SetROP2 values).
  enum class Rop2 : int32_t { kCopyPen = R2_COPYPEN, kXorPen = R2_XORPEN };

  KvGiGDIGeometry();
  ~KvGiGDIGeometry() override;
  KvGiGDIGeometry(const KvGiGDIGeometry&) = delete;
  KvGiGDIGeometry& operator=(const KvGiGDIGeometry&) = delete;

  // KvGsDeviceGeometry: the classic device's pass on its GDI device, its output rectangle and palette.
  void setupForPass(KvGsBaseDevice* device, KvGiOutputDevice* outputDevice) override;
  void endPass() override { endView(); }
  void setDeviceRect(const KvGsDCRect& rect) override;
  void setDevicePalette(std::span<const uint32_t> palette) override;

  void setupForView(KvGsBaseVectorizeDevice* device, KvGiOutputDevice* outputDevice) override;
  void endView() override;
  void beginViewport(KvGsViewImpl* view, bool clearScreen, bool frame) override;
  void resetTraits() override;

  // Clip rectangle corners: the lower-left and upper-right device points.
  void pushClipRect(const KvddPoint& lowerLeft, const KvddPoint& upperRight) override;
  void pushClipPolygons(std::span<const KvddPoint> points, std::span<const int32_t> counts) override;
  void popClip() override;

  void setupTextGlyphs(const KvGeVector3d& direction, const KvGeVector3d& up) override;
  void endText() override;

  void setOutputColor(KvddColor color) override;
  KvddColor outputColor() const override { return m_outputColor; }
  void setPenWidth(int32_t pixels) override;
  int32_t penWidth() const override { return m_penWidth; }
  void setFillOn(bool on) override;
  bool isFillOn() const override { return m_fillMode; }
  void setTransparencyAlpha(int32_t alpha) override;
  int32_t transparencyAlpha() const override { return m_transparencyAlpha; }
  KvddColor backgroundColor() const override { return m_backgroundColor; }
  void setDrawMode() override;
  void applyHighlightStyle() override;
  KvGiGeometryPixelOutput* ownPixelOutput() override { return &m_pixelOutput; }

  // Simplifier outputs, in device pixels.
  void polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr,
                    const KvGeVector3d* extrusion = nullptr, KvGsMarker baseMarker = kKvGiNoMarker) override;
  using KvGiGeometrySimplifier::polylineProc;
  void xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) override;
  void rayProc(const KvGePoint3d& base, const KvGePoint3d& through) override;
  void meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
                 const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                   const wchar_t* message, uint32_t length, const double* advances, const KvGiTextStyle& style,
                   double width, double height) override;
  void ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                       const int32_t* faceList, const uint8_t* curveTypes, const KvGiFaceData* faceData) override;
  void polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) override;
  void polylineOut(uint32_t pointCount, const int32_t* vertexIndices) override;
  void polylineOut(uint32_t pointCount, const KvGePoint3d* points) override;
  void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr) override;
  void meshFaceOut(const int32_t* quad, const KvGeVector3d* normal) override;
  void shellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal) override;
  void triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) override;

  // Pixel primitives, shared by the simplifier outputs and the device-pixel face.
  void drawPoint(const POINT& point);
  void drawLine(const POINT& from, const POINT& to);
  void drawPolyline(int32_t count, const POINT* points, bool closed);
  void drawPolygon(int32_t count, const POINT* points, bool filled);
  void drawPoints(int32_t count, const POINT* points);
  void drawSegments(int32_t segmentCount, const POINT* points);
  // The parts as one filled area by the rule (glyph outlines take the nonzero rule).
  void fillPolygonSet(const POINT* points, const int32_t* counts, int32_t partCount,
                      KvddFillRule rule = KvddFillRule::kNonZero);
  // The same from floating pixels; parts that reach far off the device are clipped to farBox before rounding.
  void fillPolygonSet(std::span<const KvddPointD> points, std::span<const int32_t> counts, KvddFillRule rule);

  // Writes a top-down 32-bit DIB (pixels bytes blue, green, red, unused) to dc as rectangles of one colour, skipping
  // pixels of `skip` (0x00BBGGRR). The DIB covers the target rectangle (left, top, width, height) and is stretched
  // over it when smaller. The pixels are overwritten with `skip` as they are taken.
  static void dibToRectangles(HDC dc, int32_t left, int32_t top, int32_t width, int32_t height, uint32_t* pixels,
                              int32_t dibWidth, int32_t dibHeight, KvddColor skip);

  // The pass state the device-pixel face and tests read.
  HDC dc() const { return m_dc; }
  KvddColor drawColor() const { return m_outputColor ^ m_xorMask; }
  KvddColor xorMask() const { return m_xorMask; }
  Rop2 rop2() const { return m_rop2; }
  bool isMetafile() const { return m_drawEverySize; }
  std::vector<POINT>& pointBuffer() { return m_pointBuffer; }

 private:
  // A construction line or a ray cut to the visible rectangle, drawn as one segment.
  void infiniteLineOut(const KvGePoint3d& first, const KvGePoint3d& second, bool ray);
  // Faces whose loops cross each other at least as often as they have edges (and have more than 256 of them) crowd
  // the rows of GDI's polygon fill, whose work grows with the square of a row's edges. Such loops are drawn as one
  // PolyPolygon in ALTERNATE mode would draw them with the selected pen and brush, but filled by the odd rule through
  // a mask; false, drawing nothing, where GDI must draw them (a metafile, an exclusive-or outline of a wide pen).
  static bool crossesTooOften(const POINT* points, std::span<const INT> counts);
  bool drawThroughMask(const POINT* points, std::span<const INT> counts);
  // A filled face of a shell: through the mask when it crosses itself too often, with the outline drawPolygon gives.
  bool fillCrowdedFace(const POINT* points, std::span<const INT> counts);
  // Such loops in the output colour blended with the translucency alpha over what lies beneath.
  void blendCrowdedFace(const POINT* points, std::span<const INT> counts, bool outlined);
  friend class KvGiGDIPixelOutput;

  void applyPenAndBrush(bool penOnly = false);
  void invalidatePenAndBrush() { m_penValid = m_brushValid = false; }
  HPEN selectedPen() const;
  HBRUSH selectedBrush() const;
  void drawLastPixel(const POINT& point);
  template <class Draw>
  void withDottedPass(Draw draw);
  void polylineRaw(int32_t count, const POINT* points, bool closed);
  void fillWithoutOutline(const std::function<void()>& fill);
  const POINT* roundInto(uint32_t count, const KvGePoint3d* points);
  const POINT* roundIndexed(uint32_t count, const int32_t* indices);
  // Draws a polyline or polygon (by points or by vertex indices) that reaches beyond what GDI takes, clipped in
  // doubles first; false, drawing nothing, when all of it lies within reach.
  bool drawFar(uint32_t count, const KvGePoint3d* points, const int32_t* indices, bool polygon);
  // The same for device pixels in doubles; a polygon is filled when `fill` says so.
  bool drawFarPixels(std::span<const KvddPointD> pixels, bool polygon, bool fill);
  bool drawFarPixels(std::span<const KvddPoint> pixels, bool polygon, bool fill);
  static bool withinReach(std::span<const KvddPoint> pixels);
  KvddClipBox farBox() const;

  bool collectsShading(const KvGiVertexData* vertexData) const;
  void collectShading(uint32_t vertexCount, const KvGePoint3d* vertices, const KvGiVertexData& vertexData);
  void flushShading();
  void shadeIntoMetafile();

  std::vector<POINT> m_pointBuffer;
  bool m_gradientAvailable = false;
  KvddGdiPenCache m_penCache;
  KvddGdiBrushCache m_brushCache;
  bool m_penValid = false;
  bool m_brushValid = false;
  int32_t m_savedDc = -1;
  std::vector<int32_t> m_clipStack;
  int32_t m_savedPenWidth = 0;
  bool m_savedFillMode = false;
  KvGiGDIOutputDevice* m_gdiDevice = nullptr;
  HDC m_dc = nullptr;
  KvddColor m_backgroundColor = 0;
  KvddColor m_outputColor = 0;
  KvddColor m_xorMask = 0;
  int32_t m_penWidth = 1;
  bool m_fillMode = false;
  Rop2 m_rop2 = Rop2::kCopyPen;
  int32_t m_transparencyAlpha = kKvddOpaque;
  std::vector<GRADIENT_TRIANGLE> m_gradientTriangles;
  std::vector<TRIVERTEX> m_gradientVertices;
  bool m_collectingShading = false;
  KvGiGDIPixelOutput m_pixelOutput;
};
