/*
 * Reports the flag that makes a decoration's drawing depend on the viewport.
 */
#include "decorations/KvGiTransientDrawable.h"

KVGS_DEFINE_MEMBERS(KvGiTransientDrawable)

uint32_t KvGiTransientDrawable::subSetAttributes(KvGiSubEntityTraits*) const {
  return static_cast<uint32_t>(KvGiDrawableFlag::kViewDependentViewportDraw);
}
