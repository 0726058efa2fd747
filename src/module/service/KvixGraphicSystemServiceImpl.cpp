// The graphics-system service object.
#include "module/service/KvixGraphicSystemServiceImpl.h"

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvbase/gs/KvGsBaseModule.h"
#include "layouts/KvGsServingModule.h"

// Answers the host's request for a graphics module with the one kvgsServingModule picks for false,
// the classic, non-shader renderer.
KVGS_DEFINE_MEMBERS(KvixGraphicSystemServiceImpl)

KvRxModule* KvixGraphicSystemServiceImpl::graphicsModule() const { return kvgsServingModule(false); }

KvRxObject* createGraphicSystemService() { return new KvRxObjectImpl<KvixGraphicSystemServiceImpl>(); }
