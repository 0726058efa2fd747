// The root of every runtime class: class identity (isA), copying and comparing, and the query protocol through which
// casts, protocol extensions and reference counting all travel (subQueryX).
#pragma once

#include <cstdint>

class KvRxClass;

// The answer of comparedTo.
enum class KvRx_Ordering { kLessThan = -1, kEqual = 0, kGreaterThan = 1, kNotOrderable = 2 };

class KvRxObject {
 public:
  virtual ~KvRxObject();

  // The object's runtime class; the root answers the class "KvRxObject".
  virtual KvRxClass* isA() const;
  // A new object of the same class with the same contents, or null when the class cannot be copied.
  virtual KvRxObject* clone() const;
  virtual void copyFrom(const KvRxObject* other);
  virtual bool isEqualTo(const KvRxObject* other) const;
  virtual KvRx_Ordering comparedTo(const KvRxObject* other) const;
  // Answers the object itself when its class derives from the protocol, the protocol extension that its class
  // carries for that protocol, or null. The reference-counting keys (kvrxIsAddRef and the others) also come here:
  // the root does nothing for them and answers null, so that plain objects are never deleted by a release.
  virtual KvRxObject* subQueryX(const KvRxClass* protocol) const;

  // subQueryX without the protocol extensions' indirection being visible to the caller.
  KvRxObject* queryX(const KvRxClass* protocol) const;
  // queryX that throws KvError_NotThatKindOfClass instead of answering null.
  KvRxObject* x(const KvRxClass* protocol) const;
  bool isKindOf(const KvRxClass* cls) const;

  static KvRxClass* desc();
};

// The reference-counting query keys. They are descriptors of no registered class, compared by address.
const KvRxClass* kvrxIsAddRef();
const KvRxClass* kvrxIsRelease();
const KvRxClass* kvrxIsNumRefs();

void kvrxAddRef(const KvRxObject* object);
void kvrxRelease(const KvRxObject* object);
// The current count of a reference-counted object; 0 for an object that does not count references.
uint32_t kvrxNumRefs(const KvRxObject* object);

// Casts with the runtime-class test; null in, null out.
template <class T>
T* kvrxCast(const KvRxObject* object) {
  return object ? static_cast<T*>(object->queryX(T::desc())) : nullptr;
}
