/*
 * Gives the drawing hooks neutral defaults, so a subclass overrides just those it needs.
 */
#include "views/KvGiTransientDrawable.h"

#include "kvbase/rx/basics/KvSmartPtr.h"

KVGS_DEFINE_MEMBERS(KvGiTransientDrawable)

KvRxObject* KvGiTransientDrawable::pseudoConstructor() { return new KvRxObjectImpl<KvGiTransientDrawable>(); }

uint32_t KvGiTransientDrawable::subSetAttributes(KvGiSubEntityTraits*) const { return 0; }

// False lets the draw go on to subViewportDraw, where view-dependent subclasses draw.
bool KvGiTransientDrawable::subWorldDraw(KvGiWorldDraw*) const { return false; }

void KvGiTransientDrawable::subViewportDraw(KvGiViewportDraw*) const {}
