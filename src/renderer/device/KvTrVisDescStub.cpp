/*
 * Each function keeps its own static descriptor, so the two types differ by address.
 */
#include "renderer/device/KvTrVisDescStub.h"

#include "kvbase/rx/basics/KvSmartPtr.h"

KvRxClass* kvTrVisMetafileDesc() {
  static KvStaticRxObject<KvTrVisDescStub> desc;
  return &desc;
}

KvRxClass* kvTrVisServerMetafileDesc() {
  static KvStaticRxObject<KvTrVisDescStub> desc;
  return &desc;
}
