// The part of a raster image placed in world space that a view shows on its screen rectangle: as a rectangle of the
// image's pixels, the size of a screen-resolution copy of that part, and where such a copy is drawn. Large images
// are then turned into textures only for their visible part and at no more than screen resolution.
#pragma once

#include <cstdint>

#include "pixels/render/KvddSurfaceRender.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"

class KvGsViewImpl;
class KvGiRasterImage;

// What the clip answers.
enum class KvGsRasterClipResult : int32_t {
  kWholeImage = -1,  // no view or no image: the caller draws the whole image its usual way
  kNothing = 0,      // nothing of the image is visible, or its visible part is smaller than a screen pixel
  kVisiblePart = 1,  // the outputs describe the visible part
};

// The image covers origin + s·u + t·v for 0 <= s <= pixelWidth and 0 <= t <= pixelHeight (u one pixel to the right,
// v one pixel up). On kVisiblePart: sourceRect is the visible part in the image's pixels (columns from its left
// edge, rows from its top edge), copyRect {0, 0, w, h} the size of a screen-resolution copy of it, and newOrigin,
// newU, newV place such a copy drawn with the image's own pixel counts. The rectangles are also written when the
// result is kNothing because the copy would be empty.
KvGsRasterClipResult kvGsRasterImageScreenClip(const KvGsViewImpl* view, const KvGePoint3d& origin,
                                               const KvGeVector3d& u, const KvGeVector3d& v,
                                               const KvGiRasterImage* image, KvGePoint3d& newOrigin, KvGeVector3d& newU,
                                               KvGeVector3d& newV, KvddRect& sourceRect, KvddRect& copyRect);
