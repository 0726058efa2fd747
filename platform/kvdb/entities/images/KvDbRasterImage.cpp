/*
 * Holds the placement, clipping and display values of an image and decodes its file on demand.
 * Drawing asks image() for the pixels and falls back to an outline if there are none. The mutex
 * covers the load and its cached result, including a failed one, and setImageFile discards that
 * result under the same lock.
 */
#include "kvdb/entities/images/KvDbRasterImage.h"

#include <cmath>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"

KVRX_DEFINE_MEMBERS(KvDbRasterImage, KvDbEntity, nullptr)

namespace {

bool isFiniteVector(const KvGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

Kvix::ErrorStatus KvDbRasterImage::setImageFile(std::wstring path) {
  assertWriteEnabled();
  std::lock_guard lock(m_imageMutex);
  m_file = std::move(path);
  m_imageLoaded = false;
  m_image = nullptr;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbRasterImage::setOrientation(const KvGePoint3d& origin, const KvGeVector3d& u,
                                                  const KvGeVector3d& v) {
  assertWriteEnabled();
  // Parallel or zero vectors would span no area to show the image on.
  if (!isFiniteVector(origin.asVector()) || !isFiniteVector(u) || !isFiniteVector(v) || u.isZeroLength() ||
      v.isZeroLength() || u.isParallelTo(v))
    return Kvix::eInvalidInput;
  m_origin = origin;
  m_u = u;
  m_v = v;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbRasterImage::setClipBoundary(std::vector<KvGePoint2d> boundary) {
  assertWriteEnabled();
  // One point encloses nothing; none means no clipping and two mean a rectangle.
  if (boundary.size() == 1)
    return Kvix::eInvalidInput;
  for (const KvGePoint2d& p : boundary) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return Kvix::eInvalidInput;
  }
  m_clip = std::move(boundary);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbRasterImage::setDisplayValues(double brightness, double contrast, double fade) {
  assertWriteEnabled();
  for (double value : {brightness, contrast, fade}) {
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(value >= 0.0 && value <= 100.0))
      return Kvix::eInvalidInput;
  }
  m_brightness = brightness;
  m_contrast = contrast;
  m_fade = fade;
  return Kvix::eOk;
}

KvGiRasterImagePtr KvDbRasterImage::image() const {
  std::lock_guard lock(m_imageMutex);
  if (!m_imageLoaded) {
    // Set before the attempt, so a missing module or an unreadable file is tried once and null is
    // kept until setImageFile resets the flag.
    m_imageLoaded = true;
    if (KvRasterServices* services = kvRasterServices(); services && !m_file.empty())
      m_image = services->loadRasterImage(m_file);
  }
  return m_image;
}

bool KvDbRasterImage::bounds(KvGeExtents3d& extents) const {
  extents = KvGeExtents3d();
  for (const KvGePoint3d& p : {m_origin, m_origin + m_u, m_origin + m_v, m_origin + m_u + m_v})
    extents.addPoint(p);
  return true;
}

bool KvDbRasterImage::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  // This smart pointer holds the pixels for the whole draw, even if the cached one is reset
  // meanwhile.
  const KvGiRasterImagePtr pixels = image();
  if (!pixels || pixels->pixelWidth() == 0 || pixels->pixelHeight() == 0) {
    // The fifth point repeats the first to close the outline.
    const KvGePoint3d outline[5] = {m_origin, m_origin + m_u, m_origin + m_u + m_v, m_origin + m_v, m_origin};
    worldDraw->geometry().polyline(5, outline);
    return true;
  }
  // The primitive steps one pixel at a time along u and v.
  const KvGeVector3d u = m_u / static_cast<double>(pixels->pixelWidth());
  // The stored vectors span the whole image: a v of length 200 over 100 rows becomes a step of 2
  // per pixel. The zero sizes that would break the division were turned away above.
  const KvGeVector3d v = m_v / static_cast<double>(pixels->pixelHeight());
  worldDraw->geometry().image(m_origin, u, v, pixels.get(), m_clip.empty() ? nullptr : m_clip.data(),
                              static_cast<uint32_t>(m_clip.size()), false, m_brightness, m_contrast, m_fade);
  return true;
}
