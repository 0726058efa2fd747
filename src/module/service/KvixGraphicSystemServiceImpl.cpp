// The graphics-system service object.
#include "module/service/KvixGraphicSystemServiceImpl.h"

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "module/entry/KvGsModuleEx.h"
#include "module/entry/KvModuleObjects.h"

KVGS_DEFINE_MEMBERS(KvixGraphicSystemServiceImpl)

KvRxModule* KvixGraphicSystemServiceImpl::graphicsModule() const { return classicModule(); }

KvRxObject* createGraphicSystemService() { return new KvRxObjectImpl<KvixGraphicSystemServiceImpl>(); }
