// The base of the stores in which a graphics system keeps what its metafiles reference: a runtime class and nothing
// more, so that such a store can be counted, queried and registered like any other runtime object.
#pragma once

#include "kvbase/rx/KvRxClass.h"

class KvMfStorage : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvMfStorage);
};
