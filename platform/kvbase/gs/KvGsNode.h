// The cache nodes of a graphics model. A container node stands for a drawable that draws other drawables (a block,
// a model space) and keeps its children in drawing order; an entity node keeps, per view, the recorded metafile of
// one drawable and its extents; a layer node stands for a layer that drawables refer to.
//
// Per-view data is indexed by the view's local viewport id in the model (KvGsViewImpl::localViewportId). Worker
// threads write the slots of distinct entity nodes; the slot arrays are sized on the updating thread beforehand.
//
// The model owns every node. It lists its nodes by kind, except the entity nodes that are children of a container,
// which only their container's array lists (KvGsBaseModel::forEachNodeIn visits both).
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <span>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gi/traits/KvGiLayerTraits.h"
#include "kvbase/rx/basics/KvPrefetch.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvbase/si/KvSiEntity.h"

class KvGiDrawable;
class KvGsBaseModel;
class KvGsBaseVectorizer;
class KvGsBaseMaterialVectorizer;
class KvGsContainerNode;
class KvSiSpatialIndex;

// Every node can be held by a spatial index, so that an entity node, which is one, needs a single table of virtual
// operations: there are millions of them. Only entity nodes have extents; other nodes answer none.
class KvGsNode : public KvSiEntity {
 public:
  // Bits of the node's flag word.
  enum Flag : uint32_t {
    kHasId = 0x1,                 // the drawable is persistent and the node keeps its id
    kContainer = 0x2,             // a container node
    kLinked = 0x10,               // the drawable's accessory points at this node
    kHidden = 0x20,               // not drawn and not picked
    kViewDependent = 0x40,        // its graphics depend on the camera: regenerated at every camera change
    kDeviationDependent = 0x80,   // its graphics were broken at a deviation: regenerated when the zoom moves it far
    kQueuedLayer = 0x200,         // a layer node queued as changed
    kKeptInContainer = 0x100000,  // an entity node that stays in its container when its drawable is unlinked
    kNeedsRegen = 0x80000000,     // regenerate at the next update
  };
  enum class Kind { kEntity, kContainer, kLayer, kMaterial };

  KvGsNode(KvGsBaseModel& model, const KvGiDrawable* drawable, Kind kind);
  ~KvGsNode() override;

  Kind kind() const { return static_cast<Kind>(m_kind); }
  KvGsBaseModel& model() const;
  uint32_t flags() const { return m_flags; }
  bool hasFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
  void setFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
  // The database id when the drawable is persistent, else null.
  KvGiObjectId id() const { return m_id; }
  // The drawable the node caches; null after it was unlinked.
  KvGiDrawable* underlyingDrawable() const { return m_drawable.get(); }
  void setUnderlyingDrawable(const KvGiDrawable* drawable);

  // Drops the node's cached data for one view (all views when localViewportId is kAllViews).
  static constexpr uint32_t kAllViews = 0xFFFFFFFFu;
  virtual void invalidate(uint32_t localViewportId = kAllViews) = 0;

  // KvSiEntity: a node that is not an entity node has no extents and is never indexed.
  bool extents(KvGeExtents3d& /*extents*/) const override { return false; }

  // The most nodes a model keeps of one kind, and the most children a container keeps: a node's place in either
  // shares a word with its kind.
  static constexpr uint32_t kMaxPlace = (1u << 30) - 1;

 protected:
  // The container of an entity node that is one's child, else null (always null for other kinds).
  KvGsContainerNode* ownerContainer() const;
  // Makes the container the node's owner, or the model again with null.
  void setOwnerContainer(KvGsContainerNode* container);

  KvSmartPtr<KvGiDrawable> m_drawable;
  KvGiObjectId m_id = nullptr;
  uint32_t m_flags = 0;
  // Where the node lies: in its model's list of its kind, or, for an entity node that is a container's child, in
  // the container's array of children (its drawing order).
  uint32_t m_place : 30 = 0;
  uint32_t m_kind : 2;

 private:
  friend class KvGsBaseModel;
  // The model the node belongs to, or, for an entity node that is a container's child, that container (which
  // knows the model) with the low bit set: nodes and models are allocated at even addresses.
  static constexpr uintptr_t kOwnedByContainer = 1;
  uintptr_t m_owner;
};

class KvGsEntityNode : public KvGsNode {
 public:
  // ViewSlot::lineMarker of a slot that keeps none.
  static constexpr int8_t kNoLineMarker = INT8_MIN;
  // The marker as the slot keeps it.
  static int8_t lineMarkerOf(KvGsMarker marker) {
    return marker > kNoLineMarker && marker <= INT8_MAX ? static_cast<int8_t>(marker) : kNoLineMarker;
  }
  struct ViewSlot {
    KvRxObjectPtr metafile;  // null while stale
    KvGeExtents3d extents;   // world coordinates; empty when the drawable drew nothing
    bool valid = false;
    bool indexStale = false;  // changed since the container's index of the view last read it
    // When the metafile draws one straight line between opposite corners of the extents, and nothing else: the
    // corner of its first end (boxCorner); kNoLineCorner otherwise.
    int8_t lineCorner = kNoLineCorner;
    // With such a line: the selection marker that the trait records before it name for it (kKvGiNoMarker when
    // none does), where it lies in -127..127; kNoLineMarker otherwise, and for any other metafile. A pick that
    // has decided the line from the extents reports it from these two alone.
    int8_t lineMarker = kNoLineMarker;
    int32_t indexPlace = -1;  // where that index keeps the node
  };

  // The corners of a box by number: bit 0 takes the maximum x, bit 1 the maximum y, bit 2 the maximum z; the
  // corner opposite corner c is c ^ 7.
  static KvGePoint3d boxCorner(const KvGeExtents3d& box, int corner) {
    const KvGePoint3d& low = box.minPoint();
    const KvGePoint3d& high = box.maxPoint();
    return {(corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y, (corner & 4) ? high.z : low.z};
  }
  // The corner of the line's first end when its two ends are, bit for bit, opposite corners of the box;
  // kNoLineCorner otherwise.
  static int8_t lineCornerOf(const KvGeExtents3d& box, const KvGePoint3d (&ends)[2]);

  // Bits of the node's flag word: the slot of the first view is reserved (it lives in the node in any case); the
  // model made the node and owns it, so that it lists the node while no container does; the model keeps a block
  // of further views for the node.
  static constexpr uint32_t kFirstSlotReserved = 0x1000000;
  static constexpr uint32_t kOwnedByModel = 0x2000000;
  static constexpr uint32_t kHasMoreViews = 0x4000000;

  KvGsEntityNode(KvGsBaseModel& model, const KvGiDrawable* drawable);
  ~KvGsEntityNode() override;

  // Sizes the slot array so that the slot of a view can be written without reallocation.
  void reserveSlots(uint32_t count);
  uint32_t numSlots() const {
    if (!hasFlag(kFirstSlotReserved))
      return 0;
    const MoreViews* more = moreViewsIfAny();
    return more ? 1 + static_cast<uint32_t>(more->slots.size()) : 1;
  }
  // Asks the processor for the first view's slot ahead of a walk that reads it (the slot lies in the node, over
  // two cache lines at most).
  void prefetchSlots() const {
    __builtin_prefetch(&m_firstSlot);
    __builtin_prefetch(&m_firstSlot.valid);
  }
  // Asks for the lines that hold the first `bytes` bytes of the drawable, ahead of a pick that reads them (and no
  // more: after a redraw every line asked for waits in the same few miss buffers as the lines a pick needs).
  void prefetchDrawable(size_t bytes) const {
    const auto* drawable = reinterpret_cast<const char*>(m_drawable.get());
    if (!drawable || bytes == 0)
      return;
    for (size_t offset = 0; offset < bytes; offset += kKvCacheLine)
      __builtin_prefetch(drawable + offset);
    __builtin_prefetch(drawable + bytes - 1);
  }
  // Asks for the metafile of one view and the lines after it, where its first records were made; reads the slots,
  // so that prefetchSlots should have gone first.
  void prefetchMetafile(uint32_t localViewportId) const {
    const auto* metafile = localViewportId == 0 ? reinterpret_cast<const char*>(m_firstSlot.metafile.get())
                           : localViewportId < numSlots()
                               ? reinterpret_cast<const char*>(slot(localViewportId).metafile.get())
                               : nullptr;
    if (!metafile)
      return;
    __builtin_prefetch(metafile);
    __builtin_prefetch(metafile + 64);
    __builtin_prefetch(metafile + 128);
  }
  bool isValid(uint32_t localViewportId) const;
  KvRxObject* metafile(uint32_t localViewportId) const;
  // lineCorner says where the metafile's one line lies in the extents (ViewSlot::lineCorner), lineMarker the marker
  // that its trait records name for it (ViewSlot::lineMarker).
  void setMetafile(uint32_t localViewportId, KvRxObjectPtr metafile, const KvGeExtents3d& extents,
                   int8_t lineCorner = kNoLineCorner, int8_t lineMarker = kNoLineMarker);
  // The two ends of the one line that a view's valid metafile draws, as its record holds them; false when the
  // metafile is stale or draws anything else.
  bool lineEnds(uint32_t localViewportId, KvGePoint3d (&ends)[2]) const {
    if (localViewportId >= numSlots())
      return false;
    const ViewSlot& held = slot(localViewportId);
    if (!held.valid || held.lineCorner == kNoLineCorner || !held.metafile)
      return false;
    ends[0] = boxCorner(held.extents, held.lineCorner);
    ends[1] = boxCorner(held.extents, held.lineCorner ^ 7);
    return true;
  }
  // The same ends, and the marker that the line's trait records name for it; false when the slot keeps no marker.
  bool lineEndsAndMarker(uint32_t localViewportId, KvGePoint3d (&ends)[2], KvGsMarker& marker) const {
    if (!lineEnds(localViewportId, ends))
      return false;
    const int8_t kept = slot(localViewportId).lineMarker;
    marker = kept;
    return kept != kNoLineMarker;
  }
  // Whether a view's slot keeps a line with its marker (reads the slots only).
  bool keepsLineMarker(uint32_t localViewportId) const {
    if (localViewportId >= numSlots())
      return false;
    const ViewSlot& held = slot(localViewportId);
    return held.valid && held.lineMarker != kNoLineMarker;
  }
  // The extents recorded for a view; false when stale or empty.
  bool extents(uint32_t localViewportId, KvGeExtents3d& extents) const;
  void invalidate(uint32_t localViewportId = kAllViews) override;

  // The children of the node's container after and before this one, in drawing order; null at the ends and for a
  // node without a container.
  KvGsEntityNode* nextEntity() const;
  KvGsEntityNode* previousEntity() const;
  KvGsContainerNode* container() const { return ownerContainer(); }
  // The node's place in its container's drawing order: larger for a child appended later. It is also where the
  // container's array of children keeps the node. Meaningless for a node without a container.
  uint32_t drawOrder() const { return m_place; }

  // Picks the node in the vectorizer's view: its cached metafile for that view is played inside the drawable's own
  // descriptor, so that the pick's processor or record selector sees the entity; without a cache the drawable is
  // vectorized. Answers whether it drew.
  bool select(KvGsBaseVectorizer& vectorizer);

  // KvSiEntity: the extents of the view whose spatial index holds the node, and where its metafile's one line lies
  // in them (ViewSlot::lineCorner).
  bool extents(KvGeExtents3d& extents) const override;
  bool extentsAndLine(KvGeExtents3d& extents, int8_t& lineCorner) const override;
  void setIndexedView(uint32_t localViewportId);
  bool keepsIndexPlace() const override { return true; }
  int indexPlace() const override;
  void setIndexPlace(int place) override;

 private:
  friend class KvGsContainerNode;
  friend class KvGsBaseModel;
  ViewSlot& slot(uint32_t localViewportId) {
    return localViewportId == 0 ? m_firstSlot : moreViewsIfAny()->slots[localViewportId - 1];
  }
  const ViewSlot& slot(uint32_t localViewportId) const {
    return localViewportId == 0 ? m_firstSlot : moreViewsIfAny()->slots[localViewportId - 1];
  }

  // Most drawings have one view: its slot lives in the node, which saves a heap block and a cold read for each
  // entity. What only further views need (their slots, and the view whose index reads the node when that is not
  // the first) is one block that the model keeps by node, made when a second view or such an index first asks for
  // it and kept for the node's life: a node without one keeps no pointer for it. numSlots counts the slots of both.
  struct MoreViews {
    const KvGsEntityNode* node;   // whose block it is: the model finds the block by it
    std::vector<ViewSlot> slots;  // the slots of views 1, 2, ...
    uint32_t indexedView = 0;
  };
  // Forgets the graphics of one view's slot and keeps its place in the container's index, which takes the change
  // later; the metafile moves to `retired` when it is given, else it is released.
  static void clearSlot(ViewSlot& slot, KvRxObjectPtr* retired);
  MoreViews& moreViews();
  const MoreViews* moreViewsIfAny() const;
  MoreViews* moreViewsIfAny() { return const_cast<MoreViews*>(std::as_const(*this).moreViewsIfAny()); }
  uint32_t indexedView() const {
    const MoreViews* more = moreViewsIfAny();
    return more ? more->indexedView : 0;
  }

  ViewSlot m_firstSlot;
};

class KvGsContainerNode : public KvGsNode {
 public:
  KvGsContainerNode(KvGsBaseModel& model, const KvGiDrawable* drawable);
  ~KvGsContainerNode() override;

  static KvGsContainerNode* cast(KvGsNode* node);

  // The first child in drawing order (nextEntity goes on from there).
  KvGsEntityNode* firstEntityNode() const;
  // The children in drawing order as an array: a walk over it lets the processor fetch many scattered nodes at
  // once. Closes the gaps that children which left have left behind, so the array is not to be held across a
  // change of the children.
  const std::vector<KvGsEntityNode*>& childArray();
  // Visits the children in drawing order without closing gaps; fn must not change the children.
  template <class Fn>
  void forEachChild(Fn&& fn) const {
    for (KvGsEntityNode* node : m_children)
      if (node)
        fn(node);
  }
  // The child at a place in the drawing order (its drawOrder), or null for a gap and past the last child. Reads
  // only the container, so that a walk may ask for nodes ahead of the one it reads.
  KvGsEntityNode* childAt(uint32_t drawOrder) const {
    return drawOrder < m_children.size() ? m_children[drawOrder] : nullptr;
  }
  int numEntities() const { return m_count; }
  bool isEmpty() const { return m_count == 0; }
  // Appends a child node of the same model, taking it from its former container if it had one (the container
  // does not own entity nodes: the model does).
  void append(KvGsEntityNode* node);
  // Makes room for `count` children in all, so that listing many children grows the array once.
  void reserveChildren(size_t count) { m_children.reserve(count); }
  // Takes a child out; the model lists it among its entity nodes without a container when it made the node.
  void remove(KvGsEntityNode* node);
  void clearChildren();

  // Whether the list of children still matches what the drawable draws.
  bool childrenUpToDate() const { return m_childrenUpToDate; }
  void setChildrenUpToDate(bool upToDate) { m_childrenUpToDate = upToDate; }

  // The spatial index of one view over the children's extents, rebuilt when marked dirty. Null when no child has
  // extents in that view.
  KvSiSpatialIndex* spatialIndex(uint32_t localViewportId);
  // The union of the children's extents in one view; false when there are none. Answered without building the
  // index: the extents that an update stores are read after every regeneration, a query much less often.
  bool realExtents(uint32_t localViewportId, KvGeExtents3d& extents);
  // Whether every child has valid graphics in the view; brings its index up to date first.
  bool allChildrenValid(uint32_t localViewportId);
  // What a view's cached graphics of the container still need: some child drawn again (childrenRegenDraw, which
  // brings the index up to date), the whole container made again (needRegen: the kNeedsRegen flag, in every view),
  // or the children that left since the view's index was last built from the children (numberOfChildrenErased;
  // ask it before the other two, which may build the index).
  bool childrenRegenDraw(uint32_t localViewportId) { return !allChildrenValid(localViewportId); }
  bool needRegen(uint32_t /*localViewportId*/) const { return hasFlag(kNeedsRegen); }
  uint32_t numberOfChildrenErased(uint32_t localViewportId) const;
  // Whether every child had valid graphics in the view when the container last looked (its index's update or
  // realExtents), and no child has changed nor joined or left since: an update then finds nothing stale without
  // walking the children.
  bool knownAllValid(uint32_t localViewportId) const;
  // How often the children changed in one view and joined or left, for summarizeRecorded.
  struct ChangeMark {
    uint32_t changes = 0;
    uint32_t membership = 0;
  };
  ChangeMark changeMark(uint32_t localViewportId) const;
  // Takes what an update read of the children as the container's summary for a view: the union of the extents of
  // those that were valid when it looked (at `before`) and of the `recorded` children it then recorded, after which
  // all are valid. Nothing happens unless, since `before`, no child joined or left and the children changed exactly
  // `recorded` times, so that any other change leaves the summary to the next walk.
  // `recordedNodes` are the recorded children: when the summary of `before` still stood then, the new one knows from
  // their extents how many children reach each of its sides.
  void summarizeRecorded(uint32_t localViewportId, const KvGeExtents3d& extents, ChangeMark before, uint32_t recorded,
                         std::span<KvGsEntityNode* const> recordedNodes = {});
  // A child whose graphics in one view were dropped since the container's summary of that view, with the extents
  // they had (invalid when it had none) and whether they were valid.
  struct DroppedChild {
    KvGsEntityNode* node;
    KvGeExtents3d extents;
    bool wasValid = false;
  };
  // When the summary of a view still holds for every child but a few whose graphics were dropped since, and those
  // drops are all that changed: the dropped children (a child dropped twice is listed twice) and the summary's
  // extents, which still count what the dropped children had. An update then finds what is stale without walking
  // the children.
  bool droppedSinceSummary(uint32_t localViewportId, std::vector<DroppedChild>& dropped, KvGeExtents3d& summary) const;
  // When the summary of a view still holds and its walk met only a few children without graphics: those children
  // and the summary's extents (which count none of them). An update that asks for the extents before it looks for
  // what is stale, as the view's depth range does, then finds it without walking the children a second time.
  bool staleSinceSummary(uint32_t localViewportId, std::vector<KvGsEntityNode*>& stale, KvGeExtents3d& summary) const;
  // Whether the index of the view is built and takes the children changed since its last use, and `more` changes
  // to come, without being built again.
  bool indexTakesChanges(uint32_t localViewportId, uint32_t more = 0) const;
  void setRealExtDirty(uint32_t localViewportId);
  // Every child's graphics in one view were dropped just now, and nothing changed since: the summary of the view is
  // then known without a walk (no extents, every child stale).
  void allChildrenDropped(uint32_t localViewportId);
  // Drops every child's graphics in one view, as the invalidate of each child in drawing order would, and then
  // knows the summary of the view (allChildrenDropped). The dropped metafiles are appended to `retired` in drawing
  // order when it is given, else released at once. With more than one worker and many children, the children are
  // dropped in parts on the pool's threads, each part counting its own drops, which the container adds up in order
  // afterwards; only with `retired` given, so that no two threads free into one heap.
  void dropAllChildren(uint32_t localViewportId, std::vector<KvRxObjectPtr>* retired, unsigned workers);
  // The union of the extents of the highlighted children in one view.
  bool getHLEntityExtents(uint32_t localViewportId, KvGeExtents3d& extents) const;
  void setHighlighted(KvGsEntityNode* node, bool on);
  // Turns on the lights among the children for a vectorizer: each light drawable draws into it and so hands it
  // its light.
  void turnOnLights(KvGsBaseMaterialVectorizer& vectorizer);

  void invalidate(uint32_t localViewportId = kAllViews) override;

 private:
  // How many dropped children a view keeps beside its summary; more make the next update walk the children.
  static constexpr uint32_t kDroppedKept = 8;
  struct ViewData {
    std::unique_ptr<KvSiSpatialIndex> index;
    bool dirty = true;    // the index is built again from the children
    uint32_t erased = 0;  // children that left since the index was last built from the children
    int stale = 0;        // children without valid graphics in the view, as of the index's last update
    // Children changed since (ViewSlot::indexStale), counted by the threads that record them: a few are taken by
    // the index alone, many make it build again.
    std::atomic<uint32_t> changes{0};
    // The first kDroppedKept of those changes: the child, and whether it had valid graphics before the change.
    struct ChangedChild {
      KvGsEntityNode* node = nullptr;
      bool wasValid = false;
    };
    ChangedChild changed[kDroppedKept];
    // The children whose boxes moved, as refreshMovedChildren finds them: kept so that its walks allocate once.
    std::vector<KvGsEntityNode*> moved;
    // What the children were when last looked at, by the index's update or by a walk of realExtents: the union of
    // their extents and the count of those without valid graphics. It holds while `summaryKnown` and `changes` still
    // equals `summaryChanges` (every update of the index that resets `changes` also renews the summary).
    KvGeExtents3d summaryExtents;
    int summaryStale = 0;
    uint32_t summaryChanges = 0;
    bool summaryKnown = false;
    // For each side of summaryExtents (the minimum in x, y, z, then the maximum), how many children reach it, when
    // known: children dropped since that reach no side alone leave the extents as they are, without a walk.
    bool summaryReachKnown = false;
    int32_t summaryReach[6] = {};
    // The children dropped since the summary: how many, and the first kDroppedKept of them.
    std::atomic<uint32_t> droppedCount{0};
    DroppedChild dropped[kDroppedKept];
    // The children without graphics that the last walk of the summary met, when there were at most kDroppedKept.
    bool staleMetKept = false;
    KvGsEntityNode* staleMet[kDroppedKept] = {};

    ViewData();
    // Moved only while the slot array grows, on the updating thread.
    ViewData(ViewData&& other) noexcept;
    ~ViewData();
  };
  ViewData& viewData(uint32_t localViewportId);
  // Takes the children changed since a view's index last looked, when they are more than it takes alone but few of
  // them moved their boxes: one walk over the children refreshes only those whose box differs from what the index
  // holds. False, when too many moved for the index to take without building its tree again, or when the tree is to
  // be built anyway; the caller then builds the index from the children.
  bool refreshMovedChildren(uint32_t localViewportId);
  // The summary of the children in one view, walking them when it no longer holds.
  const ViewData& summary(uint32_t localViewportId);

  // Renumbers the children in order without the gaps of those that left.
  void closeGaps();
  // Takes a child out without handing it back to the model's list (for a node that joins another container or
  // goes).
  void unlinkChild(KvGsEntityNode* node);
  friend class KvGsBaseModel;

  // The children in drawing order, each at its drawOrder. A child that leaves leaves a null behind, so that the
  // others keep their places; the gaps are closed when the array is asked for, or when they are half of it. Trailing
  // gaps are dropped at once, so that the last element is a child.
  std::vector<KvGsEntityNode*> m_children;
  uint32_t m_gaps = 0;
  int m_count = 0;
  uint32_t m_membership = 0;  // children appended or removed, ever
  bool m_childrenUpToDate = false;
  std::vector<ViewData> m_views;
  std::vector<KvGsEntityNode*> m_highlighted;

  friend class KvGsEntityNode;
  // A child's graphics in one view changed (it had valid graphics before when wasValid): the index of that view
  // takes the children so marked at its next use.
  void childChanged(uint32_t localViewportId, KvGsEntityNode* node, bool wasValid);
  // A child's graphics in one view, which had the given extents, are dropped (childChanged follows).
  void childDropped(uint32_t localViewportId, KvGsEntityNode* node, const KvGeExtents3d& extents, bool wasValid);
  // Takes the children dropped since the summary of a view into it without walking the children, when no side of
  // its extents loses the last child that reaches it; false when it cannot.
  bool summarizeDrops(ViewData& view, uint32_t changes);
  // What the drops of consecutive children in one view tell their container, counted by the thread that drops
  // them: how many (each drop is a change too) and the first kDroppedKept of them, as childDropped and childChanged
  // would have kept them.
  struct DropTally {
    uint32_t count = 0;
    DroppedChild dropped[kDroppedKept];
    ViewData::ChangedChild changed[kDroppedKept];
  };
  // Drops the graphics of the children in [begin, end) of the array in one view into the tally; the metafiles go to
  // consecutive places from `retired` on when it is given (the count of them is answered), else they are released.
  size_t dropChildren(size_t begin, size_t end, uint32_t localViewportId, DropTally& tally, KvRxObjectPtr* retired);
  // Adds a part's drops to the view's counts, after those already counted.
  void addDrops(uint32_t localViewportId, const DropTally& tally);
};

// A layer node caches the layer's traits as the graphics were recorded with them, so that a change of the layer
// can be told from what it touches. Slot 0 holds the traits that hold in every viewport; a layer whose traits differ
// per viewport (kPerViewportTraits) also has one slot per local viewport id, slot k for the view of id k (slot 0 then
// doubles as the slot of view 0).
class KvGsLayerNode : public KvGsNode {
 public:
  // Bit of the node's flag word: the layer keeps traits per viewport.
  static constexpr uint32_t kPerViewportTraits = 0x400;

  KvGsLayerNode(KvGsBaseModel& model, const KvGiDrawable* layer);

  // Whether slot k holds the layer's traits as last recorded.
  bool isValidCache(uint32_t slot = 0) const { return slot < m_slots.size() && m_slots[slot].valid; }
  // The traits of slot k; the slot must exist (slot <= numViewportSlots()).
  KvGiLayerTraits& layerTraits(uint32_t slot = 0) { return m_slots[slot].traits; }
  void setLayerTraits(uint32_t slot, const KvGiLayerTraits& traits);
  // Makes per-viewport slots up to the given local viewport id (new ones invalid) and marks the layer as one
  // whose traits differ per viewport.
  void reserveLayerTraits(uint32_t localViewportId);
  // The highest slot index: 0 for a layer without per-viewport slots.
  uint32_t numViewportSlots() const { return static_cast<uint32_t>(m_slots.size() - 1); }
  // Drops the cached traits of one view's slot (every slot with kAllViews); slot 0 goes with view 0 or with a
  // layer that keeps no per-viewport traits.
  void invalidate(uint32_t localViewportId = kAllViews) override;

 private:
  struct Slot {
    KvGiLayerTraits traits;
    bool valid = false;
  };
  std::vector<Slot> m_slots{1};
};

inline KvGsContainerNode* KvGsNode::ownerContainer() const {
  if (!(m_owner & kOwnedByContainer))
    return nullptr;
  return static_cast<KvGsContainerNode*>(reinterpret_cast<KvGsNode*>(m_owner & ~kOwnedByContainer));
}

inline KvGsBaseModel& KvGsNode::model() const {
  // A container is never itself a child, so that its owner is the model.
  const KvGsNode* owner = this;
  if (m_owner & kOwnedByContainer)
    owner = reinterpret_cast<const KvGsNode*>(m_owner & ~kOwnedByContainer);
  return *reinterpret_cast<KvGsBaseModel*>(owner->m_owner);
}
