// The matrices of the optimized two-dimensional metafiler: what it takes from the attached view and from the
// metafile transform stack, combined into the world-to-screen matrix from which the active player transform is
// chosen, with the screen bounds and whether the view's scene may leave the 32-bit pixel range.
#pragma once

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "metafile/base/KvMfPlayerTrans.h"

class KvMfViewAccess;

struct KvMfScreenBounds {
  double minX = 1e20;
  double minY = 1e20;
  double maxX = -1e20;
  double maxY = -1e20;
  bool isValid() const { return minX <= maxX && minY <= maxY; }
};

class KvMfTransformSet2d {
 public:
  KvMfTransformSet2d();
  ~KvMfTransformSet2d();
  KvMfTransformSet2d(const KvMfTransformSet2d&) = delete;
  KvMfTransformSet2d& operator=(const KvMfTransformSet2d&) = delete;

  KvGeMatrix3d worldToEye;
  KvGeMatrix3d eyeToScreen;
  KvGeMatrix3d worldToScreen;
  // The world-to-eye matrix of the view's cached view state, its inverse, and their products with the current
  // view; kept for the view side.
  KvGeMatrix3d cacheMatrix;
  KvGeMatrix3d cacheInverse;
  KvGeMatrix3d metafileMatrix;
  KvGeMatrix3d worldToScreenCopy;
  // The top of the metafile transform stack, and the matrix pushed at depth 1 (owner-draw records use it).
  KvGeMatrix3d currentModelMatrix;
  KvGeMatrix3d firstLevelModelMatrix;
  KvGeMatrix3d cacheToWorld;
  KvGeMatrix3d cacheToWorldInverseProduct;
  KvMfScreenBounds screenBounds;
  // Set when the view's extents leave +-kKvMfPixelRangeLimit on the screen.
  bool checkRange = false;

  const KvMfTransOpt2d::KvMfPlayerTrans& active() const { return *m_active; }
  void setActive(const KvMfTransOpt2d::KvMfPlayerTrans& transform) { m_active = &transform; }
  KvMfAllTrans& transforms() { return *m_transforms; }

 private:
  KvSmartPtr<KvMfAllTrans> m_transforms;
  const KvMfTransOpt2d::KvMfPlayerTrans* m_active;
};

// Chooses the cheapest transform class that reproduces m exactly in x and y and makes it the active one.
void kvMfChooseTransform(KvMfTransformSet2d& set, const KvGeMatrix3d& m);
// Takes the view matrices, the screen bounds and the range flag from the view; the active transform is left alone.
void kvMfAttachTransformSet(KvMfTransformSet2d& set, KvMfViewAccess& view);
