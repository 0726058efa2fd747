/*
 * Asks Windows for the primary display's full-screen client width and height.
 */
#include <windows.h>

#include "decorations/cursor/KvGsCursorShape.h"

void kvgsFullScreenSize(int32_t& width, int32_t& height) {
  width = GetSystemMetrics(SM_CXFULLSCREEN);
  height = GetSystemMetrics(SM_CYFULLSCREEN);
}
