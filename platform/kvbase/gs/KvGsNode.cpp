/*
 * Caches the graphics of drawables per view: an entity node keeps a metafile and a box in view
 * slots, a container keeps entity nodes in order with a spatial index and a summary box per view,
 * and a layer node keeps traits. Setting or dropping an entity's graphics tells its container,
 * which counts the change and notes the first few. Index and summary catch up at their next use,
 * by the cheapest way the notes allow, up to a walk over the children. The change counters are
 * atomic, but appending, removing and building the index need the container to themselves.
 */
#include "kvbase/gs/KvGsNode.h"

#include <algorithm>
#include <bit>
#include <new>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/vectorize/KvGsBaseMaterialVectorizer.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizer.h"
#include "kvbase/si/KvSiSpatialIndex.h"
#include "kvbase/gs/KvRxThreadPoolService.h"

// Nodes are made by the million: the layouts stay as small as their fields allow.
static_assert(sizeof(KvGsNode) == 5 * sizeof(void*));
// On a 64-bit build the base's 40 bytes and the first slot's 64 already make 104, so a further
// field has to fit into padding or this fails.
static_assert(sizeof(KvGsEntityNode) <= 104);
// The line's marker takes a byte that the slot's alignment left free.
static_assert(sizeof(KvGsEntityNode::ViewSlot) == 64);
// The tag is put in with a bitwise or, which works only while the lowest bit of such an address is
// zero.
static_assert(alignof(KvGsNode) > 1 && alignof(KvGsBaseModel) > 1, "the owner word keeps a bit at the bottom");

// A node starts out owned directly by the model, with the low bit of the owner word clear.
KvGsNode::KvGsNode(KvGsBaseModel& model, const KvGiDrawable* drawable, Kind kind)
    : m_drawable(drawable), m_kind(static_cast<uint32_t>(kind)), m_owner(reinterpret_cast<uintptr_t>(&model)) {
  // Without a persistent drawable kHasId stays unset, so the flag tells whether m_id may be used.
  if (drawable && drawable->isPersistent()) {
    m_id = drawable->id();
    m_flags |= kHasId;
  }
  if (kind == Kind::kContainer)
    m_flags |= kContainer;
}

KvGsNode::~KvGsNode() = default;

// The owner word holds either the model's address or a container's address with the low bit set.
// The container is cast to KvGsNode first, so that the address stored is that of the base part.
// For null, model() is evaluated while the old word still stands, and the result then replaces it.
void KvGsNode::setOwnerContainer(KvGsContainerNode* container) {
  if (container)
    m_owner = reinterpret_cast<uintptr_t>(static_cast<KvGsNode*>(container)) | kOwnedByContainer;
  else
    m_owner = reinterpret_cast<uintptr_t>(&model());
}

void KvGsNode::setUnderlyingDrawable(const KvGiDrawable* drawable) {
  // The model finds a linked node by its drawable: it leaves the model's table under the old one and comes back
  // under the new one.
  KvGsBaseModel& owner = model();
  const KvGiDrawable* former = m_drawable.get();
  // If the table lists another node under this drawable, that entry is left alone and this node is
  // not inserted either.
  const bool listed = former && owner.m_nodes.find(former) == this;
  if (listed)
    owner.m_nodes.erase(former);
  m_drawable = drawable;
  if (listed && drawable)
    owner.m_nodes.insert(this);
}

KvGsEntityNode::KvGsEntityNode(KvGsBaseModel& model, const KvGiDrawable* drawable)
    : KvGsNode(model, drawable, Kind::kEntity) {}

// The views past the first live in a table of the model keyed by this node, so the model must
// still be there when an entity node is destroyed.
KvGsEntityNode::~KvGsEntityNode() {
  if (hasFlag(kHasMoreViews))
    model().dropMoreViews(this);
}

const KvGsEntityNode::MoreViews* KvGsEntityNode::moreViewsIfAny() const {
  return hasFlag(kHasMoreViews) ? model().moreViewsOf(this) : nullptr;
}

// Makes the record for further views on first demand. The flag is set after the model has made the
// entry, so a failed allocation leaves no flag that promises one.
KvGsEntityNode::MoreViews& KvGsEntityNode::moreViews() {
  if (MoreViews* more = moreViewsIfAny())
    return *more;
  MoreViews& made = model().addMoreViews(this);
  setFlag(kHasMoreViews, true);
  return made;
}

// Makes at least count slots and never takes any away. The first slot lies in the node itself, so
// a count of 3 asks for 2 in the further views, and a node drawn in one view needs no entry in the
// model.
void KvGsEntityNode::reserveSlots(uint32_t count) {
  if (count <= numSlots())
    return;
  if (count > 1)
    moreViews().slots.resize(count - 1);
  setFlag(kFirstSlotReserved, true);
}

// Notes the view for which the node answers when it is asked without one, as the spatial index
// does. View 0 needs no note while there is no record of further views, which spares such nodes
// the entry.
void KvGsEntityNode::setIndexedView(uint32_t localViewportId) {
  if (localViewportId != 0 || hasFlag(kHasMoreViews))
    moreViews().indexedView = localViewportId;
}

// Answers false when the vectorizer has no view.
bool KvGsEntityNode::select(KvGsBaseVectorizer& vectorizer) {
  KvGsBaseVectorizeView* view = vectorizer.view();
  return view && view->selectEntityNode(*this);
}

bool KvGsEntityNode::isValid(uint32_t localViewportId) const {
  // Only a reserved slot is ever made valid.
  if (localViewportId == 0)
    return m_firstSlot.valid;
  return localViewportId < numSlots() && slot(localViewportId).valid;
}

// Null has two meanings: the slot is not valid, or it is valid and the entity drew nothing. Only
// isValid tells them apart.
KvRxObject* KvGsEntityNode::metafile(uint32_t localViewportId) const {
  return isValid(localViewportId) ? slot(localViewportId).metafile.get() : nullptr;
}

// Finds whether a line runs along a diagonal of its box, so that the corner's number can stand for
// both ends. For a box from (0,0,0) to (4,2,0) and a line from (4,0,0) to (0,2,0), only x differs
// from the minimum, which gives corner 1.
int8_t KvGsEntityNode::lineCornerOf(const KvGeExtents3d& box, const KvGePoint3d (&ends)[2]) {
  if (!box.isValidExtents())
    return kNoLineCorner;
  const KvGePoint3d& low = box.minPoint();
  // Bit 0 stands for x, bit 1 for y and bit 2 for z; a set bit means that the line starts away
  // from the minimum on that axis.
  const int corner = (ends[0].x != low.x ? 1 : 0) | (ends[0].y != low.y ? 2 : 0) | (ends[0].z != low.z ? 4 : 0);
  // Bit for bit, so that the ends made from the corner are the very doubles that the line's record holds.
  const auto same = [](const KvGePoint3d& a, const KvGePoint3d& b) {
    // Comparing with == would take -0.0 for 0.0; their bits differ, so such a line gets no corner.
    return std::bit_cast<uint64_t>(a.x) == std::bit_cast<uint64_t>(b.x) &&
           std::bit_cast<uint64_t>(a.y) == std::bit_cast<uint64_t>(b.y) &&
           std::bit_cast<uint64_t>(a.z) == std::bit_cast<uint64_t>(b.z);
  };
  // Flipping all three bits gives the opposite corner: a line that starts at corner 1 has to end
  // at corner 6. This test also refuses ends that lie inside the box, which the bits above cannot
  // show.
  if (!same(ends[0], boxCorner(box, corner)) || !same(ends[1], boxCorner(box, corner ^ 7)))
    return kNoLineCorner;
  return static_cast<int8_t>(corner);
}

// Stores new graphics for one view and makes the slot valid, even when the metafile is null
// because nothing was drawn.
void KvGsEntityNode::setMetafile(uint32_t localViewportId, KvRxObjectPtr metafile, const KvGeExtents3d& extents,
                                 int8_t lineCorner, int8_t lineMarker) {
  reserveSlots(localViewportId + 1);
  // Taken only after the slots are reserved, since growing them may move those already there.
  ViewSlot& written = slot(localViewportId);
  // Read before the slot is overwritten: the container needs the former state to keep its count of
  // children without graphics right.
  const bool wasValid = written.valid;
  written.metafile = std::move(metafile);
  written.extents = extents;
  // The corner holds only together with a metafile, and the marker only together with a corner, so
  // clearing the first clears the rest.
  written.lineCorner = written.metafile ? lineCorner : kNoLineCorner;
  written.lineMarker = written.lineCorner != kNoLineCorner ? lineMarker : kNoLineMarker;
  written.valid = true;
  written.indexStale = true;
  setFlag(kNeedsRegen, false);
  // The container's extents in that view include the new ones at their next use.
  if (KvGsContainerNode* owner = container())
    owner->childChanged(localViewportId, this, wasValid);
}

// Answers false both for a slot that is not valid and for a valid one whose box is empty, and
// leaves the caller's box untouched then.
bool KvGsEntityNode::extents(uint32_t localViewportId, KvGeExtents3d& extents) const {
  if (!isValid(localViewportId) || !slot(localViewportId).extents.isValidExtents())
    return false;
  extents = slot(localViewportId).extents;
  return true;
}

bool KvGsEntityNode::extents(KvGeExtents3d& extents) const { return this->extents(indexedView(), extents); }

bool KvGsEntityNode::extentsAndLine(KvGeExtents3d& extents, int8_t& lineCorner) const {
  const uint32_t view = indexedView();
  // Set before any return, so that the caller never reads an old corner after a failure.
  lineCorner = kNoLineCorner;
  if (!this->extents(view, extents))
    return false;
  // A stale slot answers no extents above; a valid one without a metafile draws nothing that picks.
  const ViewSlot& held = slot(view);
  if (held.metafile)
    lineCorner = held.lineCorner;
  return true;
}

// Gives the place noted for the indexed view, or -1 when the node has no slot for it.
// setIndexedView must have named the right view before.
int KvGsEntityNode::indexPlace() const {
  const uint32_t view = indexedView();
  return view < numSlots() ? slot(view).indexPlace : -1;
}

void KvGsEntityNode::setIndexPlace(int place) {
  const uint32_t view = indexedView();
  if (view < numSlots())
    slot(view).indexPlace = place;
}

// Empties a slot but keeps its place in the index and marks it stale, so that the index can still
// find the item and take the change. With retired given, a metafile is moved there for the caller
// to release; otherwise the assignment below gives up this slot's reference.
void KvGsEntityNode::clearSlot(ViewSlot& slot, KvRxObjectPtr* retired) {
  const int32_t place = slot.indexPlace;
  if (retired && slot.metafile)
    *retired = std::move(slot.metafile);
  slot = ViewSlot{};
  slot.indexPlace = place;
  slot.indexStale = true;
}

// Each slot reports twice to the container: childDropped before it is cleared, while the box can
// still be read, and childChanged after. Both counters thus advance by one, even for a slot that
// was not valid, and the container can later tell drops from other changes by comparing the two.
void KvGsEntityNode::invalidate(uint32_t localViewportId) {
  // The slot forgets its graphics and keeps its place in the container's index, which takes the change later.
  KvGsContainerNode* owner = container();
  auto drop = [this, owner](uint32_t i) {
    ViewSlot& dropped = slot(i);
    const bool wasValid = dropped.valid;
    if (owner)
      owner->childDropped(i, this, dropped.valid ? dropped.extents : KvGeExtents3d(), dropped.valid);
    if (dropped.metafile) {
      KvGsBaseModel& cache = model();
      // While the model is retiring, the metafile is handed to it instead of being released by
      // clearSlot.
      if (cache.isRetiring())
        cache.retire(std::move(dropped.metafile));
    }
    clearSlot(dropped, nullptr);
    if (owner)
      owner->childChanged(i, this, wasValid);
  };
  const uint32_t slots = numSlots();
  if (localViewportId == kAllViews) {
    for (uint32_t i = 0; i < slots; ++i)
      drop(i);
  } else if (localViewportId < slots) {
    drop(localViewportId);
  }
}

namespace {

// Dropping the children of a large container is shared among the workers in parts of at least this many children,
// at most kDropPartsPerWorker of them for each worker, so that a worker slowed by another process holds up little.
constexpr size_t kShortestDropPart = 8192;
constexpr size_t kDropPartsPerWorker = 4;

// The six sides of a box: its minimum in x, y and z, then its maximum.
double sideOf(const KvGeExtents3d& box, int side) {
  // Side 4, for example, is the maximum corner (4 is not below 3) on axis 1, hence the largest y.
  const KvGePoint3d& corner = side < 3 ? box.minPoint() : box.maxPoint();
  const int axis = side % 3;
  return axis == 0 ? corner.x : axis == 1 ? corner.y : corner.z;
}

// Adds a box to a union and counts, for each side of the union, how many of the boxes added reach it.
void addReaching(KvGeExtents3d& all, int32_t reach[6], const KvGeExtents3d& box) {
  if (!box.isValidExtents())
    return;
  // The first valid box is the union, so it alone reaches all six sides.
  if (!all.isValidExtents()) {
    all = box;
    std::fill(reach, reach + 6, 1);
    return;
  }
  for (int side = 0; side < 6; ++side) {
    const double value = sideOf(box, side), edge = sideOf(all, side);
    // A box that goes beyond a side becomes the only one to reach it, and an equal one joins the
    // count. With a largest x of 5 reached by two boxes, a box up to 5 makes it 3, one up to 7
    // makes it 1, and one up to 4 changes nothing.
    if (side < 3 ? value < edge : value > edge)
      reach[side] = 1;
    else if (value == edge)
      ++reach[side];
  }
  // The box is added last, since the comparisons above need the union as it was.
  all.addExt(box);
}

}  // namespace

KvGsContainerNode::KvGsContainerNode(KvGsBaseModel& model, const KvGiDrawable* drawable)
    : KvGsNode(model, drawable, Kind::kContainer) {}

// Children leave before the container goes, so that no owner word still points to it.
KvGsContainerNode::~KvGsContainerNode() { clearChildren(); }

// Accepts null and answers null for it, as for a node of another kind.
KvGsContainerNode* KvGsContainerNode::cast(KvGsNode* node) {
  return node && node->kind() == Kind::kContainer ? static_cast<KvGsContainerNode*>(node) : nullptr;
}

// Searches onwards from the node's own place and passes over the gaps that removed children left.
// Answers null after the last child and for a node outside a container.
KvGsEntityNode* KvGsEntityNode::nextEntity() const {
  const KvGsContainerNode* owner = container();
  if (!owner)
    return nullptr;
  const std::vector<KvGsEntityNode*>& children = owner->m_children;
  for (size_t i = size_t{m_place} + 1; i < children.size(); ++i)
    if (children[i])
      return children[i];
  return nullptr;
}

KvGsEntityNode* KvGsEntityNode::previousEntity() const {
  const KvGsContainerNode* owner = container();
  if (!owner)
    return nullptr;
  const std::vector<KvGsEntityNode*>& children = owner->m_children;
  // The test comes before the decrement takes effect in the body, so the search starts one below
  // m_place and ends after index 0 without wrapping.
  for (size_t i = m_place; i-- > 0;)
    if (children[i])
      return children[i];
  return nullptr;
}

KvGsEntityNode* KvGsContainerNode::firstEntityNode() const {
  for (KvGsEntityNode* node : m_children)
    if (node)
      return node;
  return nullptr;
}

// Puts a node at the end, taking it from its former container or from the model's list.
void KvGsContainerNode::append(KvGsEntityNode* node) {
  // A child that is here already goes to the end: it leaves first, so that the room and the limit are counted
  // without it, and nothing can fail after it has left.
  if (node->container() == this)
    remove(node);
  // Gaps count against the limit too, so they are closed before the container is declared full.
  if (m_children.size() >= kMaxPlace)
    closeGaps();
  if (m_children.size() >= kMaxPlace)
    throw std::bad_alloc();
  // Memory is obtained while the node still belongs to its former owner: if that fails nothing has
  // changed, and push_back below needs no allocation. Capacity goes from 8 to 16 to 32, so
  // appending many children stays cheap.
  if (m_children.size() == m_children.capacity())
    m_children.reserve(std::max<size_t>(8, m_children.size() * 2));
  // unlinkChild rather than remove: the node goes straight to its new container and not by way of
  // the model's loose entities.
  if (KvGsContainerNode* former = node->container())
    former->unlinkChild(node);
  else
    model().takeOutOfList(node, KvGsBaseModel::kEntityNodes);
  node->setOwnerContainer(this);
  node->m_place = static_cast<uint32_t>(m_children.size());
  m_children.push_back(node);
  ++m_count;
  // Tells summarizeRecorded that a change mark taken earlier describes another set of children.
  ++m_membership;
  for (uint32_t i = 0; i < m_views.size(); ++i)
    setRealExtDirty(i);
}

// Takes a child out and gives it back to the model if the model owns it; any other node is only
// unlinked. A node of another container is ignored.
void KvGsContainerNode::remove(KvGsEntityNode* node) {
  if (node->container() != this)
    return;
  if (!node->hasFlag(KvGsEntityNode::kOwnedByModel)) {
    unlinkChild(node);
    return;
  }
  KvGsBaseModel& owner = model();
  // Room is made before the node leaves, so that a failure here finds it still among the children.
  owner.reserveLooseEntity();
  unlinkChild(node);
  owner.addLooseEntity(node);
}

// Leaves a null at the child's place, so that the other children keep their m_place and nothing
// has to be shifted.
void KvGsContainerNode::unlinkChild(KvGsEntityNode* node) {
  if (node->container() != this)
    return;
  m_children[node->m_place] = nullptr;
  ++m_gaps;
  // The last entry is thereby never null, on which clearChildren relies. Older gaps that come to
  // lie at the end go as well, each taken off the count.
  while (!m_children.empty() && !m_children.back()) {
    m_children.pop_back();
    --m_gaps;
  }
  // Closing waits until more than half the entries are gaps: with 10 entries, 5 gaps stay and a
  // sixth closes them all. The cost of a walk is so spread over many removals.
  if (m_gaps > m_children.size() / 2)
    closeGaps();
  node->setOwnerContainer(nullptr);
  --m_count;
  ++m_membership;
  // The list holds plain pointers, so a node that leaves must not stay in it.
  if (!m_highlighted.empty())
    m_highlighted.erase(std::remove(m_highlighted.begin(), m_highlighted.end(), node), m_highlighted.end());
  // The indexes refer to the node: they are rebuilt from the children at their next use.
  for (ViewData& view : m_views) {
    view.index.reset();
    view.dirty = true;
    ++view.erased;
    // The notes of dropped children and of those without graphics hold pointers to nodes;
    // resetting their flag and count keeps a node that has left from being read through them.
    view.summaryKnown = false;
    view.staleMetKept = false;
    view.droppedCount.store(0, std::memory_order_relaxed);
  }
}

// Moves the children down in place and keeps their order; the write position never passes the read
// position. From A, gap, C the result is A, C, with C's m_place going from 2 to 1.
void KvGsContainerNode::closeGaps() {
  size_t kept = 0;
  for (KvGsEntityNode* node : m_children) {
    if (!node)
      continue;
    node->m_place = static_cast<uint32_t>(kept);
    m_children[kept++] = node;
  }
  m_children.resize(kept);
  m_gaps = 0;
}

// Gives the children without gaps, so callers need no null test. Closing gaps changes m_place of
// the children, and the reference shows later appends and removals.
const std::vector<KvGsEntityNode*>& KvGsContainerNode::childArray() {
  if (m_gaps > 0)
    closeGaps();
  return m_children;
}

void KvGsContainerNode::clearChildren() {
  // The last child goes first, so that no gaps open on the way.
  while (!m_children.empty())
    remove(m_children.back());
}

KvGsContainerNode::ViewData::ViewData() = default;
// Atomics cannot be moved, so their values are loaded and stored anew when m_views grows. No
// thread may be counting changes at that time.
KvGsContainerNode::ViewData::ViewData(ViewData&& other) noexcept
    : index(std::move(other.index)),
      dirty(other.dirty),
      erased(other.erased),
      stale(other.stale),
      changes(other.changes.load()),
      moved(std::move(other.moved)),
      summaryExtents(other.summaryExtents),
      summaryStale(other.summaryStale),
      summaryChanges(other.summaryChanges),
      summaryKnown(other.summaryKnown),
      summaryReachKnown(other.summaryReachKnown),
      droppedCount(other.droppedCount.load()),
      staleMetKept(other.staleMetKept) {
  std::copy(std::begin(other.dropped), std::end(other.dropped), std::begin(dropped));
  std::copy(std::begin(other.staleMet), std::end(other.staleMet), std::begin(staleMet));
  std::copy(std::begin(other.summaryReach), std::end(other.summaryReach), std::begin(summaryReach));
}
// The pointer to the index needs the complete KvSiSpatialIndex to delete it, which is included
// here.
KvGsContainerNode::ViewData::~ViewData() = default;

// Creates the data of a view on demand. Growing m_views may move the others, so a reference from
// an earlier call must not be kept across this one. Methods that compare with m_views.size()
// instead create nothing.
KvGsContainerNode::ViewData& KvGsContainerNode::viewData(uint32_t localViewportId) {
  if (m_views.size() <= localViewportId)
    m_views.resize(localViewportId + 1);
  return m_views[localViewportId];
}

void KvGsContainerNode::setRealExtDirty(uint32_t localViewportId) {
  if (localViewportId < m_views.size()) {
    m_views[localViewportId].dirty = true;
    m_views[localViewportId].summaryKnown = false;
    m_views[localViewportId].staleMetKept = false;
    m_views[localViewportId].droppedCount.store(0, std::memory_order_relaxed);
  }
}

// fetch_add gives each caller a place of its own, so that children changing on different threads
// do not write to the same entry. Past kDroppedKept only the count goes on, which tells readers
// that the list is incomplete.
void KvGsContainerNode::childChanged(uint32_t localViewportId, KvGsEntityNode* node, bool wasValid) {
  if (localViewportId >= m_views.size())
    return;
  ViewData& view = m_views[localViewportId];
  const uint32_t place = view.changes.fetch_add(1, std::memory_order_relaxed);
  if (place < kDroppedKept)
    view.changed[place] = ViewData::ChangedChild{node, wasValid};
}

void KvGsContainerNode::childDropped(uint32_t localViewportId, KvGsEntityNode* node, const KvGeExtents3d& extents,
                                     bool wasValid) {
  if (localViewportId >= m_views.size())
    return;
  ViewData& view = m_views[localViewportId];
  const uint32_t place = view.droppedCount.fetch_add(1, std::memory_order_relaxed);
  if (place < kDroppedKept)
    view.dropped[place] = DroppedChild{node, extents, wasValid};
}

// Answers only if the summary found no child without graphics and every change since then was a
// drop that was noted. With 5 changes at the summary, 8 now and 3 drops the answer is true; one
// setMetafile besides makes it 9, and 4 does not equal 3.
bool KvGsContainerNode::droppedSinceSummary(uint32_t localViewportId, std::vector<DroppedChild>& dropped,
                                            KvGeExtents3d& summary) const {
  if (localViewportId >= m_views.size())
    return false;
  const ViewData& view = m_views[localViewportId];
  const uint32_t count = view.droppedCount.load(std::memory_order_relaxed);
  if (!view.summaryKnown || view.summaryStale != 0 || count == 0 || count > kDroppedKept ||
      view.changes.load(std::memory_order_relaxed) - view.summaryChanges != count)
    return false;
  dropped.assign(std::begin(view.dropped), std::begin(view.dropped) + count);
  summary = view.summaryExtents;
  return true;
}

// Gives the children without graphics that the summary met, provided nothing has changed since.
// staleMetKept implies that they fitted into the list, so the copy below stays inside it.
bool KvGsContainerNode::staleSinceSummary(uint32_t localViewportId, std::vector<KvGsEntityNode*>& stale,
                                          KvGeExtents3d& summary) const {
  if (localViewportId >= m_views.size())
    return false;
  const ViewData& view = m_views[localViewportId];
  if (!view.summaryKnown || !view.staleMetKept || view.summaryStale <= 0 ||
      view.summaryChanges != view.changes.load(std::memory_order_relaxed))
    return false;
  stale.assign(std::begin(view.staleMet), std::begin(view.staleMet) + view.summaryStale);
  summary = view.summaryExtents;
  return true;
}

// Brings the index of a view up to date and returns it, or null when no child has extents.
// Depending on the changes it rebuilds the index, refreshes the children whose boxes moved, takes
// the noted changes, or walks all children for stale slots.
KvSiSpatialIndex* KvGsContainerNode::spatialIndex(uint32_t localViewportId) {
  ViewData& view = viewData(localViewportId);
  const uint32_t changes = view.changes.load(std::memory_order_relaxed);
  // The index refuses this many changes one by one, but many of the changed children may have kept
  // their boxes; refreshMovedChildren finds out before a rebuild is chosen.
  const bool walked = !view.dirty && view.index && changes > 0 && !view.index->takesChanges(changes);
  if (view.dirty || !view.index || (walked && !refreshMovedChildren(localViewportId))) {
    if (!view.index)
      view.index = std::make_unique<KvSiSpatialIndex>();
    view.index->clear();
    view.stale = 0;
    view.erased = 0;
    for (KvGsEntityNode* node : m_children) {
      if (!node)
        continue;
      // Must come before the index touches the node, since the index asks for the box without
      // naming a view.
      node->setIndexedView(localViewportId);
      if (localViewportId < node->numSlots())
        node->slot(localViewportId).indexStale = false;
      if (!node->isValid(localViewportId))
        ++view.stale;
      // Children without extents are held too: the index leaves them out until they have some.
      view.index->insert(node);
    }
    view.index->setDirty();
  } else if (walked) {
    // refreshMovedChildren took them all.
  } else if (changes <= kDroppedKept) {
    // The few children changed since the index last looked are all it has to take, each once; the count of those
    // without graphics moves by what each was then and is now.
    for (uint32_t k = 0; k < changes; ++k) {
      const ViewData::ChangedChild& child = view.changed[k];
      KvGsEntityNode* node = child.node;
      // Only the first note of a child counts, as it holds the state at the index's last look. A
      // valid child that was dropped and drawn again is noted as valid, then as not valid; using
      // the first gives no change in the count.
      if (!node || node->container() != this ||
          std::any_of(view.changed, view.changed + k, [node](const auto& earlier) { return earlier.node == node; }))
        continue;
      node->setIndexedView(localViewportId);
      // A child that lost its graphics adds 1 - 0 = 1, one that gained them adds 0 - 1 = -1, and
      // one that is as before adds 0.
      view.stale += (node->isValid(localViewportId) ? 0 : 1) - (child.wasValid ? 0 : 1);
      if (localViewportId >= node->numSlots() || !node->slot(localViewportId).indexStale)
        continue;
      node->slot(localViewportId).indexStale = false;
      view.index->refresh(node);
    }
  } else {
    view.stale = 0;
    for (KvGsEntityNode* node : m_children) {
      if (!node)
        continue;
      node->setIndexedView(localViewportId);
      if (!node->isValid(localViewportId))
        ++view.stale;
      if (localViewportId >= node->numSlots() || !node->slot(localViewportId).indexStale)
        continue;
      node->slot(localViewportId).indexStale = false;
      view.index->refresh(node);
    }
  }
  // The index reads its entities' boxes now, while they answer for this view.
  KvGeExtents3d indexed;
  const bool hasExtents = view.index->extents(indexed);
  view.dirty = false;
  // All changes are taken, so counting starts again and the summary's mark goes to 0 with it. A
  // change recorded during this method would be lost here, so none may happen meanwhile.
  view.changes.store(0, std::memory_order_relaxed);
  view.summaryExtents = hasExtents ? indexed : KvGeExtents3d();
  view.summaryStale = view.stale;
  view.summaryChanges = 0;
  view.summaryKnown = true;
  // The index yields the union but not how many boxes reach each side, so summarizeDrops cannot
  // build on this summary.
  view.summaryReachKnown = false;
  view.staleMetKept = false;
  view.droppedCount.store(0, std::memory_order_relaxed);
  return hasExtents ? view.index.get() : nullptr;
}

// Walks all children but refreshes only those whose boxes differ from what the index holds. False
// means that the index takes no changes or that too many boxes moved, and the caller then
// rebuilds.
bool KvGsContainerNode::refreshMovedChildren(uint32_t localViewportId) {
  ViewData& view = m_views[localViewportId];
  KvSiSpatialIndex& index = *view.index;
  if (!index.takesChanges(0))
    return false;
  const size_t room = index.changesTaken();
  std::vector<KvGsEntityNode*>& moved = view.moved;
  moved.clear();
  int stale = 0;
  // Asks for the node kNodeAhead children ahead, for the slots of the one kSlotsAhead ahead, whose node has arrived
  // by now, and for where the index keeps the one kPlaceAhead ahead, whose slot has arrived.
  constexpr size_t kNodeAhead = 16, kSlotsAhead = 8, kPlaceAhead = 4;
  const size_t count = m_children.size();
  // The prefetched place is read from m_firstSlot, which belongs to view 0; for other views it
  // would be of no use.
  const bool firstView = localViewportId == 0;
  for (size_t i = 0; i < count; ++i) {
    if (i + kNodeAhead < count && m_children[i + kNodeAhead])
      __builtin_prefetch(m_children[i + kNodeAhead]);
    if (firstView && i + kSlotsAhead < count && m_children[i + kSlotsAhead])
      m_children[i + kSlotsAhead]->prefetchSlots();
    if (firstView && i + kPlaceAhead < count && m_children[i + kPlaceAhead] &&
        m_children[i + kPlaceAhead]->numSlots() > 0)
      index.prefetchPlace(m_children[i + kPlaceAhead]->m_firstSlot.indexPlace);
    KvGsEntityNode* node = m_children[i];
    if (!node)
      continue;
    node->setIndexedView(localViewportId);
    if (!node->isValid(localViewportId))
      ++stale;
    if (localViewportId >= node->numSlots() || !node->slot(localViewportId).indexStale)
      continue;
    // A walk that gives up leaves the build from the children to read every child again.
    node->slot(localViewportId).indexStale = false;
    // A child drawn again with the same box leaves the index as it is and takes up none of the
    // room.
    if (index.holdsBoxOf(node))
      continue;
    // With room for 100 changes, the 101st moved child ends the walk. The index has not been
    // touched by then.
    if (moved.size() == room)
      return false;
    moved.push_back(node);
  }
  // Only the children whose boxes moved change the index; the others' items stay where the tree holds them.
  for (KvGsEntityNode* node : moved)
    index.refresh(node);
  // Keeps the memory for the next walk but no pointers to nodes.
  moved.clear();
  view.stale = stale;
  return true;
}

// Finds the union of the children's boxes and the number of children without graphics, without
// needing the index. A summary that still holds is returned at once, one followed only by drops is
// adjusted if possible, and otherwise all children are walked.
const KvGsContainerNode::ViewData& KvGsContainerNode::summary(uint32_t localViewportId) {
  ViewData& view = viewData(localViewportId);
  // Read before the walk: a child that changes during it makes the summary fail at its next use.
  const uint32_t changes = view.changes.load(std::memory_order_relaxed);
  if (view.summaryKnown && view.summaryChanges == changes)
    return view;
  if (summarizeDrops(view, changes))
    return view;
  KvGeExtents3d all;
  int32_t reach[6] = {};
  int stale = 0;
  const std::vector<KvGsEntityNode*>& children = childArray();
  // Asks for a node sixteen ahead and for the slots of the one eight ahead, whose node has arrived by now.
  for (size_t i = 0; i < children.size(); ++i) {
    if (i + 16 < children.size())
      __builtin_prefetch(children[i + 16]);
    if (i + 8 < children.size())
      children[i + 8]->prefetchSlots();
    KvGsEntityNode* node = children[i];
    KvGeExtents3d box;
    if (node->extents(localViewportId, box))
      addReaching(all, reach, box);
    // Every child without graphics is counted, but only the first kDroppedKept are listed. A valid
    // child with an empty box is not among them.
    if (!node->isValid(localViewportId) && ++stale <= int(kDroppedKept))
      view.staleMet[stale - 1] = node;
  }
  view.summaryExtents = all;
  view.summaryStale = stale;
  // The change counter is not reset as in spatialIndex, because the index has yet to take these
  // changes; the summary only notes how far it has seen.
  view.summaryChanges = changes;
  view.summaryKnown = true;
  view.summaryReachKnown = true;
  std::copy(reach, reach + 6, view.summaryReach);
  view.staleMetKept = stale <= int(kDroppedKept);
  view.droppedCount.store(0, std::memory_order_relaxed);
  return view;
}

// Writes the summary that a walk would find once no child has graphics in the view: an empty box,
// no side reached and every child stale. Call it only in that state and after the drops are
// counted, since it notes the current number of changes.
void KvGsContainerNode::allChildrenDropped(uint32_t localViewportId) {
  if (localViewportId >= m_views.size())
    return;
  ViewData& view = m_views[localViewportId];
  view.summaryExtents = KvGeExtents3d();
  view.summaryStale = m_count;
  view.summaryChanges = view.changes.load(std::memory_order_relaxed);
  view.summaryKnown = true;
  view.summaryReachKnown = true;
  std::fill(std::begin(view.summaryReach), std::end(view.summaryReach), 0);
  view.staleMetKept = m_count <= int(kDroppedKept);
  // The list has room only under this condition, so it is filled only then.
  if (view.staleMetKept) {
    int met = 0;
    forEachChild([&view, &met](KvGsEntityNode* node) { view.staleMet[met++] = node; });
  }
  view.droppedCount.store(0, std::memory_order_relaxed);
}

// Drops the graphics of all children in one view and appends their metafiles to retired, if given.
// The work is shared only if there are metafiles to collect and enough children.
void KvGsContainerNode::dropAllChildren(uint32_t localViewportId, std::vector<KvRxObjectPtr>* retired,
                                        unsigned workers) {
  // For 8 workers and 100000 children, the smaller of 32 and 12 gives 12 parts, each of 8334
  // children except the last, which ends at 100000.
  const size_t children = m_children.size();
  const size_t parts =
      retired && workers > 1 ? std::min(size_t{workers} * kDropPartsPerWorker, children / kShortestDropPart) : 1;
  const size_t first = retired ? retired->size() : 0;
  if (parts < 2) {
    DropTally tally;
    // dropChildren writes through a plain pointer, so there is one place for every child
    // beforehand; the unused rest is cut off after it.
    if (retired)
      retired->resize(first + children);
    const size_t taken = dropChildren(0, children, localViewportId, tally, retired ? retired->data() + first : nullptr);
    if (retired)
      retired->resize(first + taken);
    addDrops(localViewportId, tally);
    allChildrenDropped(localViewportId);
    return;
  }
  // Each part writes its metafiles from the place of its first child on; the gaps that children without one leave
  // are closed afterwards, so that the metafiles follow each other in drawing order as one walk would retire them.
  retired->resize(first + children);
  const size_t partLength = (children + parts - 1) / parts;
  std::vector<DropTally> tallies(parts);
  std::vector<size_t> taken(parts, 0);
  KvRxObjectPtr* room = retired->data() + first;
  // Parts share nothing they write: each has its own children, its own tally and its own stretch
  // of room. The view's counters are therefore updated only after all parts have ended.
  kvrxEnsureThreadPoolService()->parallelFor(static_cast<unsigned>(parts), workers, [&](unsigned part) {
    const size_t begin = std::min(children, part * partLength);
    const size_t end = std::min(children, begin + partLength);
    taken[part] = dropChildren(begin, end, localViewportId, tallies[part], room + begin);
  });
  size_t kept = 0;
  for (size_t part = 0; part < parts; ++part) {
    const size_t begin = std::min(children, part * partLength);
    // If the first part took 8000 metafiles from 8334 children, the second part's move from place
    // 8334 down to 8000. The target lies before the source, so moving forwards is right even where
    // they overlap.
    if (kept != begin)
      std::move(room + begin, room + begin + taken[part], room + kept);
    kept += taken[part];
    addDrops(localViewportId, tallies[part]);
  }
  retired->resize(first + kept);
  allChildrenDropped(localViewportId);
}

// Clears the slots of the children from begin up to end and packs their metafiles from retired on,
// returning how many there were. Runs on several threads at once, so it notes drops in the
// caller's tally and not in the view.
size_t KvGsContainerNode::dropChildren(size_t begin, size_t end, uint32_t localViewportId, DropTally& tally,
                                       KvRxObjectPtr* retired) {
  const bool counted = localViewportId < m_views.size();
  size_t taken = 0;
  for (size_t i = begin; i < end; ++i) {
    KvGsEntityNode* node = m_children[i];
    // A child without a slot for this view has nothing to drop and is not counted as a change.
    if (!node || localViewportId >= node->numSlots())
      continue;
    KvGsEntityNode::ViewSlot& slot = node->slot(localViewportId);
    const bool wasValid = slot.valid;
    if (counted) {
      if (tally.count < kDroppedKept) {
        tally.dropped[tally.count] = DroppedChild{node, wasValid ? slot.extents : KvGeExtents3d(), wasValid};
        tally.changed[tally.count] = ViewData::ChangedChild{node, wasValid};
      }
      ++tally.count;
    }
    const bool retires = retired && slot.metafile;
    KvGsEntityNode::clearSlot(slot, retires ? retired + taken : nullptr);
    taken += retires ? 1 : 0;
  }
  return taken;
}

// Appends one part's notes behind those already there: with 2 drops noted and 3 in the tally, they
// go to places 2 to 4 and the count becomes 5. Plain loads and stores suffice because no other
// thread counts at this point.
void KvGsContainerNode::addDrops(uint32_t localViewportId, const DropTally& tally) {
  if (localViewportId >= m_views.size() || tally.count == 0)
    return;
  ViewData& view = m_views[localViewportId];
  const uint32_t dropped = view.droppedCount.load(std::memory_order_relaxed);
  const uint32_t changes = view.changes.load(std::memory_order_relaxed);
  for (uint32_t k = 0; k < std::min(tally.count, kDroppedKept); ++k) {
    if (dropped + k < kDroppedKept)
      view.dropped[dropped + k] = tally.dropped[k];
    if (changes + k < kDroppedKept)
      view.changed[changes + k] = tally.changed[k];
  }
  view.droppedCount.store(dropped + tally.count, std::memory_order_relaxed);
  view.changes.store(changes + tally.count, std::memory_order_relaxed);
}

// Carries the summary over a few drops without a walk. The union stands as long as another box
// still reaches each side that a dropped box reached; if three boxes reach the largest x and one
// goes, two still hold it. When a side loses its last box it may shrink, and the answer is false.
bool KvGsContainerNode::summarizeDrops(ViewData& view, uint32_t changes) {
  const uint32_t count = view.droppedCount.load(std::memory_order_relaxed);
  if (!view.summaryKnown || !view.summaryReachKnown || count == 0 || count > kDroppedKept ||
      changes - view.summaryChanges != count)
    return false;
  // Worked on as a copy, so that a refusal halfway leaves the view's counts whole for the summary
  // they belong to.
  int32_t reach[6];
  std::copy(std::begin(view.summaryReach), std::end(view.summaryReach), reach);
  // The list of children without graphics stays known when it was (none counts as known) and stays short.
  bool metKept = view.staleMetKept || view.summaryStale == 0;
  int stale = view.summaryStale;
  for (uint32_t i = 0; i < count; ++i) {
    const DroppedChild& child = view.dropped[i];
    if (child.extents.isValidExtents()) {
      for (int side = 0; side < 6; ++side)
        if (sideOf(child.extents, side) == sideOf(view.summaryExtents, side) && --reach[side] == 0)
          return false;
    }
    // Such a child was already counted as having no graphics, so dropping it twice adds only one.
    if (!child.wasValid)
      continue;
    if (++stale > int(kDroppedKept))
      metKept = false;
    else if (metKept)
      view.staleMet[stale - 1] = child.node;
  }
  // Only slots past the old count were written, so a refusal above left the list as it was.
  std::copy(reach, reach + 6, view.summaryReach);
  view.summaryStale = stale;
  view.summaryChanges = changes;
  view.staleMetKept = metKept;
  view.droppedCount.store(0, std::memory_order_relaxed);
  return true;
}

// Leaves the caller's box untouched and answers false when no child has extents in the view.
bool KvGsContainerNode::realExtents(uint32_t localViewportId, KvGeExtents3d& extents) {
  const ViewData& view = summary(localViewportId);
  if (!view.summaryExtents.isValidExtents())
    return false;
  extents = view.summaryExtents;
  return true;
}

// Tells whether the changes waiting and as many more could be refreshed in the index one by one.
// The sum is formed in size_t so that it cannot wrap at 32 bits on a 64-bit build.
bool KvGsContainerNode::indexTakesChanges(uint32_t localViewportId, uint32_t more) const {
  if (localViewportId >= m_views.size())
    return false;
  const ViewData& view = m_views[localViewportId];
  return view.index && !view.dirty &&
         view.index->takesChanges(size_t{view.changes.load(std::memory_order_relaxed)} + more);
}

// Updates the index first, since the stale count is right only after that; this may cost a whole
// build. knownAllValid answers from the summary alone.
bool KvGsContainerNode::allChildrenValid(uint32_t localViewportId) {
  spatialIndex(localViewportId);
  return viewData(localViewportId).stale == 0;
}

// Counts the removals since the index was last built from the children, which sets the count to 0.
uint32_t KvGsContainerNode::numberOfChildrenErased(uint32_t localViewportId) const {
  return localViewportId < m_views.size() ? m_views[localViewportId].erased : 0;
}

// False may only mean that it is not known: no walk is made to find out.
bool KvGsContainerNode::knownAllValid(uint32_t localViewportId) const {
  if (localViewportId >= m_views.size())
    return false;
  const ViewData& view = m_views[localViewportId];
  return view.summaryKnown && view.summaryStale == 0 &&
         view.summaryChanges == view.changes.load(std::memory_order_relaxed);
}

// Taken before an update and handed to summarizeRecorded after it, which compares both numbers to
// see whether anything else happened meanwhile.
KvGsContainerNode::ChangeMark KvGsContainerNode::changeMark(uint32_t localViewportId) const {
  ChangeMark mark;
  mark.membership = m_membership;
  if (localViewportId < m_views.size())
    mark.changes = m_views[localViewportId].changes.load(std::memory_order_relaxed);
  return mark;
}

// Takes over the extents that an update worked out, sparing the next walk. The caller vouches that
// every child now has graphics in the view, as the stale count is set to 0 unchecked.
void KvGsContainerNode::summarizeRecorded(uint32_t localViewportId, const KvGeExtents3d& extents, ChangeMark before,
                                          uint32_t recorded, std::span<KvGsEntityNode* const> recordedNodes) {
  if (localViewportId >= m_views.size() || m_membership != before.membership)
    return;
  ViewData& view = m_views[localViewportId];
  const uint32_t changes = view.changes.load(std::memory_order_relaxed);
  // With 4 changes before and 3 children recorded, the counter must stand at 7; any other number
  // means that other changes came in, and the old summary is left as it is.
  if (changes != before.changes + recorded)
    return;
  // The summary that stood when the update looked, with the recorded boxes added, is the new one: its counts then
  // carry over. Only a few recorded children are read again for them, on the updating thread; after a larger update
  // the next use of the extents counts them by its walk.
  bool reachKnown = view.summaryKnown && view.summaryReachKnown && view.summaryChanges == before.changes &&
                    recordedNodes.size() == recorded && recorded <= kDroppedKept;
  if (reachKnown) {
    KvGeExtents3d all = view.summaryExtents;
    for (const KvGsEntityNode* node : recordedNodes) {
      KvGeExtents3d box;
      if (node->extents(localViewportId, box))
        addReaching(all, view.summaryReach, box);
    }
    // The counts were altered in place, so they are usable only if the sum of the boxes is exactly
    // the caller's box. Otherwise they are marked unknown, and summarizeDrops leaves the work to a
    // walk.
    reachKnown = all.isEqualTo(extents, KvGeTol(0.0, 0.0));
  }
  view.summaryReachKnown = reachKnown;
  view.summaryExtents = extents;
  view.summaryStale = 0;
  view.summaryChanges = changes;
  view.summaryKnown = true;
  view.staleMetKept = false;
  view.droppedCount.store(0, std::memory_order_relaxed);
}

// Joined anew at each call from the highlighted children, which are usually few; nothing is kept
// that a change would have to reset.
bool KvGsContainerNode::getHLEntityExtents(uint32_t localViewportId, KvGeExtents3d& extents) const {
  KvGeExtents3d all;
  for (const KvGsEntityNode* node : m_highlighted) {
    KvGeExtents3d box;
    if (node->extents(localViewportId, box))
      all.addExt(box);
  }
  if (!all.isValidExtents())
    return false;
  extents = all;
  return true;
}

// Switching a node on twice lists it once, and switching off one that is not listed does nothing.
void KvGsContainerNode::setHighlighted(KvGsEntityNode* node, bool on) {
  auto it = std::find(m_highlighted.begin(), m_highlighted.end(), node);
  if (on && it == m_highlighted.end())
    m_highlighted.push_back(node);
  else if (!on && it != m_highlighted.end())
    m_highlighted.erase(it);
}

// Goes through each child's own invalidate, so that every drop is reported back to this container
// and its summary and index learn of it.
void KvGsContainerNode::invalidate(uint32_t localViewportId) {
  m_childrenUpToDate = false;
  for (KvGsEntityNode* node : m_children)
    if (node)
      node->invalidate(localViewportId);
}

KvGsLayerNode::KvGsLayerNode(KvGsBaseModel& model, const KvGiDrawable* layer) : KvGsNode(model, layer, Kind::kLayer) {}

// Ignores a slot that does not exist, so reserveLayerTraits has to come first for the further
// views.
void KvGsLayerNode::setLayerTraits(uint32_t slot, const KvGiLayerTraits& traits) {
  if (slot >= m_slots.size())
    return;
  m_slots[slot].traits = traits;
  m_slots[slot].valid = true;
}

void KvGsLayerNode::reserveLayerTraits(uint32_t localViewportId) {
  if (localViewportId == kAllViews)
    return;
  if (localViewportId >= m_slots.size())
    m_slots.resize(size_t{localViewportId} + 1);
  setFlag(kPerViewportTraits, true);
}

// Marks traits as not valid but keeps the slots, which setLayerTraits can fill again.
void KvGsLayerNode::invalidate(uint32_t localViewportId) {
  if (localViewportId == kAllViews) {
    for (Slot& slot : m_slots)
      slot.valid = false;
    return;
  }
  if (localViewportId < m_slots.size())
    m_slots[localViewportId].valid = false;
  // Without traits of their own all views share slot 0. Invalidating view 3 with a single slot
  // finds no slot 3, yet must make the shared one invalid.
  if (!hasFlag(kPerViewportTraits))
    m_slots[0].valid = false;
}

namespace {

// A further light type has to be added here, or turnOnLights passes over it.
bool isLightDrawable(const KvGiDrawable& drawable) {
  switch (drawable.drawableType()) {
    case KvGiDrawableType::kDistantLight:
    case KvGiDrawableType::kPointLight:
    case KvGiDrawableType::kSpotLight:
    case KvGiDrawableType::kWebLight:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Draws the lights among the children in their order. Gaps, children without a drawable and hidden
// lights are passed over, so a hidden light gives no light.
void KvGsContainerNode::turnOnLights(KvGsBaseMaterialVectorizer& vectorizer) {
  for (KvGsEntityNode* node : m_children) {
    const KvGiDrawable* drawable = node ? node->underlyingDrawable() : nullptr;
    if (drawable && !node->hasFlag(kHidden) && isLightDrawable(*drawable))
      vectorizer.drawDirect(drawable);
  }
}
