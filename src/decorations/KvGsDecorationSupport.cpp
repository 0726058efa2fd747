/*
 * Gives decorations what they need to know about a viewport or view. Corners are found by
 * inverting the eye-to-device transform, both for a viewport being drawn and for a view outside a
 * draw. The viewport object is opened together with its data extension, and view queries fall back
 * to null or an empty box when the view is not a classic one.
 */
#include "decorations/KvGsDecorationSupport.h"

#include <algorithm>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "views/KvGsBaseTraditionalView.h"

namespace {

bool cornersThrough(const KvGeMatrix3d& eyeToDevice, KvGePoint2d dcLowerLeft, KvGePoint2d dcUpperRight,
                    KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) {
  KvGeMatrix3d deviceToEye;
  if (!eyeToDevice.inverse(deviceToEye))
    return false;
  const KvGePoint3d a = deviceToEye * KvGePoint3d(dcLowerLeft.x, dcLowerLeft.y, 0.0);
  const KvGePoint3d b = deviceToEye * KvGePoint3d(dcUpperRight.x, dcUpperRight.y, 0.0);
  // Sorted per axis, because the transform may flip or turn the field: eye corners (0, 5) and (8,
  // 0) give lower-left (0, 0) and upper-right (8, 5).
  lowerLeft = {std::min(a.x, b.x), std::min(a.y, b.y)};
  upperRight = {std::max(a.x, b.x), std::max(a.y, b.y)};
  return true;
}

}  // namespace

KvGsOpenViewport KvGsOpenViewport::open(KvGiObjectId viewportId) {
  KvGsOpenViewport out;
  if (!viewportId)
    return out;
  KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(KvDbObjectId(viewportId));
  if (!object)
    return out;
  KvDbAbstractViewportData* data = KvDbAbstractViewportData::of(object.get());
  if (!data)
    return out;
  // The object travels with the data pointer that was obtained from it, so both stay usable
  // together.
  out.object = std::move(object);
  out.data = data;
  return out;
}

// Call it only on a result that tests true; an empty one has a null data pointer, which is
// dereferenced here.
const KvDbViewParams& KvGsOpenViewport::params() const { return data->viewParams(object.get()); }

bool kvgsViewportEyeCorners(const KvGiViewport& viewport, KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) {
  KvGeMatrix3d eyeToDevice;
  if (!viewport.getEyeToDeviceTransform(eyeToDevice))
    return false;
  KvGePoint2d dcLowerLeft, dcUpperRight;
  viewport.getViewportDcCorners(dcLowerLeft, dcUpperRight);
  return cornersThrough(eyeToDevice, dcLowerLeft, dcUpperRight, lowerLeft, upperRight);
}

bool kvgsViewEyeCorners(const KvGsViewImpl& view, KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) {
  KvGePoint2d dcLowerLeft, dcUpperRight;
  view.viewportDcCorners(dcLowerLeft, dcUpperRight);
  return cornersThrough(view.eyeToScreenMatrix(), dcLowerLeft, dcUpperRight, lowerLeft, upperRight);
}

KvGiViewportDraw* viewportDrawOfView(KvGsView* view) {
  auto* classic = kvrxCast<KvGsBaseTraditionalView>(view);
  return classic ? static_cast<KvGiViewportDraw*>(&classic->vectorizer()) : nullptr;
}

KvGeExtents3d& sceneExtentsOfView(KvGeExtents3d& box, KvGsView* view) {
  auto* classic = kvrxCast<KvGsBaseTraditionalView>(view);
  // Also clears the box when the query fails, so the caller is not left with earlier or
  // half-written extents.
  if (!classic || !classic->sceneWorldExtents(box))
    box = KvGeExtents3d();
  return box;
}
