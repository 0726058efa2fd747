// The navigation cube assembly: layout, the cube area, visibility, drawing and cursor tracking.
#include "decorations/navicube/KvGsNaviCubeAssembly.h"

#include <algorithm>
#include <cmath>

#include "decorations/KvGsDecorationSupport.h"
#include "decorations/navicube/KvNaviDepthTest.h"
#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvcore/CJnApplication.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "kvgs/IKvixDrawingSurface.h"

// Places the cube, the compass, the arrows and the button row in a corner of the viewport, draws
// them, and finds the part under the cursor. Each draw first settles visibility, which also hands
// the paper-space flag and the UCS to the parts, then lays everything out in eye units and
// remembers the viewport. Tracking converts the cursor to that same plane, tests the cube area and
// asks the parts in a fixed order. The hover id it stores is what a later click acts on.
KVGS_DEFINE_MEMBERS(KvGsNaviCubeAssembly)

namespace {

constexpr uint32_t kNaviCubeDrawFlags =
    static_cast<uint32_t>(KvGiDrawFlag::kDrawSolidFill) | static_cast<uint32_t>(KvGiDrawFlag::kDrawOverlay);

bool hasCurrentDocument() { return CJnSystem::instance()->documentManager()->curDocument() != nullptr; }

KvDbObjectId viewportIdOf(const KvGsView* view) {
  const auto* impl = kvrxCast<KvGsViewImpl>(view);
  return impl ? KvDbObjectId(static_cast<KvDbStub*>(impl->getClientViewInfo().viewportObjectId)) : KvDbObjectId();
}

// Restores the traits' draw flags when the drawing ends.
class ScopedDrawFlags {
 public:
  // The new flags are added to the old ones, so flags set by the caller stay in force during the
  // drawing.
  ScopedDrawFlags(KvGiSubEntityTraits& traits, uint32_t flags) : m_traits(traits), m_saved(traits.drawFlags()) {
    traits.setDrawFlags(m_saved | flags);
  }
  ~ScopedDrawFlags() { m_traits.setDrawFlags(m_saved); }
  ScopedDrawFlags(const ScopedDrawFlags&) = delete;
  ScopedDrawFlags& operator=(const ScopedDrawFlags&) = delete;

 private:
  KvGiSubEntityTraits& m_traits;
  uint32_t m_saved;
};

}  // namespace

// The default home view looks from the corner (-1, -1, 1), with the same direction and up vector
// as cube corner 4. The edition name is read once here and compared later when a top or bottom
// face is clicked.
KvGsNaviCubeAssembly::KvGsNaviCubeAssembly() {
  m_homeView.target = KvGePoint3d(0, 0, 0);
  m_homeView.direction = KvGeVector3d(-1, -1, 1);
  m_homeView.up = KvGeVector3d(1, 1, 1);
  m_homeView.width = 10;
  m_homeView.height = 23;
  m_homeView.lens = 50;
  m_editionName = CJnSystem::instance()->application()->editionName();
}

KvRxObject* KvGsNaviCubeAssembly::pseudoConstructor() { return new KvRxObjectImpl<KvGsNaviCubeAssembly>(); }

// The first part that reports a hit wins, so where shapes overlap the cube goes before the arrows
// and the arrows before the compass.
std::array<KvNavicubeDrawable*, 9> KvGsNaviCubeAssembly::partsInHitOrder() {
  return {&m_cube, &m_arrows, &m_compass, &m_turn, &m_invert, &m_home, &m_settings, &m_ucsMenu, &m_position};
}

void KvGsNaviCubeAssembly::layout(const KvGiViewport& viewport) {
  // Without a current document the cube takes the size of a new drawing.
  const CJnNaviCubeSettings settings = kvNaviCubeSettings();
  // A size of 100 percent gives a scale of 1.5.
  const double scale = settings.sizePercent * 1.5 / 100.0;
  KvGePoint2d ll, ur;
  // On failure the layout of the last successful call stays in place.
  if (!kvgsViewportEyeCorners(viewport, ll, ur))
    return;
  KvGePoint2d density;
  const KvGePoint3d origin(0, 0, 0);
  viewport.getNumPixelsInUnitSquare(&origin, density, true);
  const double px = density.x > 0.0 ? density.x : 1.0;
  const double m = std::min(ur.y - ll.y, ur.x - ll.x);
  // Written as a negation so that a NaN extent is turned away as well.
  if (!(m > 0.0))
    return;
  KvNaviCubeLayout& L = m_layout;
  // C is the cube's size and B a button's, both in proportion to the shorter side m; G is a margin
  // of 10 pixels in eye units. R is the compass gap as a fraction of C. With m = 100, px = 10 and
  // scale 1.5 they are C = 7.5, B = 2.4, G = 1 and R = 0.025.
  L.C = 0.05 * m * scale;
  L.B = 0.016 * m * scale;
  L.G = 10.0 / px;
  L.R = 25.0 / (px * m);
  m_compass.setGap(L.R);
  const double C = L.C, B = L.B, G = L.G, R = L.R;
  // W is the wider of the compass diameter, 2.2 C, and the button row, G + 7 B: with the numbers
  // above, 16.5 against 17.8.
  const double W = std::max(2.2 * C, G + 7 * B);
  // A1 and A2 place the centre: compass radius plus gap and margin from the side, and room for the
  // button row as well from the top or bottom. A3 and A4 reach to the far corner of the whole
  // area. With the numbers above they are 9.4375, 12.6375, 20.8875 and 18.8.
  const double A1 = (R + 1.1) * C + G;
  const double A2 = (R + 1.1) * C + B + 1.8 * G;
  const double A3 = (R + 2.2) * C + B + 1.8 * G;
  const double A4 = std::max(W + G, (R + 2.2) * C + G);
  // The corner must be chosen exactly as in testCubeArea, which reads these positions back. The
  // row lies along the viewport's edge, with rowY as its lower side.
  switch (static_cast<CJnNaviCubeCorner>(hasCurrentDocument() ? settings.corner : 0)) {
    case CJnNaviCubeCorner::kTopLeft:
      L.centre = {ll.x + A1, ur.y - A2};
      L.rowX = ll.x + G, L.rowY = ur.y - G - B;
      L.areaCorner = {ll.x + A4, ur.y - A3};
      break;
    case CJnNaviCubeCorner::kBottomRight:
      L.centre = {ur.x - A1, ll.y + A2};
      L.rowX = ur.x - G - W, L.rowY = ll.y + G;
      L.areaCorner = {ur.x - A4, ll.y + A3};
      break;
    case CJnNaviCubeCorner::kBottomLeft:
      L.centre = {ll.x + A1, ll.y + A2};
      L.rowX = ll.x + G, L.rowY = ll.y + G;
      L.areaCorner = {ll.x + A4, ll.y + A3};
      break;
    default:
      L.centre = {ur.x - A1, ur.y - A2};
      L.rowX = ur.x - G - W, L.rowY = ur.y - G - B;
      L.areaCorner = {ur.x - A4, ur.y - A3};
      break;
  }
  const KvGePoint2d c = L.centre;
  m_cube.place(c, c, C);
  m_compass.place(c, c, C);
  m_arrows.place(c, c, C);
  // Buttons step by B, with half a margin after the home button and another before the invert
  // button. For G = 1 and B = 2.4 the offsets are 0, 2.9, 5.3, 7.7, 10.6 and 13; the turn part
  // takes two button widths and ends at 17.8, the row width.
  const double x0 = L.rowX, y = L.rowY;
  m_home.place(c, {x0, y}, B);
  m_settings.place(c, {x0 + 0.5 * G + B, y}, B);
  m_position.place(c, {x0 + 0.5 * G + 2 * B, y}, B);
  m_ucsMenu.place(c, {x0 + 0.5 * G + 3 * B, y}, B);
  m_invert.place(c, {x0 + G + 4 * B, y}, B);
  m_turn.place(c, {x0 + G + 5 * B, y}, B);
  // The assembly's own position is the inner corner of the area, which testCubeArea takes as one
  // of its bounds.
  place(c, L.areaCorner, 2.2 * C);
}

// Needed when the cursor moves to another viewport than the one drawn last, as the parts hold one
// layout at a time. Nothing happens before the first draw, and the remembered id is left alone.
void KvGsNaviCubeAssembly::relayoutForView(KvGsView* view) {
  if (!view || !m_layoutViewportId.isValid() || m_layoutViewportId == viewportIdOf(view))
    return;
  if (KvGiViewportDraw* draw = viewportDrawOfView(view))
    layout(draw->viewport());
}

// Tests a point in eye coordinates against the last layout and stores the answer as the active
// state, so calling it has an effect beyond its result. The bounds are strict, and the outer
// margin G does not belong to the area.
bool KvGsNaviCubeAssembly::testCubeArea(double x, double y) {
  const KvGePoint2d area = position();
  const KvGePoint2d home = m_home.position();
  const KvGePoint2d turn = m_turn.position();
  const double B = m_home.size();
  const CJnNaviCubeSettings settings = kvNaviCubeSettings();
  bool inside = false;
  switch (static_cast<CJnNaviCubeCorner>(hasCurrentDocument() ? settings.corner : 0)) {
    case CJnNaviCubeCorner::kTopLeft:
      inside = home.x < x && x < area.x && area.y < y && y < home.y + B;
      break;
    case CJnNaviCubeCorner::kBottomRight:
      inside = x > area.x && y < area.y && x < turn.x + 2 * B && y > turn.y;
      // The turn part is two buttons wide, so its far side is the right end of the row.
      break;
    case CJnNaviCubeCorner::kBottomLeft:
      inside = home.x < x && x < area.x && home.y < y && y < area.y;
      break;
    default:
      inside = x > area.x && y > area.y && x < turn.x + 2 * B && y < turn.y + B;
      break;
  }
  setActive(inside);
  return inside;
}

// The row buttons are left out: they are drawn only while the cursor is in the area.
void KvGsNaviCubeAssembly::setActive(bool active) {
  KvNavicubeDrawable::setActive(active);
  m_cube.setActive(active);
  m_compass.setActive(active);
  m_arrows.setActive(active);
}

// Falls back to kAlways whenever the viewport's own setting cannot be read.
int32_t KvGsNaviCubeAssembly::navCubeDisplayMode(KvGsView* view) const {
  constexpr auto kAlways = static_cast<int32_t>(KvDb::NavCubeDisplay::kAlways);
  if (!kvrxCast<KvGsBaseVectorizeView>(view) || !viewportDrawOfView(view))
    return kAlways;
  const KvGsOpenViewport viewport = KvGsOpenViewport::open(viewportIdOf(view).impl());
  return viewport ? static_cast<int32_t>(viewport.data->navCubeDisplay(viewport.object.get())) : kAlways;
}

// Has to run before the parts are drawn, because on the way to its answer it passes them the
// paper-space flag and the UCS rotation.
bool KvGsNaviCubeAssembly::isHiddenInViewport(KvGiViewportDraw& draw) {
  if (kvNaviCubeSettings().shown == 0)
    return true;
  const KvGsOpenViewport viewport = KvGsOpenViewport::open(draw.viewportObjectId());
  if (!viewport || !viewport.object->database())
    return true;
  KvGsView* view = viewport.data->gsView(viewport.object.get());
  const KvGiContext* context = view ? view->userGiContext() : nullptr;
  const auto* database = context ? static_cast<const KvDbDatabase*>(context->database()) : nullptr;
  // Without a database the view counts as paper space.
  const uint32_t paper = !database || !database->tilemode() ? 1 : 0;
  setPaperSpace(paper);
  const std::array<KvNavicubeDrawable*, 7> spaceParts{&m_compass,  &m_turn,    &m_invert,  &m_home,
                                                      &m_settings, &m_ucsMenu, &m_position};
  for (KvNavicubeDrawable* part : spaceParts)
    part->setPaperSpace(paper);
  if (!view)
    return true;
  // The UCS part must be refreshed before its coordinate system is read on the next line.
  m_ucsMenu.updateFromViewport(view);
  KvGeMatrix3d rotation = m_ucsMenu.coordSystem();
  // Only the rotation may remain: the matrix turns directions, and in the cube's draw matrix an
  // origin offset would move the cube out of its corner.
  rotation(0, 3) = rotation(1, 3) = rotation(2, 3) = 0.0;
  m_cube.setUcsMatrix(rotation);
  m_turn.setUcsMatrix(rotation);
  if (paper) {
    const auto* device = kvrxCast<KvGsBaseTraditionalDevice>(view->device());
    if (IKvixDrawingSurface* surface = device ? device->drawingSurface() : nullptr) {
      // On a layout the cube appears only in the surface's active view, and not when that is the
      // overall view or the inner active one.
      if (view != surface->activeView() || view == surface->overallView() || view == surface->innerActiveView())
        return true;
    }
  }
  switch (viewport.data->navCubeDisplay(viewport.object.get())) {
    case KvDb::NavCubeDisplay::kHidden:
      return true;
    case KvDb::NavCubeDisplay::kShadedOnly:
      return view->mode() == KvGsView::k2DOptimized;
    case KvDb::NavCubeDisplay::k2DOnly:
      // Depends on the order of the render modes, with kWireframe and everything after it counted
      // as not 2D.
      return view->mode() >= KvGsView::kWireframe;
    default:
      return false;
  }
}

void KvGsNaviCubeAssembly::subViewportDraw(KvGiViewportDraw* draw) const {
  if (!draw || !hasCurrentDocument())
    return;
  // Drawing lays the parts out for the viewport being drawn and remembers it, for tracking and clicks after.
  auto& self = const_cast<KvGsNaviCubeAssembly&>(*this);
  if (self.isHiddenInViewport(*draw))
    return;
  // Follows the visibility test, so a hidden viewport neither changes the layout nor becomes the
  // remembered one.
  self.layout(draw->viewport());
  self.m_layoutViewportId = KvDbObjectId(static_cast<KvDbStub*>(draw->viewportObjectId()));
  const bool compassShown = kvNaviProfileSwitch(kCJnNcDrawCompass);
  ScopedDrawFlags flags(draw->subEntityTraits(), kNaviCubeDrawFlags);
  const KvGeVector3d V = kvNaviViewDir(draw->viewport());
  // Shaded views draw with a depth test, which would hide the cube behind the drawing.
  KvNaviDepthTestOff depthOff(draw->regenType() > KvGiRegenType::kStandardDisplay);
  // The parts are painted back to front. From above the ring lies behind the cube and goes first;
  // from below, or exactly level, it goes last.
  if (V.dotProduct(KvGeVector3d(0, 0, 1)) > 0.0) {
    if (compassShown)
      m_compass.viewportDraw(draw);
    m_cube.viewportDraw(draw);
  } else {
    m_cube.viewportDraw(draw);
    if (compassShown)
      m_compass.viewportDraw(draw);
  }
  if (kvNaviArrowsShown(V, false))
    m_arrows.viewportDraw(draw);
  // Tested again with the stored cursor, since the layout above may have moved the area under it.
  if (self.testCubeArea(m_cursor.x, m_cursor.y)) {
    m_turn.viewportDraw(draw);
    m_invert.viewportDraw(draw);
    m_home.viewportDraw(draw);
    m_settings.viewportDraw(draw);
    m_position.viewportDraw(draw);
    if (kvNaviProfileSwitch(kCJnNcDrawUcsMenu))
      m_ucsMenu.viewportDraw(draw);
  }
}

// Returns 0 outside the area, 1 inside it with nothing hit, and otherwise the hit id shifted up by
// 8 bits with the lowest bit set. The hover ids are cleared first, so no early return leaves an
// old highlight. With storeInParts false the assembly still learns the id for a click, but the
// parts show no hover.
uint32_t KvGsNaviCubeAssembly::trackCursor(KvGsView* view, int32_t x, int32_t y, bool storeInParts) {
  setHoverId(0);
  for (KvNavicubeDrawable* part : partsInHitOrder())
    part->setHoverId(0);
  const auto* impl = kvrxCast<KvGsViewImpl>(view);
  if (!impl)
    return 0;
  // The cube plane follows the cursor also when it leaves the view, so that the cube turns translucent again.
  const KvGeMatrix3d screenToEye = impl->eyeToScreenMatrix().inverse();
  const double z = impl->isPerspective() ? impl->projectionMatrix()(2, 3) : 0.0;
  const KvGePoint3d eye = screenToEye * KvGePoint3d(x, y, z);
  m_cursor = {eye.x, eye.y};
  // Normalised because the comparison below needs the minimum below the maximum on both axes.
  KvGsDCRect rect = impl->screenRect();
  rect.normalize();
  if (!(x > rect.m_min.x && x < rect.m_max.x && y > rect.m_min.y && y < rect.m_max.y)) {
    setActive(false);
    return 0;
  }
  if (!testCubeArea(m_cursor.x, m_cursor.y))
    return 0;
  KvGiViewportDraw* draw = viewportDrawOfView(view);
  if (!draw)
    return 0;
  const double tol = KvGeContext::gTol.equalPoint();
  for (KvNavicubeDrawable* part : partsInHitOrder()) {
    KvNaviBox2d box;
    // A cheap box test first; the exact hitTest runs only for parts whose extents hold the cursor.
    if (!part->screenExtents(box, *draw) || !pointInBox2d(box, m_cursor, tol))
      continue;
    // An id of 0 means the cursor is in the box but off the shape, so the search goes on with the
    // next part.
    if (const uint32_t id = part->hitTest(m_cursor, *draw)) {
      if (storeInParts)
        part->setHoverId(id);
      setHoverId(id);
      // The shift binds before the or: id 0x0201 becomes 0x020101. The top byte of an id would be
      // lost, so ids have to fit in 24 bits.
      return id << 8 | 1;
    }
  }
  return 1;
}
