// The navigation cube's view actions: a click on a part, the standard views and the home view become a new view of
// the viewport the cube belongs to, written through the viewport's view extension, fitted to the scene when the
// profile asks for it.
#include <cmath>
#include <cwctype>
#include <numbers>

#include "decorations/KvGsDecorationSupport.h"
#include "decorations/navicube/KvGsNaviCubeAssembly.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "views/KvGsBaseTraditionalView.h"

namespace {

// Turns an action on the navigation cube into a camera and writes it to the database viewport
// behind the view. A click takes the part id left by cursor tracking, starts from the view's
// present camera and changes what that part governs; a standard view comes from a table or from
// the home view. Both end in applyView, which opens the viewport, fits the scene if the profile
// asks for it and closes the object again. setHomeView goes the other way and copies the
// viewport's stored view. Directions run from the target towards the camera.
constexpr double kFieldTolerance = 1e-10;
constexpr double kDefaultLens = 50.0;

// The absolute test comes first, which also keeps two zeros away from the division. For a
// tolerance below 1e-7 a relative test follows: 1000000 and 1000000.00001 differ by 1e-5, more
// than 1e-10, but relatively by 1e-11, and so count as equal.
bool equalWithTolerance(double a, double b, double tol) {
  const double d = std::fabs(a - b);
  if (d <= tol)
    return true;
  return tol < 1e-7 && d / std::max(std::fabs(a), std::fabs(b)) <= tol;
}

bool equalsIgnoringCase(const std::wstring& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != L'\0'; ++i)
    if (std::towlower(a[i]) != std::towlower(b[i]))
      return false;
  // Both strings have to end together; otherwise a mere prefix would match.
  return i == a.size() && b[i] == L'\0';
}

// Gives a null id for a view that is not a KvGsViewImpl.
KvDbObjectId viewportIdOf(const KvGsView* view) {
  const auto* impl = kvrxCast<KvGsViewImpl>(view);
  return impl ? KvDbObjectId(static_cast<KvDbStub*>(impl->getClientViewInfo().viewportObjectId)) : KvDbObjectId();
}

// The lens length to keep: the view's own, so that a click never changes how a perspective view is drawn.
double lensOf(const KvGsView& view) { return view.lensLength() > 0.0 ? view.lensLength() : kDefaultLens; }

// S points to the left on screen: for V = (0, -1, 0) and Uc = (0, 0, 1) it is (-1, 0, 0). The
// diagonal cases normalise both vectors before adding them, so that the sum lies at 45 degrees
// whatever their lengths; arrow 4 gives (-1, 0, 1) here. An unknown arrow gives the zero vector,
// which applyView replaces with the present view direction.
KvGeVector3d arrowViewDirection(uint32_t k, const KvGeVector3d& V, const KvGeVector3d& Uc) {
  const KvGeVector3d S = V.crossProduct(Uc);
  switch (k) {
    case 0:
      return Uc;
    case 1:
      return -Uc;
    case 2:
      return S;
    case 3:
      return -S;
    case 4:
      return Uc.normal() + S.normal();
    case 5:
      return Uc.normal() + (-S).normal();
    case 6:
      return (-Uc).normal() + S.normal();
    case 7:
      return (-Uc).normal() + (-S).normal();
    default:
      return KvGeVector3d(0, 0, 0);
  }
}

// The extents a click fits: the view's drawn entities, else the scene's; invalid when both are empty.
KvGeExtents3d clickExtents(KvGsView* view) {
  KvGeExtents3d box;
  if (const auto* classic = kvrxCast<KvGsBaseTraditionalView>(view);
      classic && classic->modelExtents(box) && box.isValidExtents())
    return box;
  return sceneExtentsOfView(box, view);
}

// Closes an object opened for write when the scope ends.
class ClosesObject {
 public:
  // Declare it after the smart pointer that holds the object: locals are destroyed in reverse
  // order, and the close needs the object alive. The close also runs when an exception leaves the
  // scope.
  explicit ClosesObject(KvDbObject* object) : m_object(object) {}
  ~ClosesObject() { m_object->close(); }
  ClosesObject(const ClosesObject&) = delete;
  ClosesObject& operator=(const ClosesObject&) = delete;

 private:
  KvDbObject* m_object;
};

}  // namespace

KvGeVector3d kvNaviArrowViewDirection(uint32_t arrow, const KvGeVector3d& V, const KvGeVector3d& Uc) {
  return arrowViewDirection(arrow, V, Uc);
}

// The code is a hit id without its lowest byte: element kind in the low byte, index in the next.
// On entry up holds the current up vector, which the nearest-candidate search needs; an index out
// of range leaves it unchanged.
void KvGsNaviCubeAssembly::upVectorForCubeHit(uint32_t code, KvGeVector3d& up) const {
  const uint32_t kind = code & 0xFF, index = code >> 8 & 0xFF;
  const KvNaviCubeModel& model = cubeModel();
  switch (static_cast<KvNaviCubeElement>(kind)) {
    case KvNaviCubeElement::kEdge:
      if (index < 12)
        up = model.edges[index].up;
      return;
    case KvNaviCubeElement::kCorner:
      if (index < 8)
        up = model.corners[index].up;
      return;
    case KvNaviCubeElement::kFace:
      if (index >= 6)
        return;
      // Faces 0 and 1 are bottom and top, the only ones where the turning edition chooses among
      // several up vectors.
      if (index >= 2 || !equalsIgnoringCase(m_editionName, kKvNaviTurningEdition)) {
        up = model.faces[index].up;
        return;
      }
      {
        const auto& candidates = kvNaviTopFaceUpCandidates();
        size_t best = 0;
        double bestAngle = std::min(candidates[0].angleTo(up), std::numbers::pi / 2);
        for (size_t i = 1; i < candidates.size(); ++i) {
          const double angle = candidates[i].angleTo(up);
          // Strictly smaller, so the earlier candidate wins a tie. An up of (0.6, 0.8, 0) is about
          // 37 degrees from candidate 0 and 53 from candidate 1 and keeps 0; an upright (0, 0, 1)
          // is 90 degrees from all four and also keeps 0.
          if (angle < bestAngle) {
            bestAngle = angle;
            best = i;
          }
        }
        up = candidates[best];
      }
      return;
  }
}

// Acts on the hover id of the last trackCursor call, not on a point of its own. Returns that id,
// or 0 when nothing was hovered or the view cannot be drawn to.
uint32_t KvGsNaviCubeAssembly::click(KvGsView* view) {
  KvGiViewportDraw* draw = kvrxCast<KvGsBaseVectorizeView>(view) ? viewportDrawOfView(view) : nullptr;
  if (!draw)
    return 0;
  const uint32_t id = hoverId();
  if (id == 0)
    return 0;
  const KvGeVector3d V = kvNaviViewDir(draw->viewport());
  // Filled completely from the view, so that each case below overwrites only what its part
  // changes.
  Camera c;
  c.target = view->target();
  c.direction = view->position() - view->target();
  c.up = view->upVector();
  c.width = view->fieldWidth();
  c.height = view->fieldHeight();
  c.perspective = view->isPerspective();
  c.lens = lensOf(*view);
  const bool followUcs = kvNaviCubeSettings().followUcs == 1;
  const KvNaviCubeModel& model = cubeModel();
  const uint32_t byte1 = kvNaviHitByte1(id), byte2 = kvNaviHitByte2(id);
  switch (kvNaviHitKind(id)) {
    case KvNaviCubeHitKind::kCube: {
      switch (static_cast<KvNaviCubeElement>(byte1)) {
        case KvNaviCubeElement::kFace:
          // The remainder keeps the index within the array whatever the id holds.
          c.direction = model.faces[byte2 % 6].direction;
          break;
        case KvNaviCubeElement::kEdge:
          c.direction = model.edges[byte2 % 12].direction;
          break;
        default:
          c.direction = model.corners[byte2 % 8].direction;
          break;
      }
      // Reads c.up as the current up vector before replacing it, so it must run before the UCS
      // turn below.
      upVectorForCubeHit(id >> 8, c.up);
      // The model's vectors are in cube space; direction and up have to turn together to match the
      // cube on screen.
      if (followUcs) {
        c.direction = m_cube.ucsMatrix() * c.direction;
        c.up = m_cube.ucsMatrix() * c.up;
      }
      break;
    }
    case KvNaviCubeHitKind::kCompass:
      c.direction = compassModel().directions[byte1 % 8];
      c.up = KvGeVector3d(0, 0, 1);
      break;
    case KvNaviCubeHitKind::kQuarterTurn: {
      KvGeMatrix3d turn;
      // The turn is about the view axis, so only the up vector changes: with V = (0, 0, 1) and
      // byte1 = 0, up (0, 1, 0) becomes (-1, 0, 0).
      turn.setToRotation((byte1 == 0 ? 1 : -1) * std::numbers::pi / 2, V.normal());
      c.up = turn * c.up;
      break;
    }
    case KvNaviCubeHitKind::kInvert:
      c.direction = -c.direction;
      break;
    case KvNaviCubeHitKind::kArrow: {
      const KvGeVector3d U = c.up;
      // Tilting up from the front, V = (0, -1, 0) and U = (0, 0, 1), gives direction (0, 0, 1) and
      // up (0, 1, 0). Even arrows lie on the left and odd ones on the right; the cross product
      // swaps its operands between them so that up keeps pointing upwards, (0, 0, 1) for both
      // arrows 2 and 3.
      c.direction = arrowViewDirection(byte1, V, U);
      if (byte1 == 0)
        c.up = -V;
      else if (byte1 == 1)
        c.up = V;
      else if (byte1 % 2 == 0)
        c.up = c.direction.crossProduct(V);
      else
        c.up = V.crossProduct(c.direction);
      break;
    }
    case KvNaviCubeHitKind::kHome: {
      // The home view replaces target, field and lens too, but the view keeps its own projection.
      const bool perspective = c.perspective;
      c = m_homeView;
      c.perspective = perspective;
      break;
    }
    default:
      // Settings, UCS menu and position icon: the host acts on the id.
      return id;
  }
  applyView(view, c, ApplyForm::kClick);
  return id;
}

// Does nothing when the viewport cannot be opened, and throws when the object has no view
// extension.
void KvGsNaviCubeAssembly::applyView(KvGsView* view, Camera c, ApplyForm form) {
  KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(viewportIdOf(view), KvDb::OpenMode::kForWrite);
  if (!object)
    return;
  // The close that ends the write tells the viewport's reactors, which bring the view in step.
  const ClosesObject closing(object.get());
  KvAbstractViewPE* pe = KvAbstractViewPE::of(object.get());
  if (!pe)
    throw KvError_NotThatKindOfClass(object->isA()->name(), KvAbstractViewPE::desc()->name());
  // A zero direction defines no view, so the eye's z axis in world space, the third column of the
  // inverse viewing matrix, stands in for it.
  if (c.direction.isZeroLength()) {
    const KvGeMatrix3d eyeToWorld = view->viewingMatrix().inverse();
    const KvGeVector3d column(eyeToWorld(0, 2), eyeToWorld(1, 2), eyeToWorld(2, 2));
    c.direction = column.isZeroLength() ? KvGeVector3d(0, 0, 1) : column.normal();
  }
  // A standard view that is already set is not written again.
  if (form == ApplyForm::kStandardView) {
    const bool shown = pe->viewTarget(object.get()).isEqualTo(c.target) &&
                       pe->viewDirection(object.get()).isEqualTo(c.direction) &&
                       pe->viewUpVector(object.get()).isEqualTo(c.up) &&
                       equalWithTolerance(pe->viewFieldWidth(object.get()), c.width, kFieldTolerance) &&
                       equalWithTolerance(pe->viewFieldHeight(object.get()), c.height, kFieldTolerance) &&
                       pe->isViewPerspective(object.get()) == view->isPerspective() &&
                       equalWithTolerance(pe->viewLensLength(object.get()), c.lens, kFieldTolerance);
    if (shown)
      return;
  }
  const KvGeVector2d noOffset(0, 0);
  const bool fit = kvNaviProfileSwitch(kCJnNcZoomToFitScene);
  if (fit) {
    KvGeExtents3d box;
    if (form == ApplyForm::kClick)
      box = clickExtents(view);
    else
      sceneExtentsOfView(box, view);
    // An empty drawing has nothing to fit: the view keeps its target and field.
    if (box.isValidExtents()) {
      // A click looks at the world origin from the new direction; a standard view keeps the camera
      // position and turns the target about it. Fitting then moves the target, so c.target plays
      // no part in this branch.
      const KvGePoint3d from = form == ApplyForm::kClick ? KvGePoint3d::kOrigin + c.direction : view->position();
      const KvGePoint3d to = form == ApplyForm::kClick ? KvGePoint3d::kOrigin : view->position() - c.direction;
      // The graphics view serves to compute the fit, in parallel projection. The orientation must
      // be set before zoomExtents, since the field that holds the box depends on it; the fitted
      // target and field are then read back for the viewport.
      view->setView(from, to, c.up, c.width, c.height, KvGsView::kParallel);
      view->zoomExtents(box.minPoint(), box.maxPoint());
      pe->setView(object.get(), view->target(), c.direction, c.up, view->fieldWidth(), view->fieldHeight(),
                  c.perspective, noOffset);
      if (form == ApplyForm::kClick)
        pe->setViewLensLength(object.get(), c.lens);
      return;
    }
  }
  pe->setView(object.get(), c.target, c.direction, c.up, c.width, c.height, c.perspective, noOffset);
  pe->setViewLensLength(object.get(), c.lens);
}

void KvGsNaviCubeAssembly::setStandardView(KvGsView* view, int32_t which) {
  if (!view || which < 0 || which > 6)
    return;
  struct Standard {
    KvGeVector3d direction, up;
  };
  // Row 0 is a placeholder for the home view, so that which indexes the table directly: 1 top, 2
  // bottom, 3 front, 4 back, 5 left, 6 right.
  static constexpr Standard kViews[7] = {{{0, 0, 0}, {0, 0, 0}},  {{0, 0, 1}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}},
                                         {{0, -1, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}},
                                         {{1, 0, 0}, {0, 0, 1}}};
  Camera c;
  if (which == 0) {
    c = m_homeView;
  } else {
    c.target = KvGePoint3d(0, 0, 0);
    c.width = view->fieldWidth();
    c.height = view->fieldHeight();
    c.lens = lensOf(*view);
    c.direction = kViews[which].direction;
    c.up = kViews[which].up;
    // Applies to the table rows only; the home view is stored in world space.
    if (kvNaviCubeSettings().followUcs == 1) {
      c.direction = m_cube.ucsMatrix() * c.direction;
      c.up = m_cube.ucsMatrix() * c.up;
    }
  }
  c.perspective = view->isPerspective();
  applyView(view, c, ApplyForm::kStandardView);
}

void KvGsNaviCubeAssembly::setHomeView(KvGsView* view) {
  KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(viewportIdOf(view));
  if (!object)
    return;
  KvAbstractViewPE* pe = KvAbstractViewPE::of(object.get());
  if (!pe)
    throw KvError_NotThatKindOfClass(object->isA()->name(), KvAbstractViewPE::desc()->name());
  // The perspective flag is not copied, because both users of the home view take it from the view
  // they change.
  m_homeView.direction = pe->viewDirection(object.get());
  m_homeView.up = pe->viewUpVector(object.get());
  m_homeView.target = pe->viewTarget(object.get());
  m_homeView.width = pe->viewFieldWidth(object.get());
  m_homeView.height = pe->viewFieldHeight(object.get());
  m_homeView.lens = pe->viewLensLength(object.get());
  m_homeOffset = pe->viewOffset(object.get());
}
