// Block records: entities in drawing order, their iteration and drawing.
#include "kvdb/tables/KvDbBlockTableRecord.h"

#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbViewport.h"

// Stores a block's entities as a list of ids in the order they were appended, and iterates, counts
// and draws from that list. Appending first adds the entity to the database, which supplies the
// id, and then records it. Erased entities keep their place in the list, so each reader decides
// for itself whether to pass over them.
KVRX_DEFINE_MEMBERS(KvDbBlockTableRecord, KvDbSymbolTableRecord, nullptr)
KVRX_DEFINE_MEMBERS(KvDbBlockTable, KvDbSymbolTable, nullptr)

KvRxClass* KvDbBlockTable::recordClass() const { return KvDbBlockTableRecord::desc(); }

KvDbBlockTableRecordIterator::KvDbBlockTableRecordIterator(std::vector<KvDbObjectId> ids, bool skipErased)
    : m_ids(std::move(ids)), m_skipErased(skipErased) {
  // The first entries may be erased, so the iterator has to settle on a usable one before done()
  // or getEntityId() is asked.
  skip();
}

void KvDbBlockTableRecordIterator::skip() {
  // With ids A, B, C where A and C are erased, construction stops at index 1, and the next step
  // runs to 3, which is done.
  while (m_skipErased && m_index < m_ids.size() && m_ids[m_index].isErased())
    ++m_index;
}

KvDbEntityPtr KvDbBlockTableRecordIterator::getEntity(KvDb::OpenMode mode) const {
  // Erased entities are opened just when the walk includes them. Past the end the id is null.
  return kvdbOpenObjectAs<KvDbEntity>(getEntityId(), mode, !m_skipErased);
}

Kvix::ErrorStatus KvDbBlockTableRecord::appendKvDbEntity(KvDbObjectId& entityId, KvDbEntity* entity) {
  // Cleared first, so the early refusals below leave the caller a null id and not a stale one.
  entityId = KvDbObjectId();
  if (!entity || !entity->isNewObject())
    return Kvix::eInvalidInput;
  KvDbDatabase* db = database();
  if (!db)
    return Kvix::eNotApplicable;
  assertWriteEnabled();
  if (entity->layerId().isNull())
    entity->setDatabaseDefaults(db);
  const Kvix::ErrorStatus status = db->addKvDbObject(entityId, entity, objectId());
  if (status != Kvix::eOk)
    return status;
  // Recorded after the database has accepted the entity, so a failed add leaves no entry in the
  // drawing order.
  m_entities.push_back(entityId);
  // A viewport entity changes its layout's viewports: the layout's reactors hear of it as a change of the layout.
  if (isLayout() && !isModelSpace() && kvrxCast<KvDbViewport>(entity)) {
    // Opening for write and closing is itself the notification; nothing in the layout is edited.
    // If the layout can't be opened, the append still succeeds.
    if (KvDbObjectPtr layout = KvDbObjectIdImpl::safeOpenObject(m_layoutId, KvDb::OpenMode::kForWrite, false))
      layout->close();
  }
  return Kvix::eOk;
}

std::unique_ptr<KvDbBlockTableRecordIterator> KvDbBlockTableRecord::newIterator(bool skipErased) const {
  return std::make_unique<KvDbBlockTableRecordIterator>(m_entities, skipErased);
}

Kvix::ErrorStatus KvDbBlockTableRecord::setOrigin(const KvGePoint3d& origin) {
  assertWriteEnabled();
  m_origin = origin;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbBlockTableRecord::setLayoutId(const KvDbObjectId& layout) {
  assertWriteEnabled();
  m_layoutId = layout;
  return Kvix::eOk;
}

bool KvDbBlockTableRecord::isModelSpace() const {
  const KvDbDatabase* db = database();
  return db && db->modelSpaceId() == objectId();
}

bool KvDbBlockTableRecord::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  KvGiWorldGeometry& geometry = worldDraw->geometry();
  if (isLayout() && !isModelSpace()) {
    if (KvDbObject* layout = m_layoutId.isErased() || !m_layoutId.impl() ? nullptr : m_layoutId.impl()->object())
      geometry.draw(layout);
  }
  for (const KvDbObjectId& id : m_entities) {
    // Asked before each entity, so a long regeneration can stop partway through the block.
    if (worldDraw->regenAbort())
      break;
    KvDbObject* entity = id.impl()->object();
    if (entity && !entity->isErased())
      geometry.draw(entity);
  }
  return true;
}

uint32_t kvdbEntCountInBlockTable(const KvDbObjectId& block) {
  KvDbBlockTableRecordPtr record = kvdbOpenObjectAs<KvDbBlockTableRecord>(block);
  if (!record)
    return 0;
  uint32_t count = 0;
  // The list's size would count erased entities too. The ids are a reference into the record, so
  // it is closed after the loop.
  for (const KvDbObjectId& id : record->entityIds())
    count += id.isErased() ? 0 : 1;
  record->close();
  return count;
}
