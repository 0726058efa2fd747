/*
 * Estimates the work of a regeneration from the current space, the number of views and the entity
 * counts of the block table.
 */
#include "util/KvGsRegenProgress.h"

#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"

KvGsRegenProgressPlan kvgsRegenProgressPlan(const KvDbDatabase& database, uint32_t views) {
  KvGsRegenProgressPlan plan;
  if (database.currentSpaceId() == database.modelSpaceId())
    plan.expectedDrawables = kvdbEntCountInBlockTable(database.modelSpaceId());
  else if (views < 3)
    plan.expectedDrawables = kvdbEntCountInBlockTable(database.currentSpaceId());
  else if (views > 5) {
    // Six views give 16 * 6 = 96 without counting any entity.
    plan.expectedDrawables = kKvGsDrawablesPerProgressStep * views;
    plan.stepPerView = true;
  } else {
    // Four views with 30 and 100 entities give 30 + 2 * 100 = 230.
    plan.expectedDrawables = kvdbEntCountInBlockTable(database.currentSpaceId()) +
                             (views - 2) * kvdbEntCountInBlockTable(database.modelSpaceId());
  }
  return plan;
}
