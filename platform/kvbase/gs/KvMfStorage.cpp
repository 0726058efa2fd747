/*
 * Supplies the runtime-class members that the declaration macro in the header announces.
 */
#include "kvbase/gs/KvMfStorage.h"

KVRX_DEFINE_MEMBERS(KvMfStorage, KvRxObject, nullptr)
