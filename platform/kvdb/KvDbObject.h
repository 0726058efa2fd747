// The base of every object that a drawing database holds: its id and owner, opening and closing, erasure, and the
// reactors that hear of its changes. A database object is also a drawable, so that the graphics system can draw it
// and cache its graphics under its id.
//
// Open and close: KvDbObjectIdImpl::safeOpenObject (or kvdbOpenObject) opens an object for read or write and
// answers a counted pointer. Reading needs no bracket; write opens are counted, and close ends one of them. The first
// write open sends openedForModify to the reactors; the close that ends the last write open tells the database's
// reactors (which keep the graphics in step) and then sends modified; every close sends objectClosed. An object that
// was never appended to a database is always writable and sends nothing. Close only what you opened: a close while
// someone else holds the object open for write ends that open.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/KvDbObjectId.h"
#include "kvdb/KvDbObjectReactor.h"

class KvRxPropDesc;
class KvVariant;

using KvDbObjectReactorPtr = KvSmartPtr<KvDbObjectReactor>;

class KvDbObject : public KvGiDrawable {
 public:
  KVRX_DECLARE_MEMBERS(KvDbObject);
  KvDbObject();
  ~KvDbObject() override;
  KvDbObject(const KvDbObject&) = delete;
  KvDbObject& operator=(const KvDbObject&) = delete;

  // The object's id; the null id while it is not in a database.
  KvDbObjectId objectId() const;
  // The object that owns this one (the block record of an entity, the table of a record); null for the roots.
  KvDbObjectId ownerId() const { return m_ownerId; }
  void setOwnerId(const KvDbObjectId& owner) { m_ownerId = owner; }
  KvDbDatabase* database() const;
  bool isNewObject() const { return m_id == nullptr; }
  bool isErased() const { return m_erased; }
  bool isWriteEnabled() const { return isNewObject() || m_writeOpens > 0; }

  // Erases (erasing true) or unerases the object; it must be open for write. eWasErased when it already is in the
  // asked state, eNotApplicable for an object that is not in a database.
  Kvix::ErrorStatus erase(bool erasing = true);
  // Turns a read open into a write open (openedForModify follows as for a write open); nothing when the object
  // is open for write already.
  Kvix::ErrorStatus upgradeOpen();
  // Ends an open: one write open when there is one.
  Kvix::ErrorStatus close();
  // The object was put back as it was before its last change (the database keeps no undo of its own: whoever
  // restores the values calls this once it is done); its reactors hear modifyUndone. eNotApplicable for an object
  // that is not in a database.
  Kvix::ErrorStatus modificationUndone();
  // Throws KvError (eNotApplicable) when the object is in a database and not open for write. Every setter of a
  // database object calls it first.
  void assertWriteEnabled() const;

  // Attaches a reactor (the object keeps a reference); attaching one twice keeps one entry.
  void addReactor(KvDbObjectReactor* reactor);
  void removeReactor(KvDbObjectReactor* reactor);
  std::vector<KvDbObjectReactor*> reactors() const;

  // Properties by name, as a properties palette sets them. setProperty writes one through its descriptor (the
  // object must be open for write; a value the property refuses raises the descriptor's KvError and changes nothing)
  // and has the close that ends the write open tell the database's reactors which properties changed. eKeyNotFound
  // for a name the object's class has no property of.
  Kvix::ErrorStatus setProperty(const wchar_t* name, const KvVariant& value);
  // The descriptor of the class's property of that name; null when there is none.
  virtual const KvRxPropDesc* findProperty(const wchar_t* name) const { return nullptr; }

  // Fills the object's properties from the database's current settings (current layer, linetype and so on).
  virtual void setDatabaseDefaults(KvDbDatabase* database) {}

  // The drawable part: a database object is persistent once it has an id, and its id is its drawable id.
  bool isPersistent() const override;
  KvGiObjectId id() const override;

 protected:
  // Objects draw nothing unless their class says otherwise.
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override { return 0; }
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override { return true; }
  void subViewportDraw(KvGiViewportDraw* viewportDraw) const override {}

  // Called on the object after it was appended to a database (its id is set).
  virtual void onAppended() {}

 private:
  friend class KvDbDatabase;
  friend class KvDbObjectIdImpl;
  friend class KvDbBlockTableRecord;

  Kvix::ErrorStatus open(KvDb::OpenMode mode);
  template <class Notify>
  void notifyReactors(Notify notify) const;

  KvDbStub* m_id = nullptr;  // the database's record, which owns this object; counted
  KvDbObjectId m_ownerId;
  // Made with the first reactor: most objects never have one, and a drawing holds millions of objects.
  std::unique_ptr<std::vector<KvDbObjectReactorPtr>> m_reactors;
  // The small members last: a derived class lays its own small members in the padding after them (see KvDbEntity).
  int32_t m_writeOpens = 0;
  bool m_erased = false;
};

template <class Notify>
inline void KvDbObject::notifyReactors(Notify notify) const {
  if (!m_reactors || m_reactors->empty())
    return;
  // A reactor may remove itself or others while it is told; the copy keeps each one alive for its call.
  const std::vector<KvDbObjectReactorPtr> reactors = *m_reactors;
  for (const KvDbObjectReactorPtr& reactor : reactors) {
    const bool stillAttached =
        m_reactors && std::find(m_reactors->begin(), m_reactors->end(), reactor) != m_reactors->end();
    if (stillAttached)
      notify(reactor.get());
  }
}

// The drawable of a graphics-interface object id (a database object), with a reference that the caller releases
// (kvrxRelease); null for a null id, an id whose database is gone and an erased object. Graphics contexts of a
// database open the drawables behind ids (layers, for their traits) with it.
KvGiDrawable* kvdbOpenDrawable(KvGiObjectId id);

// An object by id without opening it, for lookups inside the database library that must not end anyone's open:
// null when the id opens nothing (erased objects only when asked) or names an object of another class.
template <class T>
const T* kvdbPeekObject(const KvDbObjectId& id, bool openErased = false) {
  if (!id.isValid() || (id.isErased() && !openErased))
    return nullptr;
  return kvrxCast<T>(id.impl()->object());
}

// Opens an object as class T; a null pointer when nothing opens, KvError_NotThatKindOfClass when the object is of
// another class (the object is closed again first).
template <class T>
KvSmartPtr<T> kvdbOpenObjectAs(const KvDbObjectId& id, KvDb::OpenMode mode = KvDb::OpenMode::kForRead,
                               bool openErased = false) {
  KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(id, mode, openErased);
  if (!object)
    return nullptr;
  KvSmartPtr<T> typed = KvSmartPtr<T>::cast(object.get());
  if (!typed) {
    object->close();
    throw KvError_NotThatKindOfClass(object->isA()->name(), T::desc()->name());
  }
  return typed;
}

template <class T>
Kvix::ErrorStatus kvdbOpenObject(KvSmartPtr<T>& object, const KvDbObjectId& id, KvDb::OpenMode mode, bool openErased) {
  object = nullptr;
  KvDbObjectPtr opened;
  const Kvix::ErrorStatus status = KvDbObjectIdImpl::openObject(opened, id, mode, openErased);
  if (status != Kvix::eOk)
    return status;
  object = KvSmartPtr<T>::cast(opened.get());
  if (!object) {
    opened->close();
    return Kvix::eNotThatKindOfClass;
  }
  return Kvix::eOk;
}
