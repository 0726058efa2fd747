// The select processor as a conveyor node: set-up, the hit report, the end of each drawable and of the selection,
// and the queries of the vectorization. The primitive tests are in KvGsSelectProcessorTests.cpp.
#include "metafile/select/KvGsSelectProcessor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizer.h"
#include "metafile/select/KvMfGeometrySelector.h"
#include "metafile/select/KvixSelectionReactor.h"

KVGS_DEFINE_MEMBERS(KvGsSelectProcessor)

KvRxObject* kvgsCreateSelectProcessor() { return new KvRxObjectImpl<KvGsSelectProcessor>(); }

namespace {

// setSelection casts its KvGiSelectMode to the number in m_mode, so these constants have to agree
// with the values of that enumeration.
constexpr uint32_t kWindowMode = 0;
constexpr uint32_t kCrossingMode = 1;
constexpr uint32_t kFenceMode = 2;
constexpr uint32_t kWindowPolygonMode = 3;
constexpr uint32_t kCrossingPolygonMode = 4;
constexpr uint32_t kPointMode = 16;

uint32_t bit(KvGiSelectionState state) { return kvgiBit(state); }
bool answered(uint32_t answer, KvGsSelectionAnswer bitValue) { return (answer & uint32_t(bitValue)) != 0; }

// The descriptor chain of the current drawable read as a path for the reactor; the marker is the one the traits
// carry now, so that a hit reports the sub-entity that was being drawn.
class CurrentPath final : public KvGiPathNode {
 public:
  // Only the pointer is kept, so the descriptor has to outlive the path. reportPath builds one on
  // the stack for a single question to the reactor.
  CurrentPath(const KvGiDrawableDesc* desc, KvGsMarker marker) : m_desc(desc), m_marker(marker) {}
  // The parent node is built on the first request and then kept, so repeated calls answer the same
  // address. It takes the marker from its own descriptor, and the outermost drawable answers null.
  const KvGiPathNode* parent() const override {
    if (!m_parent && m_desc->parent)
      m_parent = std::make_unique<CurrentPath>(m_desc->parent, m_desc->parent->markerOnChange);
    return m_parent.get();
  }
  KvGiObjectId persistentDrawableId() const override { return m_desc->persistId; }
  const KvGiDrawable* transientDrawable() const override { return m_desc->transientDrawable; }
  KvGsMarker selectionMarker() const override { return m_marker; }

 private:
  const KvGiDrawableDesc* m_desc;
  KvGsMarker m_marker;
  mutable std::unique_ptr<CurrentPath> m_parent;
};

}  // namespace

KvGsSelectProcessor::KvGsSelectProcessor() = default;
KvGsSelectProcessor::~KvGsSelectProcessor() = default;

// A source added twice is listed once, but its destination is set each time, which reconnects one
// that was redirected in between.
void KvGsSelectProcessor::Input::addSourceNode(KvGiConveyorOutput& source) {
  if (std::find(m_sources.begin(), m_sources.end(), &source) == m_sources.end())
    m_sources.push_back(&source);
  source.setDestinationGeometry(m_owner);
}

void KvGsSelectProcessor::Input::removeSourceNode(KvGiConveyorOutput& source) {
  const auto it = std::find(m_sources.begin(), m_sources.end(), &source);
  if (it == m_sources.end())
    return;
  m_sources.erase(it);
  // The source is pointed at the empty geometry, so it no longer sends anything to this node. A
  // source that was not listed keeps its destination.
  source.setDestinationGeometry(KvGiEmptyGeometry::kVoid);
}

KvGiConveyorGeometry& KvGsSelectProcessor::Output::destinationGeometry() const { return m_owner; }
void KvGsSelectProcessor::Output::setDrawContext(KvGiConveyorContext* context) { m_owner.setDrawContext(context); }

void KvGsSelectProcessor::setDrawContext(KvGiConveyorContext* context) {
  KvGiGeometrySimplifier::setDrawContext(context);
}
void KvGsSelectProcessor::setDeviation(const double deviations[5]) { KvGiGeometrySimplifier::setDeviation(deviations); }
void KvGsSelectProcessor::setDeviation(const KvGiDeviation* deviation) {
  KvGiGeometrySimplifier::setDeviation(deviation);
}

// The cast is repeated only when the context pointer has changed. A failed cast is remembered as
// null as well, so a context that is no vectorizer costs one attempt.
KvGiBaseVectorizer* KvGsSelectProcessor::vectorizer() const {
  if (m_vectorizerOf != m_context) {
    m_vectorizerOf = m_context;
    m_vectorizer = dynamic_cast<KvGiBaseVectorizer*>(m_context);
  }
  return m_vectorizer;
}

// Null when there is no context or it is no vectorizer; callers have to test for that.
KvGiDrawableDesc* KvGsSelectProcessor::currentDesc() const {
  KvGiBaseVectorizer* v = vectorizer();
  return v ? v->currentDrawableDescMutable() : nullptr;
}

// Without a view the answer is the 2D mode, in which setSelection does not defer the hits of a
// pick.
int32_t KvGsSelectProcessor::viewRenderMode() const {
  auto* v = dynamic_cast<KvGsBaseVectorizer*>(m_context);
  return v && v->view() ? int32_t(v->view()->mode()) : int32_t(KvGsView::k2DOptimized);
}

// In these two modes a hit means that something lies outside the window, so it is noted on the
// descriptor, and the reactor is asked when the drawable ends.
bool KvGsSelectProcessor::isWindowMode() const { return m_mode == kWindowMode || m_mode == kWindowPolygonMode; }
// A pick given by two corners is stored as a crossing window, so the mode alone would not show
// that it began as a point.
bool KvGsSelectProcessor::isPointPick() const { return m_mode == kPointMode || m_pointConverted; }

// Only the first two flags are read again from the reactor; the other two keep what setSelection
// gave them.
void KvGsSelectProcessor::refreshPickFlags() {
  const uint32_t flags = m_reactor ? m_reactor->selectionFlags() : 0;
  if (flags & kvgsBit(KvGsSelectionFlag::kAllPickFlags)) {
    m_pickFlag1 = m_pickFlag2 = true;
    return;
  }
  m_pickFlag1 = (flags & kvgsBit(KvGsSelectionFlag::kSubentityMode)) != 0;
  m_pickFlag2 = (flags & kvgsBit(KvGsSelectionFlag::kNestedEntities)) != 0;
}

// Clears the state of the previous selection, then stores the points in the form the tests use,
// depending on mode and count. The draw context has to be set before, because a two-corner pick
// asks for the view's render mode. A count that does not suit the mode leaves the points empty and
// the box invalid.
void KvGsSelectProcessor::setSelection(const KvGePoint2d* points, uint32_t count, KvGiSelectMode mode,
                                       KvGsSelectionReactor* reactor) {
  m_mode = uint32_t(mode);
  m_reactor = reactor;
  m_ownReactor = dynamic_cast<KvixSelectionReactor*>(reactor);
  m_boxValid = false;
  m_singlePoint = false;
  const uint32_t flags = reactor ? reactor->selectionFlags() : 0;
  if (flags & kvgsBit(KvGsSelectionFlag::kAllPickFlags)) {
    m_pickFlag1 = m_pickFlag2 = m_pickFlag3 = true;
  } else {
    m_pickFlag1 = (flags & kvgsBit(KvGsSelectionFlag::kSubentityMode)) != 0;
    m_pickFlag2 = (flags & kvgsBit(KvGsSelectionFlag::kNestedEntities)) != 0;
    m_pickFlag3 = false;
  }
  m_pickFlag4 = (flags & kvgsBit(KvGsSelectionFlag::kFromVisualPick)) != 0;
  m_areaSelection = (kvgsSelectionOptions(reactor) & uint32_t(KvGsSelectOption::kAreaSelection)) != 0;
  m_box.setInvalid();
  m_points.clear();
  m_pointConverted = false;
  m_deferredHits = false;
  if (!points)
    count = 0;

  const auto window = [&](const KvGePoint2d& a, const KvGePoint2d& b) {
    // The corners run round the rectangle: a = (0,0) and b = (4,2) give (0,0), (0,2), (4,2),
    // (4,0). Only this path sets m_boxValid, which setTransforms requires before it widens a
    // window.
    m_points = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
    m_box.addPoint(a);
    m_box.addPoint(b);
    m_boxValid = true;
  };
  if (m_mode == kPointMode && count == 2) {
    // Outside the 2D mode the hits are collected first and reported by depth at the end of the
    // selection, since drawing order does not tell which one is nearest.
    if (viewRenderMode() != int32_t(KvGsView::k2DOptimized)) {
      m_deferredHits = true;
      m_hits.clear();
    }
    m_mode = kCrossingMode;
    m_pointConverted = true;
    window(points[0], points[1]);
    return;
  }
  if (count == 1) {
    if (m_mode != kPointMode)
      return;
    m_points = {points[0]};
    m_box.addPoint(points[0]);
    m_singlePoint = true;
    return;
  }
  if (count == 2) {
    // A fence of two points is a line and keeps them as they are; a window takes them as opposite
    // corners.
    if (m_mode == kFenceMode) {
      m_points = {points[0], points[1]};
      m_box.addPoint(points[0]);
      m_box.addPoint(points[1]);
    } else if (m_mode == kWindowMode || m_mode == kCrossingMode) {
      window(points[0], points[1]);
    }
    return;
  }
  if (count >= 3 && (m_mode == kFenceMode || m_mode == kWindowPolygonMode || m_mode == kCrossingPolygonMode)) {
    m_points.assign(points, points + count);
    // A polygon closes by itself, so a repeated first point is dropped: a triangle given as four
    // points is kept as three. A fence keeps it, because there it makes the last segment.
    if (m_mode != kFenceMode && m_points.size() > 3 && m_points.back().isEqualTo(m_points.front()))
      m_points.pop_back();
    for (const KvGePoint2d& p : m_points)
      m_box.addPoint(p);
  }
}

// Answers the stored form, so a pick given by two corners comes back as a crossing window of four
// points.
KvGiSelectMode KvGsSelectProcessor::selection(std::vector<KvGePoint2d>& points) const {
  points = m_points;
  return KvGiSelectMode(m_mode);
}

// A window of no size (an aperture of 0) is widened to a square of two pixels, as the record selector widens it in
// pixels, so that both routes pick what lies under the pixel.
void KvGsSelectProcessor::setTransforms(const KvGeMatrix3d& worldToEye, const KvGeMatrix3d& eyeToScreen) {
  m_worldToEye = worldToEye;
  m_eyeToScreen = eyeToScreen;
  // The product applies worldToEye first. Its inverse takes pixels back to world coordinates in
  // setFenceHits.
  m_screenToWorld = (eyeToScreen * worldToEye).inverse();
  if (!m_boxValid || m_mode != kCrossingMode || m_points.size() != 4)
    return;
  const KvGeVector2d size = m_box.diagonal();
  // One side longer than the tolerance is enough to leave the window as it was given.
  if (size.x > KvGeContext::gTol.equalPoint() || size.y > KvGeContext::gTol.equalPoint())
    return;
  const KvGeMatrix3d screenToEye = eyeToScreen.inverse();
  // A vector is transformed without the translation, so this is the size of one pixel in eye
  // units. With 0.5 by 0.5 and the centre at (10,10) the box becomes 9.5 to 10.5 both ways. The
  // absolute values keep the corners in order when an axis is mirrored.
  const KvGeVector3d pixel = screenToEye * KvGeVector3d(1.0, 1.0, 0.0);
  const double dx = std::fabs(pixel.x);
  const double dy = std::fabs(pixel.y);
  const KvGePoint2d c = m_box.center();
  m_box.set({c.x - dx, c.y - dy}, {c.x + dx, c.y + dy});
  m_points = {{c.x - dx, c.y - dy}, {c.x - dx, c.y + dy}, {c.x + dx, c.y + dy}, {c.x + dx, c.y - dy}};
}

// Asks the reactor about the current path and answers its bits, or 0 without a reactor. With
// fallback set, a declined path is followed by the question about the drawable; without it,
// declining ends the matter.
uint32_t KvGsSelectProcessor::reportPath(KvGiDrawableDesc& desc, bool fallback) {
  if (!m_reactor)
    return 0;
  // The module's reactor outside sub-entity mode declines the path after noting its marker and drawable, which
  // are the descriptor's: it is told them directly.
  if (m_ownReactor && !m_ownReactor->takesPaths()) {
    m_ownReactor->declinePath(desc.markerOnChange, desc.persistId, desc.transientDrawable);
    return fallback ? m_ownReactor->selectedDrawable(desc) : 0;
  }
  KvGiBaseVectorizer* v = vectorizer();
  CurrentPath path(&desc, desc.markerOnChange);
  const int32_t answer = m_reactor->selectedPath(path, v ? v->giViewport() : nullptr);
  // A negative answer means the path was declined. It is tested before the cast, which would turn
  // it into a number with many bits set.
  if (answer < 0)
    return fallback ? m_reactor->selectedDrawable(desc) : 0;
  return uint32_t(answer);
}

// A deferred hit from here is stored with depth 0; tests that know the depth can call addDepth
// themselves.
void KvGsSelectProcessor::reportHit() {
  if (m_deferredHits) {
    addDepth(0.0);
    return;
  }
  reportOwnHit();
}

void KvGsSelectProcessor::reportOwnHit() {
  if (m_deferredHits)
    return;
  KvGiDrawableDesc* desc = currentDesc();
  if (!desc)
    return;
  if (isWindowMode()) {
    // The first mark lasts for the whole drawable and is passed on to its ancestors, while the
    // second is cleared after each part. Together they let endDrawable tell a drawable that is
    // partly outside from a part that lies inside.
    desc->mark(KvGiSelectionState::kPartOutside);
    desc->mark(KvGiSelectionState::kOutsideSeen);
    const uint32_t mask = uint32_t(KvGiDescFlag::kSelectAsWhole) | uint32_t(KvGiDescFlag::kSelectNested);
    // One piece outside settles the drawable, so the rest need not be tested. This does not hold
    // when sub-entities are picked, or when the drawable is selected as a whole or nested, as
    // other parts may still count.
    if (!m_pickFlag1 && (desc->descFlags & mask) == 0)
      desc->mark(KvGiSelectionState::kDone);
    return;
  }
  const uint32_t answer = reportPath(*desc, true);
  if (answered(answer, KvGsSelectionAnswer::kSkipDrawable))
    desc->mark(KvGiSelectionState::kDone);
  if (answered(answer, KvGsSelectionAnswer::kBreak))
    desc->mark(KvGiSelectionState::kStopSelection);
}

// kTested stays for the whole drawable; kTestedInside is cleared by endDrawable after each part,
// so it speaks only of the part being drawn.
void KvGsSelectProcessor::markTested() {
  if (KvGiDrawableDesc* desc = currentDesc()) {
    desc->mark(KvGiSelectionState::kTested);
    desc->mark(KvGiSelectionState::kTestedInside);
  }
}

void KvGsSelectProcessor::addDepth(double depth) {
  if (m_deferredHits && m_context)
    m_hits.addHit(*m_context, depth);
}

void KvGsSelectProcessor::setFenceHits(std::span<const KvGsMarker> markers, std::span<const KvddPoint> pixels) {
  // The installed reactor goes before the one given to setSelection. Other reactor types have no
  // place for fence hits, and nothing is passed on.
  auto* reactor = dynamic_cast<KvixSelectionReactor*>(m_installedReactor ? m_installedReactor : m_reactor);
  if (!reactor)
    return;
  std::vector<int64_t> fenceMarkers(markers.begin(), markers.end());
  std::vector<KvGePoint3d> points;
  points.reserve(pixels.size());
  for (const KvddPoint& pixel : pixels)
    points.push_back(m_screenToWorld * KvGePoint3d(pixel.x, pixel.y, 0.0));
  reactor->setFenceHits(std::move(fenceMarkers), std::move(points));
}

void KvGsSelectProcessor::drawableDone(uint32_t flags) {
  // The end of the selection belongs to no drawable, so the collected hits are reported and the
  // per-drawable handling is left out.
  if (flags & kSelectionEnd) {
    if (m_deferredHits)
      reportSorted();
    return;
  }
  endDrawable(flags);
}

// Goes through the collected hits in sorted order and asks the reactor about each. The answers are
// kept as marks on the path elements, so that later hits on the same path can be passed over.
void KvGsSelectProcessor::reportSorted() {
  m_hits.sort();
  const std::vector<KvGsSortedSelection::Entry>& entries = m_hits.entries();
  KvGiBaseVectorizer* v = vectorizer();
  const KvGiViewport* viewport = v ? v->giViewport() : nullptr;
  const auto pathDone = [](const KvGsSortedSelection::PathSaverElement* element) {
    // The walk ends before the element that has no parent, so a mark on the outermost element is
    // not looked at.
    for (; element && element->parentElement(); element = element->parentElement()) {
      if (element->has(KvGiSelectionState::kDone))
        return true;
    }
    return false;
  };
  const auto pathStops = [](KvGsSortedSelection::PathSaverElement* element) {
    for (; element && element->parentElement(); element = element->parentElement()) {
      if (element->has(KvGiSelectionState::kStopSelection))
        return true;
    }
    return false;
  };
  for (size_t i = 0; i < entries.size() && m_reactor; ++i) {
    const KvGsSortedSelection::Entry& entry = entries[i];
    if (pathDone(entry.path))
      continue;
    // Entries can share one path and differ only in the marker, so the marker is set just before
    // the reactor reads the path.
    entry.path->setSelectionMarker(entry.marker);
    const int32_t answer = m_reactor->selectedPath(*entry.path, viewport);
    bool stop = false;
    uint32_t bits = 0;
    if (answer < 0) {
      bits = m_reactor->selectedDrawable(*entry.path);
      // selectedDrawable may leave a stop mark on the path besides the bits it answers, so both
      // are looked at.
      stop = pathStops(entry.path);
    } else {
      bits = uint32_t(answer);
    }
    const bool hasNext = i + 1 < entries.size();
    const bool nextSameDepth = hasNext && KvGsSortedSelection::sameDepth(entries[i + 1].depth, entry.depth);
    const bool nextSamePath = nextSameDepth && KvGsSortedSelection::samePath(entries[i + 1].path, entry.path);
    // The mark waits while the next hit has the same path and depth. Otherwise the remaining
    // sub-entities of that drawable at this depth would be passed over by pathDone.
    if (answered(bits, KvGsSelectionAnswer::kSkipDrawable) && !nextSamePath)
      entry.path->mark(KvGiSelectionState::kDone);
    if (answered(bits, KvGsSelectionAnswer::kBreak))
      stop = true;
    // A stop still lets an equally near, different drawable be reported: both are under the pick.
    if (stop && !(nextSameDepth && !nextSamePath))
      break;
  }
  // Runs after an early stop too, so no hit is carried into another selection.
  m_hits.clear();
}

// Called after each part and once more for the whole drawable; the kDrawablePartDone bit tells
// which. Deferred hits are left to reportSorted.
void KvGsSelectProcessor::endDrawable(uint32_t flags) {
  KvGiDrawableDesc* desc = currentDesc();
  if (m_deferredHits || !desc)
    return;
  const uint32_t mask = uint32_t(KvGiDescFlag::kSelectAsWhole) | uint32_t(KvGiDescFlag::kSelectNested);
  if (desc->has(KvGiSelectionState::kDone) && (desc->descFlags & mask) != 0)
    return;
  // The state is read once, so marks set further down do not change the decisions of this call.
  const uint32_t s = desc->selectionState;
  const bool partOutside = (s & bit(KvGiSelectionState::kPartOutside)) != 0;
  const bool outsideSeen = (s & bit(KvGiSelectionState::kOutsideSeen)) != 0;
  const bool testedInside = (s & bit(KvGiSelectionState::kTestedInside)) != 0;
  const auto askPathOnly = [&] {
    if (answered(reportPath(*desc, false), KvGsSelectionAnswer::kBreak))
      desc->mark(KvGiSelectionState::kStopSelection);
  };
  if ((flags & KvGiSelectProc::kDrawablePartDone) == 0) {
    if (isWindowMode()) {
      bool ancestorNested = false;
      // A nested ancestor changes the question: the drawable is then not offered by itself, and
      // only its path is, through askPathOnly.
      for (const KvGiDrawableDesc* a = desc->parent; a; a = a->parent)
        ancestorNested |= a->hasDescFlag(KvGiDescFlag::kSelectNested);
      if (!partOutside && !ancestorNested) {
        // A drawable in which nothing was tested is not reported as lying inside the window,
        // unless it is marked as nested.
        if (desc->has(KvGiSelectionState::kTested) || desc->hasDescFlag(KvGiDescFlag::kSelectNested)) {
          if (answered(reportPath(*desc, true), KvGsSelectionAnswer::kBreak))
            desc->mark(KvGiSelectionState::kStopSelection);
        }
      } else if (!outsideSeen && testedInside) {
        askPathOnly();
      }
    }
    // A container cannot lie wholly inside the window when one of its children does not, so every
    // ancestor gets the mark before its own end is handled.
    if (partOutside) {
      for (KvGiDrawableDesc* a = desc->parent; a; a = a->parent)
        a->mark(KvGiSelectionState::kPartOutside);
    }
    return;
  }
  // A part that was tested without anything outside may be reported by its path, even if an
  // earlier part of the drawable was outside.
  if (isWindowMode() && !outsideSeen && testedInside)
    askPathOnly();
  // The next part starts afresh. kPartOutside is kept, since it concerns the whole drawable.
  desc->clear(KvGiSelectionState::kOutsideSeen);
  desc->clear(KvGiSelectionState::kTestedInside);
}

uint32_t KvGsSelectProcessor::selectState() const {
  uint32_t state = uint32_t(KvGiSelectStyle::kGeometry);
  if (m_pickFlag3)
    state |= uint32_t(KvGiSelectStyle::kCurves);
  if (m_pickFlag2)
    state |= uint32_t(KvGiSelectStyle::kSubentities);
  if (m_pickFlag4)
    state |= uint32_t(KvGiSelectStyle::kVisualPick);
  return state;
}

// A quick test by bounding boxes in x and y: true means the points may touch the selection, not
// that they do. Without points there is nothing to rule out, so the answer is true.
bool KvGsSelectProcessor::checkValidSelect(uint32_t count, const KvGePoint3d* points) {
  m_scratch.setInvalid();
  if (count == 0 || !points)
    return true;
  for (uint32_t i = 0; i < count; ++i)
    m_scratch.addPoint({points[i].x, points[i].y});
  return !m_scratch.isDisjoint(m_box);
}

// Answers -1 for extents that are not valid, 0 for outside and 1 for overlapping, so a caller can
// tell "unknown" from "outside".
int32_t KvGsSelectProcessor::inOutputArea(const KvGeExtents3d& extents) const {
  if (!extents.isValidExtents())
    return -1;
  const KvGeExtents2d box({extents.minPoint().x, extents.minPoint().y}, {extents.maxPoint().x, extents.maxPoint().y});
  return box.isDisjoint(m_outputArea) ? 0 : 1;
}

// Answers true when the geometry within the extents need not be tested. Extents that are not valid
// prove nothing, so that geometry is tested.
bool KvGsSelectProcessor::skipByExtents(const KvGeExtents3d& extents) {
  KvGiDrawableDesc* desc = currentDesc();
  if (isWindowMode() && desc && desc->has(KvGiSelectionState::kPartOutside))
    return true;
  if (!extents.isValidExtents())
    return false;
  const KvGeExtents2d box({extents.minPoint().x, extents.minPoint().y}, {extents.maxPoint().x, extents.maxPoint().y});
  if (!box.isDisjoint(m_box))
    return false;
  // Being skipped still counts in a window selection: with a box from 0 to 4 and extents from 6 to
  // 8 the drawable has a part outside, which must be noted. A crossing selection merely passes it
  // over.
  if (isWindowMode())
    reportOwnHit();
  return true;
}
