// The base of the system transient drawables that views and the drawing surface draw over the drawing (grid, UCS
// icon, cursor shape): drawn only through viewportDraw, never cached, not an entity.
#pragma once

#include "registration/KvGsClassCache.h"
#include "util/KvGiDrawableImpl.h"

class KvGiTransientDrawable : public KvGiDrawableImpl {
 public:
  KVGS_DECLARE_MEMBERS(KvGiTransientDrawable);

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override;
  // Everything a decoration draws depends on the viewport.
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override { return false; }
};
