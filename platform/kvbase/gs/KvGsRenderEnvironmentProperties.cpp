/*
 * Defines the class's runtime type members and passes them a factory that creates instances on the
 * heap.
 */
#include "kvbase/gs/KvGsRenderEnvironmentProperties.h"

#include "kvbase/rx/basics/KvSmartPtr.h"

namespace {
KvRxObject* newRenderEnvironmentProperties() { return new KvRxObjectImpl<KvGsRenderEnvironmentProperties>(); }
}  // namespace

KVRX_DEFINE_MEMBERS(KvGsRenderEnvironmentProperties, KvRxObject, newRenderEnvironmentProperties)
