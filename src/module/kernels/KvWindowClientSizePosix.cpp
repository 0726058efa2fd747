// Without a window system a window has no client area.
#include "module/kernels/KvWindowClientSize.h"

void kvgsWindowClientSize(void*, int32_t& width, int32_t& height) { width = height = 0; }
