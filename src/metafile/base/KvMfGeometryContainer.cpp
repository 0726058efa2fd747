/*
 * Defines the runtime-class members of the abstract per-entity record container.
 */
#include "metafile/base/KvMfGeometryContainer.h"

KVGS_DEFINE_MEMBERS(KvMfGeometryContainer)
