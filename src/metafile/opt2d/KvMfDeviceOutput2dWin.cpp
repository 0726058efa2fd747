// The two-dimensional output over a classic device's output geometry: record traits and pixels go to the
// geometry's current two-dimensional player (its own, or one installed over it, such as the slide player), and the
// highlight and pen states to the geometry itself.
#include <windows.h>

#include <algorithm>
#include <span>

#include "pixels/gdi/GdiTextOut.h"
#include "pixels/gdi/RasterImageOutput.h"
#include "output/base/KvGiBaseGeometry.h"
#include "output/base/KvGsGeometryPlayer2d.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "metafile/opt2d/KvMfMetafilerOpt2d.h"
#include "metafile/base/KvMfOutput2d.h"

// The casts in drawText and gradientFill hand the metafile's own structures to GDI in place,
// without copying, and these checks stop the build when a size drifts. They compare sizes only, so
// the order and types of the fields have to be kept in step by hand.
static_assert(sizeof(KvMfGradientVertex) == sizeof(TRIVERTEX));
static_assert(sizeof(KvMfGradientTriangle) == sizeof(GRADIENT_TRIANGLE));
static_assert(sizeof(KvMfLogFont) == sizeof(LOGFONTW));

namespace {

// Holds two references and owns neither, so the geometry and the player must both outlive it. The
// player is fixed at construction: one installed on the geometry later is not picked up, and a new
// output has to be made for it.
class GeometryOutput2d final : public KvMfOutput2d {
 public:
  GeometryOutput2d(KvGiBaseGeometry& geometry, KvGsGeometryPlayer2d& player) : m_geometry(geometry), m_player(player) {}

  bool isHighlighted() const override { return m_geometry.isHighlighted(); }
  int32_t highlightStyle() const override { return m_geometry.highlightStyle(); }
  void setHighlight(bool on, int32_t style) override { m_geometry.setHighlight(on, style); }

  void setLineWeight(KvGiLineWeight lineWeight) override { m_player.setLineWeight(lineWeight); }
  void setColor(const KvCmEntityColor& color) override { m_player.setColor(color); }
  void setTransparency(const KvCmTransparency& transparency) override { m_player.setTransparency(transparency); }
  void setPlotStyle(const KvPsPlotStyleData& plotStyle) override { m_player.setPlotStyle(plotStyle); }
  // Passes on colour, line weight and transparency only. A plot style reaches the player through
  // setPlotStyle alone.
  void setTraits(const KvGiSubEntityTraitsData& traits) override {
    m_player.setColor(traits.trueColor());
    m_player.setLineWeight(traits.lineWeight());
    m_player.setTransparency(traits.transparency());
  }

  void polyline(int32_t count, const KvddPointD* points) override { m_player.drawPolyline(count, points, false); }
  void polyline(int32_t count, const KvddPoint* points) override { m_player.drawPolyline(count, points, false); }
  void polygon(int32_t count, const KvddPointD* points) override { m_player.drawPolygon(count, points, true); }
  void polygon(int32_t count, const KvddPoint* points) override { m_player.drawPolygon(count, points, true); }
  void points(int32_t count, const KvddPoint* points) override { m_player.drawPoints(count, points); }
  void segments(int32_t segmentCount, const KvddPoint* points) override {
    m_player.drawSegments(segmentCount, points);
  }
  void polyPolygon(const KvddPoint* points, const int32_t* counts, int32_t contourCount) override {
    m_player.fillPolyPolygon(points, counts, contourCount);
  }
  void textPolyPolygon(const KvddPoint* points, const int32_t* counts, int32_t contourCount) override {
    m_player.fillTextPolygons(points, counts, contourCount);
  }
  // Colour and weight travel with the call, so no setColor or setLineWeight has to come first.
  void directPolyline(int32_t count, const KvddPoint* points, const KvCmEntityColor& color,
                      KvGiLineWeight lineWeight) override {
    m_player.drawPolylineWithTraits(count, points, color, lineWeight);
  }

  bool drawsDeviceText() const override { return m_player.drawsTrueTypeText(); }
  // drawRasterImage does not repeat this test, so a caller has to ask before it sends an image.
  bool refusesRaster() const override { return m_geometry.isFastDraw(); }
  void drawText(int32_t x, int32_t y, const char16_t* characters, uint32_t count, const int32_t* steps,
                KvMfLogFont& font) override {
    static_assert(sizeof(wchar_t) == sizeof(char16_t) && sizeof(int) == sizeof(int32_t));
    // The player gets a frame to write to, but it ends with this call and nothing of it is
    // returned.
    KvGsTextFrame frame;
    // The font goes in by non-const reference over the caller's own memory, so a change made to it
    // there shows in the caller's font.
    m_player.drawText(x, y, &frame, reinterpret_cast<const wchar_t*>(characters), count,
                      reinterpret_cast<const int*>(steps), reinterpret_cast<LOGFONTW&>(font));
  }
  void gradientFill(const KvMfGradientVertex* vertices, uint32_t vertexCount, const KvMfGradientTriangle* triangles,
                    uint32_t triangleCount) override {
    // Triangles name their corners by index into the vertices: four vertices with the triangles 0,
    // 1, 2 and 0, 2, 3 fill a quadrilateral. Each index must be below vertexCount.
    m_player.gradientFill(reinterpret_cast<const TRIVERTEX*>(vertices), vertexCount,
                          reinterpret_cast<const GRADIENT_TRIANGLE*>(triangles), triangleCount);
  }
  void drawOwnerDraw(const KvGiSelfGdiDrawable* object, const KvGePoint3d& origin, const KvGeVector3d& widthEdge,
                     const KvGeVector3d& heightEdge, bool axisAlignedOnly) override {
    m_player.drawOwnerDraw(object, origin, widthEdge, heightEdge, axisAlignedOnly);
  }

  void drawRasterImage(const KvGiRasterImage* image, const KvMfRasterPlacement& placement) override {
    // Without an image or a device context the call draws nothing and reports nothing.
    if (!image || !m_player.dc())
      return;
    // Three corners fix a parallelogram, so a turned or slanted image needs no fourth: (0,0),
    // (100,0) and (0,50) imply (100,50).
    const KvddPoint corners[3] = {placement.upperLeft, placement.upperRight, placement.lowerLeft};
    // A negative count is raised to 0 before the cast, since -1 as size_t would become an enormous
    // length. The span only borrows the boundary points for the call.
    const std::span<const KvddPoint> clip(placement.boundary, size_t(std::max(placement.boundaryCount, 0)));
    // Colours are read from the player, alpha and image quality from the geometry, all at the
    // moment of drawing, so state set earlier applies.
    drawRasterImageViaService(reinterpret_cast<HDC>(m_player.dc()), image, corners, placement.values[0],
                              placement.values[1], placement.values[2], m_player.outputColor(),
                              m_player.backgroundColor(), m_geometry.transparencyAlpha(), placement.transparent, clip,
                              m_geometry.highQualityImages());
  }

  int32_t penWidth() const override { return m_geometry.penWidth(); }
  // The width is stored in the geometry and outlasts this object; a caller changing it for a while
  // can read penWidth first and put that value back.
  void setPenWidth(int32_t pixels) override { m_geometry.setPenWidth(pixels); }
  int32_t maxDeviceTextHeight() const override { return screenLogPixelsYTimes21(); }

 private:
  KvGiBaseGeometry& m_geometry;
  KvGsGeometryPlayer2d& m_player;
};

}  // namespace

// Returns null for a geometry that is not a KvGiBaseGeometry or has no player, so callers must
// test the result. A null geometry ends the same way, because dynamic_cast of null gives null.
std::unique_ptr<KvMfOutput2d> kvMfMakeDeviceOutput2d(KvGiConveyorGeometry* geometry, KvMfViewAccess&) {
  auto* output = dynamic_cast<KvGiBaseGeometry*>(geometry);
  if (!output)
    return nullptr;
  // The current player comes first, so that one installed over the geometry receives the output;
  // the geometry's own serves only when there is no current one.
  KvGsGeometryPlayer2d* player = output->currentPlayer() ? output->currentPlayer() : output->geometryPlayer();
  if (!player)
    return nullptr;
  return std::make_unique<GeometryOutput2d>(*output, *player);
}
