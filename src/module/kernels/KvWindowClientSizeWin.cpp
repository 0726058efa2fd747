// A host window's client size, asked of Windows.
#include "module/kernels/KvWindowClientSize.h"

#include "pixels/win32/Win32Queries.h"

void kvgsWindowClientSize(void* window, int32_t& width, int32_t& height) {
  RECT rect{};
  getWindowClientRect(static_cast<HWND>(window), rect);
  width = rect.right - rect.left;
  height = rect.bottom - rect.top;
}
