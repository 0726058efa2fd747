// Database objects: ids, opening and closing, erasure and the reactors that hear of each.
#include "kvdb/KvDbObject.h"

#include <algorithm>
#include <atomic>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxPropDesc.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbModifications.h"
#include "kvdb/KvDbObjectReactor.h"

// Opens objects through their ids, counts their write opens and tells reactors what happens to
// them. An open goes from the id to its record and from there to the object, which keeps the count
// that close brings down again. Changes to an object in a database need a write open; they are
// announced when the last one ends, while an erasure is announced at once. Both also raise a
// process-wide counter, by which derived values can be checked for age.
const KvDbObjectId KvDbObjectId::kNull;

// With 8-byte pointers the record is 8 for the database, 8 for the object, 4 for the handle and 4
// for the count, 24 in all, so one more member breaks the build.
static_assert(sizeof(KvDbStub) <= 24, "a database record has outgrown its heap block");

KvDbStub::KvDbStub(KvDbDatabase* database, uint32_t handle) : m_database(database), m_handle(handle) {}

KvDbStub::~KvDbStub() = default;

bool KvDbStub::isErased() const { return m_object && m_object->isErased(); }

bool KvDbObjectId::isValid() const { return m_impl && m_impl->database() && m_impl->object(); }

KvRxClass* KvDbStub::objectClass() const { return m_database && m_object ? m_object->isA() : nullptr; }

KvRxClass* KvDbObjectId::objectClass() const { return m_impl ? m_impl->objectClass() : nullptr; }

Kvix::ErrorStatus KvDbObjectIdImpl::openObject(KvDbObjectPtr& object, const KvDbObjectId& id, KvDb::OpenMode mode,
                                               bool openErased) {
  // Cleared first, so that every failure below leaves the caller with null and not with the object
  // of an earlier call.
  object = nullptr;
  KvDbStub* impl = id.impl();
  if (!impl)
    return Kvix::eNullObjectId;
  if (!impl->database() || !impl->object())
    return Kvix::eKeyNotFound;
  KvDbObject* target = impl->object();
  if (target->isErased() && !openErased)
    return Kvix::eWasErased;
  const Kvix::ErrorStatus status = target->open(mode);
  if (status == Kvix::eOk)
    object = target;
  return status;
}

KvDbObjectPtr KvDbObjectIdImpl::safeOpenObject(const KvDbObjectId& id, KvDb::OpenMode mode, bool openErased) {
  KvDbObjectPtr object;
  openObject(object, id, mode, openErased);
  return object;
}

Kvix::ErrorStatus kvdbOpenObject(KvDbObjectPtr& object, const KvDbObjectId& id, KvDb::OpenMode mode, bool openErased) {
  return KvDbObjectIdImpl::openObject(object, id, mode, openErased);
}

KvGiDrawable* kvdbOpenDrawable(KvGiObjectId id) {
  KvDbObject* object = id && id->database() ? id->object() : nullptr;
  if (!object || object->isErased())
    return nullptr;
  // The raw pointer carries this reference out to the caller. The object is not opened here, so no
  // close is owed for it, only the release.
  kvrxAddRef(object);
  return object;
}

KVRX_DEFINE_MEMBERS(KvDbObjectReactor, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvDbObject, KvGiDrawable, nullptr)

KvDbObject::KvDbObject() = default;

KvDbObject::~KvDbObject() {
  // Only objects that never entered a database say goodbye here; the database tells its own objects' reactors
  // before it lets them go.
  if (!m_id)
    notifyReactors([this](KvDbObjectReactor* reactor) { reactor->goodbye(this); });
  else
    m_id->release();
}

KvDbObjectId KvDbObject::objectId() const { return KvDbObjectId(m_id); }

KvDbDatabase* KvDbObject::database() const { return m_id ? m_id->database() : nullptr; }

bool KvDbObject::isPersistent() const { return m_id != nullptr; }

KvGiObjectId KvDbObject::id() const { return m_id; }

Kvix::ErrorStatus KvDbObject::open(KvDb::OpenMode mode) {
  if (mode == KvDb::OpenMode::kForRead)
    return Kvix::eOk;
  // Raised before the reactors are told, so that they already find the object write enabled.
  // Nested opens only raise the count.
  ++m_writeOpens;
  if (m_writeOpens == 1)
    notifyReactors([this](KvDbObjectReactor* reactor) { reactor->openedForModify(this); });
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbObject::upgradeOpen() {
  // An object already open for write keeps its count: the upgrade adds no open, and an extra close
  // for it would end someone else's.
  if (isNewObject() || m_writeOpens > 0)
    return Kvix::eOk;
  return open(KvDb::OpenMode::kForWrite);
}

Kvix::ErrorStatus KvDbObject::close() {
  if (isNewObject())
    return Kvix::eOk;
  // After two write opens the first close takes the count from 2 to 1 and sends only objectClosed;
  // the second takes it to 0 and announces the change. A close with the count at 0 lowers nothing.
  if (m_writeOpens > 0) {
    --m_writeOpens;
    if (m_writeOpens == 0) {
      // Counted before any reactor runs, so that one comparing the count with a remembered value
      // already sees the change.
      kvdbCountModification();
      if (KvDbDatabase* db = database()) {
        // Reactors of the database hear of the single properties first and of the object as a
        // whole afterwards.
        for (const KvSmartPtr<KvRxPropDesc>& property : db->takePropertyChanges(this))
          db->notifyReactors([this, db, &property](KvDbDatabaseReactor* reactor) {
            reactor->objectPropertyModified(db, this, property.get());
          });
        db->notifyReactors([this, db](KvDbDatabaseReactor* reactor) { reactor->objectModified(db, this); });
      }
      notifyReactors([this](KvDbObjectReactor* reactor) { reactor->modified(this); });
    }
  }
  notifyReactors([this](KvDbObjectReactor* reactor) { reactor->objectClosed(this); });
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbObject::setProperty(const wchar_t* name, const KvVariant& value) {
  const KvRxPropDesc* property = name ? findProperty(name) : nullptr;
  if (!property)
    return Kvix::eKeyNotFound;
  assertWriteEnabled();
  property->set(this, makeRxVariant(value).get());
  // Reached only when the descriptor accepted the value: if set throws, no property change is
  // noted. A new object has no database to note it in.
  if (KvDbDatabase* db = isNewObject() ? nullptr : database())
    db->notePropertyChange(this, property);
  return Kvix::eOk;
}

void KvDbObject::assertWriteEnabled() const {
  if (!isWriteEnabled())
    throw KvError(Kvix::eNotApplicable, "the object is not open for write");
}

Kvix::ErrorStatus KvDbObject::modificationUndone() {
  if (isNewObject())
    return Kvix::eNotApplicable;
  notifyReactors([this](KvDbObjectReactor* reactor) { reactor->modifyUndone(this); });
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbObject::erase(bool erasing) {
  if (isNewObject())
    return Kvix::eNotApplicable;
  if (!isWriteEnabled())
    return Kvix::eNotApplicable;
  if (m_erased == erasing)
    return Kvix::eWasErased;
  // The flag changes before anyone is told, so reactors that ask isErased get the new state. Here
  // the object's own reactors come before the database's, the reverse of close.
  m_erased = erasing;
  kvdbCountModification();
  notifyReactors([this, erasing](KvDbObjectReactor* reactor) { reactor->erased(this, erasing); });
  if (KvDbDatabase* db = database())
    db->notifyReactors([this, db, erasing](KvDbDatabaseReactor* reactor) { reactor->objectErased(db, this, erasing); });
  return Kvix::eOk;
}

void KvDbObject::addReactor(KvDbObjectReactor* reactor) {
  if (!reactor)
    return;
  if (!m_reactors)
    m_reactors = std::make_unique<std::vector<KvDbObjectReactorPtr>>();
  const bool attached = std::any_of(m_reactors->begin(), m_reactors->end(),
                                    [reactor](const KvDbObjectReactorPtr& held) { return held.get() == reactor; });
  if (!attached)
    m_reactors->emplace_back(reactor);
}

void KvDbObject::removeReactor(KvDbObjectReactor* reactor) {
  // The vector stays when its last reactor goes, which is why notifyReactors tests for an empty
  // one as well as a missing one.
  if (m_reactors)
    std::erase_if(*m_reactors, [reactor](const KvDbObjectReactorPtr& held) { return held.get() == reactor; });
}

// The pointers carry no references: each is sure to be good only as long as the object still holds
// that reactor.
std::vector<KvDbObjectReactor*> KvDbObject::reactors() const {
  std::vector<KvDbObjectReactor*> result;
  if (m_reactors)
    for (const KvDbObjectReactorPtr& reactor : *m_reactors)
      result.push_back(reactor.get());
  return result;
}

namespace {
std::atomic<uint64_t> g_modifications{0};
}  // namespace

uint64_t kvdbModificationCount() { return g_modifications.load(std::memory_order_acquire); }

// Release order here pairs with the acquire load above: a thread that reads the new count also
// sees what this thread wrote before raising it.
void kvdbCountModification() { g_modifications.fetch_add(1, std::memory_order_acq_rel); }
