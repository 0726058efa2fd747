// Device bitmaps read into raster images through GDI: the bitmap's pixels as a 32-bit bottom-up DIB.
#include <windows.h>

#include <vector>

#include "KvRasterDecoder.h"
#include "kvdb/entities/images/KvRasterImageBGRA.h"

KvGiRasterImagePtr KvRasterDecoder::convertBitmapToRasterImage(void* bitmap, int reserved1, int reserved2) const {
  if (!bitmap || reserved1 != 0 || reserved2 != 0)
    return nullptr;
  HBITMAP handle = static_cast<HBITMAP>(bitmap);
  BITMAP info{};
  if (!GetObjectW(handle, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
    return nullptr;
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = info.bmWidth;
  request.bmiHeader.biHeight = info.bmHeight;  // positive: rows bottom first
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  std::vector<uint8_t> pixels(size_t(info.bmWidth) * info.bmHeight * 4);
  HDC screen = GetDC(nullptr);
  const int rows =
      GetDIBits(screen, handle, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &request, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != info.bmHeight)
    return nullptr;
  // GDI leaves the fourth byte undefined for bitmaps without alpha: the image is opaque.
  for (size_t i = 3; i < pixels.size(); i += 4)
    pixels[i] = 0xFF;
  return kvRasterNewImageBGRA(uint32_t(info.bmWidth), uint32_t(info.bmHeight), std::move(pixels));
}
