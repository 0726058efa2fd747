/*
 * Supplies the default scene extents; the qualified call runs KvGsViewImpl's own viewExtents() and
 * bypasses overrides in derived views.
 */
#include "metafile/base/KvMfViewAccess.h"

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"

bool KvMfViewAccess::sceneExtents(KvGeExtents3d& extents) { return metafileView().KvGsViewImpl::viewExtents(extents); }
