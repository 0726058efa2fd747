// The decorations of a classic view: its navigation cube, UCS icon and grid, made by class name and drawn straight
// into the device's output inside the viewport bracket, and the grid record they share with the grid computation.
#include "views/KvGsBaseTraditionalView.h"

#include "views/KvGsTransientRecord.h"
#include "views/KvGsViewDecorations.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvcore/CJnApplication.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/layouts/KvDbViewParams.h"
#include "kvdb/layouts/KvDbViewport.h"

namespace {

// The single slot for the updater, shared by the setter and the getter below through the
// reference; it stays null until an updater is set.
KvGsViewGridUpdater& gridUpdater() {
  static KvGsViewGridUpdater updater = nullptr;
  return updater;
}

}  // namespace

// Answers null when the class is not found, when it creates nothing, or when the object it creates
// is not a drawable, so callers must test the result.
KvSmartPtr<KvGiDrawable> kvgsNewDrawable(const wchar_t* className) {
  KvRxClass* cls = kvrxFindKvRxClass(className);
  KvRxObject* object = cls ? cls->create() : nullptr;
  if (!object)
    return nullptr;
  KvGiDrawable* drawable = kvrxCast<KvGiDrawable>(object);
  if (!drawable) {
    // No smart pointer holds the object yet, so its creation reference has to be released by hand.
    kvrxRelease(object);
    return nullptr;
  }
  // Attaching takes over the reference that create() gave; adding another would leave the drawable
  // with one that nobody releases.
  return KvSmartPtr<KvGiDrawable>(drawable, kKvRxObjAttach);
}

void kvgsSetViewGridUpdater(KvGsViewGridUpdater updater) { gridUpdater() = updater; }

KvGsViewGridUpdater kvgsViewGridUpdater() { return gridUpdater(); }

// Answers true even when a drawable could not be made; drawViewDecorations skips the empty ones.
// With force a paper space view gets a cube too, but force does not override the application's
// ban.
bool KvGsBaseTraditionalView::createViewDecorations(bool force) {
  if (!m_decorations)
    m_decorations = std::make_unique<KvGsViewDecorations>();
  const bool forbidden = CJnSystem::instance()->application()->isNaviCubeForbidden();
  if ((force || !isPaperSpaceView()) && !forbidden) {
    // A cube from an earlier call stays when no new one is made, whereas the icon and the grid
    // below are replaced on every call, even by null.
    if (KvSmartPtr<KvGiDrawable> cube = kvgsNewDrawable(L"KvGsNaviCubeAssembly"))
      m_decorations->naviCube = cube;
  }
  m_decorations->ucsIcon = kvgsNewDrawable(L"KvGsUcsIcon");
  m_decorations->grid = kvgsNewDrawable(L"KvGsGrid");
  return true;
}

// Runs once before the view's geometry and once after it. In k2DOptimized the grid belongs to the
// first pass, so that the geometry is drawn over it; in the other modes it comes after. The icon,
// for the active view alone, and the cube belong to the second pass.
void KvGsBaseTraditionalView::drawViewDecorations(bool before) {
  if (!m_decorations)
    return;
  const bool flat = mainView()->mode() == k2DOptimized;
  auto drawOne = [this, before](const KvSmartPtr<KvGiDrawable>& drawable) {
    if (!drawable)
      return;
    // Already inside the viewport bracket: drawn at once, without loading the viewport again (which would clear
    // what the view drew).
    drawOperator(KvGsViewDrawOperator::kTransientBegin, before ? kBracketBeforeGeometry : 0);
    drawImmediate(drawable.get(), KvGsTransientCode::kDraw, false);
    drawOperator(KvGsViewDrawOperator::kTransientEnd, before ? kBracketBeforeGeometry : 0);
  };
  if (before) {
    if (flat)
      drawOne(m_decorations->grid);
    return;
  }
  // The opposite of the test in the first pass, so the grid is drawn in one of the two passes and
  // not in both.
  if (!flat)
    drawOne(m_decorations->grid);
  if (isActive())
    drawOne(m_decorations->ucsIcon);
  drawOne(m_decorations->naviCube);
}

void KvGsBaseTraditionalView::updateGridGeomData() {
  if (isPaperSpaceView())
    return;
  if (KvGsViewGridUpdater updater = kvgsViewGridUpdater())
    updater(this);
}

// Makes the record on demand, so it can be filled before createViewDecorations runs; that method
// keeps a record it finds, and the grid data with it.
KvGsGridGeomData& KvGsBaseTraditionalView::gridGeomData() {
  if (!m_decorations)
    m_decorations = std::make_unique<KvGsViewDecorations>();
  return m_decorations->gridData;
}

const KvGiDrawable* KvGsBaseTraditionalView::ucsIconDrawable() const {
  return m_decorations ? m_decorations->ucsIcon.get() : nullptr;
}

const KvGiDrawable* KvGsBaseTraditionalView::gridDrawable() const {
  return m_decorations ? m_decorations->grid.get() : nullptr;
}

// The cube is held as a plain drawable, so null means either that there is none or that it does
// not offer the control interface.
KvGsNaviCubeControl* KvGsBaseTraditionalView::naviCube() const {
  return m_decorations ? dynamic_cast<KvGsNaviCubeControl*>(m_decorations->naviCube.get()) : nullptr;
}

namespace {

// The viewport the view shows, when it is a viewport entity that is locked.
bool viewportLocked(const KvGsViewImpl& view) {
  KvDbObjectPtr object =
      KvDbObjectIdImpl::safeOpenObject(KvDbObjectId(static_cast<KvDbStub*>(view.getClientViewInfo().viewportObjectId)));
  // An object of another class fails this cast and counts as not locked.
  const auto* viewport = kvrxCast<KvDbViewport>(object.get());
  return viewport && viewport->isLocked();
}

}  // namespace

bool KvGsBaseTraditionalView::canHitNaviCube(double x, double y) {
  KvGsNaviCubeControl* cube = naviCube();
  // Without a settings object the cube counts as switched on; only a stored value of 0 turns it
  // off.
  const CJnSettings* settings = CJnSystem::instance()->settings();
  if (!cube || (settings && settings->naviCube() == 0))
    return false;
  const auto display = static_cast<KvDb::NavCubeDisplay>(cube->navCubeDisplayMode(this));
  // A cube shown for shaded modes only cannot be hit in k2DOptimized, and one shown for 2D only
  // cannot be hit in the modes numbered above it.
  const bool flat = mode() == k2DOptimized;
  if (display == KvDb::NavCubeDisplay::kHidden || (flat && display == KvDb::NavCubeDisplay::kShadedOnly) ||
      (mode() > k2DOptimized && display == KvDb::NavCubeDisplay::k2DOnly))
    return false;
  // The viewport object is opened only when the state word is 1, which spares the other hit tests
  // that cost.
  if (cube->stateWord() == 1 && viewportLocked(*this))
    return false;
  return cube->testCubeArea(x, y);
}
