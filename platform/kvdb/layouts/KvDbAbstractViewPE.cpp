// The view protocol extensions of the two viewport classes: their stored view as a camera, their UCS, icon and
// navigation-cube settings, and the graphics view that shows them.
#include "kvdb/layouts/KvDbAbstractViewPE.h"

#include <cmath>

#include "kvbase/rx/basics/KvError.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"

KVRX_DEFINE_MEMBERS(KvAbstractViewPE, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvDbAbstractViewportData, KvRxObject, nullptr)

namespace {

double length(const KvGeVector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

KvGeVector3d cross(const KvGeVector3d& a, const KvGeVector3d& b) {
  return KvGeVector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A zero vector comes back unchanged instead of being divided by zero, so callers get zeros and
// not NaNs.
KvGeVector3d normalized(const KvGeVector3d& v) {
  const double len = length(v);
  return len > 0.0 ? KvGeVector3d(v.x / len, v.y / len, v.z / len) : v;
}

// The screen's up vector for a view direction and twist: world Y for a view along Z, otherwise the projection of
// world Z, turned by the twist about the direction.
KvGeVector3d upVectorOf(const KvGeVector3d& direction, double twist) {
  const KvGeVector3d dir = normalized(direction);
  // World Z is no use as a start when the direction is parallel to it, because the cross product
  // below would vanish. Looking along (0,0,1) starts from Y and gives side (1,0,0) and up (0,1,0);
  // looking along (1,0,0) starts from Z and gives side (0,1,0) and up (0,0,1).
  KvGeVector3d up =
      std::fabs(dir.x) < 1e-12 && std::fabs(dir.y) < 1e-12 ? KvGeVector3d(0.0, 1.0, 0.0) : KvGeVector3d(0.0, 0.0, 1.0);
  const KvGeVector3d side = normalized(cross(up, dir));
  up = normalized(cross(dir, side));
  if (twist == 0.0)
    return up;
  // Rodrigues' rotation of up about dir (up is perpendicular to dir, so the last term vanishes).
  const KvGeVector3d turned = cross(dir, up);
  // For direction (0,0,1) and a twist of pi/2, up (0,1,0) has turned = (-1,0,0), so the result is
  // (-1,0,0).
  const double c = std::cos(twist), s = std::sin(twist);
  return KvGeVector3d(up.x * c + turned.x * s, up.y * c + turned.y * s, up.z * c + turned.z * s);
}

// The twist that turns the default up vector of a direction into the given one.
double twistOf(const KvGeVector3d& direction, const KvGeVector3d& up) {
  const KvGeVector3d dir = normalized(direction);
  const KvGeVector3d base = upVectorOf(dir, 0.0);
  const KvGeVector3d u = normalized(up);
  const double c = base.x * u.x + base.y * u.y + base.z * u.z;
  const KvGeVector3d k = cross(base, u);
  const double s = k.x * dir.x + k.y * dir.y + k.z * dir.z;
  return std::atan2(s, c);
}

// The camera of stored view parameters, for a viewport whose width over height is aspect.
KvDbViewCamera cameraOf(const KvDbViewParams& view, double aspect) {
  KvDbViewCamera camera;
  const KvGeVector3d dir = normalized(view.viewDirection);
  const KvGeVector3d up = upVectorOf(dir, view.viewTwist);
  // Side and up span the screen plane, with side pointing right. Looking along (0,0,1) untwisted
  // at target (0,0,0), a view centre of (3,4) moves the camera's target to (3,4,0).
  const KvGeVector3d side = cross(up, dir);
  // The view centre is in display coordinates around the target; the camera looks at that point.
  const KvGePoint3d target(view.target.x + side.x * view.viewCenter.x + up.x * view.viewCenter.y,
                           view.target.y + side.y * view.viewCenter.x + up.y * view.viewCenter.y,
                           view.target.z + side.z * view.viewCenter.x + up.z * view.viewCenter.y);
  // The eye stands off by the stored direction's own length, so position minus target gives that
  // vector back: (0,0,5) puts the eye 5 units from the target.
  const double distance = length(view.viewDirection) > 0.0 ? length(view.viewDirection) : 1.0;
  camera.target = target;
  camera.position = KvGePoint3d(target.x + dir.x * distance, target.y + dir.y * distance, target.z + dir.z * distance);
  camera.upVector = up;
  camera.fieldHeight = view.viewHeight;
  camera.fieldWidth = view.viewHeight * aspect;
  camera.perspective = view.perspective;
  camera.lensLength = view.lensLength;
  return camera;
}

// Writes a camera into view parameters, the reverse of cameraOf. The field width is not stored:
// cameraOf derives it again from the height and the viewport's aspect, so a height of 10 in a 4 by
// 2 viewport reads back as a width of 20.
void storeCamera(KvDbViewParams& view, const KvDbViewCamera& camera) {
  const KvGeVector3d dir(camera.position.x - camera.target.x, camera.position.y - camera.target.y,
                         camera.position.z - camera.target.z);
  // The checks come before the first assignment, so a rejected camera leaves the parameters as
  // they were. The negated comparison also catches a NaN height.
  if (length(dir) == 0.0 || !(camera.fieldHeight > 0.0) || !std::isfinite(camera.fieldHeight))
    throw KvError(Kvix::eInvalidInput, "a camera needs a direction and a positive field");
  view.target = camera.target;
  view.viewDirection = dir;
  view.viewTwist = twistOf(dir, camera.upVector);
  // The camera's target is already the point at the middle of the view, so the centre must be
  // zeroed; an old centre left here would be added a second time by cameraOf.
  view.viewCenter = KvGePoint2d(0.0, 0.0);
  view.viewHeight = camera.fieldHeight;
  view.perspective = camera.perspective;
  // A lens length of zero or less keeps the stored one.
  if (camera.lensLength > 0.0)
    view.lensLength = camera.lensLength;
}

// The extensions of one viewport class: Viewport is the class, aspectOf its width over height.
template <class Viewport>
struct ViewportAccess {
  // Gate for every access to a viewport: an object of another class, or null, ends in an
  // exception, so the callers use the result without a check.
  static const Viewport* get(const KvRxObject* object) {
    const auto* viewport = kvrxCast<Viewport>(object);
    if (!viewport)
      throw KvError_NotThatKindOfClass(object ? object->isA()->name() : nullptr, Viewport::desc()->name());
    return viewport;
  }
  static Viewport* get(KvRxObject* object) {
    // The cast to a const pointer selects the overload above; without it this function would call
    // itself. Removing const afterwards is sound because the caller passed a non-const object.
    return const_cast<Viewport*>(get(static_cast<const KvRxObject*>(object)));
  }
};

double aspectOf(const KvDbViewport* viewport) {
  // A viewport without height counts as square, which avoids a division by zero.
  return viewport->height() > 0.0 ? viewport->width() / viewport->height() : 1.0;
}
double aspectOf(const KvDbViewportTableRecord* record) {
  const double w = record->upperRightCorner().x - record->lowerLeftCorner().x;
  const double h = record->upperRightCorner().y - record->lowerLeftCorner().y;
  return h > 0.0 ? w / h : 1.0;
}

// View access for one viewport class. It holds no state, so one instance serves all objects of the
// class. Each setter changes a copy of the view parameters and hands the whole set to setView,
// which keeps the other settings.
template <class Viewport>
class ViewportViewPE : public KvAbstractViewPE {
  using Access = ViewportAccess<Viewport>;

 public:
  int32_t renderMode(const KvRxObject* view) const override {
    return static_cast<int32_t>(Access::get(view)->view().renderMode);
  }
  void setRenderMode(KvRxObject* view, int32_t mode) const override {
    Viewport* viewport = Access::get(view);
    KvDbViewParams params = viewport->view();
    params.renderMode = static_cast<KvDb::RenderMode>(mode);
    viewport->setView(params);
  }
  KvDbViewCamera camera(const KvRxObject* view) const override {
    const Viewport* viewport = Access::get(view);
    return cameraOf(viewport->view(), aspectOf(viewport));
  }
  void setCamera(KvRxObject* view, const KvDbViewCamera& camera) const override {
    Viewport* viewport = Access::get(view);
    KvDbViewParams params = viewport->view();
    // This may throw, but it works on the copy, so the viewport keeps its old view.
    storeCamera(params, camera);
    viewport->setView(params);
  }
  KvDbObjectId visualStyle(const KvRxObject* view) const override { return Access::get(view)->view().visualStyleId; }
  void setVisualStyle(KvRxObject* view, const KvDbObjectId& style) const override {
    Viewport* viewport = Access::get(view);
    KvDbViewParams params = viewport->view();
    params.visualStyleId = style;
    viewport->setView(params);
  }
};

// Answers from the viewport's stored parameters, except for the graphics view, which the viewport
// object itself keeps. Like ViewportViewPE it has no state of its own.
template <class Viewport>
class ViewportData : public KvDbAbstractViewportData {
  using Access = ViewportAccess<Viewport>;

 public:
  void getUcs(const KvRxObject* viewport, KvGePoint3d& origin, KvGeVector3d& xAxis,
              KvGeVector3d& yAxis) const override {
    const KvDbViewParams& view = Access::get(viewport)->view();
    origin = view.ucsOrigin;
    xAxis = view.ucsXAxis;
    yAxis = view.ucsYAxis;
  }
  double elevation(const KvRxObject* viewport) const override { return Access::get(viewport)->view().elevation; }
  bool isUcsIconVisible(const KvRxObject* viewport) const override {
    return Access::get(viewport)->view().ucsIconVisible;
  }
  bool isUcsIconAtOrigin(const KvRxObject* viewport) const override {
    return Access::get(viewport)->view().ucsIconAtOrigin;
  }
  KvDb::NavCubeDisplay navCubeDisplay(const KvRxObject* viewport) const override {
    return Access::get(viewport)->view().navCubeDisplay;
  }
  KvGsView* gsView(const KvRxObject* viewport) const override { return Access::get(viewport)->gsView(); }
  void setGsView(KvRxObject* viewport, KvGsView* view) const override { Access::get(viewport)->setGsView(view); }
  const KvDbViewParams& viewParams(const KvRxObject* viewport) const override { return Access::get(viewport)->view(); }
  KvDbObjectId ucsName(const KvRxObject* viewport) const override { return Access::get(viewport)->view().ucsNameId; }
  int16_t orthographicUcs(const KvRxObject* viewport, int32_t) const override {
    return Access::get(viewport)->view().orthographicUcs;
  }
};

}  // namespace

KvAbstractViewPE* KvAbstractViewPE::of(const KvRxObject* object) {
  return object ? kvrxCast<KvAbstractViewPE>(object->queryX(desc())) : nullptr;
}

KvGeVector3d KvAbstractViewPE::viewDirection(const KvRxObject* view) const {
  const KvDbViewCamera c = camera(view);
  return c.position - c.target;
}

void KvAbstractViewPE::setView(KvRxObject* view, const KvGePoint3d& target, const KvGeVector3d& direction,
                               const KvGeVector3d& up, double fieldWidth, double fieldHeight, bool perspective,
                               const KvGeVector2d&) const {
  // Starting from the current camera carries the lens length over, the one field that is not
  // replaced below.
  KvDbViewCamera c = camera(view);
  c.target = target;
  c.position = target + direction;
  c.upVector = up;
  c.fieldWidth = fieldWidth;
  c.fieldHeight = fieldHeight;
  c.perspective = perspective;
  setCamera(view, c);
}

void KvAbstractViewPE::setViewLensLength(KvRxObject* view, double lensLength) const {
  // The round trip through the camera keeps the picture but may rewrite how a viewport stores it:
  // target (0,0,0) with centre (3,4), seen along Z untwisted, becomes target (3,4,0) with centre
  // (0,0).
  KvDbViewCamera c = camera(view);
  c.lensLength = lensLength;
  setCamera(view, c);
}

void KvAbstractViewPE::copyView(KvRxObject* dest, const KvRxObject* source) {
  // Both extensions are looked up before anything is written, so an object without one leaves dest
  // untouched.
  KvAbstractViewPE* from = of(source);
  KvAbstractViewPE* to = of(dest);
  if (!from || !to)
    throw KvError_NotThatKindOfClass(nullptr, desc()->name());
  const int32_t mode = from->renderMode(source);
  if (to->renderMode(dest) != mode)
    to->setRenderMode(dest, mode);
  // The camera is the common form between different kinds of view. A viewport as dest takes the
  // field height and fits the width to its own shape.
  to->setCamera(dest, from->camera(source));
  to->setVisualStyle(dest, from->visualStyle(source));
}

KvDbAbstractViewportData* KvDbAbstractViewportData::of(const KvRxObject* object) {
  if (!object)
    return nullptr;
  // The lookup goes through the object's class. No extension is an ordinary null result, while one
  // of the wrong type throws.
  KvRxObject* extension = object->isA()->getX(desc());
  if (!extension)
    return nullptr;
  auto* data = kvrxCast<KvDbAbstractViewportData>(extension);
  if (!data)
    throw KvError_NotThatKindOfClass(extension->isA()->name(), desc()->name());
  return data;
}

void kvdbAttachGsViewExtension();

void kvdbInitViewExtensions() {
  // The initialiser of a function-level static runs once, even when several threads arrive
  // together, so repeated calls attach nothing twice.
  static const bool attached = [] {
    // The classes are given the addresses of these objects, so they are static and outlive the
    // call.
    static KvStaticRxObject<ViewportViewPE<KvDbViewport>> viewportView;
    static KvStaticRxObject<ViewportViewPE<KvDbViewportTableRecord>> recordView;
    static KvStaticRxObject<ViewportData<KvDbViewport>> viewportData;
    static KvStaticRxObject<ViewportData<KvDbViewportTableRecord>> recordData;
    KvDbViewport::desc()->addX(KvAbstractViewPE::desc(), &viewportView);
    KvDbViewportTableRecord::desc()->addX(KvAbstractViewPE::desc(), &recordView);
    KvDbViewport::desc()->addX(KvDbAbstractViewportData::desc(), &viewportData);
    KvDbViewportTableRecord::desc()->addX(KvDbAbstractViewportData::desc(), &recordData);
    kvdbAttachGsViewExtension();
    return true;
  }();
  (void)attached;
}
