/*
 * Keeps pictures for replay as raster images placed by an origin and two vectors. A raster record
 * clones its image and settles its boundary when it is built, so its playback only passes stored
 * values on. An owner-drawn record starts with the object's parallelogram and turns it into an
 * image on the first play that has a context. That step rewrites the record's origin and vectors
 * from whole sides to single pixel steps, so it must run only once.
 */
#include "metafile/records3d/KvMfImageRecords3d.h"

#include <algorithm>
#include <cmath>

#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "kvbase/rx/basics/KvError.h"
#include "metafile/play3d/KvMfGeoRecordPlayer3d.h"
#include "metafile/play3d/KvMfPlayContext3d.h"

namespace {

constexpr double kOwnerDrawLongSide = 1000.0;
constexpr double kHalfPixel = 0.5;

// The clone's reference is taken over, not added to. A clone that is not a raster image throws,
// and the exception leaves the record's constructor.
KvSmartPtr<KvGiRasterImage> keptImage(const KvGiRasterImage* image) {
  if (!image)
    return {};
  KvRxObjectPtr clone(image->clone(), kKvRxObjAttach);
  // An image class that cannot copy itself is kept by reference.
  if (!clone)
    return KvSmartPtr<KvGiRasterImage>(image);
  KvSmartPtr<KvGiRasterImage> kept = KvSmartPtr<KvGiRasterImage>::cast(clone.get());
  if (!kept)
    throw KvError_NotThatKindOfClass();
  return kept;
}

}  // namespace

KvMfRasterImageRecord3d::KvMfRasterImageRecord3d(const KvGePoint3d& origin, const KvGeVector3d& u,
                                                 const KvGeVector3d& v, const KvGiRasterImage* image,
                                                 const KvGePoint2d* boundary, uint32_t boundaryCount, bool transparent,
                                                 double brightness, double contrast, double fade)
    : m_origin(origin),
      m_u(u),
      m_v(v),
      m_image(keptImage(image)),
      m_transparent(transparent),
      m_brightness(brightness),
      m_contrast(contrast),
      m_fade(fade) {
  // A null boundary counts as none whatever the count says. Without an image either, the boundary
  // stays empty and play passes null.
  if (!boundary)
    boundaryCount = 0;
  if (boundaryCount == 0 && m_image) {
    const double w = m_image->pixelWidth();
    const double h = m_image->pixelHeight();
    // A 100 by 50 image gives corners from (-0.5, -0.5) to (99.5, 49.5).
    for (const KvGePoint2d& p : {KvGePoint2d(-kHalfPixel, -kHalfPixel), KvGePoint2d(-kHalfPixel, h - kHalfPixel),
                                 KvGePoint2d(w - kHalfPixel, h - kHalfPixel), KvGePoint2d(w - kHalfPixel, -kHalfPixel)})
      m_boundary.append(p);
  } else if (boundaryCount == 2) {
    const KvGePoint2d a = boundary[0];
    const KvGePoint2d b = boundary[1];
    // Points (10,20) and (30,60) become (10,20), (10,60), (30,60), (30,20), going round the
    // rectangle.
    for (const KvGePoint2d& p : {a, KvGePoint2d(a.x, b.y), b, KvGePoint2d(b.x, a.y)})
      m_boundary.append(p);
  } else {
    for (uint32_t i = 0; i < boundaryCount; ++i)
      m_boundary.append(boundary[i]);
  }
}

bool KvMfRasterImageRecord3d::play(KvGiConveyorGeometry& geometry, KvGiConveyorContext*) {
  geometry.rasterImageProc(m_origin, m_u, m_v, m_image.get(), m_boundary.isEmpty() ? nullptr : m_boundary.data(),
                           static_cast<uint32_t>(m_boundary.size()), m_transparent, m_brightness, m_contrast, m_fade);
  return true;
}

// True tells playThrough that the record is dealt with, so nothing is drawn. Picking does not ask
// for the shortcut and still plays the image.
bool KvMfeOwnerDrawRecord3d::playShortcut(KvMfGeoRecordPlayer3d& player) { return player.isFastDraw(); }

bool KvMfeOwnerDrawRecord3d::play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) {
  if (kvmfOwnerDrawDisplay() == kKvMfOwnerDrawHidden)
    return false;
  // The flag is cleared even when rendering gives no image, so a failed object is not tried again.
  // A play without a context leaves it set for a later one.
  if (m_renderNeeded && context) {
    auto* viewportDraw = dynamic_cast<KvGiViewportDraw_*>(&context->subEntityTraits());
    m_image = kvmfRenderOwnerDrawToRasterImage(m_object, viewportDraw, m_origin, m_u, m_v);
    m_renderNeeded = false;
  }
  if (!m_image)
    return false;
  geometry.rasterImageProc(m_origin, m_u, m_v, m_image.get(), nullptr, 0, false, 50.0, 50.0, 0.0);
  return true;
}

KvMfOwnerDrawBitmapSize kvmfOwnerDrawBitmapSize(const KvGeVector3d& u, const KvGeVector3d& v) {
  const double lu = u.length();
  const double lv = v.length();
  KvMfOwnerDrawBitmapSize size;
  // Written as a negated comparison so that a NaN length is turned away too. The size stays 0 by
  // 0, which the caller takes as nothing to render.
  if (!(lu > 0.0) || !(lv > 0.0))
    return size;
  const double longer = std::max(lu, lv);
  // Sides of 4 and 3 give 1000 by 750. A side shorter than about 1/2000 of the other rounds to 0
  // pixels.
  const auto side = [&](double length) {
    return static_cast<uint32_t>(std::nearbyint(kOwnerDrawLongSide * length / longer));
  };
  size.width = side(lu);
  size.height = side(lv);
  return size;
}

KvSmartPtr<KvGiRasterImage> kvmfRenderOwnerDrawToRasterImage(const KvGiSelfGdiDrawable* object, void* viewportDraw,
                                                             KvGePoint3d& origin, KvGeVector3d& u, KvGeVector3d& v) {
  if (!object)
    return {};
  if (u.isParallelTo(KvGeVector3d::kYAxis) && v.isParallelTo(KvGeVector3d::kXAxis))
    std::swap(u, v);
  const KvMfOwnerDrawBitmapSize size = kvmfOwnerDrawBitmapSize(u, v);
  if (size.width == 0 || size.height == 0)
    return {};
  KvSmartPtr<KvGiRasterImage> image = kvmfRenderOwnerDrawBitmap(*object, viewportDraw, size);
  if (!image)
    return {};
  image->changeImageSource(KvGiRasterImage::ImageSource::kFromFile);
  // The origin moves to the far end of v and v is reversed, so rows run downwards from the top.
  // With sides 4 and 3, u shrinks to 4/1000 and v to -3/750, both 0.004 long per pixel.
  origin += v;
  u = u * (1.0 / size.width);
  v = v * (-1.0 / size.height);
  return image;
}
