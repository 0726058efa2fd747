// The drawing surface's selections: in a viewport through a visual selector, by a surface select mode with the
// "PICKBOX" aperture, inside nested blocks, and of solid faces. Each acts on this surface's current layout and its
// views; every refusal answers 3 and changes nothing.
#include <algorithm>
#include <cmath>

#include "kvbase/ge/KvGeTol.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/rx/basics/KvResBuf.h"
#include "kvcore/CJnHostAppService.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/KvDbSelection.h"
#include "layouts/KvGsLayout.h"
#include "surface/KvGsDrawingSurface.h"
#include "util/KvScopedValue.h"
#include "views/KvGsVectorizeView.h"
#include "views/select/KvGsVisualSelectors.h"

namespace {

constexpr int32_t kDone = 1;
constexpr int32_t kRefused = 3;

// The int16 "PICKBOX" of the database, in pixels; 0 counts as 1.
int32_t apertureOf(const KvDbDatabase* database) {
  const CJnHostAppService* host = CJnHostAppService::get();
  // A missing host, database or variable ends up as 0, and the maximum below lifts that, like a
  // negative value, to 1, so the aperture box never shrinks to nothing.
  KvResBufPtr value = host && database ? host->getSysVar(database, L"PICKBOX") : KvResBufPtr();
  const int32_t pickBox = value ? value->getInt16() : 0;
  return std::max(pickBox, 1);
}

// The aperture's half size as a world vector of the view.
KvGeVector3d apertureVector(const KvGsView& view, int32_t aperture) {
  // A vector, not a point, goes through the inverse matrix, so the view's shift drops out and only
  // scale and rotation act. At 4 pixels to a unit without rotation, an aperture of 8 gives a
  // vector 2 long in x and in y.
  return view.worldToDeviceMatrix().inverse() * KvGeVector3d(aperture, aperture, 0.0);
}

}  // namespace

// Finds the view to pick in, or null if the selection must be refused. A null id means the active
// view; any other id has to belong to this surface's database. The options are changed only when a
// view is found.
KvGsView* KvGsDrawingSurface::selectionView(const KvDbObjectId& viewportId, uint32_t& options) const {
  KvGsLayout* layout = currentLayout();
  if (!m_database || !layout)
    return nullptr;
  KvGsView* view = nullptr;
  if (!viewportId.isNull()) {
    if (viewportId.database() != m_database)
      return nullptr;
    view = viewForViewport(viewportId);
  } else {
    if (activeViewportId().isNull())
      return nullptr;
    view = activeView();
  }
  if (!view)
    return nullptr;
  // The overall view hands the pick to its active inner view if it has one, and the option bit
  // records that the call came through the overall view. For any other view the bit is cleared, so
  // one passed in by the caller does not survive.
  if (view == layout->overallView()) {
    options |= kKvGsSelectInOverallView;
    if (KvGsView* inner = layout->innerActiveView())
      view = inner;
  } else {
    options &= ~kKvGsSelectInOverallView;
  }
  return view;
}

int32_t KvGsDrawingSurface::selectInViewport(const KvDbObjectId& viewportId, int32_t type,
                                             const std::vector<KvGePoint3d>& points, uint32_t options,
                                             KvDbSelectionSink* sink, bool reuse, const KvDbSelectionFilter* filter) {
  if (!isReady())
    return kRefused;
  return kvGsSelectInViewport(this, viewportId, type, points, options, sink, reuse, filter);
}

// Builds a selector for the shape and lets it report to the sink. The sink is required and at
// least one point must be given; the selector building may still refuse the type or the points by
// returning null.
int32_t kvGsSelectInViewport(KvGsDrawingSurface* surface, const KvDbObjectId& viewportId, int32_t type,
                             const std::vector<KvGePoint3d>& points, uint32_t options, KvDbSelectionSink* sink,
                             bool reuse, const KvDbSelectionFilter* filter) {
  if (!surface || !surface->isReady() || points.empty() || !sink || !surface->m_database)
    return kRefused;
  // The surface is disabled while the selector works, so calls back into updateCursor return at
  // once. The readiness test stands before this line because the surface is about to be switched
  // off.
  KvScopedValue<bool> held(surface->m_enabled, false);
  KvGsView* view = surface->selectionView(viewportId, options);
  if (!view)
    return kRefused;
  // The pointer takes over the reference the builder returns instead of adding one, so the
  // selector goes away when the function returns.
  KvSmartPtr<KvDbVisualSelection> selector(kvGsBuildVisualSelector(type, points, options, surface->m_database, view),
                                           kKvRxObjAttach);
  if (!selector)
    return kRefused;
  // Classic views pick in their own eye coordinates through selectInView; other views through select.
  if (kvrxCast<KvGsBaseTraditionalView>(view))
    return selector->selectInView(nullptr, sink, filter);
  return selector->select(selector->viewportObject(), reuse, sink, filter);
}

int32_t KvGsDrawingSurface::selectByMode(KvDbObjectIdArray& ids, const KvDbObjectId& viewportId, int32_t mode,
                                         const std::vector<KvGePoint3d>& points, uint32_t options) {
  if (!isReady())
    return kRefused;
  return kvGsSelectByMode(this, ids, viewportId, mode, points, options);
}

// Turns the host's mode and points into either a visual selector, for a single picked point, or a
// selectIds call on the view. Found ids are added to the list the caller passes.
int32_t kvGsSelectByMode(KvGsDrawingSurface* surface, KvDbObjectIdArray& ids, const KvDbObjectId& viewportId,
                         int32_t mode, const std::vector<KvGePoint3d>& points, uint32_t options) {
  if (!surface || !surface->isReady() || !surface->m_database)
    return kRefused;
  KvDbDatabase* const database = surface->m_database;
  KvScopedValue<bool> held(surface->m_enabled, false);
  KvGsView* view = surface->selectionView(viewportId, options);
  auto* classic = kvrxCast<KvGsVectorizeView>(view);
  // The range is checked before the cast, so the switch below only meets modes it has a case for.
  if (!classic || mode < 0 || mode > static_cast<int32_t>(KvGsSurfaceSelectMode::kCrossingPolygon))
    return kRefused;
  const auto surfaceMode = static_cast<KvGsSurfaceSelectMode>(mode);
  const size_t count = points.size();
  const int32_t aperture = apertureOf(database);
  // A box mode with one point is treated as a point pick; with two or more points it is a crossing
  // box.
  const bool point =
      surfaceMode == KvGsSurfaceSelectMode::kPoint || (surfaceMode == KvGsSurfaceSelectMode::kBox && count == 1);
  std::vector<KvGePoint3d> used;
  KvGsView::SelectionMode selectMode = KvGsView::kCrossing;
  switch (surfaceMode) {
    case KvGsSurfaceSelectMode::kPoint:
    case KvGsSurfaceSelectMode::kBox:
      if (count < 1)
        return kRefused;
      if (point) {
        // The aperture is a half size, so the box reaches that many pixels to each side of the
        // point: a PICKBOX of 5 gives a box 10 pixels wide.
        const KvGeVector3d half = apertureVector(*view, aperture);
        used = {points[0] - half, points[0] + half};
      } else {
        // Two points are certain here, since a box with one point took the other branch. Further
        // points are ignored.
        used = {points[0], points[1]};
      }
      break;
    case KvGsSurfaceSelectMode::kWindow:
    case KvGsSurfaceSelectMode::kCrossing:
      if (count == 1)
        return kRefused;
      // Only the first two points span the rectangle; a third is left out rather than refused.
      used.assign(points.begin(), points.begin() + std::min<size_t>(count, 2));
      selectMode = surfaceMode == KvGsSurfaceSelectMode::kWindow ? KvGsView::kWindow : KvGsView::kCrossing;
      break;
    case KvGsSurfaceSelectMode::kFence:
      if (count < 2)
        return kRefused;
      used = points;
      selectMode = KvGsView::kFence;
      break;
    case KvGsSurfaceSelectMode::kWindowPolygon:
    case KvGsSurfaceSelectMode::kCrossingPolygon:
      // Fewer than three points enclose no area, while a fence, being an open line, needs only
      // two.
      if (count < 3)
        return kRefused;
      used = points;
      selectMode = surfaceMode == KvGsSurfaceSelectMode::kWindowPolygon ? KvGsView::kWPoly : KvGsView::kCPoly;
      break;
  }
  if (point) {
    // A point selects what its aperture box meets by geometry, not by boxes: a click inside an empty circle does
    // not select it. The pick runs as a crossing of the aperture box, reported as whole entities.
    KvSmartPtr<KvDbVisualSelection> selector(
        kvGsBuildVisualSelector(
            static_cast<int32_t>(KvDb::SelectorType::kCrossing), used,
            options & ~(kvgsBit(KvGsSelectorOption::kSubentities) | kvgsBit(KvGsSelectorOption::kNestedEntities)),
            database, view),
        kKvRxObjAttach);
    if (!selector)
      return kRefused;
    // The hits are gathered in a set of their own, because the caller's list may already hold ids
    // from earlier selections.
    KvDbSelectionSet hits;
    selector->selectInView(nullptr, &hits, nullptr);
    // An id already in the list is not added again. If the list holds A and B and the pick finds B
    // and C, it ends as A, B, C.
    for (const KvDbObjectId& id : hits.entities())
      if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
    // Says that the pick ran, not that it found something: with no hits the list is unchanged and
    // the answer is the same.
    return kDone;
  }
  if (!classic->selectIds(used.empty() ? nullptr : used.data(), static_cast<int>(used.size()), ids, selectMode))
    return kRefused;
  return kDone;
}

// Selects inside the block path given, always in the active view. The path must start with an id
// of this surface's database, and two points are the least that is accepted.
int32_t KvGsDrawingSurface::selectWithPoints(const KvDbObjectIdArray& blockPath, const std::vector<KvGePoint3d>& points,
                                             KvDbSelectionSink* sink) {
  if (!isReady() || blockPath.empty() || blockPath.front().isNull() || points.size() < 2)
    return kRefused;
  if (!m_database || blockPath.front().database() != m_database || activeViewportId().isNull())
    return kRefused;
  KvScopedValue<bool> held(m_enabled, false);
  // Needed only because selectionView writes to it; the block selection below does not receive it.
  uint32_t options = 0;
  auto* classic = kvrxCast<KvGsVectorizeView>(selectionView(KvDbObjectId(), options));
  if (!classic)
    return kRefused;
  return classic->selectInBlocks(points.data(), static_cast<int>(points.size()), blockPath, sink) ? kDone : kRefused;
}

int32_t KvGsDrawingSurface::selectSolidFaces(const KvDbObjectIdArray& entities, int32_t mode,
                                             const std::vector<KvGePoint3d>& points, const KvGeVector3d& viewDirection,
                                             std::vector<KvDbFullSubentPath>& faces, const KvGeTol& tolerance) {
  using Mode = KvGsSurfaceSelectMode;
  // Solid faces are picked by what a shape touches; the window modes, which want whole entities, are refused.
  if (mode == int32_t(Mode::kWindow) || mode == int32_t(Mode::kWindowPolygon))
    return kRefused;
  // The caller's tolerance stands unless the mode is a point pick with a view and a positive
  // PICKBOX.
  KvGeTol used = tolerance;
  KvGsView* view = activeView();
  if (mode == int32_t(Mode::kPoint) && view) {
    const CJnHostAppService* host = CJnHostAppService::get();
    KvResBufPtr value = host ? host->getSysVar(m_database, L"PICKBOX") : KvResBufPtr();
    const int32_t pickBox = value ? value->getInt16() : 0;
    // Unlike apertureOf, a PICKBOX of 0 is not raised to 1 here; it leaves the caller's tolerance
    // in force.
    if (pickBox > 0) {
      // The length is that of the diagonal from the point to a corner of the aperture box: a
      // PICKBOX of 3 at one pixel to a unit gives the root of 18, about 4.24.
      const double length = apertureVector(*view, pickBox).length();
      used = KvGeTol(length, length);
    }
  }
  return static_cast<int32_t>(kvdbSelectSolidFaces(entities, mode, points, viewDirection, faces, 0, used));
}
