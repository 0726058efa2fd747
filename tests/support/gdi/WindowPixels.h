// What a shown window shows, read back in one convention for every in-process test: 0x00RRGGBB words, row by row
// from the top, each row from the left. BitBlt from a shown window's device context reads what was drawn there,
// by GDI and, after SwapBuffers, by OpenGL; a hidden window reads black. Pump the window's messages first when the
// picture depends on them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

// Empty when the copy cannot be made.
inline std::vector<uint32_t> kvtestWindowPixels(HDC windowDc, int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const std::unique_ptr<std::remove_pointer_t<HBITMAP>, decltype(&DeleteObject)> bitmap(
      CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), &DeleteObject);
  const std::unique_ptr<std::remove_pointer_t<HDC>, decltype(&DeleteDC)> memory(CreateCompatibleDC(windowDc),
                                                                                &DeleteDC);
  if (!bitmap || !memory || !bits)
    return {};
  const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
  GdiFlush();
  BitBlt(memory.get(), 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* first = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> pixels(first, first + size_t(width) * height);
  for (uint32_t& pixel : pixels)
    pixel &= 0x00FFFFFFu;  // the DIB's fourth byte is not a colour
  SelectObject(memory.get(), previous);
  return pixels;
}
