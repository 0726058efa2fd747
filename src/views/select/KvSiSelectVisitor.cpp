// The spatial-index visitors of a pick: the node tests, the report of nodes wholly inside a box, and the dispatch of
// the others to the cache or to the vectorization.
#include "views/select/KvSiSelectVisitor.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/KvGiLocalDrawableDesc.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/spatial/KvGsSpatialQuery.h"
#include "kvbase/rx/KvRxOverrule.h"
#include "kvbase/si/KvSiSpatialIndex.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/entities/curves/KvDbEllipse.h"
#include "kvdb/KvDbDatabaseServices.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/entities/KvDbMarkerEntities.h"
#include "kvdb/entities/KvDbBlockReference.h"
#include "kvdb/entities/images/KvDbUnderlayReference.h"
#include "metafile/select/KvGsSelectProcessor.h"
#include "model/contexts/KvGiDefaultContextEx.h"
#include "views/KvGsVectorizeView.h"

namespace KVSS {

namespace {

double segmentDistance(const KvGePoint2d& from, const KvGePoint2d& to, const KvGePoint2d& point) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0.0 ? ((point.x - from.x) * dx + (point.y - from.y) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(from.x + t * dx - point.x, from.y + t * dy - point.y);
}

// The entity classes that a pick drawing with the selection style selects through their cached graphics (the
// class itself, not one derived from it).
bool isCachedSelectionClass(const KvGsEntityNode& node) {
  if (!node.hasFlag(KvGsNode::kHasId) || !node.id())
    return false;
  const KvDbObjectId id(node.id());
  const KvRxClass* cls = id.objectClass();
  return cls && (cls == KvDbArc::desc() || cls == KvDbCircle::desc() || cls == KvDbEllipse::desc() ||
                 cls == KvDbMText::desc() || cls == KvDbPoint::desc() || cls == KvDbCamera::desc() ||
                 cls == KvDbLight::desc());
}

// An entity whose drawing a drawable overrule takes over: drawing it for a pick would not show what it caches.
bool isOverruled(const KvGiDrawable* drawable) {
  if (!drawable || !KvRxOverrule::isOverruling())
    return false;
  // The class of the drawable overrules, described here the same way as wherever the host defines them.
  static const KvRxClass* const overruleClass = kvrxEnsureClass(L"KvGiDrawableOverrule", KvRxOverrule::desc());
  return KvRxOverrule::hasOverrule(drawable, overruleClass);
}

bool isKindOf(const KvGsEntityNode& node, KvRxClass* kind) {
  const KvDbObjectId id(node.hasFlag(KvGsNode::kHasId) ? node.id() : nullptr);
  const KvRxClass* cls = id ? id.objectClass() : nullptr;
  return cls && cls->isDerivedFrom(kind);
}
bool isBlockReference(const KvGsEntityNode& node) { return isKindOf(node, KvDbBlockReference::desc()); }
bool isArrayBlock(const KvGsEntityNode& node) { return isKindOf(node, KvDbMInsertBlock::desc()); }
bool isUnderlayReference(const KvGsEntityNode& node) { return isKindOf(node, KvDbUnderlayReference::desc()); }

// How far beside a crossing box the hit tests of a pick may still accept a line, for crossingLineReach, in pixels
// unless said otherwise. Both kinds of test widen an empty box by a pixel on every side first. The record
// selector's pixel tests then accept a segment that has an end inside the box (within 1e-10 pixels), or whose
// intersection with a diagonal of the box both segments' precise tests accept: that point lies within 0.001 pixels
// per axis of an end of each, or inside the ellipse that a 1e-6 pixel length tolerance draws around each, whose
// half width is sqrt(length * 5e-7); so the segment passes within the two half widths and 0.003 of the box. Where
// the segment is parallel to a diagonal they accept, besides ends on the other segment by those tolerances, a
// segment with an end in the same pixel as a corner of the box: within a pixel of it along each axis.
// kLengthShare is twice the 5e-7, kNearPixels covers 0.003 and the rounding of the pixel coordinates, and
// kSamePixel the pixel of the parallel case. kRoundingShare covers the ellipses' rounding for long lines: sums of
// distances err by a few units in the last place of the length, which widen an ellipse by far less than 1e-7 of
// it. The select processor's tests in eye coordinates accept a segment whose intersection with an edge of the box
// lies within 1e-5 eye units of both, one on an edge in the parallel case (within 1e-10), or one with an end
// inside the box: kEyeGap covers them.
constexpr double kNearPixels = 0.01;
constexpr double kSamePixel = 1.01;
constexpr double kLengthShare = 1e-6;
constexpr double kRoundingShare = 1e-7;
constexpr double kEyeGap = 1e-4;
// A box this small along both axes, in pixels or in eye units, may count as empty for one test or the other.
constexpr double kEmptyPixels = 1e-6;
constexpr double kEmptyEye = 1e-6;

// A box of two corners (eye coordinates) against the size of a pixel in eye units along either axis of the screen.
struct PixelBox {
  double largest = 0.0;   // the larger of a pixel's sizes
  double smallest = 0.0;  // the smaller
  double width = 0.0;
  double height = 0.0;
  // Too small for one test or the other to see a size: every hit test widens it by a pixel on every side first.
  bool empty = false;
};

std::optional<PixelBox> pixelBoxOf(const KvGeMatrix3d& screenToEye, const KvGePoint2d* points, int count) {
  if (!points || count != 2)
    return std::nullopt;
  const KvGeVector3d across = screenToEye * KvGeVector3d(1.0, 0.0, 0.0);
  const KvGeVector3d up = screenToEye * KvGeVector3d(0.0, 1.0, 0.0);
  const double pixelX = std::hypot(across.x, across.y);
  const double pixelY = std::hypot(up.x, up.y);
  PixelBox box;
  box.largest = std::max(pixelX, pixelY);
  box.smallest = std::min(pixelX, pixelY);
  if (!(box.smallest > 0.0) || !std::isfinite(box.largest))
    return std::nullopt;
  box.width = std::fabs(points[1].x - points[0].x);
  box.height = std::fabs(points[1].y - points[0].y);
  box.empty = (box.width <= kEmptyEye && box.height <= kEmptyEye) ||
              (box.width <= kEmptyPixels * box.smallest && box.height <= kEmptyPixels * box.smallest);
  return box;
}

}  // namespace

double KvSiSelectVisitor::emptyBoxWidening(const KvGeMatrix3d& screenToEye, const KvGePoint2d* points, int count) {
  const std::optional<PixelBox> box = pixelBoxOf(screenToEye, points, count);
  return box && box->empty ? box->largest : 0.0;
}

bool KvSiSelectVisitor::crossingLineReach(const KvGeMatrix3d& screenToEye, const KvGePoint2d* points, int count,
                                          KvSiLineReach& reach) {
  const std::optional<PixelBox> box = pixelBoxOf(screenToEye, points, count);
  if (!box)
    return false;
  const double largest = box->largest;
  const double smallest = box->smallest;
  // The box as the tests see it: the index's tolerance has widened an empty one already (emptyBoxWidening). A
  // length of L eye units is at most L / smallest pixels.
  const double widened = box->empty ? largest : 0.0;
  const double diagonalPixels = std::hypot(box->width + 2 * widened, box->height + 2 * widened) / smallest;
  if (!std::isfinite(diagonalPixels))
    return false;
  reach.fixed = largest * (kNearPixels + std::sqrt(diagonalPixels * kLengthShare)) + kEyeGap;
  reach.perRootLength = largest * std::sqrt(kLengthShare / smallest);
  reach.perLength = kRoundingShare * largest / smallest;
  reach.endReach = largest * kSamePixel + kEyeGap;
  return true;
}

bool KvFenceSelectOpt::testNode(const KvGeExtents3d& extents, double tolerance) const {
  if (!extents.isValidExtents())
    return true;
  KvGePoint2d low(1e300, 1e300), high(-1e300, -1e300);
  for (int corner = 0; corner < 8; ++corner) {
    const KvGePoint3d p((corner & 1) ? extents.maxPoint().x : extents.minPoint().x,
                        (corner & 2) ? extents.maxPoint().y : extents.minPoint().y,
                        (corner & 4) ? extents.maxPoint().z : extents.minPoint().z);
    const KvGePoint3d eye = m_worldToEye * p;
    low.x = std::min(low.x, eye.x);
    low.y = std::min(low.y, eye.y);
    high.x = std::max(high.x, eye.x);
    high.y = std::max(high.y, eye.y);
  }
  const double diagonal = std::hypot(high.x - low.x, high.y - low.y);
  const KvGePoint2d centre((low.x + high.x) / 2, (low.y + high.y) / 2);
  return segmentDistance(m_from, m_to, centre) <= diagonal / 2 + m_pixel + tolerance;
}

KvSiSelectVisitor::KvSiSelectVisitor(KvGsVectorizeView& view, KvGsSelectProcessor& processor, uint32_t mode,
                                     bool useCache, const Transforms& transforms,
                                     std::vector<KvSiSpatialIndex::Found>& found)
    : m_view(view),
      m_processor(processor),
      m_transforms(transforms),
      m_found(found),
      m_reactor(processor.reactor()),
      m_context(view.userGiContext()),
      m_mode(mode),
      m_isBox(mode == static_cast<uint32_t>(VisitMode::kWindow) || mode == static_cast<uint32_t>(VisitMode::kCrossing)),
      m_useCache(useCache) {
  // A pick drawing with the selection style is limited: only some entities go through their cached graphics.
  if (const auto* context = dynamic_cast<const KvGiDefaultContextEx*>(m_context))
    m_limited = (context->hostFlags() & KvGiDefaultContextEx::kPickSelectionStyle) != 0;
  // Underlays are left out only of a limited pick, and only when the host does not allow them.
  const KvDbHostApplicationServices* host = kvdbHostApplicationServices();
  m_underlaysAllowed = !m_context || !m_limited || (host && host->underlaysAllowed());
  constexpr uint32_t kPathFlags = kvgsBit(KvGsSelectionFlag::kSubentityMode) |
                                  kvgsBit(KvGsSelectionFlag::kNestedEntities) |
                                  kvgsBit(KvGsSelectionFlag::kAllPickFlags);
  m_insideByPath = m_reactor && m_reactor->selectionFlags() == kPathFlags;
}

KvSiSelectVisitor::~KvSiSelectVisitor() = default;

void KvSiSelectVisitor::run(KvSiSpatialIndex& index, const KvGePoint2d* points, int count, uint32_t localViewportId) {
  m_localViewportId = localViewportId;
  KvGeExtents3d indexExtents;
  const bool hasExtents = index.extents(indexExtents);
  const bool wasBox = m_isBox;
  if (!hasExtents)
    m_isBox = false;
  m_aborted = false;
  std::unique_ptr<KvGsSpatialQuery> query;
  const bool fence = m_mode == static_cast<uint32_t>(VisitMode::kFence);
  if (fence && count >= 2)
    query = std::make_unique<KvGsSpatialQuery>(KvGsSpatialQuery::Kind::kFence, m_transforms.worldToEye,
                                               std::vector<KvGePoint2d>(points, points + count));
  else
    query = KvGsSpatialQuery::build(m_view, nullptr, indexExtents, count, points);
  if (!query)
    return;
  m_query = query.get();
  // One pixel in eye units.
  const double pixel = (m_transforms.screenToEye * KvGeVector3d(1.0, 0.0, 0.0)).length();
  if (fence && count == 2)
    m_fence = std::make_unique<KvFenceSelectOpt>(m_query, points[0], points[1], m_transforms.worldToEye, pixel);
  // A crossing box, a click's among them, hits a line only where the line itself passes, which the index then tests
  // for the lines it holds. The other modes see more of a line than its centre, or want it whole.
  KvSiLineReach reach;
  const bool byLines = m_mode == static_cast<uint32_t>(VisitMode::kCrossing) &&
                       crossingLineReach(m_transforms.screenToEye, points, count, reach);
  // A fence meets what lies within half a pixel of it, as the tests of its geometry decide: a point entity has a
  // box of no size.
  // A box of no size takes in what lies within the pixel that the hit tests widen it by.
  m_found.clear();
  const double tolerance =
      fence ? pixel / 2
            : std::max(KvGeContext::gTol.equalPoint(), emptyBoxWidening(m_transforms.screenToEye, points, count));
  index.collect(*query, m_found, tolerance, byLines ? &reach : nullptr);
  visitFound(m_found);
  m_found.clear();
  m_fence.reset();
  m_query = nullptr;
  m_isBox = wasBox;
}

namespace {

// Reads the first byte of a block (a char may read any object), so that the block is in the cache afterwards.
unsigned touch(const void* block) { return block ? *static_cast<const volatile unsigned char*>(block) : 0u; }

}  // namespace

// Visits what the query found in the order it found it, as the query's own visits would. Each visit reads a chain of
// scattered blocks, each known only from the one before (the node; its drawable, database record and metafile), so
// that visiting the nodes one by one waits for one cold read after another. The nodes are taken a batch at a time:
// the batch's nodes are read first in a short loop of independent reads, whose misses the processor waits for
// together; then the blocks that hang off them are only asked for, so that the processor goes on to the visits while
// they arrive.
void KvSiSelectVisitor::visitFound(std::span<const KvSiSpatialIndex::Found> found) {
  constexpr size_t kBatch = 64;
  volatile unsigned sink = 0;
  const auto nodeOf = [](const KvSiSpatialIndex::Found& f) { return static_cast<const KvGsEntityNode*>(f.entity); };
  // A node wholly inside a box is reported by its id alone; the others are tested on their graphics.
  const auto reportedById = [&](const KvSiSpatialIndex::Found& f) { return m_isBox && f.whollyInside; };
  // A node whose one line its trial decides is reported from the node when hit, its metafile unread.
  const bool linesAlone = m_useCache && m_view.reportsLineHitsAlone();
  for (size_t first = 0; first < found.size() && !m_aborted; first += kBatch) {
    const std::span<const KvSiSpatialIndex::Found> batch = found.subspan(first, std::min(kBatch, found.size() - first));
    unsigned read = 0;
    for (const KvSiSpatialIndex::Found& f : batch) {
      const auto* node = reinterpret_cast<const unsigned char*>(nodeOf(f));
      // A node may straddle three lines, all of which its trial reads.
      read += touch(node) + touch(node + sizeof(KvGsEntityNode) / 2) + touch(node + sizeof(KvGsEntityNode) - 1);
    }
    sink = sink + read;
    for (const KvSiSpatialIndex::Found& f : batch) {
      const KvGsEntityNode* node = nodeOf(f);
      // Both ends of the database record: it may straddle two cache lines, and a report counts a reference to it
      // in its last word.
      if (const auto* record = reinterpret_cast<const char*>(node->id())) {
        __builtin_prefetch(record);
        __builtin_prefetch(record + sizeof(KvDbStub) - 1);
      }
      if (reportedById(f))
        continue;
      // A pick reads the attributes that every entity keeps (the class's own members come after them), not the
      // geometry of a derived class, which the node's metafile stands in for.
      node->prefetchDrawable(sizeof(KvDbEntity));
      if (!linesAlone || !node->keepsLineMarker(m_localViewportId))
        node->prefetchMetafile(m_localViewportId);
    }
    for (const KvSiSpatialIndex::Found& f : batch) {
      if (m_aborted)
        break;
      visit(f.entity, f.whollyInside);
    }
  }
}

// The view's abort query is its graphics context's (KvGsBaseVectorizeView::regenAbort), so one question answers
// both. Asked once a candidate, before the candidate is looked at.
bool KvSiSelectVisitor::pollAbort() {
  if (m_context && m_context->regenAbort())
    m_aborted = true;
  return m_aborted;
}

void KvSiSelectVisitor::visit(KvSiEntity* entity, bool whollyInside) {
  if (m_aborted || pollAbort())
    return;
  auto* node = static_cast<KvGsEntityNode*>(entity);
  if (node->hasFlag(KvGsNode::kHidden) || !node->underlyingDrawable())
    return;
  if (m_fence && m_fence->ownsQuery(m_query)) {
    KvGeExtents3d extents;
    if (node->extents(m_localViewportId, extents) && !m_fence->testNode(extents, KvGeContext::gTol.equalPoint()))
      return;
  }
  // The index tested the node's box against this query with this tolerance when it found the node: whollyInside
  // is the inside test of the box, which the index keeps as the node's extents in this view.
  if (m_isBox && whollyInside) {
    reportInside(*node);
    return;
  }
  selectNode(*node);
}

void KvSiSelectVisitor::reportInside(KvGsEntityNode& node) {
  KvGsBaseVectorizer& vectorizer = m_view.vectorizer();
  const KvGiDrawableDesc* current = vectorizer.currentDrawableDescMutable();
  if (current && current->parent) {
    // Inside a block only a crossing acts: the processor reports the node, which is then looked at no further
    // when the reactor is done with it.
    if (m_mode != static_cast<uint32_t>(VisitMode::kCrossing))
      return;
    KvGiLocalDrawableDesc local(vectorizer, node.id(), node.underlyingDrawable());
    m_processor.reportHit();
    if (!local.desc().has(KvGiSelectionState::kDone))
      selectNode(node);
    return;
  }
  if (!m_reactor)
    return;
  // A top-level entity wholly inside the box goes to the reactor by its descriptor alone (by its path first when
  // the reactor reports paths); a window reports thousands this way. The host's sink reads the class of each entity
  // it is given from the entity's object, which nothing of this pick has read: it is asked for now, so that it has
  // arrived when the sink gets to it.
  __builtin_prefetch(node.underlyingDrawable());
  KvGiLocalDrawableDesc local(vectorizer, node.id(), node.underlyingDrawable());
  uint32_t answer = 0;
  if (m_insideByPath) {
    const int32_t byPath = m_reactor->selectedPath(*vectorizer.currentGiPath(), vectorizer.giViewport());
    answer = byPath < 0 ? m_reactor->selectedDrawable(local.desc()) : static_cast<uint32_t>(byPath);
  } else {
    answer = m_reactor->selectedDrawable(local.desc());
  }
  if (answer & static_cast<uint32_t>(KvGsSelectionAnswer::kBreak))
    m_aborted = true;
}

// With the cache every node replays its recorded metafile, a block reference's holding the entities of its block
// with their markers. Without it the node is drawn through the view, except for the entities that a limited pick
// selects through their cached graphics.
void KvSiSelectVisitor::selectNode(KvGsEntityNode& node) {
  // An underlay left out of the pick is not tested at all. (The class is read from the database record, a cold
  // read per node, so only where the answer matters.)
  if (!m_underlaysAllowed && isUnderlayReference(node))
    return;
  bool stop = false;
  if (m_useCache)
    stop = m_view.pickEntityNode(node);
  else if (isBlockReference(node))
    stop = isArrayBlock(node) ? selectArrayBlock(node) : selectBlockReference(node);
  else if (isUnderlayReference(node))
    stop = selectUnderlayReference(node);
  else if (m_limited && selectsThroughEntityNode(node))
    stop = m_view.pickEntityNode(node);
  else
    stop = m_view.selectByDrawing(node.underlyingDrawable());
  if (stop)
    m_aborted = true;
}

bool KvSiSelectVisitor::selectsThroughEntityNode(const KvGsEntityNode& node) const {
  if (isCachedSelectionClass(node))
    return true;
  const KvGiDrawable* drawable = node.underlyingDrawable();
  if (isOverruled(drawable))
    return true;
  return m_reactor && m_reactor->customObjectQuery() && kvdbIsCustomObject(kvrxCast<KvDbObject>(drawable));
}

// A reference draws its block through the view with a local descriptor per level (the vectorizer's bracket of each
// nested drawable), so that the processor sees the whole path of what it hits and the reactor each level's
// transform. An array draws its block once per cell, each with the cell's transform.
bool KvSiSelectVisitor::selectBlockReference(KvGsEntityNode& node) {
  return m_view.selectByDrawing(node.underlyingDrawable());
}

bool KvSiSelectVisitor::selectArrayBlock(KvGsEntityNode& node) { return selectBlockReference(node); }

// An underlay is picked as a whole, as any entity is.
bool KvSiSelectVisitor::selectUnderlayReference(KvGsEntityNode& node) {
  return m_view.selectByDrawing(node.underlyingDrawable());
}

KvSiSpatialSelectVisitor::KvSiSpatialSelectVisitor(KvDbObjectIdArray& ids, bool whollyInside)
    : m_ids(ids), m_whollyInside(whollyInside) {
  // The ids the array holds already count as found, so that each id is appended once however many queries fill it.
  for (const KvDbObjectId& held : m_ids)
    m_known.insert(held.impl());
}

void KvSiSpatialSelectVisitor::visit(KvSiEntity* entity, bool whollyInside) {
  auto* node = static_cast<KvGsEntityNode*>(entity);
  if ((m_whollyInside && !whollyInside) || node->hasFlag(KvGsNode::kHidden) || !node->underlyingDrawable() ||
      !node->hasFlag(KvGsNode::kHasId) || !node->id())
    return;
  KvDbStub* stub = static_cast<KvDbStub*>(node->id());
  if (m_known.insert(stub).second)
    m_ids.push_back(KvDbObjectId(stub));
}

}  // namespace KVSS
