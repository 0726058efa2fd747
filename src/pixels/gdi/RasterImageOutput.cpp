/*
 * Hands a raster image to the registered raster-image service, with its corners and clip polygon
 * converted to the service's point type. The image's own native form is preferred; a 32-bit image
 * over memory that has none is copied first, and the copy's native form is drawn.
 */
#include "pixels/gdi/RasterImageOutput.h"

#include <vector>

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gi/raster/KvGiRasterImageService.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvdb/entities/images/KvRasterImageBGRA.h"

namespace {

// A 32-bit image over its caller's memory becomes an image of its own, which has a native form.
KvSmartPtr<KvGiRasterImage> standaloneCopy(const KvGiRasterImage& image) {
  const uint32_t width = image.pixelWidth(), height = image.pixelHeight();
  if (width == 0 || height == 0 || image.colorDepth() != 32)
    return nullptr;
  // Widening to size_t before multiplying keeps the size from wrapping at 32 bits on a 64-bit
  // build: 40000 x 40000 x 4 is 6.4 billion bytes.
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  image.scanLines(pixels.data(), 0, height);
  return kvRasterNewImageBGRA(width, height, std::move(pixels));
}

}  // namespace

void drawRasterImageViaService(HDC dc, const KvGiRasterImage* image, const KvddPoint corners[3], double brightness,
                               double contrast, double fade, KvddColor currentColor, KvddColor backgroundColor,
                               int32_t alpha, bool transparent, std::span<const KvddPoint> clip, bool highQuality) {
  const auto* service = dynamic_cast<const KvGiRasterImageService*>(kvrxGetService(KvRxServiceId::kRasterImage));
  // dynamic_cast gives null both for a missing service and for one of another type, so one test
  // covers the two.
  if (!image || !service)
    return;
  // Declared at function level so that the copy, from which `native` may come, lives until
  // drawImage returns.
  KvSmartPtr<KvGiRasterImage> copy;
  void* native = image->internalData();
  if (!native && image->imageSource() == KvGiRasterImage::ImageSource::kFromBGRA32Memory) {
    copy = standaloneCopy(*image);
    native = copy ? copy->internalData() : nullptr;
  }
  if (!native)
    return;
  KvGiRasterImageService::DevicePoint points[3];
  for (int i = 0; i < 3; ++i)
    points[i] = {corners[i].x, corners[i].y};
  std::vector<KvGiRasterImageService::DevicePoint> clipPoints;
  clipPoints.reserve(clip.size());
  for (const KvddPoint& p : clip)
    clipPoints.push_back({p.x, p.y});
  service->drawImage(native, dc, points, brightness, contrast, fade, currentColor, backgroundColor, alpha, transparent,
                     uint32_t(clipPoints.size()), clipPoints.empty() ? nullptr : clipPoints.data(), highQuality);
}
