// The records of pictures: raster images, kept by a clone of the image with their boundary in image pixels, and
// owner-drawn objects, which render themselves once into a raster image at their first playback and replay that.
#pragma once

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "metafile/records3d/KvMfGeoRecord3d.h"
#include "util/KvVector.h"

class KvGiSelfGdiDrawable;

class KvMfRasterImageRecord3d : public KvMfGeometryRecord3d {
 public:
  // The boundary: none gives the image's rectangle outset by half a pixel, two points the axis-aligned rectangle
  // they span, more the given outline.
  KvMfRasterImageRecord3d(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                          const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                          bool transparent, double brightness, double contrast, double fade);
  bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) override;
  const KvGiRasterImage* image() const { return m_image.get(); }
  std::span<const KvGePoint2d> boundary() const { return m_boundary.span(); }

 private:
  KvGePoint3d m_origin;
  KvGeVector3d m_u;
  KvGeVector3d m_v;
  KvSmartPtr<KvGiRasterImage> m_image;
  KvVector<KvGePoint2d> m_boundary;
  bool m_transparent;
  double m_brightness;
  double m_contrast;
  double m_fade;
};

// An owner-drawn object (not owned) spanning origin, origin + u and origin + v.
class KvMfeOwnerDrawRecord3d : public KvMfGeoRecord3d {
 public:
  KvMfeOwnerDrawRecord3d(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                         const KvGiSelfGdiDrawable* object)
      : m_object(object), m_origin(origin), m_u(u), m_v(v) {}
  bool isGeometry() const override { return true; }
  bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) override;
  // Owner-drawn objects are skipped while the device draws fast.
  bool playShortcut(KvMfGeoRecordPlayer3d& player) override;
  const KvGiRasterImage* image() const { return m_image.get(); }

 private:
  const KvGiSelfGdiDrawable* m_object;
  KvGePoint3d m_origin;
  KvGeVector3d m_u;
  KvGeVector3d m_v;
  KvSmartPtr<KvGiRasterImage> m_image;
  bool m_renderNeeded = true;
};

// The bitmap an owner-drawn object of sides u and v is rendered into: 1000 pixels along the longer side, the other
// in proportion (nearest, ties to even); width along u.
struct KvMfOwnerDrawBitmapSize {
  uint32_t width = 0;
  uint32_t height = 0;
};
KvMfOwnerDrawBitmapSize kvmfOwnerDrawBitmapSize(const KvGeVector3d& u, const KvGeVector3d& v);

// Renders an owner-drawn object into a new image of the given size; null when it cannot be rendered. Drawing needs
// a device context, so only the Windows leg renders.
KvSmartPtr<KvGiRasterImage> kvmfRenderOwnerDrawBitmap(const KvGiSelfGdiDrawable& object, void* viewportDraw,
                                                      const KvMfOwnerDrawBitmapSize& size);
// Renders the object into an image whose pixel grid spans the parallelogram, first row at the top: origin, u and v
// are updated to the image's placement. u and v are swapped first when u lies along the y axis and v along x.
KvSmartPtr<KvGiRasterImage> kvmfRenderOwnerDrawToRasterImage(const KvGiSelfGdiDrawable* object, void* viewportDraw,
                                                             KvGePoint3d& origin, KvGeVector3d& u, KvGeVector3d& v);
