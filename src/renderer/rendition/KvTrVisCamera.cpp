// Navigation and matrix recomputation of the renderer camera.
// Sections: construction and links (parent, owner, proxy, follower); navigation requests (pan, zoom, orbit, zoom to
// extents, translate); the queries they need; applying each request; the frame, axes, projection and screen matrices.
#include "renderer/rendition/KvTrVisCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Serves both as the coordinate of an inverted, empty box and as the limit for depth planes that
// nothing else bounds.
constexpr double kNoExtent = 1e20;
// Field-of-view constant of the lens: a lens of 42 units sees the view window's diagonal at unit distance.
constexpr double kLensDiagonal = 42.0;
// Below one unit of float precision in depth the range is widened to keep it representable.
constexpr double kMinDepthScale = 1.1920928955078125e-7;
// A depth range longer than 1 / kMinDepthScale, which is 8388608 units, is replaced by one of this
// length measured up from the back plane.
constexpr double kWidenedDepthRange = 838860.8;
// Keeps the front plane off the eye at distance f, where 1 - z / f would be 0. At 0.99 f the
// divisor is 0.01, so the front depth becomes 99 f.
constexpr double kFrontPullIn = 0.99;
// Spans below half a pixel count as half a pixel, so that an empty output still has a finite aspect.
constexpr double kMinSpan = 0.5;

// The threshold keeps a zero-length vector from being divided by its own length; such a vector
// yields the fallback, so the camera's axes stay usable.
KvGeVector3d normalizedOr(const KvGeVector3d& v, const KvGeVector3d& fallback) {
  const double length = v.length();
  return length > 1e-300 ? v / length : fallback;
}

KvGeMatrix3d scaling(double sx, double sy, double sz) {
  KvGeMatrix3d m;
  m(0, 0) = sx;
  m(1, 1) = sy;
  m(2, 2) = sz;
  return m;
}

// A singular matrix counts as no transform, so callers can go on multiplying without a check of
// their own.
KvGeMatrix3d inverseOrIdentity(const KvGeMatrix3d& m) {
  KvGeMatrix3d inverse;
  return m.inverse(inverse) ? inverse : KvGeMatrix3d();
}

void eraseFrom(std::vector<KvTrVisCamera*>& set, KvTrVisCamera* camera) {
  set.erase(std::remove(set.begin(), set.end(), camera), set.end());
}

// Scale and offset of one axis of the screen matrix: the part of [lo, hi] inside [0, size] is stretched over the
// clip range. False when the span lies wholly outside or is empty.
bool screenAxis(double from, double to, double size, double& scale, double& offset) {
  // The sign of s records the direction of the span and carries over into scale; computeScreen
  // turns a negative scale into a mirroring.
  const double s = to - from;
  if (s == 0)
    return false;
  const double lo = s > 0 ? from : to;
  const double hi = s > 0 ? to : from;
  if (hi <= 0 || lo >= size)
    return false;
  // Example with size 100: a span from -50 to 50 gives scale 100 / 50 = 2 and offset -50 / 100 =
  // -0.5. The visible half, 0.5 to 1 along the span, is thus shifted to 0 to 0.5 and stretched to
  // 0 to 1.
  if (lo < 0 || hi > size) {
    scale = s / (std::min(size, hi) - std::max(0.0, lo));
    offset = (s > 0 ? lo - std::max(0.0, lo) : hi - std::min(size, hi)) / s;
  } else {
    scale = s / (hi - lo);
    offset = 0;
  }
  return true;
}

}  // namespace

void KvTrVisViewParams::reset() {
  *this = KvTrVisViewParams();
  xAxis = KvGeVector3d::kXAxis;
  yAxis = KvGeVector3d::kYAxis;
  zAxis = KvGeVector3d::kZAxis;
  target = KvGePoint3d::kOrigin + zAxis;
}

KvTrVisCamera::KvTrVisCamera() { m_params.reset(); }

// Leaves the back sets of the cameras this one points to, then clears the pointers of those that
// point here, so no link dangles on either side. The loops write the slots directly because the
// setters would erase from the very set being walked.
KvTrVisCamera::~KvTrVisCamera() {
  setParent(nullptr);
  setOwner(nullptr);
  setProxy(nullptr);
  for (KvTrVisCamera* child : m_children)
    child->m_parent = nullptr;
  for (KvTrVisCamera* follower : m_followers)
    follower->m_owner = nullptr;
  for (KvTrVisCamera* proxy : m_proxies)
    proxy->m_proxy = nullptr;
}

// Keeps both directions of a link in step: the slot here and the back set in the other camera. The
// member pointer picks which back set belongs to the slot. Setting the same camera again changes
// nothing, so a back set holds no duplicates, and a camera cannot be linked to itself.
void KvTrVisCamera::link(KvTrVisCamera*& slot, KvTrVisCamera* other,
                         std::vector<KvTrVisCamera*> KvTrVisCamera::*backSet) {
  if (slot == other || other == this)
    return;
  if (slot)
    eraseFrom(slot->*backSet, this);
  slot = other;
  if (other)
    (other->*backSet).push_back(this);
}

void KvTrVisCamera::setParent(KvTrVisCamera* parent) { link(m_parent, parent, &KvTrVisCamera::m_children); }
void KvTrVisCamera::setOwner(KvTrVisCamera* owner) { link(m_owner, owner, &KvTrVisCamera::m_followers); }
void KvTrVisCamera::setProxy(KvTrVisCamera* proxy) { link(m_proxy, proxy, &KvTrVisCamera::m_proxies); }

// Setting the flag spreads down to all descendants, since their output transform is built from the
// parent's matrices. Clearing it stays local. The recursion needs parent chains without loops.
void KvTrVisCamera::setModified(bool modified) {
  if (!modified) {
    m_flags &= ~kModified;
    return;
  }
  m_flags |= kModified;
  for (KvTrVisCamera* child : m_children)
    child->setModified(true);
}

void KvTrVisCamera::setFollowsOwner(bool follows) {
  m_flags = follows ? (m_flags | kFollowsOwner) : (m_flags & ~kFollowsOwner);
}

// The common path of every navigation request. forward repeats the public call on another camera,
// so that camera's own proxies and followers take part too; apply changes this camera's parameters
// directly.
template <class Forward, class Apply>
void KvTrVisCamera::navigate(Forward forward, Apply apply) {
  // m_proxies holds the cameras whose setProxy named this one. The first of them carries out the
  // request and this camera takes over its parameters, so apply must not run as well or the move
  // would count twice.
  if (!m_proxies.empty()) {
    KvTrVisCamera& proxy = *m_proxies.front();
    forward(proxy);
    copyFrom(proxy);
  } else {
    apply();
  }
  // Followers receive the request itself, not the resulting parameters. A pixel distance is
  // therefore converted with each follower's own viewport and field.
  for (KvTrVisCamera* follower : m_followers) {
    if (follower->m_flags & kFollowsOwner)
      forward(*follower);
  }
  setModified(true);
}

void KvTrVisCamera::panPixels(int32_t dx, int32_t dy) {
  navigate([&](KvTrVisCamera& c) { c.panPixels(dx, dy); }, [&] { applyPan(dx, dy); });
}

// Keeps the point under (x, y) in place by moving it to the centre, zooming and moving back by the
// same pixels at the new scale. With a 100 x 100 pixel viewport, a 10 x 10 field and x 25 right of
// the centre, factor 0.5 moves the camera 2.5 right and then 1.25 back; the point ends 1.25 from
// the centre of a field 5 wide, again 25 pixels.
void KvTrVisCamera::zoomAt(int32_t x, int32_t y, float factor) {
  navigate([&](KvTrVisCamera& c) { c.zoomAt(x, y, factor); },
           [&] {
             double w, h;
             outputSize(w, h);
             const Rect r = viewportPixels(m_parent);
             const int32_t cx = static_cast<int32_t>((r.x1 - r.x0) / 2 + r.x0);
             const int32_t cy = static_cast<int32_t>(h - ((r.y1 - r.y0) / 2 + r.y0));
             const int32_t dx = x - cx;
             const int32_t dy = y - cy;
             applyPan(-dx, -dy);
             applyZoom(factor);
             applyPan(dx, dy);
           });
}

void KvTrVisCamera::zoom(float factor) {
  navigate([&](KvTrVisCamera& c) { c.zoom(factor); }, [&] { applyZoom(factor); });
}

void KvTrVisCamera::orbitPixels(int32_t dx, int32_t dy, int32_t mode, float angle) {
  if (mode == kOrbitHorizontal)
    dy = 0;
  if (mode == kOrbitVertical)
    dx = 0;
  // Without movement there is no axis to turn about. Returning before navigate also leaves the
  // modified flags, followers and proxies alone, even when an explicit angle is given.
  if (dx == 0 && dy == 0)
    return;
  navigate([&](KvTrVisCamera& c) { c.orbitPixels(dx, dy, mode, angle); },
           [&] { applyOrbitPixels(dx, dy, mode, angle); });
}

void KvTrVisCamera::zoomExtents(float factor) {
  navigate([&](KvTrVisCamera& c) { c.zoomExtents(factor); }, [&] { applyZoomExtents(factor); });
}

void KvTrVisCamera::translate(const KvGeVector3d& offset) {
  navigate([&](KvTrVisCamera& c) { c.translate(offset); }, [&] { applyTranslate(offset); });
}

void KvTrVisCamera::orbit(double angleX, double angleY, double angleZ, bool cameraAxes) {
  navigate([&](KvTrVisCamera& c) { c.orbit(angleX, angleY, angleZ, cameraAxes); },
           [&] { applyOrbit(angleX, angleY, angleZ, cameraAxes); });
}

// Takes the parameters, including the computed matrices, together with the flag that tells whether
// those matrices are current. Links, rectangles and extents stay this camera's own.
void KvTrVisCamera::copyFrom(const KvTrVisCamera& source) {
  if (&source == this)
    return;
  m_params = source.m_params;
  setModified(source.isModified());
}

void KvTrVisCamera::outputSize(double& w, double& h) const {
  w = h = 0;
  if (!m_outputRect)
    return;
  w = std::fabs(double(m_outputRect->xMax) - m_outputRect->xMin);
  h = std::fabs(double(m_outputRect->yMax) - m_outputRect->yMin);
}

// Scales the viewport's fractions to output pixels: 0 to 0.5 of an 800 wide output gives 0 to 400.
// The swaps can leave x0 above x1 or y0 above y1. Callers rely on that order for direction, so it
// must not be sorted away.
KvTrVisCamera::Rect KvTrVisCamera::viewportPixels(const KvTrVisCamera* upstream) const {
  if (!m_viewportRect)
    return {0, 0, 0, 0};
  const KvTrVisViewportRect& v = *m_viewportRect;
  Rect r{v.lowerLeftX, v.lowerLeftY, v.upperRightX, v.upperRightY};
  // Under an upstream camera the rectangle stays in its normalized coordinates.
  if (upstream || !m_outputRect)
    return r;
  double w, h;
  outputSize(w, h);
  r = {r.x0 * w, r.y0 * h, r.x1 * w, r.y1 * h};
  if (m_outputRect->xMax < m_outputRect->xMin)
    std::swap(r.x0, r.x1);
  if (m_outputRect->yMax > m_outputRect->yMin)
    std::swap(r.y0, r.y1);
  return r;
}

// Enlarges the field along one axis until it has the viewport's aspect, so the whole field stays
// visible. With a 200 x 100 viewport, a 10 x 10 field becomes 20 x 10 and a 40 x 10 field becomes
// 40 x 20.
KvTrVisCamera::ViewSize KvTrVisCamera::viewSize(const Rect& r) const {
  const double aspect = std::max(kMinSpan, std::fabs(r.x1 - r.x0)) / std::max(kMinSpan, std::fabs(r.y1 - r.y0));
  const double fw = m_params.fieldWidth;
  const double fh = m_params.fieldHeight;
  const double width = std::max(fh * aspect, fw);
  const double height = fh * aspect < fw ? fw / aspect : fh;
  return {width, height};
}

// Prefers box 1 and falls back to box 0. The corners are filled in even when the answer is false;
// without extents they are inverted, and their midpoint is the origin.
bool KvTrVisCamera::sceneBox(KvGePoint3d& min, KvGePoint3d& max) const {
  min = {kNoExtent, kNoExtent, kNoExtent};
  max = {-kNoExtent, -kNoExtent, -kNoExtent};
  if (!m_extents)
    return false;
  const auto valid = [&](int i) {
    return m_extents->max[i].x >= m_extents->min[i].x && m_extents->max[i].y >= m_extents->min[i].y &&
           m_extents->max[i].z >= m_extents->min[i].z;
  };
  const int box = valid(1) ? 1 : 0;
  min = m_extents->min[box];
  max = m_extents->max[box];
  return valid(box);
}

// The world offset that makes the scene follow a drag, hence the reversed differences in the
// divisors. With a viewport from 0 to 200 and a view 20 wide, dx = 10 gives 10 / -200 * 20 = -1
// along the x axis: the camera goes left and the scene appears to go right.
KvGeVector3d KvTrVisCamera::panOffset(int32_t dx, int32_t dy) const {
  const Rect r = viewportPixels(m_parent);
  const ViewSize size = viewSize(r);
  // An empty span moves nothing along its axis (rather than by an infinite amount).
  const double ux = r.x0 != r.x1 ? dx / (r.x0 - r.x1) : 0.0;
  const double uy = r.y0 != r.y1 ? dy / (r.y0 - r.y1) : 0.0;
  return uy * size.height * m_params.yAxis + ux * size.width * m_params.xAxis;
}

void KvTrVisCamera::applyPan(int32_t dx, int32_t dy) { applyTranslate(panOffset(dx, dy)); }

// A factor below 1 magnifies. The position stays put; in perspective the eye distance used by
// computeProjection shrinks with the field's diagonal.
void KvTrVisCamera::applyZoom(float factor) {
  m_params.fieldWidth *= factor;
  m_params.fieldHeight *= factor;
}

// Turns eye and target together about the centre of the scene box. Except for a roll, the axis
// lies in the view plane at right angles to the drag.
void KvTrVisCamera::applyOrbitPixels(int32_t dx, int32_t dy, int32_t mode, float angle) {
  const KvGeVector3d drag = panOffset(dx, dy);
  const KvGeVector3d axis =
      mode == kOrbitRoll ? m_params.zAxis : drag.crossProduct(m_params.zAxis).normal(KvGeContext::gTol);
  double rotation = -static_cast<double>(angle);
  // Angle 0 asks for a turn in proportion to the drag. If the smaller view side is 18, radius is 9
  // / 9 * 7 * 0.5 = 3.5, so a drag of 3.5 units is a quarter turn and one of 7 a half turn.
  if (angle == 0.0f) {
    const ViewSize size = viewSize(viewportPixels(m_parent));
    const double radius = std::min(size.width / 2, size.height / 2) / 9 * 7 * 0.5;
    rotation = radius > 0 ? drag.length() * std::numbers::pi / (2 * radius) : 0.0;
  }
  KvGePoint3d min, max;
  sceneBox(min, max);
  const KvGePoint3d centre{(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
  KvGeMatrix3d r;
  r.setToRotation(rotation, axis, centre);
  const double distance = (m_params.position - m_params.target).length();
  const KvGePoint3d eye = r * m_params.position;
  m_params.target = r * m_params.target;
  // Puts the eye back at its former distance from the target, so rounding does not build up over
  // many small orbits. The x and z axes are left for computeFrame to derive again.
  const KvGeVector3d direction = eye - m_params.target;
  const double length = direction.length();
  m_params.position = length > 1e-300 ? m_params.target + direction / length * distance : eye;
  m_params.yAxis = r * m_params.yAxis;
}

void KvTrVisCamera::applyZoomExtents(float factor) {
  KvGePoint3d min, max;
  sceneBox(min, max);
  // Measures the box in the view plane by projecting its eight corners on the camera's x and y
  // axes, relative to the target. Each bit of corner picks min or max for one coordinate.
  double xMin = INFINITY, yMin = INFINITY, xMax = -INFINITY, yMax = -INFINITY;
  for (int corner = 0; corner < 8; ++corner) {
    const KvGePoint3d p{corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z};
    const KvGeVector3d d = p - m_params.target;
    xMin = std::min(xMin, d.dotProduct(m_params.xAxis));
    xMax = std::max(xMax, d.dotProduct(m_params.xAxis));
    yMin = std::min(yMin, d.dotProduct(m_params.yAxis));
    yMax = std::max(yMax, d.dotProduct(m_params.yAxis));
  }
  // Centres the measured span without changing depth. A span from -2 to 6 moves the camera by 2
  // along that axis and, with factor 1.1, gives a field of 8.8.
  applyTranslate(((xMax - xMin) / 2 + xMin) * m_params.xAxis + ((yMax - yMin) / 2 + yMin) * m_params.yAxis);
  m_params.fieldHeight = factor * (yMax - yMin);
  m_params.fieldWidth = factor * (xMax - xMin);
}

void KvTrVisCamera::applyTranslate(const KvGeVector3d& offset) {
  m_params.position += offset;
  m_params.target += offset;
}

// Unlike applyOrbitPixels, this turns the eye about the target, which stays fixed. The axes are
// taken before any turn, so all three steps refer to the starting frame.
void KvTrVisCamera::applyOrbit(double angleX, double angleY, double angleZ, bool cameraAxes) {
  const double angles[3] = {angleX, angleY, angleZ};
  const KvGeVector3d cameraFrame[3] = {m_params.xAxis, m_params.yAxis, m_params.zAxis};
  const KvGeVector3d worldFrame[3] = {KvGeVector3d::kXAxis, KvGeVector3d::kYAxis, KvGeVector3d::kZAxis};
  KvGeMatrix3d r;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(angles[i]) <= 1e-10)
      continue;
    KvGeMatrix3d step;
    step.setToRotation(angles[i], cameraAxes ? cameraFrame[i] : worldFrame[i]);
    // Each step is multiplied on the right, so a vector meets the Z turn first, then Y, then X.
    // Swapping the factors would change the result when more than one angle is set.
    r = r * step;
  }
  m_params.position = m_params.target + r * (m_params.position - m_params.target);
  m_params.yAxis = r * m_params.yAxis;
}

// Rebuilds the frame from eye, target and up vector. The y axis still carries the model transform
// that transformAxes applied at the end of the last update, so the inverse takes it off first;
// otherwise the transform would pile up with each update.
void KvTrVisCamera::computeFrame() {
  const KvGeVector3d up = inverseOrIdentity(m_params.modelTransform) * m_params.yAxis;
  m_params.zAxis = normalizedOr(m_params.position - m_params.target, KvGeVector3d::kZAxis);
  m_params.yAxis = normalizedOr(up, KvGeVector3d::kYAxis);
  m_params.xAxis = normalizedOr(m_params.yAxis.crossProduct(m_params.zAxis), KvGeVector3d::kXAxis);
}

// The order matters: upstream matrices first, then the frame, then the matrices that need the
// untransformed axes, and transformAxes last.
void KvTrVisCamera::update() {
  if (!isModified())
    return;
  // A camera with an owner takes its place from the owner's parent, even when it has a parent of
  // its own.
  KvTrVisCamera* upstream = m_owner ? m_owner->m_parent : m_parent;
  if (upstream)
    upstream->update();
  // If an input is still missing the modified flag stays set, so a later call tries again.
  if (!isModified() || !m_outputRect || !m_projectionFlags || !m_viewportRect)
    return;
  computeFrame();
  double w, h;
  outputSize(w, h);
  if (upstream) {
    const KvTrVisViewParams& p = upstream->m_params;
    // Applied from right to left: the upstream world goes to its eye space, through its
    // projection, then to its place in the output.
    m_outputTransform = p.viewportToOutput * p.projection * p.worldToEye;
  } else {
    m_outputTransform = scaling(w, h, 1);
  }
  const Rect r = viewportPixels(upstream);
  // Spreads the projection's 0 to 1 range over the viewport: for x0 = 100 and x1 = 300, 0.5 lands
  // on 200.
  KvGeMatrix3d toOutput;
  toOutput(0, 0) = r.x1 - r.x0;
  toOutput(0, 3) = r.x0;
  toOutput(1, 1) = r.y1 - r.y0;
  toOutput(1, 3) = r.y0;
  m_params.viewportToOutput = toOutput;
  KvGeMatrix3d eyeFrame;
  // The eye frame has its origin at the target, not at the eye. Depth is thus 0 in the target's
  // plane and grows towards the viewer, so front planes have larger values than back planes.
  eyeFrame.setCoordSystem(m_params.target, m_params.xAxis, m_params.yAxis, m_params.zAxis);
  m_params.worldToEye = inverseOrIdentity(eyeFrame);
  m_params.projection = computeProjection(r);
  m_params.screen = computeScreen(r, w, h);
  m_params.eyeFromModel = m_params.worldToEye * inverseOrIdentity(m_params.modelTransform);
  transformAxes();
}

// Must run once after each computeFrame, which undoes this step for the y axis. The flag is
// cleared here because everything derived is now current.
void KvTrVisCamera::transformAxes() {
  const KvGeMatrix3d& model = m_params.modelTransform;
  m_params.xAxis = model * m_params.xAxis;
  m_params.yAxis = model * m_params.yAxis;
  m_params.zAxis = model * m_params.zAxis;
  m_flags &= ~kModified;
}

// Maps the view to 0 to 1 on each axis, with the target at 0.5 in x and y, the front plane at
// depth 0 and the back plane at 1.
KvGeMatrix3d KvTrVisCamera::computeProjection(const Rect& r) const {
  const ViewSize size = viewSize(r);
  const double width = size.width > 0 ? size.width : 1.0;
  const double height = size.height > 0 ? size.height : 1.0;
  KvGeMatrix3d m;
  KvGeMatrix3d p;
  m(0, 0) = 1 / width;
  m(1, 1) = 1 / height;
  const uint8_t* flags = m_projectionFlags->flags;
  const bool flagsClear = !flags[0] && !flags[1] && !flags[2] && !flags[3];
  // The scene box sets the depth range if any of the four flags is set or exactly one clip plane
  // is on. With both planes on they bound the range themselves; with both off it is limited by
  // kNoExtent.
  const bool useExtents = !(flagsClear && m_params.frontClipOn == m_params.backClipOn);
  double front = 0;
  double back = 1;
  bool perspective = m_params.perspective;
  KvGePoint3d min, max;
  const bool validBox = sceneBox(min, max);
  if (useExtents && !validBox) {
    // No extents to fit: the plain depth range 0 to 1, parallel.
    front = 0;
    back = 1;
    perspective = false;
  } else {
    double dMin = -kNoExtent;
    double dMax = kNoExtent;
    if (useExtents) {
      dMin = INFINITY;
      dMax = -INFINITY;
      for (int corner = 0; corner < 8; ++corner) {
        const KvGePoint3d c{corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z};
        const double d = (c - m_params.target).dotProduct(m_params.zAxis);
        dMin = std::min(dMin, d);
        dMax = std::max(dMax, d);
      }
    }
    // The margin of one unit keeps faces on the box's boundary inside the range and gives a flat
    // box some depth. The clip planes below can then narrow the range but not extend it.
    front = dMax + 1;
    back = dMin - 1;
    if (m_params.backClipOn)
      back = std::max(back, m_params.backClip);
    if (m_params.frontClipOn)
      front = std::min(front, m_params.frontClip);
    if (perspective) {
      // The eye's distance from the target plane. A 3 x 4 view has diagonal 5, so a lens of 42
      // puts the eye at 5 and one of 84 at 10.
      const double f = std::sqrt(width * width + height * height) * m_params.lensLength / kLensDiagonal;
      p(3, 2) = -1 / f;
      // Depth of the eye-space z after the perspective division.
      const auto perspectiveDepth = [f](double z) { return z / (1 - z / f); };
      // Must come before the conversions below, as a plane at or behind the eye has no usable
      // perspective depth. With f = 10, a plane at 5 converts to 10 and one at -10 to -5.
      if (front >= f - 1e-6)
        front = kFrontPullIn * f;
      if (f > back)
        back = perspectiveDepth(back);
      if (f > front)
        front = perspectiveDepth(front);
      if (std::fabs(1 / (front - back)) < kMinDepthScale)
        front = back + kWidenedDepthRange;
    }
    front = std::clamp(front, -kNoExtent, kNoExtent);
    back = std::clamp(back, -kNoExtent, kNoExtent);
  }
  // Equal planes would divide by zero in the depth scale.
  if (back == front)
    back = front - 1;
  // With front 5 and back -3 the scale is -1/8 and the offset 5/8, so depth 1, halfway between,
  // becomes 0.5.
  m(2, 2) = 1 / (back - front);
  m(2, 3) = -front / (back - front);
  m(0, 3) = 0.5;
  m(1, 3) = 0.5;
  if (perspective)
    m = m * p;
  return m;
}

KvGeMatrix3d KvTrVisCamera::computeScreen(const Rect& r, double w, double h) const {
  KvGeMatrix3d screen;
  // Doubling about (1, 1, 1) takes 0 to 1 into the clip range -1 to 1: 0 goes to -1, 0.5 to 0 and
  // 1 stays.
  screen.setToScaling(2.0, KvGePoint3d(1, 1, 1));
  double sx, tx, sy, ty;
  // Y is measured from the bottom of the output.
  if (!screenAxis(r.x0, r.x1, w, sx, tx) || !screenAxis(h - r.y0, h - r.y1, h, sy, ty))
    return screen;
  // Mirrors after the expansion to -1 to 1, where a change of sign keeps the range. The scales
  // then lose their sign, or the axis would be flipped twice.
  if (sx < 0 || sy < 0) {
    screen = scaling(sx < 0 ? -1 : 1, sy < 0 ? -1 : 1, 1) * screen;
    sx = std::fabs(sx);
    sy = std::fabs(sy);
  }
  KvGeMatrix3d shift;
  shift.setToTranslation(KvGeVector3d(tx, ty, 0));
  // Read from right to left: the visible part is shifted to start at 0, stretched to 0 to 1, then
  // expanded to the clip range. The offsets from screenAxis are in unscaled units, so the shift
  // has to come first.
  return screen * scaling(sx, sy, 1) * shift;
}
