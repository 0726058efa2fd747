// Raster images on a device context, drawn by the host's raster-image service from the image's native form.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "pixels/render/KvddSurfaceRender.h"

class KvGiRasterImage;

// Draws the image into the parallelogram of its top-left, top-right and bottom-left corners (device pixels of dc),
// clipped to the clip polygon (device pixels; none when empty). Brightness, contrast and fade are percentages;
// alpha 0..255 or kKvddOpaque; colours 0x00BBGGRR. Nothing is drawn without a raster-image service, or for an image
// that has no native form and is not a 32-bit memory image (which is copied into a standalone image first).
void drawRasterImageViaService(HDC dc, const KvGiRasterImage* image, const KvddPoint corners[3], double brightness,
                               double contrast, double fade, KvddColor currentColor, KvddColor backgroundColor,
                               int32_t alpha, bool transparent, std::span<const KvddPoint> clip, bool highQuality);
