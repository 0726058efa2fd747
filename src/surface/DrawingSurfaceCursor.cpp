// The surface's own decorations: its cursor shape and UCS icon, registered as system transients, and the cursor
// entries of the host.
#include "surface/KvGsDrawingSurface.h"

#include "layouts/KvGsLayout.h"
#include "views/KvGsViewDecorations.h"
#include "kvbase/gs/KvGsView.h"
#include "util/KvScopedValue.h"

namespace {

KvGsCursorControl* cursorControl(KvGiDrawable* cursor) { return dynamic_cast<KvGsCursorControl*>(cursor); }

}  // namespace

void KvGsDrawingSurface::createSurfaceDecorations() {
  m_cursor = kvgsNewDrawable(L"KvGsCursorShape");
  if (m_cursor)
    registerSystemTransient(m_cursor.get(), static_cast<int32_t>(KvGsTransientMode::kCursor), kTransientInFirstMap);
  m_ucsIcon = kvgsNewDrawable(L"KvGsUcsIcon");
  if (m_ucsIcon)
    registerSystemTransient(m_ucsIcon.get(), static_cast<int32_t>(KvGsTransientMode::kUcsIcon), kTransientInFirstMap);
}

void KvGsDrawingSurface::setCursor(int32_t type, const KvGePoint3d& anchor, const KvGePoint3d& cursor,
                                   const KvGePoint3d& rubberStart, uint32_t badgeFlags, int32_t suppressLevel) {
  KvGsCursorControl* shape = cursorControl(m_cursor.get());
  KvGsLayout* layout = currentLayout();
  KvGsView* view = activeView();
  if (!shape || !layout || !view)
    return;
  const int32_t previous = shape->cursorType();
  const KvGeMatrix3d toEye = view->viewingMatrix();
  shape->setCursorState(toEye * anchor, toEye * cursor, toEye * rubberStart, badgeFlags, suppressLevel);
  // The navigation cube would claim the point here; it has no drawable yet, so the requested type stands.
  shape->setCursorType(type);
  layout->setCursor(m_cursor.get(), view);
  KvScopedValue changed(m_cursorTypeChanged, previous != type);
  updateCursor();
}

void KvGsDrawingSurface::updateCursor() {
  KvGsLayout* layout = currentLayout();
  if (!m_enabled || !layout || !m_hasSize)
    return;
  if (m_shaderModule) {
    KvGsCursorControl* shape = cursorControl(m_cursor.get());
    if (shape && (shape->isDrawn() || m_cursorTypeChanged)) {
      layout->updateTransientDrawable(m_cursor.get(), true);
      postRedraw(nullptr, 1, false);
    }
    return;
  }
  // Drawables may call back into the surface while the cursor draws; those calls must do nothing.
  KvScopedValue disabled(m_enabled, false);
  layout->updateCursor();
}
