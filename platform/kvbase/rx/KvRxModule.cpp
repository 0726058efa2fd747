// The runtime class of loaded modules.
#include "kvbase/rx/KvRxModule.h"

#include "kvbase/rx/KvRxClass.h"

KVRX_DEFINE_MEMBERS(KvRxModule, KvRxObject, nullptr)
