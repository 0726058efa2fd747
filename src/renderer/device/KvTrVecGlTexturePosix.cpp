// Without OpenGL no image entry has a texture to delete.
#include "renderer/device/KvTrVecRasterImageTexture.h"

void kvTrVecDeleteGlTexture(uint32_t) {}
