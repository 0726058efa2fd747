// Raster images of the output geometries: placed by three rounded corners and clipped by their boundary, both in
// device pixels, and drawn through the device context of the geometry's own pixel face.
#include <windows.h>

#include <vector>

#include "pixels/gdi/RasterImageOutput.h"
#include "output/base/KvGiBaseGeometry.h"
#include "output/base/KvGiGeometryPixelOutput.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"

namespace {

// Axes this short draw nothing.
constexpr double kMinAxisLength = 1e-10;

KvddPoint rounded(const KvGePoint3d& p) { return {kvddRound(p.x), kvddRound(p.y)}; }

// The boundary (image pixels, rows counted down from the top-left corner) as a closed device polygon: none for
// fewer than two points, a rectangle for two, else the points closed when the last does not round onto the first.
// Each point is moved to its pixel's centre before it is mapped.
std::vector<KvddPoint> clipPolygon(const KvGeMatrix3d& imageToDevice, const KvGePoint2d* boundary, uint32_t count) {
  std::vector<KvGePoint2d> points;
  if (!boundary || count < 2)
    return {};
  if (count == 2) {
    const KvGePoint2d a = boundary[0], b = boundary[1];
    points = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}, {a.x, a.y}};
  } else {
    points.assign(boundary, boundary + count);
  }
  std::vector<KvddPoint> out;
  out.reserve(points.size() + 1);
  for (const KvGePoint2d& p : points)
    out.push_back(rounded(imageToDevice * KvGePoint3d(p.x + 0.5, p.y + 0.5, 0.0)));
  if (count > 2 && (out.back().x != out.front().x || out.back().y != out.front().y))
    out.push_back(out.front());
  return out;
}

}  // namespace

void KvGiBaseGeometry::rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                       const KvGiRasterImage* image, const KvGePoint2d* boundary,
                                       uint32_t boundaryCount, bool transparent, double brightness, double contrast,
                                       double fade) {
  if (!image || !view())
    return;
  KvGiGeometryPixelOutput* output = ownPixelOutput();
  if (!output) {
    KvGiGeometrySimplifier::rasterImageProc(origin, u, v, image, boundary, boundaryCount, transparent, brightness,
                                            contrast, fade);
    return;
  }
  if (isFastDraw() || !output->dc())
    return;
  const uint32_t width = image->pixelWidth(), height = image->pixelHeight();
  if (width == 0 || height == 0 || u.length() <= kMinAxisLength || v.length() <= kMinAxisLength)
    return;
  const KvGePoint3d topLeft = origin + v * double(height);
  const KvGePoint3d topRight = topLeft + u * double(width);
  const KvddPoint corners[3] = {rounded(topLeft), rounded(topRight), rounded(origin)};
  KvGeMatrix3d imageToDevice;
  imageToDevice.setCoordSystem(topLeft, u, -v, u.crossProduct(v));
  const std::vector<KvddPoint> clip = clipPolygon(imageToDevice, boundary, boundaryCount);
  drawRasterImageViaService(reinterpret_cast<HDC>(output->dc()), image, corners, brightness, contrast, fade,
                            output->outputColor(), output->backgroundColor(), transparencyAlpha(), transparent, clip,
                            highQualityImages());
}
