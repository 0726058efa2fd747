/*
 * Lets objects paint themselves into a rectangle of a device context, either directly or blended
 * through an AlphaBlendOwnerDraw item. Both ways hand the drawable the same swapped rectangle, and
 * the translucent one falls back to the opaque one for some contexts and clip sizes. Separately,
 * placeOwnerDraw maps an image's edges into device space and classifies their directions.
 */
#include "pixels/gdi/OwnerDrawOutput.h"

#include <algorithm>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"

namespace {

// Clip rectangles this large would make the compositor's copy too big to be worth it.
constexpr int32_t kLargestTranslucentClip = 4097;

// Left 10, top 20, width 100 and height 50 give {10, 70, 110, 20}.
RECT swappedTarget(int32_t left, int32_t top, int32_t width, int32_t height) {
  return {left, top + height, left + width, top};
}

void drawInto(const KvGiSelfGdiDrawable& drawable, void* drawContext, HDC dc, const RECT& target) {
  const int32_t rect[4] = {target.left, target.top, target.right, target.bottom};
  drawable.draw(drawContext, dc, rect);
}

// Whether the part of the target inside the clip is empty: then there is nothing to draw. The drawables here keep no
// cached bitmaps of themselves, so every visible image is drawn directly.
bool outsideClip(const RECT& target, const RECT& clip) {
  // min and max undo the swap of top and bottom before intersecting. Rectangles that only share an
  // edge count as outside: a target ending at x = 110 and a clip starting there give right ==
  // left.
  const LONG left = std::max(std::min(target.left, target.right), clip.left);
  const LONG right = std::min(std::max(target.left, target.right), clip.right);
  const LONG top = std::max(std::min(target.top, target.bottom), clip.top);
  const LONG bottom = std::min(std::max(target.top, target.bottom), clip.bottom);
  return right <= left || bottom <= top;
}

bool isMetafileContext(HDC dc) {
  // An enhanced metafile context reports the technology of its reference device, so it has to be
  // recognised by its object type.
  return GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE || GetObjectType(dc) == OBJ_ENHMETADC;
}

}  // namespace

RECT& AlphaBlendOwnerDraw::bounds(RECT& out) const {
  // Back to the usual order, one pixel larger at the right and bottom: {10, 70, 110, 20} becomes
  // {10, 20, 111, 71}.
  out = {m_target->left, m_target->bottom, m_target->right + 1, m_target->top + 1};
  return out;
}

void AlphaBlendOwnerDraw::draw(HDC dc) const {
  if (m_drawable)
    drawInto(*m_drawable, m_drawContext, dc, *m_target);
}

void drawOwnerDrawOpaque(HDC dc, const RECT& clip, void* drawContext, const KvGiSelfGdiDrawable* drawable, int32_t left,
                         int32_t top, int32_t width, int32_t height) {
  if (!drawable || !dc || width < 1 || height < 1)
    return;
  const RECT target = swappedTarget(left, top, width, height);
  if (outsideClip(target, clip))
    return;
  // Saving the state confines the narrower clip region to this one drawable.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, left, top, left + width, top + height);
  drawInto(*drawable, drawContext, dc, target);
  RestoreDC(dc, saved);
}

void drawOwnerDrawTranslucent(HDC dc, const RECT& clip, void* drawContext, const KvGiSelfGdiDrawable* drawable,
                              int32_t left, int32_t top, int32_t width, int32_t height, uint8_t alpha) {
  if (!dc)
    return;
  if (isMetafileContext(dc) || clip.right - clip.left >= kLargestTranslucentClip ||
      clip.bottom - clip.top >= kLargestTranslucentClip) {
    drawOwnerDrawOpaque(dc, clip, drawContext, drawable, left, top, width, height);
    return;
  }
  if (!drawable || width < 1 || height < 1)
    return;
  const RECT target = swappedTarget(left, top, width, height);
  // The item keeps a pointer to the local `target`, so it must not be used after this function
  // returns.
  alphaBlendItem(dc, clip, alpha, AlphaBlendOwnerDraw(drawContext, drawable, &target));
}

OwnerDrawPlacement placeOwnerDraw(const KvGeMatrix3d& toDevice, const KvGePoint3d& origin, const KvGeVector3d& u,
                                  const KvGeVector3d& v) {
  OwnerDrawPlacement placement{origin, u, v};
  placement.origin.transformBy(toDevice);
  placement.u.transformBy(toDevice);
  placement.v.transformBy(toDevice);
  // A quarter turn in device space sets `turned`; a rotation by 30 degrees leaves both flags
  // false.
  placement.straight = placement.u.isParallelTo(KvGeVector3d::kXAxis) && placement.v.isParallelTo(KvGeVector3d::kYAxis);
  placement.turned = placement.u.isParallelTo(KvGeVector3d::kYAxis) && placement.v.isParallelTo(KvGeVector3d::kXAxis);
  return placement;
}
