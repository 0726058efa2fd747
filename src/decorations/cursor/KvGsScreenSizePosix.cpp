#include "decorations/cursor/KvGsCursorShape.h"

// Without a display the cursor sizes its arms for a screen of the usual size.
void kvgsFullScreenSize(int32_t& width, int32_t& height) {
  width = 1920;
  height = 1080;
}
