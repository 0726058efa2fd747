// The scaled render of the window device: before it, every view takes the whole output at the rendition's scale
// (or, for a viewport inside the root view, is shifted by the output's offset) and sends its camera and viewport
// record; after it, the view gets back what it saved.
#include <algorithm>

#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "renderer/device/KvDrawOrderBaseVectorizer.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecView.h"
#include "renderer/rendition/KvTrVisRendition.h"

void KvTrVecView::setNonRectClip(const std::vector<int>& counts, const std::vector<KvGePoint2d>& points) {
  std::vector<int> oldCounts;
  std::vector<KvGePoint2d> oldPoints;
  viewportClipRegion(oldCounts, oldPoints);
  if (counts.empty()) {
    if (!oldCounts.empty())
      removeViewportClipRegion();
    return;
  }
  // The four-iterator form also compares lengths, so lists of different size count as different.
  // An unchanged region is not set again.
  const bool samePoints =
      std::equal(points.begin(), points.end(), oldPoints.begin(), oldPoints.end(),
                 [](const KvGePoint2d& a, const KvGePoint2d& b) { return a.x == b.x && a.y == b.y; });
  if (counts != oldCounts || !samePoints)
    setViewportClipRegion(counts, points);
}

void KvTrVecView::applyOutputScale(ScaledRenderSave& save, KvTrVisRendition& rendition) {
  KvGsBaseVectorizeDevice* device = baseDevice();
  if (!device)
    return;
  const KvGsDCPoint offset = rendition.outputOffset();
  KvGsDCRect output = device->outputRect();
  output.normalize();
  KvGsDCRect screen;
  getViewport(screen);
  double width = fieldWidth();
  double height = fieldHeight();
  KvGsDCPoint cameraShift{0, 0};
  if (getClientViewInfo().viewportFlags & KvGsClientViewInfo::kDependentViewport) {
    const int32_t w = std::abs(output.m_max.x - output.m_min.x);
    const int32_t h = std::abs(output.m_max.y - output.m_min.y);
    // Moves the viewport so that the offset point falls on the middle of the output: with an 800
    // by 600 output and offset (300, 200) the shift is (100, 100). The camera stays where it is,
    // as cameraShift remains zero.
    const KvGsDCPoint shift{w / 2 - offset.x, h / 2 - offset.y};
    screen.m_min.x += shift.x;
    screen.m_max.x += shift.x;
    screen.m_min.y += shift.y;
    screen.m_max.y += shift.y;
    if (hasViewportClipRegion()) {
      std::vector<int> counts;
      std::vector<KvGePoint2d> points;
      viewportClipRegion(counts, points);
      for (KvGePoint2d& p : points) {
        p.x += shift.x;
        p.y += shift.y;
      }
      setNonRectClip(counts, points);
      // Without the flag, syncViewportRecord would send the clip strips built for the unshifted
      // region.
      raiseSyncFlags(kClipRegion);
    }
  } else {
    // The scale is cut to a whole number and kept at 1 or more, so it can serve as a divisor
    // below.
    const int32_t s = std::max<int32_t>(1, static_cast<int32_t>(rendition.pixelScale()));
    cameraShift = {offset.x - output.m_max.x / (2 * s), offset.y - output.m_min.y / (2 * s)};
    screen = output;
    width *= s;
    height *= s;
  }

  // Saved before setViewport and setView overwrite these values. With no device the method has
  // already returned and the save is untouched.
  save.view = this;
  save.rendition = &rendition;
  save.position = position();
  save.target = target();
  getViewport(save.screenRect);
  save.fieldWidth = fieldWidth();
  save.fieldHeight = fieldHeight();

  // The camera shift in pixels as a world vector along the eye axes.
  const KvGeMatrix3d screenToEye = eyeToScreenMatrix().inverse();
  const KvGePoint3d a = screenToEye * KvGePoint3d(0.0, 0.0, 0.0);
  const KvGePoint3d b = screenToEye * KvGePoint3d(cameraShift.x, cameraShift.y, 0.0);
  const KvGeVector3d e = b - a;
  const KvGeVector3d zAxis = (position() - target()).normal();
  const KvGeVector3d xAxis = upVector().crossProduct(zAxis).normal();
  const KvGeVector3d world = xAxis * e.x + upVector() * e.y + zAxis * e.z;
  setViewport(screen);
  // Position and target move by the same vector, so the viewing direction is kept.
  setView(position() + world, target() + world, upVector(), width, height, isPerspective() ? kPerspective : kParallel);

  KvDrawOrderBaseVectorizer* vectorizer = acquireVectorizer(1);
  VectorizerThreadGuard guard(*this, vectorizer);
  // The transforms must be brought up to date before the two sync calls, which read the view's
  // matrices.
  updateTransforms(vectorizer, nullptr, true);
  // Lets syncViewParams compare and send the camera, and makes a visible border be rebuilt for the
  // new rectangle.
  raiseSyncFlags(kViewportRect);
  syncViewParams(rendition);
  syncViewportRecord(rendition);
}

void KvTrVecView::restoreOutputScale(const ScaledRenderSave& save) {
  // The up vector and the projection kind are not in the save because applyOutputScale passes them
  // through unchanged. Nothing is sent to the rendition from here.
  setViewport(save.screenRect);
  setView(save.position, save.target, upVector(), save.fieldWidth, save.fieldHeight,
          isPerspective() ? kPerspective : kParallel);
}
