/*
 * Holds the single instantiation that the header's extern template declaration refers to.
 */
#include "renderer/device/KvTrVisMetafilesPool.h"

#include "renderer/device/KvTrVisMetafilesPoolBaseImpl.h"

template class KvTrVisMetafilesPoolBase<KvTrVisMetafilesPoolClient>;
