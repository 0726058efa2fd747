/*
 * Registers the shared test entity's class, draws the entity as a one-unit segment that starts at
 * its value, and puts new ones into model space through a brief write open of the block record.
 */
#include "KvDbTestSupport.h"

#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"

namespace kvdbtest {

KVRX_DEFINE_MEMBERS(TestEntity, KvDbEntity, nullptr)

bool TestEntity::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  const KvGePoint3d segment[2] = {{double(m_value), 0, 0}, {double(m_value) + 1.0, 0, 0}};
  worldDraw->geometry().polyline(2, segment);
  return true;
}

KvDbObjectId addEntity(KvDbDatabase& database, int value) {
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(database.modelSpaceId(), KvDb::OpenMode::kForWrite);
  KvSmartPtr<TestEntity> entity = newEntity();
  entity->setValue(value);
  KvDbObjectId id;
  space->appendKvDbEntity(id, entity.get());
  // Closing sends the block record's notifications, so reactors have heard of the append before
  // the caller gets the id.
  space->close();
  return id;
}

}  // namespace kvdbtest
