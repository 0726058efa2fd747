// The output geometry of every classic view window: it turns each primitive, trait and text run into calls on the
// surface render of its window device's draw device (the software wrap-up render of the 32-bit DIB device, or a GDI
// render), and draws the window's viewport furniture: clears, tiled and paper-space borders, the active-viewport
// mark, splitter handles and crossings, tracking splitter bars and the special-mode frames. Coordinates are device
// pixels, rounded ties to even; colours are 0x00BBGGRR words.
//
// Index: KvGiSelfDrawPixelOutput; pass and viewport brackets; output state; primitives; text; furniture.
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "output/base/KvGiBaseGeometry.h"
#include "output/base/KvGiGeometryPixelOutput.h"
#include "output/base/KvGiOutputQueries.h"
#include "output/base/KvGsDeviceGeometry.h"

class KvGiSelfDrawGeometry;
class KvGsViewImpl;

// "ClearDrawCallback": clears a viewport rectangle in place of (or besides) the plain fill; answers whether it
// cleared. "DrawCallback" says when it runs: 0 never, above 0 after the fill, below 0 in place of it.
using KvGsClearDrawCallback = bool (*)(HDC dc, const RECT& rect, COLORREF color, KvGsViewImpl* view);

// What the geometry asks of the self-draw device it draws for: the draw device, the viewport-clear callback and
// when it runs, and the device's size.
class KvGiSelfDrawOutputDevice : public KvGiOutputDevice {
 public:
  virtual KvddDrawDevice* drawDevice() const = 0;
  virtual KvGsClearDrawCallback clearCallback() const = 0;
  virtual int32_t drawCallbackMode() const = 0;
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
};
class KvddDrawDevice;

// The geometry's device-pixel face: played records go straight to the geometry's render, floating points as they are.
class KvGiSelfDrawPixelOutput final : public KvGiGeometryPixelOutput {
 public:
  explicit KvGiSelfDrawPixelOutput(KvGiSelfDrawGeometry& owner) : m_owner(owner) {}

  KvGiBaseGeometry* geometry() const override;
  void polyline(std::span<const KvddPoint> points) override;
  void polyline(std::span<const KvddPointD> points) override;
  void polygon(std::span<const KvddPoint> points) override;
  void polygon(std::span<const KvddPointD> points) override;
  void points(std::span<const KvddPoint> points) override;
  void points(std::span<const KvddPointD> points) override;
  void segments(std::span<const KvddPoint> points) override;
  void segments(std::span<const KvddPointD> points) override;
  void polyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) override;
  void polyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                         KvddFillRule rule) override;
  KvddDeviceContext dc() const override;
  KvddColor outputColor() const override;
  KvddColor drawColor() const override;
  KvddColor backgroundColor() const override;

 private:
  KvGiSelfDrawGeometry& m_owner;
};

class KvGiSelfDrawGeometry : public KvGiBaseGeometry, public KvGsDeviceGeometry {
 public:
  KvGiSelfDrawGeometry();
  ~KvGiSelfDrawGeometry() override;

  // KvGsDeviceGeometry: the classic device's pass on its window device, its output rectangle and palette.
  void setupForPass(KvGsBaseDevice* device, KvGiOutputDevice* outputDevice) override;
  void endPass() override { endView(); }
  void setDeviceRect(const KvGsDCRect& rect) override;
  void setDevicePalette(std::span<const uint32_t> palette) override;

  virtual void drawRectOutline(const KvddRect& rect, int32_t penWidth, KvddColor color);
  static int32_t mapPlotLinetype(int16_t linetype);
  static int32_t mapLineEndStyle(int32_t endStyle);
  static int32_t mapLineJoinStyle(int32_t joinStyle);
  static int32_t mapFillStyle(int32_t fillStyle);

  void setupForView(KvGsBaseVectorizeDevice* device, KvGiOutputDevice* outputDevice) override;
  void endView() override;
  void beginViewport(KvGsViewImpl* view, bool clearScreen, bool frame) override;

  void drawViewportFrame(KvGsViewImpl* view, bool paperSpace) override;
  void drawTrackingSplitter(const KvddRect& first, const KvddRect& second, KvddColor color, bool thick) override;
  void drawTrackingSplitter(const KvddRect& rect, KvddColor color, bool thick) override;
  void resetBorderInfo() override;
  void addViewportBorderInfo(KvGsViewImpl* view) override;
  void setCompareDrawBorder(bool on) override { m_compareDrawBorder = on; }

  void pushClipRect(const KvddPoint& first, const KvddPoint& second) override;
  void pushClipPolygons(std::span<const KvddPoint> points, std::span<const int32_t> counts) override;
  void popClip() override;

  void setupTextGlyphs(const KvGeVector3d& direction, const KvGeVector3d& up) override;
  void endText() override;

  void setOutputColor(KvddColor color) override;
  KvddColor outputColor() const override { return m_outputColor; }
  void setPenWidth(int32_t pixels) override;
  int32_t penWidth() const override { return m_penWidth; }
  void setFillOn(bool on) override { m_fillOn = on; }
  bool isFillOn() const override { return m_fillOn; }
  void setTransparencyAlpha(int32_t alpha) override;
  int32_t transparencyAlpha() const override { return m_transparencyAlpha; }
  void applyPlotStyle(const KvPsPlotStyleData& plotStyle) override;
  KvddColor backgroundColor() const override { return m_backgroundColor; }
  void setDrawMode() override;
  void applyHighlightStyle() override;
  KvGiGeometryPixelOutput* ownPixelOutput() override { return &m_pixelOutput; }

  // Primitives in device pixels.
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
  void polylineOut(uint32_t pointCount, const KvGePoint3d* points) override;
  void polylineOut(uint32_t pointCount, const int32_t* vertexIndices) override;
  void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr) override;
  void triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) override;
  void meshFaceOut(const int32_t* quad, const KvGeVector3d* normal) override;
  void shellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal) override;
  // A face with holes that crosses itself too often to be tessellated goes to the render whole, by the odd rule;
  // gradients need their triangles.
  bool fillsLoopsDirectly() const override { return !m_collectingGradients; }
  void filledLoopsOut(std::span<const std::vector<uint32_t>> loops, const KvGeVector3d* normal) override;
  // In fill-exclusive-or mode, an extrusion that leaves the screen plane is drawn as a surface.
  bool generateExtrusionData(const KvGeVector3d* extrusion) const;

  // The pass state the device-pixel face and tests read.
  KvddSurfaceRender* render() const { return m_render; }
  KvddDeviceContext drawDC() const {
    if (m_render)
      m_render->flushPending();
    return m_drawDC;
  }
  KvddColor xorMask() const { return m_xorMask; }
  const std::vector<KvddPoint>& crossings() const { return m_crossings; }

 protected:
  void prepareFontText() override;

 private:
  // A construction line or a ray cut to the visible rectangle, drawn as one segment.
  void infiniteLineOut(const KvGePoint3d& first, const KvGePoint3d& second, bool ray);
  friend class KvGiSelfDrawPixelOutput;
  using Edge = std::tuple<int32_t, int32_t, int32_t>;  // the fixed coordinate, then the span's two ends

  // The render state for a fill (exclusive-or) or for lines and outlines (copy), in fill-exclusive-or mode only.
  void switchForFill();
  void switchForLines();
  void switchRop(KvddRasterMode mode, KvddColor mask);
  const std::vector<KvddPoint>& roundInto(uint32_t count, const KvGePoint3d* points);
  const std::vector<KvddPoint>& roundIndexed(uint32_t count, const int32_t* indices);
  void drawPixelLine(std::span<const KvddPoint> points);
  // Fills the polygon that the last rounding left, in doubles when it reached beyond integer pixels.
  void fillRounded();
  bool collectsGradients(const KvGiVertexData* vertexData) const;
  void flushGradients();
  void drawTiledFrame(KvGsViewImpl& view);
  void drawPaperFrame(KvGsViewImpl& view);
  void drawSplitterHandles(const KvGsDCRect& rect);
  void drawHandle(int32_t x, int32_t y, int32_t direction, bool vertical);
  void drawCrossings();
  void drawClosedRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  int32_t deviceWidth() const;
  int32_t deviceHeight() const;

  KvGiSelfDrawOutputDevice* m_outputDevice = nullptr;
  KvddDrawDevice* m_drawDevice = nullptr;
  KvddSurfaceRender* m_render = nullptr;
  KvddDeviceContext m_drawDC = nullptr;
  bool m_gradientFillAvailable = false;
  std::vector<KvddPoint> m_pointBuffer;
  // The last rounded points as doubles, kept when one of them lay beyond integer reach (m_roundedFar).
  std::vector<KvddPointD> m_farBuffer;
  bool m_roundedFar = false;
  bool m_fillOn = false;
  bool m_savedFillOn = false;
  int32_t m_penWidth = 0;
  int32_t m_transparencyAlpha = kKvddOpaque;
  KvddColor m_backgroundColor = 0;
  KvddColor m_outputColor = 0;
  KvddColor m_xorMask = 0;
  bool m_compareDrawBorder = false;
  std::vector<TRIVERTEX> m_gradientVertices;
  std::vector<GRADIENT_TRIANGLE> m_gradientTriangles;
  bool m_collectingGradients = false;
  KvGiSelfDrawPixelOutput m_pixelOutput;
  std::set<Edge> m_horizontalBorders;
  std::set<Edge> m_verticalBorders;
  std::vector<KvddPoint> m_crossings;
  bool m_crossingsValid = false;
};
