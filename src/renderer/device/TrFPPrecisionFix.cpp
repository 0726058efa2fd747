/*
 * Decides when a view needs its geometry recentred at the camera, and keeps the matrices and the
 * conveyor node that do it. updateTransforms either copies another set or measures the view's
 * world-to-screen matrix, then derives the remaining matrices from the viewing matrix. Last it
 * wires the vectorizer's output: straight to the destination while inactive, through the transform
 * node while active. The attached output is a borrowed pointer, so detachOutput has to run before
 * that output goes away.
 */
#include "renderer/device/TrFPPrecisionFix.h"

#include <algorithm>
#include <cmath>

#include "kvbase/gi/KvGiXform.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "renderer/device/KvDrawOrderBaseVectorizer.h"

namespace {

constexpr double kShortAxis = 1e-100;
constexpr double kLargeTranslation = 2e17;
constexpr double kSmallTranslation = 5e-18;
// Entries of a perspective projection's scale that count as zero when the projection is flattened.
constexpr double kZeroEntry = 1e-10;

double axisLength(const KvGeMatrix3d& m, int column) {
  return std::sqrt(m.entry[0][column] * m.entry[0][column] + m.entry[1][column] * m.entry[1][column] +
                   m.entry[2][column] * m.entry[2][column]);
}

double sign(double value) { return value > 0.0 ? 1.0 : value < 0.0 ? -1.0 : 0.0; }

// The translation that brings the camera's eye-space origin to the world origin: the transposed rotation of the
// viewing matrix applied to its translation.
KvGeMatrix3d recentringFor(const KvGeMatrix3d& viewing) {
  // A viewing matrix maps p to R*p + t, which puts the camera at -R^T*t; the result moves it by
  // +R^T*t. With no rotation and t = (0, 0, -10) the camera stands at z = 10 and the translation
  // is (0, 0, -10). This relies on the upper 3x3 part being a pure rotation, whose transpose is
  // its inverse.
  KvGeMatrix3d t;
  for (int j = 0; j < 3; ++j)
    t.entry[j][3] = viewing.entry[0][j] * viewing.entry[0][3] + viewing.entry[1][j] * viewing.entry[1][3] +
                    viewing.entry[2][j] * viewing.entry[2][3];
  return t;
}

KvGeMatrix3d inverseOrIdentity(const KvGeMatrix3d& m) {
  KvGeMatrix3d result;
  // A singular matrix yields the identity, so callers get a usable matrix but no sign of the
  // failure.
  if (!m.inverse(result))
    return KvGeMatrix3d();
  return result;
}

}  // namespace

double xformPrecisionMeasure(const KvGeMatrix3d& matrix) {
  if (axisLength(matrix, 0) < kShortAxis || axisLength(matrix, 1) < kShortAxis)
    return 0.0;
  const double t =
      std::max({std::fabs(matrix.entry[0][3]), std::fabs(matrix.entry[1][3]), std::fabs(matrix.entry[2][3])});
  if (t > kLargeTranslation)
    return t;
  // Written as a negated comparison so that a NaN in t also ends here with 0, as does a zero
  // translation, which must not reach the division below.
  if (!(t > 0.0))
    return 0.0;
  // The reciprocal puts tiny translations on the same scale as huge ones: 1e-18 measures 1e18,
  // while an ordinary 1000 falls through to 0.
  if (t < kSmallTranslation)
    return 1.0 / t;
  return 0.0;
}

double nodePrecisionMeasure(const TrFPPrecisionFix& fix, const KvTrVisXformStack::Node& node) {
  return xformPrecisionMeasure(fix.eyeToScreen * node.local);
}

TrFPPrecisionFix::TrFPPrecisionFix() = default;

TrFPPrecisionFix::~TrFPPrecisionFix() = default;

bool TrFPPrecisionFix::isIdentityTransform(const KvGeMatrix3d& matrix) {
  return matrix.isEqualTo(KvGeMatrix3d::kIdentity, KvGeContext::gTol);
}

void TrFPPrecisionFix::flattenProjection(KvGeMatrix3d& m, const KvGsViewImpl& view) {
  if (!view.isPerspective())
    return;
  // A parallel view of this field size spans -1 to 1 across the field, hence 2 / size: a width of
  // 4 gives a scale of 0.5.
  const double sx = 2.0 / view.fieldWidth();
  const double sy = 2.0 / view.fieldHeight();
  // When the projection includes a quarter turn, the x scale sits off the diagonal. The entry in
  // use is replaced and keeps its sign, so turns and mirroring survive; the second row is handled
  // the same way.
  if (std::fabs(m.entry[0][1]) > kZeroEntry)
    m.entry[0][1] = sign(m.entry[0][1]) * sx;
  else
    m.entry[0][0] = sign(m.entry[0][0]) * sx;
  if (std::fabs(m.entry[1][0]) > kZeroEntry)
    m.entry[1][0] = sign(m.entry[1][0]) * sy;
  else
    m.entry[1][1] = sign(m.entry[1][1]) * sy;
  // With these cleared, depth no longer shifts x and y or feeds the perspective divisor.
  m.entry[0][2] = 0.0;
  m.entry[1][2] = 0.0;
  m.entry[3][2] = 0.0;
}

void TrFPPrecisionFix::updateTransforms(KvDrawOrderBaseVectorizer* vectorizer, KvGiConveyorGeometry* dest,
                                        bool matricesOnly, const TrFPPrecisionFix* source) {
  const KvGsViewImpl* view = vectorizer ? vectorizer->view() : nullptr;
  const bool regenerated = vectorizer && vectorizer->isViewRegenerated();
  updateTransforms(view, regenerated, vectorizer ? &vectorizer->output() : nullptr, dest, matricesOnly, source);
}

void TrFPPrecisionFix::updateTransforms(const KvGsViewImpl* view, bool regenerated, KvGiConveyorOutput* output,
                                        KvGiConveyorGeometry* dest, bool matricesOnly, const TrFPPrecisionFix* source) {
  bool recentre = false;
  if (source) {
    active = source->active;
    modelToRecentred = source->modelToRecentred;
    xformMatrix = source->xformMatrix;
    recentredToModel = source->recentredToModel;
    recentredToEye = source->recentredToEye;
    eyeToRecentred = source->eyeToRecentred;
    eyeToScreen = source->eyeToScreen;
    // The comparison matrices are reset rather than copied, so a later update without a source
    // compares against the identity and not against the view of an earlier run.
    lastViewing = KvGeMatrix3d();
    lastScreenProjection = KvGeMatrix3d();
  } else if (view) {
    KvGeMatrix3d projection = view->projectionMatrix();
    flattenProjection(projection, *view);
    const KvGeMatrix3d screenProjection = view->screenMatrix() * projection;
    const KvGeMatrix3d viewing = view->viewingMatrix();
    // Both comparisons use a tolerance, so tiny differences between updates do not trigger a new
    // measurement unless the view was regenerated.
    const bool changed = !screenProjection.isEqualTo(lastScreenProjection, KvGeContext::gTol) ||
                         !viewing.isEqualTo(lastViewing, KvGeContext::gTol);
    if (regenerated || changed) {
      lastScreenProjection = screenProjection;
      lastViewing = viewing;
      const KvGeMatrix3d worldToScreen = screenProjection * (active ? recentredToEye : viewing);
      if (xformPrecisionMeasure(worldToScreen) >= 1.0) {
        active = 1;
        recentre = true;
      }
      eyeToScreen = view->eyeToScreenMatrix();
    }
  }

  // Without a view the viewing matrix is the one the set already holds.
  const KvGeMatrix3d viewing =
      view ? view->viewingMatrix() : (active ? recentredToEye * modelToRecentred : recentredToEye);
  // Without recentring the recentred space is the world itself: the translation matrices become
  // identities and recentredToEye is the plain viewing matrix.
  if (!active) {
    recentredToEye = viewing;
    eyeToRecentred = inverseOrIdentity(viewing);
    modelToRecentred = KvGeMatrix3d();
    xformMatrix = KvGeMatrix3d();
    recentredToModel = KvGeMatrix3d();
    if (matricesOnly)
      return;
    if (output && dest) {
      // The node must let go of its source before the output is pointed straight at the
      // destination.
      if (m_attached && m_xform)
        m_xform->input().removeSourceNode(*m_attached);
      m_attached = nullptr;
      output->setDestinationGeometry(*dest);
    }
    return;
  }

  // A new translation is taken just when this update asked for one. Otherwise the earlier or
  // copied one is kept, so that geometry already produced with it still fits.
  if (recentre) {
    modelToRecentred = recentringFor(viewing);
    xformMatrix = modelToRecentred;
    recentredToModel = inverseOrIdentity(modelToRecentred);
  }
  // Undoing the translation before viewing keeps the picture unchanged. Right after recentring
  // this leaves R*(p - R^T*t) + t = R*p, a pure rotation; if the camera moves later under the same
  // translation, the difference shows up as a small translation here.
  recentredToEye = viewing * inverseOrIdentity(modelToRecentred);
  eyeToRecentred = inverseOrIdentity(recentredToEye);
  if (matricesOnly)
    return;

  // The node is made on the first full update that finds the set active and is then reused.
  if (!m_xform)
    m_xform = std::make_unique<KvGiXform>();
  if (output) {
    // The node serves one output at a time, so a different earlier one is removed first.
    if (m_attached && m_attached != output)
      m_xform->input().removeSourceNode(*m_attached);
    m_xform->input().addSourceNode(*output);
    m_attached = output;
  }
  if (dest)
    m_xform->output().setDestinationGeometry(*dest);
  m_xform->setTransform(active ? xformMatrix : KvGeMatrix3d());
}

void TrFPPrecisionFix::detachOutput(KvGiConveyorOutput& output) {
  // An output that is not the attached one is ignored, which makes a repeated call, or one made
  // while inactive, harmless.
  if (m_xform && m_attached == &output) {
    m_xform->input().removeSourceNode(output);
    m_attached = nullptr;
  }
}

bool TrFPPrecisionFix::getDeviceMapperMatrix(KvGeMatrix3d& out) const {
  if (!active)
    return false;
  out = xformMatrix;
  return true;
}
