// The root runtime class and the reference-counting protocol.
#include "kvbase/rx/KvRxObject.h"

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxClass.h"

namespace {

// Keys of the reference protocol: addresses that no registered class can have.
struct ReferenceKeys {
  alignas(8) char addRef;
  alignas(8) char release;
  alignas(8) char numRefs;
};
ReferenceKeys gKeys;

}  // namespace

const KvRxClass* kvrxIsAddRef() { return reinterpret_cast<const KvRxClass*>(&gKeys.addRef); }
const KvRxClass* kvrxIsRelease() { return reinterpret_cast<const KvRxClass*>(&gKeys.release); }
const KvRxClass* kvrxIsNumRefs() { return reinterpret_cast<const KvRxClass*>(&gKeys.numRefs); }

void kvrxAddRef(const KvRxObject* object) {
  if (object)
    object->subQueryX(kvrxIsAddRef());
}

void kvrxRelease(const KvRxObject* object) {
  if (object)
    object->subQueryX(kvrxIsRelease());
}

uint32_t kvrxNumRefs(const KvRxObject* object) {
  return object ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object->subQueryX(kvrxIsNumRefs()))) : 0;
}

KvRxObject::~KvRxObject() = default;

KvRxClass* KvRxObject::desc() {
  static KvRxClass* const cls = kvrxEnsureClass(L"KvRxObject", nullptr);
  return cls;
}

KvRxClass* KvRxObject::isA() const { return desc(); }

KvRxObject* KvRxObject::clone() const { return nullptr; }

void KvRxObject::copyFrom(const KvRxObject*) {}

bool KvRxObject::isEqualTo(const KvRxObject* other) const { return other == this; }

KvRx_Ordering KvRxObject::comparedTo(const KvRxObject* other) const {
  return other == this ? KvRx_Ordering::kEqual : KvRx_Ordering::kNotOrderable;
}

KvRxObject* KvRxObject::subQueryX(const KvRxClass* protocol) const {
  if (!protocol || protocol == kvrxIsAddRef() || protocol == kvrxIsRelease() || protocol == kvrxIsNumRefs())
    return nullptr;
  const KvRxClass* cls = isA();
  if (cls && cls->isDerivedFrom(protocol))
    return const_cast<KvRxObject*>(this);
  return cls ? cls->getX(protocol) : nullptr;
}

KvRxObject* KvRxObject::queryX(const KvRxClass* protocol) const { return subQueryX(protocol); }

KvRxObject* KvRxObject::x(const KvRxClass* protocol) const {
  KvRxObject* answer = queryX(protocol);
  if (!answer)
    throw KvError_NotThatKindOfClass(isA() ? isA()->name() : nullptr, protocol ? protocol->name() : nullptr);
  return answer;
}

bool KvRxObject::isKindOf(const KvRxClass* cls) const {
  const KvRxClass* mine = isA();
  return mine && cls && mine->isDerivedFrom(cls);
}
