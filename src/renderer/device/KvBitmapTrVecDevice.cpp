/*
 * Renders a view into memory and is itself the raster image of the result. update() sizes
 * m_pixels, runs the frame and marks the pixels ready; outputBuffer() tells the renderer where to
 * write and in which channel order. The renderer works at 24 bits or more, so a smaller requested
 * depth is reached afterwards, when rasterImage() converts the finished picture. An image set from
 * outside replaces the device's own pixels as target and as result.
 */
#include "renderer/device/KvBitmapTrVecDevice.h"

#include <algorithm>
#include <cstring>

#include "kvbase/rx/KvRxPropDesc.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvbase/rx/basics/KvError.h"
#include "renderer/device/KvGiSnapshotImageImpl.h"
#include "renderer/device/KvTrPlatformDeviceInterface.h"

namespace {

constexpr uint32_t kMinimumDepth = 24;

// The renderer's output formats, as outputBuffer hands them over.
enum OutputFormat : uint32_t { kRGBA32 = 0, kRGB24 = 1, kBGRA32 = 2, kBGR24 = 3 };

KvBitmapTrVecDevice* bitmapOf(const KvRxObject* object) {
  // The static_cast holds only for an object that is a KvTrVecBaseProps; the dynamic_cast then
  // crosses to the bitmap device. Constness is dropped so that getters and setters can share this
  // helper.
  return dynamic_cast<KvBitmapTrVecDevice*>(
      const_cast<KvTrVecBaseProps*>(static_cast<const KvTrVecBaseProps*>(object)));
}

// The output format of an image's pixel layout; false for a layout the renderer cannot write.
bool outputFormatOf(const KvGiRasterImage::tagPixelFormatInfo& format, uint32_t& code) {
  // Offsets are bit positions within the pixel, so blue at 0 and red at 16 means that blue comes
  // first, as in kBGRA32 and kBGR24.
  const bool greenMiddle = format.greenOffset == 8 && format.numGreenBits == 8;
  if (format.bitsPerPixel == 32 && format.alphaOffset == 24 && format.numAlphaBits == 8 && greenMiddle) {
    if (format.redOffset == 16 && format.blueOffset == 0 && format.numBlueBits == 8)
      return code = kBGRA32, true;
    if (format.redOffset == 0 && format.blueOffset == 16 && format.numBlueBits == 8)
      return code = kRGBA32, true;
  }
  if (format.bitsPerPixel == 24 && greenMiddle) {
    if (format.redOffset == 16 && format.blueOffset == 0 && format.numBlueBits == 8)
      return code = kBGR24, true;
    if (format.redOffset == 0 && format.blueOffset == 16 && format.numBlueBits == 8)
      return code = kRGB24, true;
  }
  return false;
}

}  // namespace

KvBitmapTrVecDevice::KvBitmapTrVecDevice() = default;

KvBitmapTrVecDevice::~KvBitmapTrVecDevice() {
  m_external.release();
  m_converted.release();
}

KvRxClass* KvBitmapTrVecDevice::isA() const { return KvBaseTrVecDevice::isA(); }

KvRxObject* KvBitmapTrVecDevice::subQueryX(const KvRxClass* protocol) const {
  // The cast goes through KvGiRasterImage to pick the image's own KvRxObject base; the device's
  // base would be the wrong one for a caller that wants the image.
  if (protocol == KvGiRasterImage::desc())
    return const_cast<KvRxObject*>(static_cast<const KvRxObject*>(static_cast<const KvGiRasterImage*>(this)));
  return KvBaseTrVecDevice::subQueryX(protocol);
}

KvSmartPtr<KvRxDictionary> KvBitmapTrVecDevice::properties() { return KvBaseTrVecDevice::properties(); }

KvRxDictionary* KvBitmapTrVecDevice::fallbackDictionary() const {
  // One dictionary, made at the first call, is shared by all bitmap devices.
  static const KvRxDictionaryPtr dictionary = kvrxCreateRxDictionary(true);
  return dictionary.get();
}

void KvBitmapTrVecDevice::generateProperties(KvRxDictionary& dictionary) const {
  KvBaseTrVecDevice::generateProperties(dictionary);
  kvrxAddProperties(
      dictionary,
      {
          kvrxMakePropDesc(
              L"RasterImage",
              [](const KvRxObject* object) {
                const KvSmartPtr<KvGiRasterImage> image = bitmapOf(object)->rasterImage();
                return KvVariant(static_cast<const KvRxObject*>(image.get()));
              },
              [](KvRxObject* object, const KvVariant& value) {
                KvRxObject* held = value.getRxObject();
                auto* image = dynamic_cast<KvGiRasterImage*>(held);
                // A value without an object passes as null and takes the external image away; an
                // object that is no raster image is refused.
                if (held && !image)
                  throw KvError_NotThatKindOfClass();
                bitmapOf(object)->setRasterImage(image);
              }),
          kvrxMakePropDesc(
              L"BitPerPixel", [](const KvRxObject* object) { return KvVariant(bitmapOf(object)->bitPerPixel()); },
              [](KvRxObject* object, const KvVariant& value) { bitmapOf(object)->setBitPerPixel(value.getInt32()); }),
          kvrxMakePropDesc(
              L"AsyncReadback", [](const KvRxObject* object) { return KvVariant(bitmapOf(object)->asyncReadback()); },
              [](KvRxObject* object, const KvVariant& value) {
                bitmapOf(object)->setAsyncReadback(value.getUInt32());
              }),
      });
}

void KvBitmapTrVecDevice::update(KvGsDCRect* updatedRect) {
  KvTrPlatformDeviceInterface* platform = platformDevice();
  // When the platform declines the frame, afterUpdate() and stopTiming() still run, and the pixels
  // and their ready mark stay as they were.
  if (platform && !platform->beforeUpdate(updatedRect, this)) {
    platform->afterUpdate(updatedRect, this);
    stopTiming();
    return;
  }
  m_pixelsReady = false;
  if (!m_external) {
    const size_t size = static_cast<size_t>(scanLineSize()) * pixelHeight();
    // The buffer is renewed only when its size changes, so an unchanged size keeps the last
    // picture. With an external image no pixels are allocated here.
    if (m_pixels.size() != size)
      m_pixels.assign(size, 0);
  }
  // A failed frame leaves the pixels marked not ready: they hold a half-rendered picture.
  runVectorizerUpdate(updatedRect);
  m_pixelsReady = true;
  if (platform)
    platform->afterUpdate(updatedRect, this);
  stopTiming();
}

uint32_t KvBitmapTrVecDevice::pixelWidth() const { return static_cast<uint32_t>(std::max(width(), 0)); }
uint32_t KvBitmapTrVecDevice::pixelHeight() const { return static_cast<uint32_t>(std::max(height(), 0)); }
uint32_t KvBitmapTrVecDevice::colorDepth() const {
  // A requested depth of 1, 8 or 16, or a negative one, renders at 24; a depth of 32 stays 32.
  return std::max<uint32_t>(static_cast<uint32_t>(std::max(m_bitPerPixel, 0)), kMinimumDepth);
}

KvGiRasterImage::tagPixelFormatInfo KvBitmapTrVecDevice::pixelFormat() const {
  return colorDepth() == kMinimumDepth ? tagPixelFormatInfo::bgr24() : tagPixelFormatInfo::bgra32();
}

void KvBitmapTrVecDevice::scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const {
  const size_t row = scanLineSize();
  // Both ends are clamped to the buffer: with 10 rows held, asking for 5 rows from row 8 copies 2,
  // and a start past the end copies none. The rest of the caller's buffer is left untouched.
  const size_t first = std::min<size_t>(firstRow * row, m_pixels.size());
  const size_t count = std::min<size_t>(rowCount * row, m_pixels.size() - first);
  std::memcpy(buffer, m_pixels.data() + first, count);
}

int32_t KvBitmapTrVecDevice::bitPerPixel() const {
  if (pixelWidth() == 0 || pixelHeight() == 0)
    throw KvError(Kvix::eNoRasterImage, "the bitmap device has no image");
  // Until a frame is finished this reports the rendering depth, afterwards the requested one: a
  // request for 8 reads as 24 first and as 8 later.
  if (!m_pixelsReady)
    return static_cast<int32_t>(colorDepth());
  return m_bitPerPixel;
}

void KvBitmapTrVecDevice::setRasterImage(KvGiRasterImage* image) { m_external = image; }

KvSmartPtr<KvGiRasterImage> KvBitmapTrVecDevice::rasterImage() {
  // An external image is handed back as it is, without a conversion to the requested depth.
  if (m_external)
    return m_external;
  if (pixelWidth() == 0 || pixelHeight() == 0)
    throw KvError(Kvix::eNoRasterImage, "the bitmap device has no image");
  return convertedImage(getBackgroundColor());
}

// Gives the device itself while no frame is finished, when the requested depth equals the
// rendering depth, or when the conversion yields nothing.
const KvGiRasterImage* KvBitmapTrVecDevice::convertedImage(uint32_t backgroundColor) {
  const KvGiRasterImage* own = this;
  if (!m_pixelsReady)
    return own;
  const auto depth = static_cast<uint32_t>(m_bitPerPixel);
  if (depth == own->colorDepth()) {
    // An earlier conversion no longer matches the picture, so it is dropped.
    m_converted.release();
    return own;
  }
  // The descriptor's layout agrees with its depth: an indexed depth gets a one-byte index (or packed bits), a true
  // colour depth the device's channel order; the palette comes with the indexed depths.
  tagPixelFormatInfo format =
      own->pixelFormat().isRGB() ? tagPixelFormatInfo{0, 8, 8, 8, 16, 8, 24, 8, 32} : tagPixelFormatInfo::bgra32();
  // The layout starts as a 32-bit one and gets the requested depth here; the alpha channel is then
  // removed for depths that have no room for it.
  format.bitsPerPixel = static_cast<uint8_t>(depth);
  if (depth <= 8) {
    format.alphaOffset = 0;
    format.numAlphaBits = 0;
  } else if (depth == 24) {
    format.alphaOffset = 0;
    format.numAlphaBits = 0;
  }
  std::vector<uint32_t> palette;
  if (depth == 1)
    palette = {0x000000, 0xFFFFFF};
  else if (depth == 4)
    palette.assign(kvTrSixteenColorPalette().begin(), kvTrSixteenColorPalette().end());
  else if (depth == 8)
    palette.assign(kvTrColorIndexPalette().begin(), kvTrColorIndexPalette().end());
  KvSmartPtr<KvGiSnapshotImageImpl> descriptor = KvGiSnapshotImageImpl::createObject();
  descriptor->setPixelFormat(format);
  descriptor->setPalette(std::move(palette));
  descriptor->init(pixelWidth(), pixelHeight(), depth);
  // m_converted keeps the result alive for the raw pointer returned below, until the next
  // conversion replaces it or a matching depth drops it.
  m_converted = own->convert(false, 50.0, 50.0, 0.0, backgroundColor, false, false, false, descriptor.get(), false);
  return m_converted ? m_converted.get() : own;
}

bool KvBitmapTrVecDevice::transparentBackground(bool* transparent) const {
  if (!transparent)
    return true;
  // Transparency needs both a 32-bit image and a background alpha below 255: a 24-bit image counts
  // as opaque even when the alpha is 0.
  const KvGiRasterImage* image = m_external ? m_external.get() : this;
  *transparent = image->colorDepth() == 32 && (getBackgroundColor() >> 24) < 255;
  return true;
}

void* KvBitmapTrVecDevice::outputBuffer(uint32_t* width, uint32_t* height, uint32_t* formatCode, uint32_t* alignment) {
  // A buffer from the platform wins, and the four out parameters then stay as the caller left
  // them.
  if (KvTrPlatformDeviceInterface* platform = platformDevice())
    if (void* buffer = platform->outputBuffer(pixelWidth(), pixelHeight(), 0, 4))
      return buffer;
  const KvGiRasterImage* image = m_external ? m_external.get() : this;
  if (width)
    *width = image->pixelWidth();
  if (height)
    *height = image->pixelHeight();
  uint32_t code = 0;
  // An external image can have a layout without a code, such as 16 bits per pixel, and that is
  // reported as an error.
  if (!outputFormatOf(image->pixelFormat(), code))
    reportError(KvAnsiString("Unknown pixel format"));
  if (formatCode)
    *formatCode = code;
  if (alignment)
    *alignment = image->scanLinesAlignment();
  // The renderer writes through this pointer, so constness is cast away and the frame lands
  // directly in the external image's rows.
  if (m_external)
    return const_cast<uint8_t*>(m_external->scanLines());
  return m_pixels.data();
}
