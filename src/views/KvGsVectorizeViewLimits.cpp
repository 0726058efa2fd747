// The vectorize view's view-state records and what follows from the cached one: the maximum view extents beyond
// which zoom and pan are refused, the regen window inside which the cached metafiles stay valid, and the adoption of
// a compatible view's record. Rectangles are in the eye coordinates of the cached record unless said otherwise.
//
// Index: capturing a record; the cached record (cacheViewportRecord, rescaleRecord); limits at each vectorization;
// the regen window; camera changes; compatible views; answers from the record.
#include <algorithm>
#include <cmath>

#include "views/KvGsCompatibleCacheRegistry.h"
#include "views/KvGsViewDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "views/KvGsVectorizeView.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "model/contexts/KvGiDefaultContextEx.h"
#include "kvdb/KvDbDatabase.h"
#include "util/KvNumbers.h"

namespace {

// Used while capturing a record, for the off-diagonal terms of the world-to-screen matrix and for
// comparing its axis scales.
constexpr double kRecordTolerance = 1e-10;
// The scene fits the cache when it lies within this many view sizes of the view; beyond that the cache covers this
// many view sizes around the view only.
constexpr double kCoverFactor = 240.0;
// Applies when the view is not wholly inside the scene: the union of both may be this many times
// the view's width before the cache falls back to kCoverFactor.
constexpr double kMaxSceneToView = 8096.0;
// The maximum view extents are this many times the scene rectangle up to kLimitScreenPixels of screen, and
// kLimitScreenPixels * kLimitFactor / S beyond.
constexpr double kLimitFactor = 5.0;
constexpr double kLimitScreenPixels = 2048.0;
// Half a screen side beyond this many pixels does not fit the cache's pixel range when a viewport is drawn.
constexpr double kPixelLimit = 7782.399996376037;
// A ratio to the record's own density, unlike the two absolute densities below: a record of 2
// pixels per unit refuses anything above 393216.
constexpr double kRefusedZoomDensity = 196608.0;
constexpr double kMaxDensity = 1e10;
constexpr double kMinDensity = 1e-100;
// Compared with the target's distance from the world origin times the density, and only while
// zooming in. At 10000 pixels per unit a target 1e10 units away reaches it.
constexpr double kMaxDistanceInPixels = 1e14;

double tol() { return KvGeContext::gTol.equalPoint(); }

KvGeExtents2d rect(double cx, double cy, double hw, double hh) { return {{cx - hw, cy - hh}, {cx + hw, cy + hh}}; }

// Drops z, so the box has to be in eye coordinates already for the result to compare with view
// rectangles.
KvGeExtents2d flat(const KvGeExtents3d& e) {
  return {{e.minPoint().x, e.minPoint().y}, {e.maxPoint().x, e.maxPoint().y}};
}

// a lies inside b, allowing the tolerance on every side.
bool inside(const KvGeExtents2d& a, const KvGeExtents2d& b) {
  const double t = tol();
  return a.minPoint().x >= b.minPoint().x - t && a.minPoint().y >= b.minPoint().y - t &&
         a.maxPoint().x <= b.maxPoint().x + t && a.maxPoint().y <= b.maxPoint().y + t;
}

// True for a partial overlap as well as for rectangles wholly apart.
bool sticksOut(const KvGeExtents2d& a, const KvGeExtents2d& b) { return !inside(a, b); }

double halfWidth(const KvGeExtents2d& e) { return (e.maxPoint().x - e.minPoint().x) / 2.0; }
double halfHeight(const KvGeExtents2d& e) { return (e.maxPoint().y - e.minPoint().y) / 2.0; }

// Keeps the centre and widens one side so that width / height becomes the aspect.
KvGeExtents2d fitAspect(const KvGeExtents2d& e, double aspect) {
  // Half sides 10 by 4 with aspect 2 become 10 by 5, since 2 is below 10 / 4. A zero height takes
  // the second branch, which avoids dividing by it, and an aspect of zero or less leaves the
  // rectangle as it is.
  double hw = halfWidth(e), hh = halfHeight(e);
  if (hh > 0.0 && aspect > hw / hh)
    hw = hh * aspect;
  else if (aspect > 0.0)
    hh = hw / aspect;
  return rect(e.center().x, e.center().y, hw, hh);
}

// The larger side of a screen rectangle in pixels, rounded.
double screenSide(const KvGsDCRect& screen) {
  // The conversion to double comes before the subtraction so that far apart corners cannot
  // overflow, and the absolute value accepts corners in either order.
  const double w = std::fabs(double(screen.m_max.x) - screen.m_min.x);
  const double h = std::fabs(double(screen.m_max.y) - screen.m_min.y);
  return std::nearbyint(std::max(w, h));
}

// Signs are dropped so that a mirrored axis still counts as having the same scale.
bool sameMagnitude(double a, double b) { return isEqualWithTolerance(std::fabs(a), std::fabs(b), kRecordTolerance); }

// Origins are left out on purpose: a panned camera compares equal, a turned one does not.
bool axesEqual(const KvGeMatrix3d& a, const KvGeMatrix3d& b) {
  KvGePoint3d oa, ob;
  KvGeVector3d xa, ya, za, xb, yb, zb;
  a.getCoordSystem(oa, xa, ya, za);
  b.getCoordSystem(ob, xb, yb, zb);
  return xa.isEqualTo(xb) && ya.isEqualTo(yb) && za.isEqualTo(zb);
}

}  // namespace

// Serves both the cached record and the view stack. It leaves the valid flag alone, so a caller
// that wants the record used has to set it.
void KvGsVectorizeView::captureViewState(ViewState& record) const {
  record.owner = this;
  record.target = target();
  record.position = position();
  record.upVector = upVector();
  const KvGeMatrix3d eyeToWorld = eyeToWorldMatrix();
  // The second column of the matrix is the eye's y axis in world coordinates. rescaleRecord builds
  // its x axis from it, and adoptCompatibleViewState compares it between views.
  record.yAxis = KvGeVector3d(eyeToWorld(0, 1), eyeToWorld(1, 1), eyeToWorld(2, 1));
  getNumPixelsInUnitSquare(target(), record.pixelDensity, true);
  record.fieldWidth = fieldWidth();
  record.fieldHeight = fieldHeight();
  record.perspective = isPerspective();
  record.lensLength = lensLength();
  record.worldToEye = viewingMatrix();
  record.eyeToScreen = eyeToScreenMatrix();
  record.worldToScreen = record.eyeToScreen * record.worldToEye;

  KvGePoint3d origin;
  KvGeVector3d x, y, z;
  record.worldToScreen.getCoordSystem(origin, x, y, z);
  // These diagonal terms describe the whole scaling only when the off-diagonal terms vanish, which
  // is what axisAligned records.
  record.scale = KvGeVector3d(x.x, y.y, z.z);
  record.origin = origin;
  const bool offDiagonalZero = std::fabs(x.y) <= kRecordTolerance && std::fabs(x.z) <= kRecordTolerance &&
                               std::fabs(y.x) <= kRecordTolerance && std::fabs(y.z) <= kRecordTolerance &&
                               std::fabs(z.x) <= kRecordTolerance && std::fabs(z.y) <= kRecordTolerance;
  // The z scale has to match too. Axes (2,0,0), (0,-2,0), (0,0,2) give 1, while a y scale of 3
  // among them gives 0.
  record.axisAligned = offDiagonalZero && sameMagnitude(x.x, y.y) && sameMagnitude(y.y, z.z) ? 1 : 0;
}

// Reads m_currentState, not the cached record, so a refused or dropped cache has no effect on it.
void KvGsVectorizeView::fillFastTransform() {
  m_fastTransform.valid = m_currentState.valid;
  m_fastTransform.axisAligned = m_currentState.axisAligned != 0;
  m_fastTransform.scaleX = m_currentState.scale.x;
  m_fastTransform.scaleY = m_currentState.scale.y;
  m_fastTransform.originX = m_currentState.origin.x;
  m_fastTransform.originY = m_currentState.origin.y;
  m_fastTransform.worldToScreen = m_currentState.worldToScreen;
}

// Widens the record's field by the factor and lowers its density and screen scale to match, so the
// same pixels cover more of the world. A factor of 240 turns a field of 10 into 2400 and a density
// of 120 into 0.5. The offset, in eye coordinates, moves the record's centre; null keeps it.
void KvGsVectorizeView::rescaleRecord(double factor, const KvGeVector2d* offset) {
  ViewState& record = m_cachedState;
  record.fieldWidth *= factor;
  record.fieldHeight *= factor;
  record.pixelDensity = {record.pixelDensity.x / factor, record.pixelDensity.y / factor};
  for (int i = 0; i < 3; ++i)
    record.eyeToScreen(i, i) /= factor;
  // Assigned, not multiplied, so it is right only for one rescale per record; the branches of
  // cacheViewportRecord call this at most once after resetting the scale to 1.
  m_sceneScale = 1.0 / factor;
  if (!offset)
    return;
  // Points from the target to the camera, which is the eye's z direction. Together with the y axis
  // it gives the x axis needed to turn the eye offset into a world move.
  const KvGeVector3d back = record.position - record.target;
  const KvGeVector3d x = record.yAxis.crossProduct(back).normal();
  const KvGeVector3d move = x * offset->x + record.yAxis * offset->y;
  record.target = record.target + move;
  record.position = record.position + move;
  // The eye's origin follows the moved target; its axes stay (the view direction taken as a unit vector).
  KvGeMatrix3d eyeToWorld;
  eyeToWorld.setCoordSystem(record.target, x, record.yAxis, back.normal());
  const KvGeVector3d translation = eyeToWorld.inverse().translation();
  for (int row = 0; row < 3; ++row)
    record.worldToEye(row, 3) = translation[row];
}

// Returns a valid record untouched, so the first call after an invalidation fixes the camera,
// coverage and limits until the next one. Here view is what the camera shows, and region grows to
// what the cache shall cover.
const KvGsVectorizeView::ViewState& KvGsVectorizeView::cacheViewportRecord() {
  if (m_cachedState.valid)
    return m_cachedState;
  captureViewState(m_cachedState);
  m_cachedState.valid = true;
  m_withinLimits = true;
  m_cachedModel = nullptr;
  m_sceneBeyondLimits = false;
  m_sceneScale = 1.0;

  // The corners are in the eye coordinates of the camera just captured. Everything compared with
  // them below has to use that eye too, until the record is recentred at the end.
  KvGePoint2d lowerLeft, upperRight;
  eyeViewportCorners(lowerLeft, upperRight);
  const KvGeExtents2d view(lowerLeft, upperRight);
  KvGeExtents2d region = view;
  viewHelperExtents(m_sceneExtents[0]);

  KvGsViewDevice* device = traditionalDevice();
  auto* overall =
      device && device->isPaperSpaceDrawing() ? dynamic_cast<KvGsViewImpl*>(device->getOverallView()) : nullptr;
  // Has to come before the scene step: it replaces the record's eyeToScreen as a whole, which
  // would wipe out the division made by rescaleRecord.
  if (!isPaperSpaceView() && overall && overall != this)
    fitRecordToOverallView(*overall);

  // Where the scene lies against the view decides how far the cache reaches.
  const bool sceneFound = m_sceneExtents[0].isValidExtents();
  KvGeExtents2d scene;
  bool rescaledWithOffset = false;
  if (sceneFound) {
    KvGeExtents3d eye = m_sceneExtents[0];
    // Done before rescaleRecord moves the record's eye, so that scene and view share one
    // coordinate system.
    eye.transformBy(m_cachedState.worldToEye);
    scene = flat(eye);
    const double aspect = m_cachedState.fieldWidth / m_cachedState.fieldHeight;
    const KvGeExtents2d far =
        rect(view.center().x, view.center().y, kCoverFactor * halfWidth(view), kCoverFactor * halfHeight(view));
    // The view looks at a part of the scene. With a view half width of 5, far has a half width of
    // 1200: a scene of half width 1000 is covered whole, while a larger one is covered by far
    // only, around an unmoved centre.
    if (inside(view, scene)) {
      if (inside(scene, far)) {
        // Giving the region the field's proportions lets the one factor taken from the widths
        // serve the heights as well.
        region = fitAspect(scene, aspect);
        const KvGeVector2d offset = region.center() - view.center();
        rescaleRecord(halfWidth(region) / halfWidth(view), &offset);
        rescaledWithOffset = true;
      } else {
        rescaleRecord(kCoverFactor, nullptr);
        region = far;
      }
    } else if (!inside(scene, view)) {
      // The scene lies partly or wholly outside the view, so the region takes in both. A scene
      // wholly inside the view reaches neither branch and keeps the region at the view and the
      // scale at 1.
      KvGeExtents2d both = view;
      both.addExt(scene);
      region = fitAspect(both, aspect);
      // With a view half width of 5, a union of half width 50000 gives a ratio of 10000 and is
      // given up for the 1200 of far.
      if (halfWidth(region) / halfWidth(view) > kMaxSceneToView) {
        region = far;
        rescaleRecord(kCoverFactor, nullptr);
      } else {
        const KvGeVector2d offset = region.center() - view.center();
        rescaleRecord(halfWidth(region) / halfWidth(view), &offset);
        rescaledWithOffset = true;
      }
    }
  }

  // The maximum view extents: a few scene rectangles, fewer on large screens.
  const double side = screenSide(overall && !isPaperSpaceView() ? overall->screenRect() : screenRect());
  // The two formulas meet at 2048 pixels, where both give 5. A side of 4096 pixels gives 2.5, so
  // the limits stop growing in pixels on larger screens.
  const double factor = side <= kLimitScreenPixels ? kLimitFactor : kLimitScreenPixels * kLimitFactor / side;
  m_maxViewExtents =
      rect(region.center().x, region.center().y, halfWidth(region) * factor, halfHeight(region) * factor);

  // Needs the limits while they are still in the current camera's eye coordinates, so it has to
  // run before they are recentred below.
  computeSceneLimitsExtents(sceneFound);
  // The scene rectangle was also measured in the eye before the move, so this comparison belongs
  // here and not after the recentring.
  if (sceneFound)
    m_sceneBeyondLimits = sticksOut(scene, m_maxViewExtents);
  // rescaleRecord with an offset has moved the record's eye to the region's centre, so in the
  // record's coordinates the limits lie around zero. Without an offset the eye has not moved and
  // the rectangle already fits.
  if (rescaledWithOffset)
    m_maxViewExtents = rect(0.0, 0.0, halfWidth(m_maxViewExtents), halfHeight(m_maxViewExtents));

  // A scene tiny against its distance from the origin cannot share block references.
  if (device && baseDevice()->numViews() == 1 && sceneFound) {
    const KvGeVector3d size = m_sceneExtents[0].diagonal();
    const KvGePoint3d& corner = m_sceneExtents[1].maxPoint();
    const double largest = std::max({std::fabs(corner.x), std::fabs(corner.y), std::fabs(corner.z)});
    // A scene 10 units across whose limits reach out to 50000 gives 0.0002 and switches sharing
    // off. The first test keeps a corner at the origin from dividing by zero.
    if (largest > 0.0 && std::max({size.x, size.y, size.z}) / largest < 0.001)
      if (auto* context = kvrxCast<KvGiDefaultContextEx>(userGiContext()))
        context->setHostFlag(KvGiDefaultContextEx::kShareBlockReferences, false);
  }
  return m_cachedState;
}

// Shrinks the record's screen scale and density when a viewport is too large on screen for the
// cache. It does nothing when the viewport lies within the margin or when both its half sides are
// within kPixelLimit.
void KvGsVectorizeView::fitRecordToOverallView(KvGsViewImpl& overall) {
  // The overall view's screen rectangle, widened by a margin that shrinks on larger screens.
  const KvGsDCRect outer = overall.screenRect();
  const double w = double(outer.width());
  const double h = double(outer.height());
  const double s = std::nearbyint(std::max(w, h));
  // The margin is k times the overall view's size on every side. With 1920 by 1080 pixels k is 3,
  // which allows another 5760 pixels left and right and 3240 above and below.
  const double k = s >= 5000 ? 0 : s >= 3000 ? 1 : s >= 2000 ? 2 : s >= 1500 ? 3 : 4;
  const double left = outer.m_min.x - k * w;
  const double right = outer.m_max.x + k * w;
  const double top = outer.m_min.y - k * h;
  const double bottom = outer.m_max.y + k * h;
  const KvGsDCRect own = screenRect();
  if (own.m_min.x >= left && own.m_max.x <= right && own.m_min.y >= top && own.m_max.y <= bottom)
    return;
  const double halfW = own.width() / 2.0;
  const double halfH = own.height() / 2.0;
  if (halfW <= kPixelLimit && halfH <= kPixelLimit)
    return;
  // f is the factor that brings the viewport's half sides down to the pixel limit. It is below 1
  // here, since at least one of them exceeds that limit.
  const double f = std::min(kPixelLimit / halfW, kPixelLimit / halfH);
  // g compares the widened overall rectangle with the viewport. For 13440 by 7560 allowed pixels
  // and a viewport of 20000 by 10000, it is the smaller of 0.672 and 0.756.
  const double g = std::min((right - left) / std::max(1.0, 2.0 * halfW), (bottom - top) / std::max(1.0, 2.0 * halfH));
  // Keeps phi between 0.01 f and f. In the example f is about 0.778, so g = 0.672 is taken as it
  // is; a g above f would give 0.8 f instead.
  const double phi = g > f ? 0.8 * f : g < 0.01 * f ? 0.01 * f : g;

  // The viewport's corners and centre are known in pixels of the overall view, so that view's
  // matrix takes them back to its world.
  const KvGeMatrix3d deviceToWorld = overall.worldToDeviceMatrix().inverse();
  const KvGePoint3d a = deviceToWorld * KvGePoint3d(own.m_min.x, own.m_max.y, 0.0);
  const KvGePoint3d b = deviceToWorld * KvGePoint3d(own.m_max.x, own.m_min.y, 0.0);
  const KvGePoint3d c =
      deviceToWorld * KvGePoint3d((own.m_min.x + own.m_max.x) / 2.0, (own.m_min.y + own.m_max.y) / 2.0, 0.0);
  // Keeps the overall view's rotation and replaces only the translation, by the negated centre of
  // the viewport.
  KvGeMatrix3d viewing = overall.viewingMatrix();
  for (int row = 0; row < 3; ++row)
    viewing(row, 3) = -c[row];
  KvGeMatrix3d eyeToScreen = overall.eyeToScreenMatrix();
  for (int i = 0; i < 3; ++i)
    eyeToScreen(i, i) *= phi;
  const KvGePoint3d a2 = eyeToScreen * viewing * a;
  const KvGePoint3d b2 = eyeToScreen * viewing * b;
  // Maps 0 to 1 in x and y onto the span from a2 to b2. It is applied after the projection, and
  // the depth is scaled by the height so that it stays in proportion.
  KvGeMatrix3d t;
  t(0, 0) = b2.x - a2.x;
  t(1, 1) = b2.y - a2.y;
  t(2, 2) = -std::fabs(b2.y - a2.y);
  t(0, 3) = a2.x;
  t(1, 3) = a2.y;
  m_cachedState.eyeToScreen = t * projectionMatrix();
  m_cachedState.pixelDensity = {m_cachedState.pixelDensity.x * phi, m_cachedState.pixelDensity.y * phi};
}

// Fills m_sceneExtents[1] with a world box around the maximum view extents. The limits have to be
// in the vectorizer's present eye coordinates when this runs.
void KvGsVectorizeView::computeSceneLimitsExtents(bool sceneFound) {
  const KvGeMatrix3d eyeToWorld = vectorizer().getEyeToWorldTransform();
  const KvGePoint2d& lo = m_maxViewExtents.minPoint();
  const KvGePoint2d& hi = m_maxViewExtents.maxPoint();
  const KvGePoint2d corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  // The third column is the view direction in world coordinates.
  KvGeVector3d eyeZ(eyeToWorld(0, 2), eyeToWorld(1, 2), eyeToWorld(2, 2));
  m_sceneExtents[1] = KvGeExtents3d();
  const bool oblique =
      sceneFound && !eyeZ.isPerpendicularTo(KvGeVector3d::kZAxis) && !eyeZ.isParallelTo(KvGeVector3d::kZAxis);
  for (const KvGePoint2d& corner : corners) {
    const KvGePoint3d world = eyeToWorld * KvGePoint3d(corner.x, corner.y, 0.0);
    // Looking along world z or at right angles to it, the corners in the eye plane are enough.
    // Excluding the perpendicular case also keeps eyeZ.z away from zero in the division below.
    if (!oblique) {
      m_sceneExtents[1].addPoint(world);
      continue;
    }
    // The line through the corner along the view direction, cut at the scene's top and bottom planes.
    for (const double z : {m_sceneExtents[0].maxPoint().z, m_sceneExtents[0].minPoint().z}) {
      // The number of steps along eyeZ needed to reach height z: from a corner at height 0 to a
      // top at 10 with eyeZ.z = 0.5 it is 20.
      const double t = (z - world.z) / eyeZ.z;
      m_sceneExtents[1].addPoint(world + eyeZ * t);
    }
  }
}

// Settles what the last camera changes left open. onWorldToEyeChanged only clears m_withinLimits;
// the record itself is dropped here.
void KvGsVectorizeView::checkSceneLimits() {
  if (isClone()) {
    // A clone draws with the record of the view it was cloned from, as that view had it when this pass began.
    if (const auto* main = dynamic_cast<const KvGsVectorizeView*>(mainView())) {
      m_cachedState = main->m_cachedState;
      m_withinLimits = main->m_withinLimits;
      m_cachedModel = main->m_cachedModel;
      m_sceneExtents[0] = main->m_sceneExtents[0];
      m_sceneExtents[1] = main->m_sceneExtents[1];
      m_sceneScale = main->m_sceneScale;
      m_sceneBeyondLimits = main->m_sceneBeyondLimits;
      m_maxViewExtents = main->m_maxViewExtents;
    }
    return;
  }
  if (!m_cachedState.valid)
    return;
  if (!m_withinLimits) {
    // The camera turned or left the limits: what was recorded for the old camera goes.
    invalidateCachedViewportGeometry();
    return;
  }
  // Fresh extents go into a local box, so the scene may have grown since the record was made
  // without changing the stored extents or the limits.
  KvGeExtents3d extents;
  if (viewHelperExtents(extents) && extents.isValidExtents()) {
    extents.transformBy(m_cachedState.worldToEye);
    m_sceneBeyondLimits = sticksOut(flat(extents), m_maxViewExtents);
  }
}

// Works only when a recompute is due or the view has left its window. A state without paper space
// or without a record therefore stays until an invalidation asks for a recompute.
void KvGsVectorizeView::updateRegenWindow() {
  if (m_regenWindowState != kRegenWindowRecompute && m_regenWindowState != kRegenWindowLeft)
    return;
  const int32_t before = m_regenWindowState;
  KvGsViewDevice* device = traditionalDevice();
  if (!device || !device->isPaperSpaceDrawing()) {
    m_regenWindowState = kRegenWindowNoPaperSpace;
    return;
  }
  if (!m_cachedState.valid) {
    m_regenWindowState = kRegenWindowNoRecord;
    return;
  }
  // The products below serve as half sides, so the window is 4 field widths across for the sheet
  // and 5 for a viewport: a field of 10 gives w = 25 and a window of 50.
  const double scale = isPaperSpaceView() ? 2.0 : 2.5;
  const double w = fieldWidth() * scale;
  const double h = fieldHeight() * scale;
  const KvGeMatrix3d eyeToWorld = vectorizer().getEyeToWorldTransform();
  KvGePoint3d origin;
  KvGeVector3d x, y, z;
  eyeToWorld.getCoordSystem(origin, x, y, z);
  m_planView = z.isCodirectionalTo(KvGeVector3d::kZAxis) && y.isCodirectionalTo(KvGeVector3d::kYAxis);
  if (m_planView) {
    KvGeVector3d extent(w, h, 0.0);
    extent.transformBy(eyeToWorld);
    m_regenWindow = rect(target().x, target().y, std::fabs(extent.x), std::fabs(extent.y));
  } else {
    const KvGePoint3d p = eyeToWorld * target();
    m_regenWindow = rect(p.x, p.y, w, h);
  }
  // The clipped window is kept in the record's eye coordinates, because exceededMaxViewExtents
  // compares it with rectangles measured there.
  const KvGePoint3d q = m_cachedState.worldToEye * target();
  // The clipped window is 2 percent smaller than the full one: w = 25 gives a half width of 24.5.
  const KvGeExtents2d shrunk = rect(q.x, q.y, 0.98 * w, 0.98 * h);
  const KvGeExtents2d& limits = m_maxViewExtents;
  // A window within the limits is used as it is. One that misses them or covers them wholly is
  // replaced by the limits, and a partial overlap is cut to the common part.
  if (inside(shrunk, limits)) {
    m_clippedRegenWindow = shrunk;
    m_regenWindowFromView = true;
  } else if (shrunk.isDisjoint(limits) || inside(limits, shrunk)) {
    m_clippedRegenWindow = limits;
    m_regenWindowFromView = false;
  } else {
    m_clippedRegenWindow = {
        {std::max(shrunk.minPoint().x, limits.minPoint().x), std::max(shrunk.minPoint().y, limits.minPoint().y)},
        {std::min(shrunk.maxPoint().x, limits.maxPoint().x), std::min(shrunk.maxPoint().y, limits.maxPoint().y)}};
    m_regenWindowFromView = true;
  }
  const KvGsCompatibleCacheRegistry::Group* group = device->cacheRegistry().groupOf(this);
  if (!isOverallView() && group && group->primary == this) {
    // The head of a group of views sharing one cache keeps the limits for all of them.
    m_clippedRegenWindow = limits;
    m_regenWindowFromView = false;
  }
  if (before == kRegenWindowLeft)
    m_extraWord = 0;
  m_regenWindowState = kRegenWindowValid;
}

// Sorts the current camera into inside, outside the regen window, or beyond the limits. The tests
// run from hard to soft, so a view beyond the limits is never reported as merely outside the
// window. Without a valid record nothing is limited.
int32_t KvGsVectorizeView::exceededMaxViewExtents() const {
  if (!m_cachedState.valid)
    return kInsideLimits;
  KvGePoint2d density;
  getNumPixelsInUnitSquare(target(), density, true);
  const double p = density.x;
  // The last test also refuses a density of zero.
  if (p > m_cachedState.pixelDensity.x * kRefusedZoomDensity || p > kMaxDensity || p <= kMinDensity)
    return kBeyondMaxExtents;
  // Places the current view in the record's eye. An upright rectangle is right only while both
  // cameras have the same axes, which onWorldToEyeChanged checks before it asks.
  const KvGePoint3d c = m_cachedState.worldToEye * target();
  const KvGeExtents2d viewRect = rect(c.x, c.y, fieldWidth() / 2.0, fieldHeight() / 2.0);
  if (m_zoomingIn) {
    const double distance = (target() - KvGePoint3d::kOrigin).length();
    if (std::fabs(distance * p) + 1e-10 >= kMaxDistanceInPixels)
      return kBeyondMaxExtents;
  }
  // The sheet of a paper-space layout has no limits to leave.
  if (isPaperSpaceView())
    return kInsideLimits;
  if (sticksOut(viewRect, m_maxViewExtents))
    return kBeyondMaxExtents;
  // A negative state has no window to compare with, so passing the limits is enough.
  if (m_regenWindowState < 0)
    return kInsideLimits;
  return sticksOut(viewRect, m_clippedRegenWindow) ? kOutsideRegenWindow : kInsideLimits;
}

// Updates the flags that keepOrRestore, checkSceneLimits and updateRegenWindow act on. A clone is
// passed over because it takes its state from its main view.
void KvGsVectorizeView::onWorldToEyeChanged() {
  KvGsBaseTraditionalView::onWorldToEyeChanged();
  if (isClone() || !m_cachedState.valid)
    return;
  // A turned camera cannot be served by the record at all, so the limits are not even measured.
  if (!axesEqual(viewingMatrix(), m_cachedState.worldToEye)) {
    m_withinLimits = false;
    return;
  }
  // The camera moved or zoomed without turning.
  const int32_t exceeded = exceededMaxViewExtents();
  m_withinLimits = exceeded != kBeyondMaxExtents;
  // Leaving the window only marks it. If the view comes back before updateRegenWindow runs, the
  // mark is taken off and the old window stays in use.
  if (exceeded == kOutsideRegenWindow && m_regenWindowState == kRegenWindowValid)
    m_regenWindowState = kRegenWindowLeft;
  else if (exceeded == kInsideLimits && m_regenWindowState == kRegenWindowLeft)
    m_regenWindowState = kRegenWindowValid;
}

bool KvGsVectorizeView::keepOrRestore(const SavedCamera& saved) {
  // Without a valid record there are no limits to break, and the move stands.
  if (m_cachedState.valid && !m_withinLimits) {
    m_position = saved.position;
    m_target = saved.target;
    m_fieldWidth = saved.fieldWidth;
    m_fieldHeight = saved.fieldHeight;
    // Measures the restored camera again, which sets m_withinLimits back; otherwise
    // checkSceneLimits would drop the record for a move that was undone.
    onWorldToEyeChanged();
    return false;
  }
  if (KvGsBaseVectorizeDevice* device = baseDevice())
    device->setFlags(device->flags() | KvGsBaseVectorizeDevice::kKeepFlags);
  return true;
}

bool KvGsVectorizeView::safeZoom(const KvGsDCPoint& pixel, double factor) {
  // Set before the camera changes, because exceededMaxViewExtents tests the distance in pixels
  // only while zooming in.
  m_zoomingIn = factor > 1.0;
  const SavedCamera saved = saveCamera();
  KvGsBaseTraditionalView::safeZoom(pixel, factor);
  return keepOrRestore(saved);
}

bool KvGsVectorizeView::safePan(const KvGsDCPoint& offset) {
  const SavedCamera saved = saveCamera();
  KvGsBaseTraditionalView::safePan(offset);
  return keepOrRestore(saved);
}

void KvGsVectorizeView::zoomUncached(double factor) {
  const bool valid = m_cachedState.valid;
  // With the record marked invalid, onWorldToEyeChanged returns early, so this zoom is not
  // measured against the limits and leaves m_withinLimits as it was.
  m_cachedState.valid = false;
  // The destructor puts the flag back on every way out, including an exception from zoom.
  struct Restore {
    ViewState& state;
    bool valid;
    ~Restore() { state.valid = valid; }
  } restore{m_cachedState, valid};
  zoom(factor);
}

void KvGsVectorizeView::pushView() {
  // A full stack loses its oldest entry, so pushing never fails.
  if (m_viewStack.size() >= kMaxViewStack)
    m_viewStack.erase(m_viewStack.begin());
  m_viewStack.emplace_back();
  captureViewState(m_viewStack.back());
}

// Takes the top record off in either case, but returns true only when the camera was put back.
bool KvGsVectorizeView::popView(bool restore) {
  if (m_viewStack.empty())
    return false;
  // A copy, since a reference would dangle after pop_back.
  const ViewState record = m_viewStack.back();
  m_viewStack.pop_back();
  // Popping with restore puts the saved camera back wherever the camera is now, as every view does.
  if (!restore)
    return false;
  m_target = record.target;
  m_position = record.position;
  m_upVector = record.upVector;
  m_fieldWidth = record.fieldWidth;
  m_fieldHeight = record.fieldHeight;
  onWorldToEyeChanged();
  return true;
}

// Lets this view draw from the cache of another one that looks the same way. The record keeps the
// other view's eye and limits but gets this view's field and density, converted to the other's
// scale.
bool KvGsVectorizeView::adoptCompatibleViewState(KvGsTraditionalViewOps& candidate) {
  auto* other = dynamic_cast<KvGsVectorizeView*>(&candidate);
  if (!other || other == this)
    return false;
  const ViewState& theirs = other->m_cachedState;
  if (!theirs.valid || theirs.perspective || isPerspective())
    return false;
  const KvGeMatrix3d eyeToWorld = eyeToWorldMatrix();
  const KvGeVector3d yAxis(eyeToWorld(0, 1), eyeToWorld(1, 1), eyeToWorld(2, 1));
  // Only directions are compared, so the two cameras may differ in target, distance and zoom.
  if (!(position() - target()).isCodirectionalTo(theirs.position - theirs.target) ||
      !upVector().isCodirectionalTo(theirs.upVector) || !yAxis.isCodirectionalTo(theirs.yAxis))
    return false;
  const KvGsDCRect theirScreen = other->screenRect();
  if (theirScreen.width() < 3 || theirScreen.height() < 3)
    return false;

  // The scale between the two views; a view that covers no pixels (or a record of none) has none, and adopts
  // nothing rather than a field of zero or infinite size.
  const double r = theirs.eyeToScreen(0, 0) / eyeToScreenMatrix()(0, 0);
  if (!std::isfinite(r) || !(r > 0.0))
    return false;
  ViewState mine = theirs;
  mine.owner = this;
  // Combines this view's screen position with the other view's scale, because only the diagonal is
  // taken over.
  mine.eyeToScreen = eyeToScreenMatrix();
  for (int i = 0; i < 3; ++i)
    mine.eyeToScreen(i, i) = theirs.eyeToScreen(i, i);
  mine.fieldWidth = fieldWidth() / r;
  mine.fieldHeight = fieldHeight() / r;
  KvGePoint2d density;
  getNumPixelsInUnitSquare(theirs.target, density, true);
  mine.pixelDensity = {density.x * r, density.y * r};
  m_cachedState = mine;
  m_sceneScale = r;
  m_sceneExtents[0] = other->m_sceneExtents[0];
  m_sceneExtents[1] = other->m_sceneExtents[1];
  // Copied without conversion, since the adopted record has the other view's worldToEye and so the
  // same eye coordinates.
  m_maxViewExtents = other->m_maxViewExtents;
  m_sceneBeyondLimits = other->m_sceneBeyondLimits && m_sceneExtents[0].isValidExtents();
  // Has to be true for the check that follows, which reports an invalid record as inside the
  // limits. The flag is then cleared again if this view lies beyond them.
  m_cachedState.valid = true;
  m_withinLimits = exceededMaxViewExtents() != kBeyondMaxExtents;
  m_cachedState.valid = m_withinLimits;
  return m_withinLimits;
}

// Clearing m_withinLimits does not block later moves, because keepOrRestore looks at the valid
// flag first. The next record made or adopted sets it again.
void KvGsVectorizeView::invalidateCachedViewportGeometry() {
  m_cachedState.valid = false;
  m_withinLimits = false;
  m_regenWindowState = kRegenWindowRecompute;
  KvGsBaseTraditionalView::invalidateCachedViewportGeometry();
}

// The record goes whatever keepGeometry says; that choice is only passed on to the base class.
void KvGsVectorizeView::resetForRegen(bool keepGeometry) {
  m_cachedState.valid = false;
  m_withinLimits = false;
  m_regenWindowState = kRegenWindowRecompute;
  KvGsBaseTraditionalView::resetForRegen(keepGeometry);
}

bool KvGsVectorizeView::viewExtents(KvGeExtents3d& extents) const {
  if (!m_cachedState.valid)
    return KvGsBaseTraditionalView::viewExtents(extents);
  // The stored extents are in world coordinates and are turned into the vectorizer's present eye,
  // not the record's.
  extents = m_sceneExtents[0];
  extents.transformBy(vectorizer().getWorldToEyeTransform());
  return true;
}

bool KvGsVectorizeView::sceneLimitsExtents(KvGeExtents3d& extents) const {
  if (!m_cachedState.valid)
    return false;
  extents = m_sceneExtents[1];
  return true;
}

// Both points are filled in either way; the result tells whether they come from the record or from
// the fallback of five field sizes to each side.
bool KvGsVectorizeView::virtualScreenLimits(KvGePoint3d& lower, KvGePoint3d& upper) const {
  if (m_cachedState.valid) {
    const KvGeMatrix3d eyeToWorld = m_cachedState.worldToEye.inverse();
    lower = eyeToWorld * KvGePoint3d(m_maxViewExtents.minPoint().x, m_maxViewExtents.minPoint().y, 0.0);
    upper = eyeToWorld * KvGePoint3d(m_maxViewExtents.maxPoint().x, m_maxViewExtents.maxPoint().y, 0.0);
    return true;
  }
  const KvGeMatrix3d eyeToWorld = vectorizer().getEyeToWorldTransform();
  lower = eyeToWorld * KvGePoint3d(-5.0 * fieldWidth(), -5.0 * fieldHeight(), 0.0);
  upper = eyeToWorld * KvGePoint3d(5.0 * fieldWidth(), 5.0 * fieldHeight(), 0.0);
  return false;
}

KvGeMatrix3d KvGsVectorizeView::cachedWorldToEye() const {
  // The writers ask while they record; the record is made on the first question after an invalidation.
  return const_cast<KvGsVectorizeView*>(this)->cacheViewportRecord().worldToEye;
}

// May make the record, as cachedWorldToEye does. After a rescale the rectangle is that of the
// widened field, not of what the camera shows.
void KvGsVectorizeView::cachedViewRect(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const {
  const ViewState& record = const_cast<KvGsVectorizeView*>(this)->cacheViewportRecord();
  lowerLeft = {-record.fieldWidth / 2.0, -record.fieldHeight / 2.0};
  upperRight = {record.fieldWidth / 2.0, record.fieldHeight / 2.0};
}

namespace {

// Circle zoom percentages outside this range count as the lowest.
constexpr int32_t kMinCircleZoom = 100;
constexpr int32_t kMaxCircleZoom = 20000;
// At and above this percentage the geometry's own circles are as fine as the view's.
constexpr int32_t kFullCircleZoom = 1000;
// Stands for no useful limit, returned when the viewport or the density is degenerate.
constexpr double kNoDeviation = 1e100;

// Tests the span first by itself, then against its position. From 1e12 to 1e12 + 50 the ratio is
// 5e-11, so the span counts as empty although it is 50 wide.
bool degenerateSpan(double a, double b) {
  const double d = b - a;
  if (std::fabs(d) <= 1e-10)
    return true;
  const double m = std::max(std::fabs(a), std::fabs(b));
  return m > 0.0 && std::fabs(d / m) <= 1e-10;
}

// Half a pixel at the given density (pixels per world unit along x and y, already scaled for circles), made finer
// in perspective by depthScale, the point's (1 - z / focal length).
double halfPixelDeviation(double px, double py, bool perspective, double depthScale) {
  // The denser axis decides, so the deviation stays within half a pixel along both: 100 pixels per
  // unit give 0.005.
  const double pixels = std::max(px, py);
  // Written as a negation so that a NaN is caught too.
  if (!(pixels > 0.0) || !std::isfinite(pixels))
    return kNoDeviation;
  const double deviation = 0.5 / pixels;
  return perspective ? std::fabs(deviation * depthScale) : deviation;
}

}  // namespace

// False means the viewport has no usable width or height; px and py are then left untouched.
bool KvGsVectorizeView::deviationDensity(const KvGePoint3d& point, double& px, double& py) const {
  KvGePoint2d lowerLeft, upperRight;
  viewportDcCorners(lowerLeft, upperRight);
  if (degenerateSpan(lowerLeft.x, upperRight.x) || degenerateSpan(lowerLeft.y, upperRight.y))
    return false;
  KvGePoint2d density;
  getNumPixelsInUnitSquare(point, density, false);
  px = std::fabs(density.x);
  py = std::fabs(density.y);
  return true;
}

bool KvGsVectorizeView::circleZoomFactor(double& factor) const {
  const KvGiContextEx* context = KvGiContextEx::cast(userGiContext());
  if (!context)
    return false;
  int32_t zoom = context->circleZoomPercent(getClientViewInfo().viewportObjectId);
  if (zoom < kMinCircleZoom || zoom > kMaxCircleZoom)
    zoom = kMinCircleZoom;
  // 100 percent gives 0.5, 1000 gives 5 and 20000 gives 100. The factor multiplies the density, so
  // a higher percentage means a smaller deviation for circles.
  factor = zoom * 0.01 * 0.5;
  return true;
}

// With a focal length of 100, a point at eye z = 0 gives 1, one at -100 gives 2 and one at 50
// gives 0.5.
double KvGsVectorizeView::perspectiveDepthScale(const KvGePoint3d& point) const {
  const KvGePoint3d eye = viewingMatrix() * point;
  return 1.0 - eye.z / focalLength();
}

double KvGsVectorizeView::calcDeviation(int deviationType, const KvGePoint3d& point) const {
  kvgiNoteDeviationAsked();
  double px = 0.0, py = 0.0;
  if (!deviationDensity(point, px, py))
    return kNoDeviation;
  double factor = 1.0;
  if (deviationType == static_cast<int>(KvGiDeviationType::kMaxDevForCircle) && circleZoomFactor(factor))
    px *= factor, py *= factor;
  const bool perspective = isPerspective();
  return halfPixelDeviation(px, py, perspective, perspective ? perspectiveDepthScale(point) : 1.0);
}

// Gives what calcDeviation would give for each type, but measures the density and the depth only
// once.
void KvGsVectorizeView::calcDeviations(const KvGePoint3d& point, double (&deviations)[kKvGiDeviationTypeCount]) const {
  static_assert(kKvGiDeviationTypeCount == 5);
  kvgiNoteDeviationAsked();
  double px = 0.0, py = 0.0;
  if (!deviationDensity(point, px, py)) {
    std::fill(std::begin(deviations), std::end(deviations), kNoDeviation);
    return;
  }
  const bool perspective = isPerspective();
  const double depthScale = perspective ? perspectiveDepthScale(point) : 1.0;
  for (int type = 0; type < kKvGiDeviationTypeCount; ++type)
    deviations[type] = halfPixelDeviation(px, py, perspective, depthScale);
  double factor = 1.0;
  constexpr int kCircle = static_cast<int>(KvGiDeviationType::kMaxDevForCircle);
  // Overwrites the value from the loop, since circles alone use the scaled density; without a
  // context the plain value stays.
  if (circleZoomFactor(factor))
    deviations[kCircle] = halfPixelDeviation(px * factor, py * factor, perspective, depthScale);
}

// Both arrays start from the deviations at the world origin. Then second may be made finer for the
// circle zoom, and first is converted when toScreen is set.
void KvGsVectorizeView::fillDeviations(double first[5], double second[5], bool toScreen) const {
  const KvGePoint3d origin(0.0, 0.0, 0.0);
  for (int i = 0; i < kKvGiDeviationTypeCount; ++i)
    first[i] = second[i] = calcDeviation(i, origin);
  if (const KvGiContextEx* context = KvGiContextEx::cast(userGiContext())) {
    const int32_t zoom = context->circleZoomPercent(getClientViewInfo().viewportObjectId);
    // A zoom of 250 multiplies the value by 0.25, and anything below 100 counts as 100 and gives
    // 0.1. From 1000 upwards it stays unchanged.
    if (zoom < kFullCircleZoom)
      second[0] *= std::max(zoom, kMinCircleZoom) / double(kFullCircleZoom);
  }
  if (toScreen) {
    const KvGeMatrix3d eyeToScreen = eyeToScreenMatrix();
    // Column lengths rather than diagonal terms, so that the scale is still right if the matrix
    // turns the axes.
    const double xLength = KvGeVector3d(eyeToScreen(0, 0), eyeToScreen(1, 0), eyeToScreen(2, 0)).length();
    const double yLength = KvGeVector3d(eyeToScreen(0, 1), eyeToScreen(1, 1), eyeToScreen(2, 1)).length();
    const double s = 1.5 * std::max(xLength, yLength);
    for (int i = 0; i < kKvGiDeviationTypeCount; ++i)
      first[i] *= s;
  }
}

// Returns 1 when the drawing's stored extents lie within the view, 0 when they do not, and -1 when
// there is no database or its extents are unusable.
int32_t KvGsVectorizeView::extentsFitView() const {
  const auto* context = dynamic_cast<const KvGiContextForDbDatabase*>(userGiContext());
  const auto* database = context ? static_cast<const KvDbDatabase*>(context->database()) : nullptr;
  if (!database)
    return -1;
  const bool paper = isPaperSpaceView();
  const KvGePoint3d lo = paper ? database->pextmin() : database->extmin();
  const KvGePoint3d hi = paper ? database->pextmax() : database->extmax();
  // Refuses extents whose minimum lies above their maximum, as in an empty drawing, and also NaN
  // values.
  if (!(hi.x >= lo.x && hi.y >= lo.y && hi.z >= lo.z))
    return -1;
  KvGeExtents3d extents(lo, hi);
  extents.transformBy(viewingMatrix());
  const double t = tol();
  // Eye coordinates have the target at their origin, so the view reaches half a field to each
  // side. Depth plays no part in the test.
  const double halfWidth = fieldWidth() / 2.0, halfHeight = fieldHeight() / 2.0;
  const bool inside = extents.minPoint().x >= -halfWidth - t && extents.maxPoint().x <= halfWidth + t &&
                      extents.minPoint().y >= -halfHeight - t && extents.maxPoint().y <= halfHeight + t;
  return inside ? 1 : 0;
}
