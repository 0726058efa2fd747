// The run-time types of the shader renderer's metafile objects: two class descriptors without a name, a parent or a
// constructor, registered nowhere. A view tells its own metafiles from any other cached data by comparing an object's
// run-time type with the first; the renderer vectorizer's server-side metafile answers the second.
#pragma once

#include "kvbase/rx/KvRxClass.h"

class KvTrVisDescStub : public KvRxClass {
 public:
  KvTrVisDescStub() : KvRxClass(L"", nullptr, nullptr, L"") {}
};

// The run-time type of the renderer's metafiles (KvGsBaseTrView::hasMetafileData).
KvRxClass* kvTrVisMetafileDesc();
// The run-time type of the renderer vectorizer's server-side metafile.
KvRxClass* kvTrVisServerMetafileDesc();
