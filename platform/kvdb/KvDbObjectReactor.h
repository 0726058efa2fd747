// Reactors that database objects call when they change. A reactor is attached to one or more objects with
// KvDbObject::addReactor; the object holds a reference to it until removeReactor. Every notification does nothing
// by default, so that a reactor overrides only those it handles.
#pragma once

#include "kvbase/rx/KvRxClass.h"

class KvDbObject;

// The twelve notifications keep this order, which reactors of the graphics module count on. This database sends
// erased, goodbye, openedForModify, modified, objectClosed and, when KvDbObject::modificationUndone is called,
// modifyUndone; it has no deep clone or extended data, so the other slots are never called.
class KvDbObjectReactor : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbObjectReactor);

  // A write open was given up without changes.
  virtual void cancelled(const KvDbObject* object) {}
  virtual void copied(const KvDbObject* object, const KvDbObject* copy) {}
  // The object was erased (erasing true) or unerased (false); it is still open for write.
  virtual void erased(const KvDbObject* object, bool erasing) {}
  // The object leaves memory: its database is destroyed, or a never-appended object is deleted.
  virtual void goodbye(const KvDbObject* object) {}
  // The object was opened for write and is about to change; its old values can still be read.
  virtual void openedForModify(const KvDbObject* object) {}
  // The object, opened for write, was closed; its new values can be read.
  virtual void modified(const KvDbObject* object) {}
  virtual void subObjModified(const KvDbObject* object, const KvDbObject* subObject) {}
  virtual void modifyUndone(const KvDbObject* object) {}
  virtual void modifiedXData(const KvDbObject* object) {}
  virtual void unappended(const KvDbObject* object) {}
  virtual void reappended(const KvDbObject* object) {}
  // The object was closed (after modified when it had been open for write).
  virtual void objectClosed(const KvDbObject* object) {}
};
