/*
 * Loads a transform set from a view and picks the player transform that fits a given matrix.
 * Attaching copies the view's matrices first, because the products, the pixel bounds and the range
 * flag are all derived from them. Choosing writes the matrix into one of four transforms owned by
 * the set and points the set at it, so the three others keep whatever they held before and must
 * not be read as current.
 */
#include "metafile/base/KvMfTransformSet2d.h"

#include <cmath>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "metafile/base/KvMfViewAccess.h"
#include "util/KvNumbers.h"

namespace {

// "Zero" for the transform choice: anything within 1e-50.
bool isZero(double value) { return std::fabs(value) <= 1e-50; }

// Maps the box and drops z, leaving the axis-aligned rectangle that the mapped corners span in x
// and y.
KvMfScreenBounds boundsOf(const KvGeExtents3d& extents, const KvGeMatrix3d& m) {
  KvGeExtents3d mapped = extents;
  mapped.transformBy(m);
  return {mapped.minPoint().x, mapped.minPoint().y, mapped.maxPoint().x, mapped.maxPoint().y};
}

}  // namespace

// The active pointer aims into the object held by m_transforms, so that member has to be declared,
// and thus built, before m_active. A new set starts on the linear transform.
KvMfTransformSet2d::KvMfTransformSet2d()
    : m_transforms(KvRxObjectImpl<KvMfAllTrans>::createObject()), m_active(&m_transforms->linear) {}

KvMfTransformSet2d::~KvMfTransformSet2d() = default;

void kvMfChooseTransform(KvMfTransformSet2d& set, const KvGeMatrix3d& m) {
  KvMfAllTrans& all = set.transforms();
  // A bottom row of 0 0 0 1 means no perspective divide. The tests then narrow: x and y
  // independent of z, then of each other. For x' = 2x + 10 and y' = 3y + 20 the linear transform
  // gets (10, 20, 2, 3); a quarter turn has m(0, 1) = -1 and takes matrix2d. Row 2 is not tested,
  // since only x and y have to be reproduced.
  if (isZero(m(3, 0)) && isZero(m(3, 1)) && isZero(m(3, 2)) && std::fabs(m(3, 3) - 1.0) <= 1e-50) {
    if (isZero(m(0, 2)) && isZero(m(1, 2))) {
      if (isZero(m(0, 1)) && isZero(m(1, 0))) {
        all.linear.set(m(0, 3), m(1, 3), m(0, 0), m(1, 1));
        set.setActive(all.linear);
      } else {
        all.matrix2d.set(m(0, 0), m(0, 1), m(0, 3), m(1, 0), m(1, 1), m(1, 3));
        set.setActive(all.matrix2d);
      }
    } else {
      all.matrix3d.setMatrix(m);
      set.setActive(all.matrix3d);
    }
    return;
  }
  all.divider.setMatrix(m);
  set.setActive(all.divider);
}

void kvMfAttachTransformSet(KvMfTransformSet2d& set, KvMfViewAccess& access) {
  KvGsBaseVectorizeView& view = access.metafileView();
  set.worldToEye = view.worldToEyeMatrix();
  set.eyeToScreen = view.eyeToScreenMatrix();
  set.worldToScreen = set.eyeToScreen * set.worldToEye;

  set.cacheMatrix = access.cachedWorldToEye();
  set.cacheInverse = set.cacheMatrix.inverse();
  set.worldToScreenCopy = set.worldToScreen;
  set.metafileMatrix = KvGeMatrix3d::kIdentity;
  // When the cached and the current world-to-eye matrices agree, this product is the identity.
  set.cacheToWorld = set.cacheMatrix * set.worldToEye.inverse();
  set.cacheToWorldInverseProduct = set.cacheInverse * set.cacheToWorld;

  KvGePoint2d lowerLeft, upperRight;
  access.cachedViewRect(lowerLeft, upperRight);
  set.screenBounds =
      boundsOf(KvGeExtents3d(KvGePoint3d(lowerLeft.x, lowerLeft.y, 0.0), KvGePoint3d(upperRight.x, upperRight.y, 0.0)),
               set.eyeToScreen);

  set.checkRange = false;
  KvGeExtents3d extents;
  // Unknown or invalid extents leave the flag false, so no range checking is asked for.
  if (access.sceneExtents(extents) && extents.isValidExtents()) {
    const KvMfScreenBounds onScreen = boundsOf(extents, set.worldToScreen);
    set.checkRange = kvMfOutOfPixelRange(onScreen.minX) || kvMfOutOfPixelRange(onScreen.minY) ||
                     kvMfOutOfPixelRange(onScreen.maxX) || kvMfOutOfPixelRange(onScreen.maxY);
  }
}
