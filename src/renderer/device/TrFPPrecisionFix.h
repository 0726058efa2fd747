// The view matrices that keep renderer vertex positions precise. A drawing far from the world origin, or viewed at a
// scale so small that the world-to-screen translation is tiny beside the coordinates, loses precision once its
// vertices are narrowed for the GPU. When the world-to-screen transform is measured as risky, the set recentres all
// geometry at the camera: every vertex the vectorizer produces is moved by a translation that brings the camera's
// eye-space origin to the world origin, and the viewing matrix given to the renderer is the one that fits the
// recentred coordinates (a rotation).
//
// The renderer view keeps one set, computed from its own matrices; each vectorizer copies it at the beginning of each
// view vectorization and puts a transform node between its output and its geometry. All matrices act on column
// vectors with the translation in the last column (KvGeMatrix3d).
#pragma once

#include <cstdint>
#include <memory>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "renderer/device/KvTrVisXformStack.h"

class KvDrawOrderBaseVectorizer;
class KvGiConveyorGeometry;
class KvGiConveyorOutput;
class KvGiXform;
class KvGsViewImpl;

// The precision measure of a world-to-screen matrix: 0 when its first or second axis column (upper three entries) is
// shorter than 1e-100; otherwise, with t the largest absolute translation entry, t when t > 2e17, 1/t when
// 0 < t < 5e-18, and 0 in every other case. A measure of at least 1 asks for recentring.
double xformPrecisionMeasure(const KvGeMatrix3d& matrix);

class TrFPPrecisionFix;
// The precision measure of a metafile transform node: that of the set's measurement matrix (eyeToScreen) times the
// node's local matrix.
double nodePrecisionMeasure(const TrFPPrecisionFix& fix, const KvTrVisXformStack::Node& node);

class TrFPPrecisionFix {
 public:
  TrFPPrecisionFix();
  ~TrFPPrecisionFix();
  TrFPPrecisionFix(const TrFPPrecisionFix&) = delete;
  TrFPPrecisionFix& operator=(const TrFPPrecisionFix&) = delete;

  // The classifier of the metafile transform stack: the matrix is the identity within KvGeContext::gTol.
  static bool isIdentityTransform(const KvGeMatrix3d& matrix);
  // Makes a perspective projection parallel with the view's field size, for measuring only; a parallel view's
  // projection stays as it is.
  static void flattenProjection(KvGeMatrix3d& matrix, const KvGsViewImpl& view);

  // Brings the set up to date. The vectorizer supplies the view and, unless matricesOnly, the conveyor output that
  // the transform node is put behind; dest receives the transformed primitives. With a source the set copies it
  // (a vectorizer at the beginning of a view vectorization); without, it recomputes when the view was regenerated
  // or its matrices changed.
  void updateTransforms(KvDrawOrderBaseVectorizer* vectorizer, KvGiConveyorGeometry* dest, bool matricesOnly,
                        const TrFPPrecisionFix* source = nullptr);
  // The same with the parts given one by one: the view (null: nothing to measure), whether it was regenerated, and the
  // conveyor output (used only when not matricesOnly).
  void updateTransforms(const KvGsViewImpl* view, bool regenerated, KvGiConveyorOutput* output,
                        KvGiConveyorGeometry* dest, bool matricesOnly, const TrFPPrecisionFix* source = nullptr);
  // Takes the conveyor output out of the transform node's sources again (end of a view vectorization).
  void detachOutput(KvGiConveyorOutput& output);

  // The recentring translation while active: true and the matrix written; false and the output untouched otherwise.
  bool getDeviceMapperMatrix(KvGeMatrix3d& out) const;
  // The recentring matrix as the renderer receives it: modelToRecentred while active, else the identity.
  KvGeMatrix3d recentringMatrix() const { return active ? modelToRecentred : KvGeMatrix3d(); }
  // The transform node, null until the first full update.
  KvGiXform* xform() const { return m_xform.get(); }

  uint32_t active = 0;
  KvGeMatrix3d modelToRecentred;
  KvGeMatrix3d xformMatrix;
  KvGeMatrix3d recentredToModel;
  KvGeMatrix3d recentredToEye;
  KvGeMatrix3d eyeToRecentred;
  KvGeMatrix3d lastViewing;
  KvGeMatrix3d lastScreenProjection;
  KvGeMatrix3d eyeToScreen;
  // The transforms of metafile geometry (the vectorizer's metafile transforms), and how the transform node treats
  // the geometry of shared references: kSharedKeptInPlace once one whose own transform the measure flagged was drawn
  // without the recentring, kSharedRecentred once one was drawn recentred; both clear when the stack empties.
  enum MetafileMode : uint32_t { kSharedKeptInPlace = 1, kSharedRecentred = 2 };
  KvTrVisXformStack metafileStack{&TrFPPrecisionFix::isIdentityTransform};
  uint32_t metafileModes = 0;

 private:
  std::unique_ptr<KvGiXform> m_xform;
  // The output the node currently takes primitives from.
  KvGiConveyorOutput* m_attached = nullptr;
};
