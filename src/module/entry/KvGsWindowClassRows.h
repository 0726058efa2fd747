// The rows of the classic class table for classes over Windows objects (the graphics manager and the layouts of a
// window, DIB images): each leg's own file gives them, the native leg none. They keep their places in the table.
#pragma once

#include <span>

#include "registration/KvGsClassRegistration.h"

// After the graphics-system service: the graphics manager, the layout and the model-space layout.
std::span<const KvGsClassRow> kvgsWindowServiceRows();
// After the classic device base: the DIB raster image.
std::span<const KvGsClassRow> kvgsWindowImageRows();
