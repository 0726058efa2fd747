// Images are drawn by inverse mapping: every device pixel of the parallelogram's bounding box (within the clip box)
// finds the image pixel under its centre, and the result is blended over what the context holds there and written
// back through the clip polygon. This works for any rotation, mirror and scale, and for every context GDI can read
// back, without depending on how a driver stretches bitmaps.
#include "kvcore/CJnRasterImageService.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvdb/entities/images/KvRasterImageBGRA.h"

namespace {

constexpr double kNeutralPercent = 50.0;

// A top-down 32-bit DIB section in a memory context, released with the object.
class Scratch {
 public:
  Scratch(HDC reference, int32_t width, int32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_dc = CreateCompatibleDC(reference);
    m_bitmap =
        m_dc ? CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0) : nullptr;
    if (m_bitmap)
      m_previous = SelectObject(m_dc, m_bitmap);
  }
  ~Scratch() {
    if (m_previous)
      SelectObject(m_dc, m_previous);
    if (m_bitmap)
      DeleteObject(m_bitmap);
    if (m_dc)
      DeleteDC(m_dc);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  bool valid() const { return m_bits != nullptr; }
  HDC dc() const { return m_dc; }
  uint32_t* bits() const { return m_bits; }

 private:
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_previous = nullptr;
  uint32_t* m_bits = nullptr;
};

// The image's pixels after brightness, contrast and fade, as 0xAARRGGBB words, rows bottom first.
std::vector<uint32_t> adjustedPixels(const KvRasterImageBGRA& image, double brightness, double contrast, double fade,
                                     uint32_t background) {
  const uint32_t width = image.pixelWidth(), height = image.pixelHeight();
  std::vector<uint32_t> pixels(size_t(width) * height);
  const bool neutral = brightness == kNeutralPercent && contrast == kNeutralPercent && fade == 0.0;
  KvSmartPtr<KvGiRasterImage> adjusted;
  if (!neutral) {
    auto target = KvGiRasterImageDesc::createObject(width, height, KvGiRasterImage::tagPixelFormatInfo::bgra32());
    adjusted = image.convert(true, brightness, contrast, fade, background, false, false, false, target.get(), true);
  }
  const KvGiRasterImage& source = adjusted ? *adjusted : static_cast<const KvGiRasterImage&>(image);
  std::vector<uint8_t> row(source.scanLineSize());
  for (uint32_t y = 0; y < height; ++y) {
    source.scanLines(row.data(), y, 1);
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = row.data() + size_t(x) * 4;
      pixels[size_t(y) * width + x] = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
  }
  return pixels;
}

uint32_t blend(uint32_t source, uint32_t destination, uint32_t opacity) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t s = (source >> shift) & 0xFF, d = (destination >> shift) & 0xFF;
    out |= ((s * opacity + d * (255 - opacity) + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

bool CJnRasterImageService::drawImage(void* internalData, void* dcHandle, const DevicePoint corners[3],
                                      double brightness, double contrast, double fade, uint32_t,
                                      uint32_t backgroundColor, int32_t alpha, bool transparent, uint32_t clipCount,
                                      const DevicePoint* clip, bool) const {
  const KvRasterImageBGRA* image = kvRasterNativeImage(internalData);
  HDC dc = static_cast<HDC>(dcHandle);
  if (!image || !dc || !corners || image->pixelWidth() == 0 || image->pixelHeight() == 0)
    return false;
  const int32_t width = int32_t(image->pixelWidth()), height = int32_t(image->pixelHeight());

  // The parallelogram: origin at the top-left corner, U along a row, V down a column.
  const double ox = corners[0].x, oy = corners[0].y;
  const double ux = corners[1].x - ox, uy = corners[1].y - oy;
  const double vx = corners[2].x - ox, vy = corners[2].y - oy;
  const double det = ux * vy - uy * vx;
  if (std::fabs(det) < 1e-9)
    return false;
  const double xs[4] = {ox, ox + ux, ox + vx, ox + ux + vx}, ys[4] = {oy, oy + uy, oy + vy, oy + uy + vy};
  RECT box{LONG(std::floor(*std::min_element(xs, xs + 4))), LONG(std::floor(*std::min_element(ys, ys + 4))),
           LONG(std::ceil(*std::max_element(xs, xs + 4))), LONG(std::ceil(*std::max_element(ys, ys + 4)))};
  RECT clipBox{};
  if (GetClipBox(dc, &clipBox) == ERROR || !IntersectRect(&box, &box, &clipBox))
    return false;
  const int32_t boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
  Scratch scratch(dc, boxWidth, boxHeight);
  if (!scratch.valid())
    return false;
  GdiFlush();
  BitBlt(scratch.dc(), 0, 0, boxWidth, boxHeight, dc, box.left, box.top, SRCCOPY);
  GdiFlush();

  const std::vector<uint32_t> pixels = adjustedPixels(*image, brightness, contrast, fade, backgroundColor);
  const uint32_t constant = alpha >= 0 && alpha < 255 ? uint32_t(alpha) : 255;
  for (int32_t row = 0; row < boxHeight; ++row) {
    uint32_t* out = scratch.bits() + size_t(row) * boxWidth;
    const double py = box.top + row + 0.5 - oy;
    for (int32_t column = 0; column < boxWidth; ++column) {
      const double px = box.left + column + 0.5 - ox;
      // (px, py) = a U + b V, with a and b in [0, 1) inside the parallelogram.
      const double a = (px * vy - py * vx) / det, b = (ux * py - uy * px) / det;
      if (a < 0.0 || a >= 1.0 || b < 0.0 || b >= 1.0)
        continue;
      const int32_t ix = std::min(int32_t(a * width), width - 1);
      const int32_t fromTop = std::min(int32_t(b * height), height - 1);
      const uint32_t source = pixels[size_t(height - 1 - fromTop) * width + ix];
      const uint32_t own = transparent ? source >> 24 : 255;
      const uint32_t opacity = own * constant / 255;
      if (opacity == 0)
        continue;
      out[column] = opacity == 255 ? (source & 0xFFFFFF) : blend(source, out[column], opacity);
    }
  }

  const int saved = SaveDC(dc);
  if (clip && clipCount >= 3) {
    std::vector<POINT> polygon(clipCount);
    for (uint32_t i = 0; i < clipCount; ++i)
      polygon[i] = {clip[i].x, clip[i].y};
    if (HRGN region = CreatePolygonRgn(polygon.data(), int(clipCount), ALTERNATE)) {
      // Region coordinates are device coordinates; the polygon is in the context's logical ones.
      POINT origin{};
      GetWindowOrgEx(dc, &origin);
      OffsetRgn(region, -origin.x, -origin.y);
      ExtSelectClipRgn(dc, region, RGN_AND);
      DeleteObject(region);
    }
  }
  const bool written = BitBlt(dc, box.left, box.top, boxWidth, boxHeight, scratch.dc(), 0, 0, SRCCOPY) != FALSE;
  RestoreDC(dc, saved);
  return written;
}
