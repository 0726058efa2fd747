// The surface's own decorations: its cursor shape, UCS icon and navigation cube, registered as system transients, and
// the cursor entries of the host.
#include "surface/KvGsDrawingSurface.h"

#include <windows.h>

#include <climits>
#include <cmath>

#include "layouts/KvGsLayout.h"
#include "kvcore/CJnApplication.h"
#include "kvcore/CJnSystem.h"
#include "views/KvGsViewDecorations.h"
#include "kvbase/gs/KvGsDevice.h"
#include "kvbase/gs/KvGsView.h"
#include "util/KvScopedValue.h"
#include "views/KvGsBaseTraditionalView.h"

namespace {

KvGsCursorControl* cursorControl(KvGiDrawable* cursor) { return dynamic_cast<KvGsCursorControl*>(cursor); }

// The cursor type that draws nothing.
constexpr int32_t kHiddenCursor = -1;

// Rounds to the nearest integer, halves away from zero, saturating at the 32-bit range.
int32_t kvRoundHalfAway(double v) {
  const double r = std::round(v);
  if (!(r > -2147483648.0))
    return INT32_MIN;
  if (r >= 2147483647.0)
    return INT32_MAX;
  return static_cast<int32_t>(r);
}

}  // namespace

void KvGsDrawingSurface::createSurfaceDecorations() {
  m_cursor = kvgsNewDrawable(L"KvGsCursorShape");
  if (m_cursor)
    registerSystemTransient(m_cursor.get(), static_cast<int32_t>(KvGsTransientMode::kCursor), kTransientInFirstMap);
  m_ucsIcon = kvgsNewDrawable(L"KvGsUcsIcon");
  if (m_ucsIcon)
    registerSystemTransient(m_ucsIcon.get(), static_cast<int32_t>(KvGsTransientMode::kUcsIcon), kTransientInFirstMap);
  // The navigation cube, unless the host forbids it; made once its class is registered.
  if (!CJnSystem::instance()->application()->isNaviCubeForbidden())
    m_naviCube = kvgsNewDrawable(L"KvGsNaviCubeAssembly");
  if (m_naviCube)
    registerSystemTransient(m_naviCube.get(), static_cast<int32_t>(KvGsTransientMode::kNaviCube), 0);
}

void KvGsDrawingSurface::setCursor(int32_t type, const KvGePoint3d& anchor, const KvGePoint3d& cursor,
                                   const KvGePoint3d& rubberStart, uint32_t badgeFlags, int32_t suppressLevel) {
  KvGsCursorControl* shape = cursorControl(m_cursor.get());
  KvGsLayout* layout = currentLayout();
  KvGsView* view = activeView();
  if (!shape || !layout || !view)
    return;
  // Over a border between tiled views the host offers to drag the border: no drawing cursor there.
  const KvGePoint3d pixel = view->worldToDeviceMatrix() * cursor;
  const KvGsDCPoint at{kvRoundHalfAway(pixel.x), kvRoundHalfAway(pixel.y)};
  int32_t effective = modelLayoutPointQuery(at) >= 1 ? kHiddenCursor : type;
  const int32_t previous = shape->cursorType();
  const KvGeMatrix3d toEye = view->viewingMatrix();
  shape->setCursorState(toEye * anchor, toEye * cursor, toEye * rubberStart, badgeFlags, suppressLevel);
  // The navigation cube claims the point under it.
  const KvGePoint3d eye = toEye * cursor;
  if (auto* classic = kvrxCast<KvGsBaseTraditionalView>(view); classic && classic->canHitNaviCube(eye.x, eye.y))
    effective = kHiddenCursor;
  shape->setCursorType(effective);
  layout->setCursor(m_cursor.get(), view);
  KvScopedValue changed(m_cursorTypeChanged, previous != effective);
  updateCursor();
}

void KvGsDrawingSurface::updateCursor() {
  KvGsLayout* layout = currentLayout();
  if (!m_enabled || !layout || !m_hasSize)
    return;
  if (m_shaderModule) {
    KvGsCursorControl* shape = cursorControl(m_cursor.get());
    if (shape && (shape->isDrawn() || m_cursorTypeChanged)) {
      layout->setTransientActiveViewOnly(m_cursor.get(), true);
      postRedraw(nullptr, 1, false);
    }
    return;
  }
  // Drawables may call back into the surface while the cursor draws; those calls must do nothing.
  KvScopedValue disabled(m_enabled, false);
  layout->updateCursor();
}

void KvGsDrawingSurface::createScreenLens() {
  KvRxClass* cls = kvrxFindKvRxClass(L"KvGsScreenLens");
  KvRxObject* object = cls ? cls->create() : nullptr;
  if (!object)
    return;
  m_lensObject = KvRxObjectPtr(object, kKvRxObjAttach);
  m_lens = dynamic_cast<KvGsScreenLensControl*>(object);
}

void KvGsDrawingSurface::releaseCursorClip() {
  // The mouse must not stay confined to a lens that is gone.
  if (m_lens && m_lens->isActive() && m_lens->isCursorConfined())
    ClipCursor(nullptr);
}

void KvGsDrawingSurface::lensSetup(int32_t x, int32_t y, int32_t radius, int32_t round, int32_t backBufferSource,
                                   int32_t opacityPercent) {
  if (m_lens)
    m_lens->setup(*this, x, y, radius, round != 0, backBufferSource != 0, opacityPercent);
}

bool KvGsDrawingSurface::isLensActive() const { return m_lens && m_lens->isActive(); }

void KvGsDrawingSurface::setLensCursorClip(int32_t mode) {
  if (!m_lens)
    return;
  enum ClipMode : int32_t { kRelease = 1, kConfine = 2 };
  switch (mode) {
    case kRelease:
      ClipCursor(nullptr);
      m_lens->setCursorConfined(false);
      break;
    case kConfine:
      m_lens->setCursorConfined(true);
      break;
    default:
      ClipCursor(nullptr);
      m_lens->setActive(false);
      m_lens->setCursorConfined(true);
      if (KvGsView* view = activeView())
        m_lens->end(view);
      break;
  }
}

void KvGsDrawingSurface::lensConfineCursor(int32_t& x, int32_t& y) {
  if (m_lens)
    m_lens->confineCursor(*this, x, y);
}

void KvGsDrawingSurface::lensMouseMove(int32_t x, int32_t y) {
  // Only a drag of the lens's border would move it, and the lens reports no border hit.
  int32_t dx = 0, dy = 0;
  if (m_lens && activeView())
    m_lens->hitBorder(x, y, dx, dy);
}

bool KvGsDrawingSurface::isPaperSpaceLayout() const {
  const KvGsLayout* layout = currentLayout();
  return layout && layout->isPaperSpace();
}

void KvGsDrawingSurface::invalidateCurrentDevice() {
  if (KvGsDevice* current = device())
    current->invalidate();
}
