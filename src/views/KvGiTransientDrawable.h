// The base of the module's own transient drawables: the view furniture (cursor shape, grid, UCS icon, navigation
// cube) and whatever else the module lays over a view. By itself it draws nothing; subclasses supply the drawing.
#pragma once

#include "registration/KvGsClassCache.h"
#include "util/KvGiDrawableImpl.h"

class KvGiTransientDrawable : public KvGiDrawableImpl {
 public:
  KVGS_DECLARE_MEMBERS(KvGiTransientDrawable);

  // A new reference-counted instance (count 1), for the class's registration.
  static KvRxObject* pseudoConstructor();

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override;
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;
  void subViewportDraw(KvGiViewportDraw* viewportDraw) const override;
};
