/*
 * Answers a draw test from the drawable's own bounds without drawing it, looking in the context's
 * cache first and storing there what it had to ask for.
 */
#include "kvbase/gi/KvGiDrawTest.h"

#include "kvbase/gi/KvGiDrawable.h"

bool KvGiDrawTestService::test(const KvGiDrawable* drawable, KvDrawTestContext& context) const {
  if (!drawable)
    return false;
  const uint64_t key =
      drawable->isPersistent() ? reinterpret_cast<uint64_t>(drawable->id()) : reinterpret_cast<uint64_t>(drawable);
  KvGeExtents3d box;
  if (!context.cachedExtents(key, box)) {
    // Failures are not cached, so a drawable without valid bounds is asked again on the next test.
    if (!drawable->bounds(box) || !box.isValidExtents())
      return false;
    context.storeExtents(key, box);
  }
  context.setExtents(box);
  return true;
}
