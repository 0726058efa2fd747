#include "metafile/records3d/KvMfImageRecords3d.h"

#include <windows.h>

#include <cstring>

#include "pixels/win32/DibSections.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "pixels/win32/GdiHandles.h"

namespace {

// The screen's device context, released with its owner.
struct ScreenDc {
  HDC dc = GetDC(nullptr);
  ~ScreenDc() {
    if (dc)
      ReleaseDC(nullptr, dc);
  }
};

// A memory device context with a 32-bit top-down DIB section selected into it.
// The section is deselected before its owner deletes it, and the context goes last.
struct MemoryBitmap {
  MemoryDc dc;
  GdiBitmap bitmap;
  HGDIOBJ previous = nullptr;
  void* bits = nullptr;
  ~MemoryBitmap() {
    if (dc && previous)
      SelectObject(dc.get(), previous);
  }
};

}  // namespace

KvSmartPtr<KvGiRasterImage> kvmfRenderOwnerDrawBitmap(const KvGiSelfGdiDrawable& object, void* viewportDraw,
                                                      const KvMfOwnerDrawBitmapSize& size) {
  ScreenDc screen;
  if (!screen.dc)
    return {};
  MemoryBitmap memory;
  memory.dc.reset(CreateCompatibleDC(screen.dc));
  if (!memory.dc)
    return {};
  memory.bitmap.reset(
      createTopDownDib32(screen.dc, static_cast<int32_t>(size.width), static_cast<int32_t>(size.height), &memory.bits));
  if (!memory.bitmap || !memory.bits)
    return {};
  memory.previous = SelectObject(memory.dc.get(), memory.bitmap.get());
  const int32_t rect[4] = {0, 0, static_cast<int32_t>(size.width), static_cast<int32_t>(size.height)};
  if (!object.draw(viewportDraw, memory.dc.get(), rect))
    return {};
  GdiFlush();
  // The image keeps rows bottom first; the DIB holds them top first.
  auto image =
      KvGiRasterImagePixels::createObject(size.width, size.height, KvGiRasterImage::tagPixelFormatInfo::bgra32());
  if (!image)
    return {};
  const size_t row = size_t(size.width) * 4;
  const auto* source = static_cast<const uint8_t*>(memory.bits);
  for (uint32_t y = 0; y < size.height; ++y)
    std::memcpy(image->pixels() + row * (size.height - 1 - y), source + row * y, row);
  // GDI leaves the fourth byte 0; what the object drew is opaque.
  uint8_t* pixels = image->pixels();
  for (size_t i = 3; i < row * size.height; i += 4)
    pixels[i] = 0xFF;
  return image;
}
