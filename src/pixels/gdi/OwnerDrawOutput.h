// Owner-draw (OLE) images: objects that paint themselves into a device context, drawn opaquely inside their
// rectangle or, translucent, through the item compositor.
#pragma once

#include <windows.h>

#include <cstdint>

#include "pixels/gdi/AlphaBlendItems.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"

class KvGeMatrix3d;
class KvGiSelfGdiDrawable;

// An owner-drawn object's origin and edges mapped into device space, and how the edges lie on the device axes:
// straight (u along x, v along y) or turned (u along y, v along x).
struct OwnerDrawPlacement {
  KvGePoint3d origin;
  KvGeVector3d u;
  KvGeVector3d v;
  bool straight = false;
  bool turned = false;
};
OwnerDrawPlacement placeOwnerDraw(const KvGeMatrix3d& toDevice, const KvGePoint3d& origin, const KvGeVector3d& u,
                                  const KvGeVector3d& v);

// An owner-draw image for the compositor. The target rectangle is stored with top and bottom swapped (top = y +
// height, bottom = y), as the drawables expect it.
class AlphaBlendOwnerDraw : public AlphaBlendDrawItem {
 public:
  AlphaBlendOwnerDraw(void* drawContext, const KvGiSelfGdiDrawable* drawable, const RECT* target)
      : m_drawContext(drawContext), m_drawable(drawable), m_target(target) {}
  RECT& bounds(RECT& out) const override;
  void draw(HDC dc) const override;

 private:
  void* m_drawContext;
  const KvGiSelfGdiDrawable* m_drawable;
  const RECT* m_target;
};

// Draws the image into (left, top, width, height), clipped to that rectangle; nothing when it lies outside clip or
// has no area. `drawContext` is the caller's drawing context, handed to the drawable.
void drawOwnerDrawOpaque(HDC dc, const RECT& clip, void* drawContext, const KvGiSelfGdiDrawable* drawable, int32_t left,
                         int32_t top, int32_t width, int32_t height);

// The same blended with `alpha`; metafile contexts and clip rectangles of 4097 pixels or more get the opaque output.
void drawOwnerDrawTranslucent(HDC dc, const RECT& clip, void* drawContext, const KvGiSelfGdiDrawable* drawable,
                              int32_t left, int32_t top, int32_t width, int32_t height, uint8_t alpha);
