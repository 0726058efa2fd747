/*
 * Returns a default matrix for both transforms, whatever transforms were pushed before.
 */
#include "kvbase/gi/KvGiNullGeometry.h"

#include "kvbase/ge/KvGeMatrix3d.h"

KvGeMatrix3d KvGiNullGeometry::getModelToWorldTransform() const { return KvGeMatrix3d(); }

KvGeMatrix3d KvGiNullGeometry::getWorldToModelTransform() const { return KvGeMatrix3d(); }
