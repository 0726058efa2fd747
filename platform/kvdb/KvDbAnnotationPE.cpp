#include "kvdb/KvDbAnnotationPE.h"

#include "kvdb/KvDbObject.h"

KVRX_DEFINE_MEMBERS(KvDbAnnotativeObjectPE, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvDbPaperOrientationPE, KvRxObject, nullptr)

const KvDbAnnotativeObjectPE* KvDbAnnotativeObjectPE::of(const KvDbObject* object) {
  return object ? kvrxCast<KvDbAnnotativeObjectPE>(object->isA()->getX(desc())) : nullptr;
}

const KvDbPaperOrientationPE* KvDbPaperOrientationPE::of(const KvDbObject* object) {
  return object ? kvrxCast<KvDbPaperOrientationPE>(object->isA()->getX(desc())) : nullptr;
}
