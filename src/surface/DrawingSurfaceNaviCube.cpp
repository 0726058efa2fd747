// The navigation-cube entries of the surface: each finds the view of the viewport named (the active view for a
// null id) and hands the host's cursor, hit and press calls to that view's cube, a classic view's own or the
// surface's for any other view; and the model-space point query that hides the cursor over a view border.
#include "surface/KvGsDrawingSurface.h"

#include "kvbase/gs/KvGsView.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbViewParams.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "layouts/KvGsLayout.h"
#include "views/KvGsBaseTraditionalView.h"
#include "views/KvGsViewDecorations.h"

namespace {

// Without settings the cube counts as switched on; only a stored 0 turns it off.
bool cubeSwitchedOn() {
  const CJnSettings* settings = CJnSystem::instance()->settings();
  return !settings || settings->naviCube() != 0;
}

// The locked-viewport check of a cube that asks for it: the viewport the view shows must not be a locked viewport.
bool lockRefuses(const KvGsNaviCubeControl& cube, KvGsView* view) {
  // Only a cube with state word 1 asks for the check. After that, a view or a viewport object that
  // cannot be had refuses nothing; it takes an opened viewport that is locked.
  if (cube.stateWord() != 1)
    return false;
  const auto* impl = kvrxCast<KvGsViewImpl>(view);
  if (!impl)
    return false;
  KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(
      KvDbObjectId(static_cast<KvDbStub*>(impl->getClientViewInfo().viewportObjectId)));
  const auto* viewport = kvrxCast<KvDbViewport>(object.get());
  return viewport && viewport->isLocked();
}

// A view may come without a cube, so callers test both pointers. The classic flag tells whether
// the cube belongs to the view itself or is the one the surface shares among its other views.
struct CubeOfView {
  KvGsView* view = nullptr;
  KvGsNaviCubeControl* cube = nullptr;
  bool classic = false;
};

// An id that is not valid stands for the active view. If no view is found, the cube stays null as
// well, so a test of the cube alone is enough for callers that need both.
CubeOfView cubeFor(const KvGsDrawingSurface& surface, const KvDbObjectId& viewportId,
                   KvGsNaviCubeControl* surfaceCube) {
  CubeOfView out;
  out.view = viewportId.isValid() ? surface.viewForViewport(viewportId) : surface.activeView();
  if (!out.view)
    return out;
  if (auto* classic = kvrxCast<KvGsBaseTraditionalView>(out.view)) {
    out.classic = true;
    out.cube = classic->naviCube();
  } else {
    out.cube = surfaceCube;
  }
  return out;
}

}  // namespace

// Takes device pixels, unlike naviCubeHit and naviCubePress, which take world points. It answers 0
// when there is no cube, the cube is switched off or the viewport is locked.
int32_t KvGsDrawingSurface::naviCubeTrackCursor(const KvDbObjectId& viewportId, const KvGsDCPoint& point,
                                                bool storeInParts) {
  auto* own = dynamic_cast<KvGsNaviCubeControl*>(m_naviCube.get());
  const CubeOfView c = cubeFor(*this, viewportId, own);
  if (!c.cube || !cubeSwitchedOn() || lockRefuses(*c.cube, c.view))
    return 0;
  // The surface's cube serves several views, so it is laid out for this one before the point is
  // tested; a classic view has a cube of its own.
  if (!c.classic)
    c.cube->relayoutForView(c.view);
  const auto code = static_cast<int32_t>(c.cube->trackCursor(c.view, point.x, point.y, storeInParts));
  // The cube's transient is touched only when the part under the cursor changes. Moving within the
  // same part gives the same code and costs nothing more.
  if (!c.classic && code != m_lastCubePart) {
    if (KvGsLayout* layout = currentLayout())
      layout->setTransientActiveViewOnly(m_naviCube.get(), true);
    m_lastCubePart = code;
  }
  return code;
}

bool KvGsDrawingSurface::naviCubeHit(const KvDbObjectId& viewportId, const KvGePoint3d& point) {
  auto* own = dynamic_cast<KvGsNaviCubeControl*>(m_naviCube.get());
  const CubeOfView c = cubeFor(*this, viewportId, own);
  if (!c.view)
    return false;
  const KvGePoint3d eye = c.view->viewingMatrix() * point;
  // A classic view decides for itself; the checks below apply to the surface's cube.
  if (c.classic)
    return static_cast<KvGsBaseTraditionalView*>(c.view)->canHitNaviCube(eye.x, eye.y);
  if (!c.cube || !cubeSwitchedOn())
    return false;
  const int32_t mode = c.view->mode();
  const auto display = static_cast<KvDb::NavCubeDisplay>(c.cube->navCubeDisplayMode(c.view));
  if (display == KvDb::NavCubeDisplay::kHidden)
    return false;
  // Visual mode 0 fails a cube meant for shaded views, and any mode above 0 fails one meant for
  // 2D: mode 3 with k2DOnly gives false, mode 3 with kShadedOnly goes on. A negative mode skips
  // both tests.
  if (mode >= 0 && ((display == KvDb::NavCubeDisplay::kShadedOnly && mode == 0) ||
                    (display == KvDb::NavCubeDisplay::k2DOnly && mode != 0)))
    return false;
  if (lockRefuses(*c.cube, c.view))
    return false;
  c.cube->relayoutForView(c.view);
  return c.cube->testCubeArea(eye.x, eye.y);
}

// A press counts only where the cube is hit; elsewhere the answer is 0 and the cube is not
// clicked. For the surface's cube, naviCubeHit also brings in the switch, the display mode and the
// lock.
uint32_t KvGsDrawingSurface::naviCubePress(const KvDbObjectId& viewportId, const KvGePoint3d& point) {
  auto* own = dynamic_cast<KvGsNaviCubeControl*>(m_naviCube.get());
  const CubeOfView c = cubeFor(*this, viewportId, own);
  if (!c.view || !c.cube)
    return 0;
  if (c.classic) {
    const KvGePoint3d eye = c.view->viewingMatrix() * point;
    if (!static_cast<KvGsBaseTraditionalView*>(c.view)->canHitNaviCube(eye.x, eye.y))
      return 0;
    return c.cube->click(c.view);
  }
  if (!naviCubeHit(viewportId, point))
    return 0;
  c.cube->relayoutForView(c.view);
  return c.cube->click(c.view);
}

// Passing null for the surface's cube leaves views that are not classic without one, so for them
// the call does nothing. naviCubeSetHome works the same way.
void KvGsDrawingSurface::naviCubeStandardView(const KvDbObjectId& viewportId, int32_t which) {
  const CubeOfView c = cubeFor(*this, viewportId, nullptr);
  if (c.classic && c.cube)
    c.cube->setStandardView(c.view, which);
}

void KvGsDrawingSurface::naviCubeSetHome(const KvDbObjectId& viewportId) {
  const CubeOfView c = cubeFor(*this, viewportId, nullptr);
  if (c.classic && c.cube)
    c.cube->setHomeView(c.view);
}

// setCursor hides the drawing cursor for answers from 1 upwards. The 0 given here for a disabled
// or unsized surface, or for paper space, therefore leaves the cursor type alone.
int32_t KvGsDrawingSurface::modelLayoutPointQuery(const KvGsDCPoint& pixel) const {
  const KvGsLayout* layout = currentLayout();
  if (!m_enabled || !layout || !m_hasSize || layout->isPaperSpace())
    return 0;
  return layout->modelLayoutPointQuery(pixel.x, pixel.y);
}
