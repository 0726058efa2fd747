// Opening objects by id, erasure, and the order in which object reactors hear of changes.
#include <gmock/gmock.h>

#include "KvDbTestSupport.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"

using namespace kvdbtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class Objects : public ::testing::Test {
 protected:
  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
};

TEST_F(Objects, ErasedAndInvalidIdsOpenAsNull) {
  const KvDbObjectId live = addEntity(*db, 1);
  const KvDbObjectId erased = addEntity(*db, 2);
  {
    // The scope drops the pointer after the close, so the checks below start with nobody holding
    // the erased entity.
    KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(erased, KvDb::OpenMode::kForWrite);
    ASSERT_EQ(object->erase(), Kvix::eOk);
    object->close();
  }

  EXPECT_TRUE(KvDbObjectIdImpl::safeOpenObject(live));
  EXPECT_FALSE(KvDbObjectIdImpl::safeOpenObject(erased));
  EXPECT_FALSE(KvDbObjectIdImpl::safeOpenObject(KvDbObjectId()));
  // The last argument admits erased objects. Unerasing depends on it, since the object has to be
  // opened first.
  EXPECT_TRUE(KvDbObjectIdImpl::safeOpenObject(erased, KvDb::OpenMode::kForRead, true)) << "asked to open erased";

  KvDbObjectPtr out;
  // This form tells the reasons apart by status, where safeOpenObject() answers null for both. The
  // output pointer stays null on failure.
  EXPECT_EQ(kvdbOpenObject(out, erased), Kvix::eWasErased);
  EXPECT_EQ(kvdbOpenObject(out, KvDbObjectId()), Kvix::eNullObjectId);
  EXPECT_FALSE(out);

  KvSmartPtr<KvDbLayerTableRecord> layer;
  EXPECT_EQ(kvdbOpenObject(layer, live), Kvix::eNotThatKindOfClass) << "an entity is no layer";
  EXPECT_FALSE(layer);
  // The typed open throws for a live object of the wrong class, yet gives null when nothing opens.
  // Callers need a null check even where the class is certain.
  EXPECT_THROW(kvdbOpenObjectAs<KvDbLayerTableRecord>(live), KvError_NotThatKindOfClass);
  EXPECT_FALSE(kvdbOpenObjectAs<KvDbLayerTableRecord>(erased)) << "nothing opens: null, not the exception";

  // Graphics contexts open drawables by their interface ids the same way.
  EXPECT_EQ(kvdbOpenDrawable(erased.impl()), nullptr);
  EXPECT_EQ(kvdbOpenDrawable(nullptr), nullptr);
  // Returns a raw pointer that carries a reference for the caller, hence the count of 2 and the
  // release at the end. Without that release the entity would outlive its database.
  KvGiDrawable* drawable = kvdbOpenDrawable(live.impl());
  ASSERT_NE(drawable, nullptr);
  EXPECT_EQ(drawable->id(), live.impl());
  EXPECT_TRUE(drawable->isPersistent());
  EXPECT_EQ(kvrxNumRefs(drawable), 2u) << "the database's reference and the caller's";
  kvrxRelease(drawable);
}

TEST_F(Objects, IdsOutliveTheirDatabase) {
  const KvDbObjectId id = addEntity(*db);
  auto reactor = newReactor();
  KvDbObjectIdImpl::safeOpenObject(id)->addReactor(reactor.get());
  // This second reference keeps the entity itself alive after the database has gone, which the
  // checks on database() and on the goodbye need.
  KvDbObjectPtr held = KvDbObjectIdImpl::safeOpenObject(id);

  // Drops the last reference to the database, which says goodbye for its objects as it is
  // destroyed.
  db.release();

  EXPECT_THAT(reactor->log, ElementsAre("4:goodbye"));
  EXPECT_FALSE(id.isValid());
  EXPECT_EQ(id.database(), nullptr);
  EXPECT_FALSE(KvDbObjectIdImpl::safeOpenObject(id));
  KvDbObjectPtr out;
  // The id isn't null, it merely leads nowhere now, so the status differs from the eNullObjectId
  // of an empty id.
  EXPECT_EQ(kvdbOpenObject(out, id), Kvix::eKeyNotFound);
  EXPECT_EQ(held->database(), nullptr) << "an object still held knows its database is gone";
  held.release();
  EXPECT_THAT(reactor->log, ElementsAre("4:goodbye")) << "no second goodbye when the last holder lets go";
}

TEST_F(Objects, ReadOnlyObjectsRefuseChanges) {
  const KvDbObjectId id = addEntity(*db, 1);
  auto entity = kvdbOpenObjectAs<TestEntity>(id);
  // A setter has no status to return, so assertWriteEnabled() throws; erase() reports the same
  // refusal through its result.
  EXPECT_THROW(entity->setValue(2), KvError);
  EXPECT_EQ(entity->erase(), Kvix::eNotApplicable);
  // Turns the read open into a write open on the same pointer, after which the setter that threw
  // above goes through.
  ASSERT_EQ(entity->upgradeOpen(), Kvix::eOk);
  entity->setValue(2);
  entity->close();
  EXPECT_EQ(entity->value(), 2);
}

// What one reactor on an entity and one on its block record hear, in order, for each kind of change.
TEST_F(Objects, ReactorsHearChangesInSlotOrder) {
  auto spaceReactor = newReactor();
  {
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId());
    space->addReactor(spaceReactor.get());
    space->close();
    // Attaching and closing may already have left entries; clearing makes the next expectation
    // cover the append alone.
    spaceReactor->log.clear();
  }

  // Adding: the block record opened for write, changed by the append and closed.
  const KvDbObjectId id = addEntity(*db, 1);
  EXPECT_THAT(spaceReactor->log, ElementsAre("5:openedForModify", "6:modified", "12:objectClosed"));

  auto reactor = newReactor();
  // The temporary pointer is gone at the end of the statement, but the reactor stays attached to
  // the entity.
  kvdbOpenObjectAs<TestEntity>(id)->addReactor(reactor.get());
  reactor->log.clear();

  // Modifying: before the change the old value can be read, after the close the new one.
  {
    auto entity = kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite);
    entity->setValue(7);
    // "modified" is held back until the close, so several changes in one write open are told as
    // one.
    EXPECT_THAT(reactor->log, ElementsAre("5:openedForModify"));
    entity->close();
  }
  EXPECT_THAT(reactor->log, ElementsAre("5:openedForModify", "6:modified", "12:objectClosed"));
  // The old value 1 shows that openedForModify arrives before the setter assigns; the new value 7
  // is what modified sees at the close.
  EXPECT_EQ(reactor->valueBeforeModify, 1);
  EXPECT_EQ(reactor->valueAfterModify, 7);

  // Erasing and unerasing.
  const auto eraseTo = [&](bool erasing) {
    reactor->log.clear();
    auto entity = kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite, true);
    EXPECT_EQ(entity->erase(erasing), Kvix::eOk);
    EXPECT_EQ(entity->erase(erasing), Kvix::eWasErased) << "already in that state";
    entity->close();
  };
  eraseTo(true);
  EXPECT_THAT(reactor->log, ElementsAre("5:openedForModify", "3:erased", "6:modified", "12:objectClosed"));
  EXPECT_TRUE(id.isErased());
  eraseTo(false);
  EXPECT_THAT(reactor->log, ElementsAre("5:openedForModify", "3:unerased", "6:modified", "12:objectClosed"));
  EXPECT_FALSE(id.isErased());

  // Nested write opens notify once, when the outermost is closed.
  reactor->log.clear();
  auto first = kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite);
  auto second = kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite);
  second->close();
  // The inner close is announced as a close but not as a modification, since the outer write open
  // may still change the entity.
  EXPECT_THAT(reactor->log, ElementsAre("5:openedForModify", "12:objectClosed"));
  first->close();
  EXPECT_THAT(reactor->log, ElementsAre("5:openedForModify", "12:objectClosed", "6:modified", "12:objectClosed"));
}

// A reactor that removes itself while it is told; the others still hear the notification.
class SelfRemovingReactor : public KvDbObjectReactor {
 public:
  void modified(const KvDbObject* object) override {
    ++calls;
    // Notifications pass a const object, while detaching needs a mutable one. The removal happens
    // in the middle of the notification, so the sender must not lose its place among the remaining
    // reactors.
    const_cast<KvDbObject*>(object)->removeReactor(this);
  }
  int calls = 0;
};

TEST_F(Objects, AReactorMayDetachWhileItIsTold) {
  const KvDbObjectId id = addEntity(*db);
  auto leaving = KvRxObjectImpl<SelfRemovingReactor>::createObject();
  auto staying = newReactor();
  {
    auto entity = kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite);
    // The reactors are attached after the write open, which is why "5:openedForModify" is missing
    // from the first log and present in the second.
    entity->addReactor(leaving.get());
    entity->addReactor(leaving.get());
    entity->addReactor(staying.get());
    EXPECT_EQ(entity->reactors().size(), 2u) << "a reactor added twice is held once";
    entity->close();
  }
  EXPECT_EQ(leaving->calls, 1);
  EXPECT_THAT(staying->log, ElementsAre("6:modified", "12:objectClosed"));
  staying->log.clear();
  kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite)->close();
  // Still 1 after another modification: the detachment made during the first one has lasted.
  EXPECT_EQ(leaving->calls, 1);
  EXPECT_THAT(staying->log, ElementsAre("5:openedForModify", "6:modified", "12:objectClosed"));
}

// The database's own reactor sees entities enter, change and go; the graphics models keep their caches with it.
class DatabaseLog : public KvDbDatabaseReactor {
 public:
  void objectAppended(const KvDbDatabase*, const KvDbObject*) override { log.push_back("appended"); }
  void objectModified(const KvDbDatabase*, const KvDbObject*) override { log.push_back("modified"); }
  void objectErased(const KvDbDatabase*, const KvDbObject*, bool erased) override {
    log.push_back(erased ? "erased" : "unerased");
  }
  void headerSysVarChanged(const KvDbDatabase*, const wchar_t* name) override {
    log.push_back("sysvar " + std::string(name, name + wcslen(name)));
  }
  std::vector<std::string> log;
};

TEST_F(Objects, DatabaseReactorsFollowEveryEntity) {
  auto reactor = KvRxObjectImpl<DatabaseLog>::createObject();
  db->addReactor(reactor.get());
  const KvDbObjectId id = addEntity(*db);
  EXPECT_THAT(reactor->log, ElementsAre("appended", "modified")) << "the entity, then its block record";
  reactor->log.clear();
  {
    auto entity = kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite);
    entity->erase();
    entity->close();
  }
  db->setLineWeightDisplay(true);
  // The database reactor gets both the erasure and the modification at close, so a listener that
  // treats an erased entity's close as no change has to filter it out itself.
  EXPECT_THAT(reactor->log, ElementsAre("erased", "modified", "sysvar LWDISPLAY"));
  db->removeReactor(reactor.get());
  addEntity(*db);
  // The append after the removal would have added two entries; the count stays at 3.
  EXPECT_EQ(reactor->log.size(), 3u);
}

TEST_F(Objects, BlockIterationSkipsErasedEntities) {
  const KvDbObjectId a = addEntity(*db, 1);
  const KvDbObjectId b = addEntity(*db, 2);
  const KvDbObjectId c = addEntity(*db, 3);
  {
    auto entity = kvdbOpenObjectAs<TestEntity>(b, KvDb::OpenMode::kForWrite);
    entity->erase();
    entity->close();
  }
  // Opened for write because of the appends further down; the iteration itself changes nothing.
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId(), KvDb::OpenMode::kForWrite);
  std::vector<KvDbObjectId> seen;
  for (auto it = space->newIterator(); !it->done(); it->step())
    seen.push_back(it->getEntityId());
  EXPECT_THAT(seen, ElementsAre(a, c));
  seen.clear();
  // Passing false keeps erased entities in the walk, and b appears at its old place between a and
  // c: erasing marks an entity and does not take it out of the block.
  for (auto it = space->newIterator(false); !it->done(); it->step())
    seen.push_back(it->getEntityId());
  EXPECT_THAT(seen, ElementsAre(a, b, c));

  KvSmartPtr<TestEntity> appended = newEntity();
  EXPECT_EQ(space->appendKvDbEntity(appended.get()), Kvix::eOk) << "a new entity goes into an open block...";
  // The entity already belongs to the block after the first append, and a second one would list it
  // twice.
  EXPECT_EQ(space->appendKvDbEntity(appended.get()), Kvix::eInvalidInput) << "...once";
  space->close();
}

}  // namespace
