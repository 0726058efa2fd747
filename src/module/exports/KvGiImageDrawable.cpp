#include "module/exports/KvGiImageDrawable.h"

#include <cstring>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

KvGiImageDrawable::KvGiImageDrawable(int32_t width, int32_t height, int32_t transparent, const KvGePoint3d& position,
                                     const void* pixels)
    : m_width(width), m_height(height), m_transparent(transparent), m_position(position) {
  if (width < 1 || height < 1 || !pixels)
    return;
  // In 64 bits: a 32-bit product would wrap for large images and copy past the buffer.
  const size_t bytes = size_t(uint32_t(width)) * size_t(uint32_t(height)) * 4u;
  m_pixels = std::make_unique<uint8_t[]>(bytes);
  std::memcpy(m_pixels.get(), pixels, bytes);
}

uint32_t KvGiImageDrawable::subSetAttributes(KvGiSubEntityTraits*) const { return 1; }

void KvGiImageDrawable::subViewportDraw(KvGiViewportDraw* viewportDraw) const {
  if (!m_pixels || !viewportDraw)
    return;
  KvGePoint2d density;
  const KvGePoint3d origin;
  viewportDraw->viewport().getNumPixelsInUnitSquare(&origin, density, true);
  const double s = density.x != 0.0 ? 1.0 / density.x : 1.0;
  auto image = KvRxObjectImpl<KvGiRasterImageBGRA32>::createObject(reinterpret_cast<const uint32_t*>(m_pixels.get()),
                                                                   uint32_t(m_width), uint32_t(m_height));
  // The base library's images run from their bottom row up v: the first row at the stored position means the image
  // starts height pixels below it. World coordinates: one pixel is s drawing units.
  const KvGePoint3d bottomLeft = m_position - KvGeVector3d(0, s * m_height, 0);
  viewportDraw->geometry().image(bottomLeft, KvGeVector3d(s, 0, 0), KvGeVector3d(0, s, 0), image.get(), nullptr, 0,
                                 m_transparent != 0, 50.0, 50.0, 0.0);
}
