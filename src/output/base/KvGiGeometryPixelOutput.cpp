/*
 * Implements the half of the pixel face that back ends share. Colour, line weight, highlighting
 * and pen width are handed to the geometry, which holds that state, so the drawing methods here
 * read it back from there when they run. Gradient triangles, text and owner-drawn objects first
 * ask compositeAlpha whether to go through an alpha-blending helper or straight to the device
 * context; raster images pass their alpha on to the image service instead. A back end supplies
 * geometry(), dc() and the colour words, and geometry() must not return null, because it is
 * dereferenced unchecked.
 */
#include "output/base/KvGiGeometryPixelOutput.h"

#include <windows.h>

#include <cmath>

#include "pixels/gdi/GdiTextOut.h"
#include "pixels/gdi/OwnerDrawOutput.h"
#include "pixels/gdi/RasterImageOutput.h"
#include "output/base/KvGiBaseGeometry.h"
#include "output/base/KvGiOutputQueries.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

// The drawing methods below reinterpret spans of these structures as their Windows counterparts
// without copying. A change that alters a size stops the build here; the order of the members is
// not checked.
static_assert(sizeof(KvddGradientVertex) == sizeof(TRIVERTEX));
static_assert(sizeof(KvddGradientTriangle) == sizeof(GRADIENT_TRIANGLE));
static_assert(sizeof(KvddLogFont) == sizeof(LOGFONTW));
static_assert(sizeof(wchar_t) == sizeof(char16_t) && sizeof(int) == sizeof(int32_t));

namespace {

// The geometry's translucent alpha when it draws translucently now, else -1.
int32_t compositeAlpha(const KvGiBaseGeometry& geometry) {
  // Highlighted or dragged geometry is drawn directly, whatever its transparency.
  if (geometry.isHighlighted() || geometry.isDragging())
    return -1;
  const int32_t alpha = geometry.transparencyAlpha();
  // The unsigned comparison rejects negatives and 255 in one test: 128 stays 128 and 0 stays 0,
  // while -1 wraps to 4294967295 and, like the opaque 255, gives -1.
  return uint32_t(alpha) < 255u ? alpha : -1;
}

RECT toRect(const KvddRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

KvGiGeometryPixelOutput::~KvGiGeometryPixelOutput() = default;

bool KvGiGeometryPixelOutput::isDrawDragging() const { return geometry()->isDragging(); }
bool KvGiGeometryPixelOutput::isHighlighted() const { return geometry()->isHighlighted(); }
int32_t KvGiGeometryPixelOutput::highlightStyle() const { return geometry()->highlightStyle(); }
void KvGiGeometryPixelOutput::setHighlight(bool on, int32_t style) { geometry()->setHighlight(on, style); }
void KvGiGeometryPixelOutput::setColor(const KvCmEntityColor& color) { geometry()->setEntityColor(color); }
void KvGiGeometryPixelOutput::setLineWeight(KvGiLineWeight lineWeight) { geometry()->setLineWeight(lineWeight); }
void KvGiGeometryPixelOutput::setTransparency(const KvCmTransparency& transparency) {
  geometry()->setTransparency(transparency);
}
void KvGiGeometryPixelOutput::setPlotStyle(const KvPsPlotStyleData& plotStyle) { geometry()->setPlotStyle(plotStyle); }
bool KvGiGeometryPixelOutput::refusesRaster() const { return geometry()->isFastDraw(); }
int32_t KvGiGeometryPixelOutput::penWidth() const { return geometry()->penWidth(); }
void KvGiGeometryPixelOutput::setPenWidth(int32_t pixels) { geometry()->setPenWidth(pixels); }
// The same bound by which outputTrueTypeText rejects tall text: at 96 pixels per inch it is 96 *
// 21 = 2016 pixels.
int32_t KvGiGeometryPixelOutput::maxDeviceTextHeight() const { return screenLogPixelsYTimes21(); }

void KvGiGeometryPixelOutput::gradientFill(std::span<const KvddGradientVertex> vertices,
                                           std::span<const KvddGradientTriangle> triangles) {
  HDC target = reinterpret_cast<HDC>(dc());
  const auto* windowsVertices = reinterpret_cast<const TRIVERTEX*>(vertices.data());
  const auto* windowsTriangles = reinterpret_cast<const GRADIENT_TRIANGLE*>(triangles.data());
  const auto vertexCount = uint32_t(vertices.size());
  const auto triangleCount = uint32_t(triangles.size());
  const int32_t alpha = compositeAlpha(*geometry());
  if (alpha >= 0) {
    // The item carries the caller's arrays as pointers with their counts, and alphaBlendItem is
    // given the geometry's whole device rectangle as its area.
    const AlphaBlendGradientFill item(windowsVertices, vertexCount, windowsTriangles, triangleCount);
    alphaBlendItem(target, toRect(geometry()->deviceRect()), uint8_t(alpha), item);
    return;
  }
  // The casts drop const only because GradientFill takes non-const pointers. In triangle mode each
  // triangle entry holds three indices into the vertex array.
  GradientFill(target, const_cast<TRIVERTEX*>(windowsVertices), vertexCount,
               const_cast<GRADIENT_TRIANGLE*>(windowsTriangles), triangleCount, GRADIENT_FILL_TRIANGLE);
}

// The steps must be at least as many as the characters, since only the character count travels on
// with them. Text uses drawColor(), the word already combined with the exclusive-or mask, where
// raster images take outputColor().
void KvGiGeometryPixelOutput::drawText(int32_t x, int32_t y, std::span<const char16_t> characters,
                                       std::span<const int32_t> steps, KvddLogFont& font) {
  HDC target = reinterpret_cast<HDC>(dc());
  const auto* text = reinterpret_cast<const wchar_t*>(characters.data());
  const auto length = uint32_t(characters.size());
  const auto* advances = reinterpret_cast<const int*>(steps.data());
  auto& windowsFont = reinterpret_cast<LOGFONTW&>(font);
  const KvGsTextFrame frame;
  const int32_t alpha = compositeAlpha(*geometry());
  if (alpha >= 0) {
    const AlphaBlendDrawText item(x, y, text, length, advances, &windowsFont, drawColor(), backgroundColor(), &frame);
    alphaBlendItem(target, toRect(geometry()->deviceRect()), uint8_t(alpha), item);
    return;
  }
  gdiTextOut(target, x, y, &frame, text, length, advances, windowsFont, drawColor(), backgroundColor(),
             geometry()->isHighlighted(), isDrawDragging());
}

// Places the object by projecting its origin and edges to device pixels and reducing them to an
// upright rectangle, which is then drawn whole or skipped. The origin and edges are world
// coordinates here, unlike those of KvGiBaseGeometry::ownerDrawDc, which go through the
// object-to-device matrix.
void KvGiGeometryPixelOutput::drawOwnerDraw(const KvGiSelfGdiDrawable* drawable, const KvGePoint3d& origin,
                                            const KvGeVector3d& u, const KvGeVector3d& v, bool axisAlignedOnly) {
  KvGiBaseGeometry* owner = geometry();
  KvGsViewImpl* view = owner->view();
  if (owner->isFastDraw() || !owner->inViewPass() || !view)
    return;
  // Screen-only and plot-only objects: these windows are screens, so only the plot-only setting hides them here.
  constexpr int16_t kPlotOnly = 2;
  constexpr int16_t kNone = 3;
  // The setting is read at each call, so a change by the host takes effect with the next object.
  // Values 0 and 1 both go on to draw.
  const int16_t display = kvgiOutputHostSettings().ownerDrawDisplay;
  if (display == kNone || display == kPlotOnly)
    return;
  HDC target = reinterpret_cast<HDC>(dc());
  if (!target)
    return;
  const OwnerDrawPlacement placement = placeOwnerDraw(view->worldToDeviceMatrix(), origin, u, v);
  // A caller that asks for aligned placement only gets nothing when the edges are neither straight
  // nor turned.
  if (axisAlignedOnly && !placement.straight && !placement.turned)
    return;
  const KvGePoint3d& deviceOrigin = placement.origin;
  KvGeVector3d du = placement.u;
  KvGeVector3d dv = placement.v;
  // Depth is dropped so that only the extent on the screen counts; an edge seen end-on then has no
  // length and is refused below.
  du.z = 0.0;
  dv.z = 0.0;
  // A turned placement exchanges its edges, so that width is measured along v and height along u.
  // With u (0, -40) and v (30, 0) the object becomes 30 wide and 40 high.
  if (placement.turned)
    std::swap(du, dv);
  const double lengthU = std::hypot(du.x, du.y);
  const double lengthV = std::hypot(dv.x, dv.y);
  if (lengthU <= 1e-10 || lengthV <= 1e-10)
    return;
  const int32_t width = kvddRound(lengthU);
  const int32_t height = kvddRound(lengthV);
  // The corner opposite the origin; the smaller coordinates of the two give the top-left,
  // whichever way the edges point. For origin (100, 200) and the edges above it is (130, 160), so
  // left is 100 and top is 160. The sum is the same with or without the exchange.
  const double farX = deviceOrigin.x + du.x + dv.x;
  const double farY = deviceOrigin.y + du.y + dv.y;
  const int32_t left = kvddRound(std::min(deviceOrigin.x, farX));
  const int32_t top = kvddRound(std::min(deviceOrigin.y, farY));
  const KvGsDCRect screen = view->screenRect();
  // The constructor takes both x bounds before both y bounds, unlike RECT, which is filled left,
  // top, right, bottom.
  const KvGsDCRect image(left, left + width, top, top + height);
  if (!image.intersects(screen))
    return;
  const RECT clip{screen.m_min.x, screen.m_min.y, screen.m_max.x, screen.m_max.y};
  const int32_t alpha = compositeAlpha(*owner);
  if (alpha >= 0)
    drawOwnerDrawTranslucent(target, clip, view, drawable, left, top, width, height, uint8_t(alpha));
  else
    drawOwnerDrawOpaque(target, clip, view, drawable, left, top, width, height);
}

void KvGiGeometryPixelOutput::drawRasterImage(const KvGiRasterImage* image, const KvddRasterPlacement& placement) {
  if (!image || !dc())
    return;
  // The service expects upper left, upper right, lower left, the order rasterImageProc uses too.
  // The three values fill its brightness, contrast and fade arguments, and the alpha goes over
  // unfiltered, not through compositeAlpha.
  const KvddPoint corners[3] = {placement.upperLeft, placement.upperRight, placement.lowerLeft};
  const KvGiBaseGeometry& owner = *geometry();
  drawRasterImageViaService(reinterpret_cast<HDC>(dc()), image, corners, placement.values[0], placement.values[1],
                            placement.values[2], outputColor(), backgroundColor(), owner.transparencyAlpha(),
                            placement.transparent, placement.boundary, owner.highQualityImages());
}
