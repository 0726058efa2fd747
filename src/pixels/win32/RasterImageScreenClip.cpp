/*
 * Finds the visible part of a raster image by projecting its outline to device space, clipping it
 * against the viewport and carrying the remaining corners back onto the image plane. Their
 * bounding box there, in world units, yields everything else: divided by the size of a source
 * pixel it gives the source rectangle, divided by the size of a screen pixel the copy's size, and
 * mapped back to world space the new placement. Being a bounding box, it can include hidden pixels
 * when the view is rotated against the image.
 */
#include "pixels/win32/RasterImageScreenClip.h"

#include <algorithm>
#include <cmath>

#include "pixels/raster/KvddRasterFill.h"
#include "kvbase/ge/KvGeLine3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePlane.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "util/KvNumbers.h"

namespace {

// Half away from zero, clamped to the 32-bit range.
int32_t rnd(double value) { return roundToInt32(value); }

}  // namespace

KvGsRasterClipResult kvGsRasterImageScreenClip(const KvGsViewImpl* view, const KvGePoint3d& origin,
                                               const KvGeVector3d& u, const KvGeVector3d& v,
                                               const KvGiRasterImage* image, KvGePoint3d& newOrigin, KvGeVector3d& newU,
                                               KvGeVector3d& newV, KvddRect& sourceRect, KvddRect& copyRect) {
  if (!view || !image)
    return KvGsRasterClipResult::kWholeImage;
  const double w = image->pixelWidth();
  const double h = image->pixelHeight();
  const double realW = image->realPixelWidth();
  const double realH = image->realPixelHeight();

  const KvGePoint3d topLeft = origin + v * h;
  const KvGePoint3d topRight = topLeft + u * w;
  const KvGePoint3d bottomLeft = origin;
  const KvGePoint3d bottomRight = origin + u * w;
  const KvGePlane plane(topLeft, topRight, bottomLeft);
  const KvGeVector3d eye = view->position() - view->target();
  // The lines cast along eye further down would run parallel to the image plane and never meet it.
  if (eye.isPerpendicularTo(plane.normal()))
    return KvGsRasterClipResult::kNothing;  // seen edge-on

  const KvGeMatrix3d toDevice = view->worldToDeviceMatrix();
  const KvGePoint3d a = toDevice * topLeft;
  const KvGePoint3d b = toDevice * topRight;
  const KvGePoint3d c = toDevice * bottomLeft;
  const KvGePoint3d f = toDevice * bottomRight;
  // The corners go round the parallelogram; listing c before f would make the outline cross
  // itself.
  const KvddPointD outline[4] = {{a.x, a.y}, {b.x, b.y}, {f.x, f.y}, {c.x, c.y}};

  KvGePoint2d lowerLeft, upperRight;
  view->viewportDcCorners(lowerLeft, upperRight);
  // The viewport's corners may come in either order on each axis, while the clip box needs minimum
  // before maximum.
  const KvddClipBox screen = {std::min(lowerLeft.x, upperRight.x), std::min(lowerLeft.y, upperRight.y),
                              std::max(lowerLeft.x, upperRight.x), std::max(lowerLeft.y, upperRight.y)};
  KvddClipBuffers buffers;
  const std::span<const KvddPointD> clipped = kvddClipPolygon(screen, outline, buffers);
  if (clipped.empty())
    return KvGsRasterClipResult::kNothing;

  // Back to the image plane along the viewing direction, then into the image's frame: x from its left edge along
  // u, y from its top edge against v, in world units.
  KvGeMatrix3d toWorld;
  if (!toDevice.inverse(toWorld))
    return KvGsRasterClipResult::kNothing;
  // e1 runs right along the top edge and e2 down the left edge, so frame coordinates grow like the
  // columns and rows of the source rectangle.
  const KvGeVector3d e1 = (topRight - topLeft).normal();
  const KvGeVector3d e2 = (bottomLeft - topLeft).normal();
  const KvGeVector3d e3 = e1.crossProduct(e2);
  KvGeMatrix3d toFrame;
  toFrame.setToAlignCoordSys(topLeft, e1, e2, e3, KvGePoint3d::kOrigin, KvGeVector3d::kXAxis, KvGeVector3d::kYAxis,
                             KvGeVector3d::kZAxis);
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  bool met = false;
  for (const KvddPointD& corner : clipped) {
    // A clipped corner has no depth of its own. It is placed at depth 0, and the line through it
    // along eye leads to its point on the image plane.
    const KvGePoint3d q = toWorld * KvGePoint3d(corner.x, corner.y, 0.0);
    KvGePoint3d hit;
    if (!plane.intersectWith(KvGeLine3d(q, eye), hit))
      continue;
    const KvGePoint3d inFrame = toFrame * hit;
    xmin = std::min(xmin, inFrame.x);
    xmax = std::max(xmax, inFrame.x);
    ymin = std::min(ymin, inFrame.y);
    ymax = std::max(ymax, inFrame.y);
    met = true;
  }
  if (!met)
    return KvGsRasterClipResult::kNothing;

  const double worldWidth = (topRight - topLeft).length();
  const double worldHeight = (topLeft - bottomLeft).length();
  // sx and sy are world units per source pixel, ku and kv world units per device unit along the
  // same edges.
  const double sx = worldWidth / realW;
  const double sy = worldHeight / realH;
  const double ku = worldWidth / (b - a).length();
  const double kv = worldHeight / (a - c).length();

  // An image 200 units wide with 100 columns has sx = 2, so a visible span from 50 to 150 becomes
  // columns 25 to 75.
  KvddRect source = {rnd(xmin / sx), rnd(ymin / sy), rnd(xmax / sx), rnd(ymax / sy)};
  // A visible sliver still needs one source pixel.
  if (source.left == source.right) {
    // The empty range grows to the left where it can, so 40..40 becomes 39..40; at the left edge
    // 0..0 becomes 0..1 instead.
    if (source.left > 0)
      --source.left;
    else if (realW > source.right)
      ++source.right;
  }
  if (source.top == source.bottom) {
    if (source.top > 0)
      --source.top;
    else if (realH > source.bottom)
      ++source.bottom;
  }
  // The copy never has more pixels than its source. If those 200 units cover 50 device units, ku
  // is 4 and the span of 100 units needs 25 pixels, fewer than the 50 source columns; zoomed in
  // closely, the source count is the limit.
  const KvddRect copy = {0, 0, std::min(rnd(xmax / ku - xmin / ku), source.right - source.left),
                         std::min(rnd(ymax / kv - ymin / kv), source.bottom - source.top)};
  sourceRect = source;
  copyRect = copy;
  if (copy.right == 0 || copy.bottom == 0)
    return KvGsRasterClipResult::kNothing;

  KvGeMatrix3d fromFrame;
  if (!toFrame.inverse(fromFrame))
    return KvGsRasterClipResult::kNothing;
  // Frame y grows downwards, so ymax is the bottom edge and this is the lower left corner, where
  // the image's origin lies as well.
  newOrigin = fromFrame * KvGePoint3d(xmin, ymax, 0.0);
  // The vectors shrink by the visible share, because the pixel counts they are multiplied by stay
  // those of the whole image.
  newU = u * ((xmax - xmin) / worldWidth);
  newV = v * ((ymax - ymin) / worldHeight);
  return KvGsRasterClipResult::kVisiblePart;
}
