// The grid drawable: refreshes the grid record of the view it is drawn in and draws it through the record's UCS.
#include "decorations/grid/KvGsGrid.h"

#include "decorations/KvGsDecorationSupport.h"
#include "views/KvGsBaseTraditionalView.h"
#include "views/KvGsViewDecorations.h"
#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"

KVGS_DEFINE_MEMBERS(KvGsGrid)

namespace {

constexpr KvGsMarker kNoMarker = -1;

void setWordTraits(KvGiSubEntityTraits& traits, uint32_t word) {
  traits.setTrueColor(KvCmEntityColor(kvgsWordRed(word), kvgsWordGreen(word), kvgsWordBlue(word)));
  traits.setTransparency(KvCmTransparency(kvgsWordAlpha(word)));
}

void drawGridLineSet(KvGiViewportDraw& draw, const KvGsGridLineSet& set) {
  if (set.points.empty())
    return;
  setWordTraits(draw.subEntityTraits(), set.colorWord);
  // Points come in pairs, one segment per pair and no join between pairs: four points draw two
  // separate lines. The test on i + 1 leaves out a last point without a partner.
  for (size_t i = 0; i + 1 < set.points.size(); i += 2)
    draw.geometry().polyline(2, &set.points[i], nullptr, kNoMarker);
}

}  // namespace

KvGsGrid::KvGsGrid() { kvgsSetViewGridUpdater(&updateViewGridGeometry); }

KvRxObject* KvGsGrid::pseudoConstructor() { return new KvRxObjectImpl<KvGsGrid>(); }

void KvGsGrid::subViewportDraw(KvGiViewportDraw* draw) const {
  if (!draw)
    return;
  const KvGsOpenViewport viewport = KvGsOpenViewport::open(draw->viewportObjectId());
  if (!viewport)
    return;
  auto* view = kvrxCast<KvGsBaseTraditionalView>(viewport.data->gsView(viewport.object.get()));
  if (!view)
    return;
  // The refresh has to come before the record is read, so that the drawing follows the current
  // camera and settings. The builders leave valid false when they have nothing to draw.
  view->updateGridGeomData();
  const KvGsGridGeomData& grid = view->gridGeomData();
  if (!grid.valid)
    return;
  KvGiViewportGeometry& geometry = draw->geometry();
  // Points in the record are UCS coordinates, so the record's transform has to be in force while
  // they are drawn. Nothing may return between this push and the pop at the end, or the transform
  // would stay on the geometry.
  geometry.pushModelTransform(grid.transform);
  if (grid.mode != KvGsGridGeomData::kDotted) {
    auto& record = const_cast<KvGsGridGeomData&>(grid);
    for (const KvGsGridLineSet* set : record.lineSets())
      drawGridLineSet(*draw, *set);
  } else {
    // All dots share one colour and go out in a single call; valid is only true here when there is
    // at least one dot.
    setWordTraits(draw->subEntityTraits(), grid.dotColor);
    geometry.polypoint(static_cast<uint32_t>(grid.dots.size()), grid.dots.data());
  }
  geometry.popModelTransform();
}
