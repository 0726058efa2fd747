// Snapshots of a renderer device or of one of its views: the requested rectangle, clipped to the output (and to the
// view's area), is read back from the rendition and placed into a zero-filled image of the requested size.
#include <algorithm>
#include <cstdlib>

#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvError.h"
#include "renderer/device/KvGiSnapshotImageImpl.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/rendition/KvTrVisRendition.h"

namespace {

using PixelFormat = KvGiRasterImage::tagPixelFormatInfo;

PixelFormat rgb24() { return {0, 8, 8, 8, 16, 8, 0, 0, 24}; }

// The intersection of two rectangles whose maximum is exclusive; empty (min >= max) on an axis without overlap.
KvGsDCRect intersect(const KvGsDCRect& a, const KvGsDCRect& b) {
  // Takes the larger minimum and the smaller maximum on each axis: 0..100 with 50..200 gives
  // 50..100, while 0..100 with 150..200 gives 150..100, which isEmpty recognises.
  return KvGsDCRect(std::max(a.m_min.x, b.m_min.x), std::min(a.m_max.x, b.m_max.x), std::max(a.m_min.y, b.m_min.y),
                    std::min(a.m_max.y, b.m_max.y));
}

bool isEmpty(const KvGsDCRect& rect) { return rect.m_min.x >= rect.m_max.x || rect.m_min.y >= rect.m_max.y; }

// A view's area in device pixels: its normalised viewport scaled to the device, within its screen rectangle
// turned the device's way up.
KvGsDCRect viewArea(const KvGsViewImpl& view, int width, int height) {
  KvGePoint2d lowerLeft;
  KvGePoint2d upperRight;
  view.getViewport(lowerLeft, upperRight);
  // The casts drop fractions, so a viewport of 0.5..1 on a width of 801 covers 400..801;
  // normalising puts swapped corners in order.
  const KvGsDCRect scaled =
      KvGsDCRect(static_cast<int32_t>(lowerLeft.x * width), static_cast<int32_t>(upperRight.x * width),
                 static_cast<int32_t>(lowerLeft.y * height), static_cast<int32_t>(upperRight.y * height))
          .normalized();
  KvGsDCRect screen;
  view.getViewport(screen);
  // Subtracting from the height flips the y axis and swaps minimum and maximum: at height 600, y
  // 100..300 becomes 500..300, which normalising turns into 300..500.
  const KvGsDCRect mirrored =
      KvGsDCRect(screen.m_min.x, screen.m_max.x, height - screen.m_min.y, height - screen.m_max.y).normalized();
  return intersect(scaled, mirrored);
}

}  // namespace

// Sizes the result from the requested rectangle, not the clipped one, so parts outside the output
// or the view stay zero.
void KvTrVecDevice::getSnapShot2(KvSmartPtr<KvGiRasterImage>& image, const KvGsDCRect& rect, KvGsView* view) {
  KvSmartPtr<KvGiSnapshotImageImpl> snapshot = KvGiSnapshotImageImpl::createObject();
  uint32_t depth = 24;
  if (const KvSmartPtr<KvGiRasterImage> source = createReadbackSourceImage()) {
    depth = source->colorDepth();
    snapshot->setPixelFormat(source->pixelFormat());
    std::vector<uint32_t> palette;
    if (depth <= 8)
      for (uint32_t i = 0; i < source->numColors(); ++i)
        palette.push_back(source->color(i));
    snapshot->setPalette(std::move(palette));
    snapshot->setScanLinesAlignment(source->scanLinesAlignment());
  } else {
    snapshot->setPixelFormat(KvGiRasterImage::tagPixelFormatInfo::bgr24());
    snapshot->setScanLinesAlignment(4);
  }
  // Widened to 64 bits before subtracting, since the difference of two 32-bit coordinates can
  // overflow; the absolute value accepts corners in either order.
  const auto width = static_cast<uint32_t>(std::llabs(int64_t(rect.m_max.x) - rect.m_min.x));
  const auto height = static_cast<uint32_t>(std::llabs(int64_t(rect.m_min.y) - rect.m_max.y));
  if (width == 0 || height == 0)
    throw KvError(Kvix::eInvalidInput, "a snapshot needs a rectangle of at least one pixel");
  snapshot->init(width, height, depth);

  const KvGsDCRect requested = rect.normalized();
  KvGsDCRect clip = intersect(requested, outputRect().normalized());
  // A null view, or one that is not a KvGsViewImpl, fails the cast and leaves only the output
  // rectangle as the limit.
  if (const auto* impl = dynamic_cast<const KvGsViewImpl*>(view))
    clip = intersect(clip, viewArea(*impl, this->width(), this->height()));
  if (!isEmpty(clip)) {
    // The clip never starts before the request, so the offsets cannot be negative: a request from
    // x -10 clipped at 0 is placed at column 10.
    const uint32_t x = static_cast<uint32_t>(clip.m_min.x - requested.m_min.x);
    const uint32_t y = static_cast<uint32_t>(clip.m_min.y - requested.m_min.y);
    // Without a read-back the caller still receives the image, just with no pixels placed in it.
    if (const KvSmartPtr<KvGiRasterImage> readBack = readBackImage(clip))
      if (readBack->pixelWidth() && readBack->pixelHeight())
        snapshot->placeImage(*readBack, x, y);
  }
  // Assigned last, so the exception for an empty rectangle leaves the caller's pointer untouched.
  image = snapshot;
}

// Supplies the format for the snapshot; it matches what readBackImage produces, 24 bits with rows
// padded to 4 bytes, so 10 pixels take 32 bytes rather than 30.
KvSmartPtr<KvGiRasterImage> KvTrVecDevice::createReadbackSourceImage() {
  KvSmartPtr<KvGiRasterImageDesc> source = KvGiRasterImageDesc::createObject(
      static_cast<uint32_t>(this->width()), static_cast<uint32_t>(this->height()), rgb24());
  source->setScanLinesAlignment(4);
  return source;
}

// Expects a normalised, non-empty rectangle, because the extents are cast to unsigned; returns
// null when the device has no area or the rendition cannot read pixels.
KvSmartPtr<KvGiRasterImage> KvTrVecDevice::readBackImage(const KvGsDCRect& rect) {
  if (this->width() == 0 || this->height() == 0 ||
      !(m_rendition->capabilities(kKvTrVisReadPixels) & kKvTrVisReadPixels))
    return nullptr;
  KvSmartPtr<KvGiSnapshotImageImpl> image = KvGiSnapshotImageImpl::createObject();
  image->setPixelFormat(rgb24());
  image->setScanLinesAlignment(4);
  image->init(static_cast<uint32_t>(rect.m_max.x - rect.m_min.x), static_cast<uint32_t>(rect.m_max.y - rect.m_min.y),
              24);
  m_rendition->readPixels(image->pixels(), rect.m_min.x, rect.m_min.y, image->pixelWidth(), image->pixelHeight());
  return image;
}
