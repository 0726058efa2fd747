// Small helpers for database tests: a reactor that records what it hears, and the entity that the tests put into
// block records.
#pragma once

#include <string>
#include <vector>

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/KvDbObjectReactor.h"

namespace kvdbtest {

// An entity with one value of its own, so that tests can modify it; it draws the segment from (value, 0) to
// (value + 1, 0).
class TestEntity : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(TestEntity);
  int value() const { return m_value; }
  void setValue(int value) {
    assertWriteEnabled();
    m_value = value;
  }

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  int m_value = 0;
};

inline KvSmartPtr<TestEntity> newEntity() { return KvRxObjectImpl<TestEntity>::createObject(); }

// Records every notification as "slot:name" in the order they arrive, the slot being the notification's place in
// the reactor interface.
class RecordingReactor : public KvDbObjectReactor {
 public:
  void cancelled(const KvDbObject*) override { log.push_back("1:cancelled"); }
  void copied(const KvDbObject*, const KvDbObject*) override { log.push_back("2:copied"); }
  void erased(const KvDbObject*, bool erasing) override { log.push_back(erasing ? "3:erased" : "3:unerased"); }
  void goodbye(const KvDbObject*) override { log.push_back("4:goodbye"); }
  void openedForModify(const KvDbObject* object) override {
    log.push_back("5:openedForModify");
    if (auto* entity = kvrxCast<TestEntity>(object))
      valueBeforeModify = entity->value();
  }
  void modified(const KvDbObject* object) override {
    log.push_back("6:modified");
    if (auto* entity = kvrxCast<TestEntity>(object))
      valueAfterModify = entity->value();
  }
  void subObjModified(const KvDbObject*, const KvDbObject*) override { log.push_back("7:subObjModified"); }
  void modifyUndone(const KvDbObject*) override { log.push_back("8:modifyUndone"); }
  void objectClosed(const KvDbObject*) override { log.push_back("12:objectClosed"); }

  std::vector<std::string> log;
  int valueBeforeModify = -1;
  int valueAfterModify = -1;
};

inline KvSmartPtr<RecordingReactor> newReactor() { return KvRxObjectImpl<RecordingReactor>::createObject(); }

// Appends a new entity to model space and answers its id.
KvDbObjectId addEntity(KvDbDatabase& database, int value = 0);

}  // namespace kvdbtest
