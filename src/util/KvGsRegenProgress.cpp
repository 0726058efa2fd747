#include "util/KvGsRegenProgress.h"

#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"

namespace {

// The number of entities in a space of the drawing; 0 when the space does not open.
uint32_t entityCount(const KvDbObjectId& space) {
  KvDbBlockTableRecordPtr record = kvdbOpenObjectAs<KvDbBlockTableRecord>(space);
  if (!record)
    return 0;
  const auto count = static_cast<uint32_t>(record->entityIds().size());
  record->close();
  return count;
}

}  // namespace

KvGsRegenProgressPlan kvgsRegenProgressPlan(const KvDbDatabase& database, uint32_t views) {
  KvGsRegenProgressPlan plan;
  if (database.currentSpaceId() == database.modelSpaceId())
    plan.expectedDrawables = entityCount(database.modelSpaceId());
  else if (views < 3)
    plan.expectedDrawables = entityCount(database.currentSpaceId());
  else if (views > 5) {
    plan.expectedDrawables = kKvGsDrawablesPerProgressStep * views;
    plan.stepPerView = true;
  } else {
    plan.expectedDrawables =
        entityCount(database.currentSpaceId()) + (views - 2) * entityCount(database.modelSpaceId());
  }
  return plan;
}
