#include "KvDbTestSupport.h"

namespace kvdbtest {

KVRX_DEFINE_MEMBERS(TestEntity, KvDbEntity, nullptr)

KvDbObjectId addEntity(KvDbDatabase& database, int value) {
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(database.modelSpaceId(), KvDb::OpenMode::kForWrite);
  KvSmartPtr<TestEntity> entity = newEntity();
  entity->setValue(value);
  KvDbObjectId id;
  space->appendKvDbEntity(id, entity.get());
  space->close();
  return id;
}

}  // namespace kvdbtest
