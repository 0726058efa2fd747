// A standalone copy of a raster image that lives on its caller's memory, so that a metafile record can keep it:
// through the raster-image module when it can be loaded (the pixels written as a 32-bit BMP in memory and read
// back, which gives an image that the host's raster service draws), else as a plain 32-bit BGRA copy.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

// The image as a 32-bit BMP file with a V4 info header: bit-field compression and the masks of blue, green, red and
// alpha bytes, rows bottom first. Empty for an image without pixels.
std::vector<uint8_t> kvMfWriteRasterImageBmp(const KvGiRasterImage& image);
// Null when no copy can be made.
KvSmartPtr<KvGiRasterImage> kvMfMakeRasterImageCopy(const KvGiRasterImage& image);
