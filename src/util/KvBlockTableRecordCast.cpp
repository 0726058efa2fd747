// The block-record cast.
#include "util/KvBlockTableRecordCast.h"

KvSmartPtr<KvDbBlockTableRecord> castToBlockTableRecord(const KvRxObject* object) {
  // Null is answered here because the member call below needs a real object.
  if (!object)
    return nullptr;
  return KvSmartPtr<KvDbBlockTableRecord>(static_cast<KvDbBlockTableRecord*>(object->x(KvDbBlockTableRecord::desc())));
}
