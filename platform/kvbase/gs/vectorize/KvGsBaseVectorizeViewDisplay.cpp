// The drawing of a view's cached graphics: the order of its roots, the children of a container that the viewport
// shows (found through the container's spatial index when it has one), the read-ahead of their nodes and metafiles,
// and the playback of each entity's metafile or, without one, its direct vectorization.
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"

#include <algorithm>

#include "kvbase/gs/spatial/KvGsEyeRect.h"
#include "kvbase/si/KvSiEyeWindow.h"
#include "kvbase/si/KvSiShape.h"
#include "kvbase/si/KvSiSpatialIndex.h"
#include "kvbase/si/KvSiVisitor.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gs/vectorize/KvGsDrawOrderSort.h"
#include "kvbase/rx/basics/KvPrefetch.h"

std::vector<const KvGsViewImpl::RootDrawable*> KvGsBaseVectorizeView::drawingOrder() const {
  std::vector<const RootDrawable*> order;
  order.reserve(rootDrawables().size());
  for (const RootDrawable& root : rootDrawables())
    order.push_back(&root);
  const KvGsBaseVectorizeDevice* device = baseDevice();
  if (device && device->sortRenderTypes()) {
    auto typeOf = [](const RootDrawable* root) { return root->model ? root->model->renderType() : KvGsModel::kMain; };
    std::stable_sort(order.begin(), order.end(),
                     [&](const RootDrawable* a, const RootDrawable* b) { return typeOf(a) < typeOf(b); });
  }
  return order;
}

void KvGsBaseVectorizeView::display(bool update) {
  auto displayRoot = [this](const RootDrawable& root) {
    auto* model = kvrxCast<KvGsBaseModel>(root.model);
    KvGsNode* node = model && m_useMetafiles ? rootNode(*model, root.drawable.get()) : nullptr;
    if (KvGsContainerNode* container = KvGsContainerNode::cast(node)) {
      if (!container->childrenUpToDate())
        collectChildren(*container);
      displayContainer(*container, localViewportId(model));
    } else if (node && node->kind() == KvGsNode::Kind::kEntity) {
      if (!node->hasFlag(KvGsNode::kHidden))
        displayEntity(*static_cast<KvGsEntityNode*>(node), localViewportId(model));
    } else {
      vectorizeDrawable(root.drawable.get());
      ++m_statistics.direct;
    }
  };
  // The order is made only when the device sorts: the plain walk allocates nothing.
  const KvGsBaseVectorizeDevice* device = baseDevice();
  if (device && device->sortRenderTypes()) {
    for (const RootDrawable* root : drawingOrder()) {
      if (regenAbort())
        return;
      displayRoot(*root);
    }
    return;
  }
  for (const RootDrawable& root : rootDrawables()) {
    if (regenAbort())
      return;
    displayRoot(root);
  }
}

namespace {

// Pixels around the viewport that the culling keeps, so that what a wide line or a marker draws beyond its recorded
// extents still shows at the viewport's edge.
constexpr double kCullMarginPixels = 64.0;

// The eye-coordinate rectangle of the viewport (grown by the margin) as a spatial-index shape: a box touches it when
// the eye rectangle of its eight corners does. Exact enough for culling, which may keep too much but never too little.
// In a view whose map is affine it is an eye window, which the index tests inline.
class ViewportShape : public KvSiShape {
 public:
  ViewportShape(const KvGeMatrix3d& worldToEye, const KvGePoint2d& min, const KvGePoint2d& max)
      : m_worldToEye(worldToEye) {
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 4; ++c)
        m_window.row[r][c] = worldToEye(r, c);
    m_window.low[0] = min.x;
    m_window.low[1] = min.y;
    m_window.high[0] = max.x;
    m_window.high[1] = max.y;
    m_affine = worldToEye(3, 0) == 0.0 && worldToEye(3, 1) == 0.0 && worldToEye(3, 2) == 0.0 && worldToEye(3, 3) == 1.0;
  }

  bool contains(const KvGeExtents3d& box, bool, double tolerance) const override {
    return m_window.holds(eyeRect(box), tolerance);
  }
  bool intersects(const KvGeExtents3d& box, bool, double tolerance) const override {
    return m_window.touches(eyeRect(box), tolerance);
  }
  bool eyeWindow(KvSiEyeWindow& window) const override {
    window = m_window;
    return m_affine;
  }

 private:
  KvSiEyeWindow::Rect eyeRect(const KvGeExtents3d& box) const {
    KvGePoint2d low, high;
    kvgsEyeRect(m_worldToEye, box, low, high);
    return {{low.x, low.y}, {high.x, high.y}};
  }

  KvGeMatrix3d m_worldToEye;
  KvSiEyeWindow m_window;
  bool m_affine = false;
};

template <class Child>
class CollectingVisitor : public KvSiVisitor {
 public:
  explicit CollectingVisitor(std::vector<Child>& found) : m_found(found) {}
  void visit(KvSiEntity* entity, bool) override {
    m_found.push_back(Child{static_cast<KvGsEntityNode*>(entity), nullptr, 0, false});
  }

 private:
  std::vector<Child>& m_found;
};

// How many children the drawing loop asks for the metafiles' memory at a time, and how many cache lines from each
// metafile's start: an entity's metafile and its small records share one block of about three lines. A child the
// viewport crops to a part of the sheet is drawn long on screen, and its pixels pass through the caches: a short run
// keeps what it asked for there, and the pages it asked for in the processor's cache of page translations, until
// the run is drawn, while still waiting for many metafiles at once.
constexpr size_t kPrefetchRun = 16;
constexpr size_t kPrefetchLines = 3;
// How many found children ahead of the one being read the read-ahead of the nodes asks for a node, and how many
// cache lines from its start (a node spans two).
constexpr size_t kNodePrefetchDistance = 32;
constexpr size_t kNodePrefetchLines = 2;
// How many children ahead of the one being drawn, while workers record, the drawing asks for a recorded child's
// metafile (and twice as many for the node).
constexpr uint32_t kPlayedPrefetchDistance = 8;

}  // namespace

bool KvGsBaseVectorizeView::displayVisibleChildren(KvGsContainerNode& container, uint32_t localId) {
  if (isPerspective())
    return false;
  if (const KvGsBaseVectorizeDevice* device = baseDevice(); device && device->isSpatialIndexDisabled())
    return false;
  // An update that recorded graphics does not build the index for the culling: a redraw later does, once.
  if (m_statistics.recorded > 0 && !container.indexTakesChanges(localId))
    return false;
  // The children's extents come without the index, which is built only when the view shows a part of them.
  KvGeExtents3d all;
  if (!container.realExtents(localId, all))
    return false;
  const KvGsDCRect screen = screenRect();
  if (screen.isNull() || screen.m_max.x <= screen.m_min.x || screen.m_max.y <= screen.m_min.y)
    return false;
  const KvGeMatrix3d screenToEye = eyeToScreenMatrix().inverse();
  const KvGePoint3d a =
      screenToEye * KvGePoint3d(screen.m_min.x - kCullMarginPixels, screen.m_min.y - kCullMarginPixels, 0.0);
  const KvGePoint3d b =
      screenToEye * KvGePoint3d(screen.m_max.x + kCullMarginPixels, screen.m_max.y + kCullMarginPixels, 0.0);
  const ViewportShape shape(viewingMatrix(), KvGePoint2d(std::min(a.x, b.x), std::min(a.y, b.y)),
                            KvGePoint2d(std::max(a.x, b.x), std::max(a.y, b.y)));
  // When everything shows, the walk in drawing order is cheaper than a query and a sort.
  if (shape.contains(all, false, 0.0))
    return false;
  if (!container.allChildrenValid(localId))
    return false;
  KvSiSpatialIndex* index = container.spatialIndex(localId);
  if (!index)
    return false;
  m_visibleChildren.clear();
  CollectingVisitor<VisibleChild> visitor(m_visibleChildren);
  index->query(shape, visitor, 0.0);
  // The nodes lie scattered over the heap. Reading what the drawing needs of them in a short loop of its own lets
  // the processor wait for many nodes at once, where the drawing loop, long and branchy, would wait for each in turn;
  // the sort then compares without touching the nodes. Reading a node this way is what displayEntity reads of it.
  // The nodes further on are asked for ahead, more than the processor would reach on its own.
  const size_t found = m_visibleChildren.size();
  for (size_t i = 0; i < found; ++i) {
    if (i + kNodePrefetchDistance < found) {
      kvPrefetchLines(m_visibleChildren[i + kNodePrefetchDistance].node, kNodePrefetchLines);
    }
    VisibleChild& child = m_visibleChildren[i];
    child.drawOrder = child.node->drawOrder();
    child.hidden = child.node->hasFlag(KvGsNode::kHidden);
    child.metafile = child.node->metafile(localId);
  }
  kvgsSortByDrawOrder(m_visibleChildren, m_sortScratch);
  // The visible metafiles lie scattered over the heap, most on a page of their own and far more pages than the
  // processor's page cache holds. Asked for a run at a time in a short loop of their own, their pages and lines are
  // looked up many at once; asked for one by one beside the drawing, each would be a wait of its own.
  const size_t count = m_visibleChildren.size();
  for (size_t run = 0; run < count; run += kPrefetchRun) {
    const size_t runEnd = std::min(count, run + kPrefetchRun);
    for (size_t i = run; i < runEnd; ++i)
      if (m_visibleChildren[i].metafile)
        kvPrefetchLines(m_visibleChildren[i].metafile, kPrefetchLines);
    if (!drawVisibleChildren(run, runEnd, localId))
      break;
  }
  m_visibleChildren.clear();
  return true;
}

bool KvGsBaseVectorizeView::drawVisibleChildren(size_t begin, size_t end, uint32_t localId) {
  for (size_t i = begin; i < end; ++i) {
    if (regenAbort())
      return false;
    const VisibleChild& child = m_visibleChildren[i];
    if (child.hidden)
      continue;
    if (child.metafile) {
      playMetafile(child.metafile);
      ++m_statistics.played;
    } else {
      displayEntity(*child.node, localId);
    }
  }
  return true;
}

void KvGsBaseVectorizeView::displayContainer(KvGsContainerNode& container, uint32_t localId) {
  if (recordsChildrenOf(container)) {
    // Only the node's place in the drawing order is read before the wait: its other fields are the recorder's.
    // The metafiles were just written by other threads, so that each read would wait on another processor's cache:
    // the nodes ahead are asked for early, and the metafile of a child ahead once it is recorded.
    for (KvGsEntityNode* node = container.firstEntityNode(); node; node = node->nextEntity()) {
      if (regenAbort())
        return;
      const uint32_t order = node->drawOrder();
      const uint32_t recordedBefore = awaitRecordedThrough(order);
      if (const KvGsEntityNode* far = container.childAt(order + 2 * kPlayedPrefetchDistance))
        far->prefetchSlots();
      const uint32_t nearOrder = order + kPlayedPrefetchDistance;
      if (const KvGsEntityNode* near = container.childAt(nearOrder); near && nearOrder < recordedBefore)
        near->prefetchMetafile(localId);
      if (!node->hasFlag(KvGsNode::kHidden))
        displayEntity(*node, localId);
    }
    finishRegeneration();
    return;
  }
  if (displayVisibleChildren(container, localId))
    return;
  for (KvGsEntityNode* node = container.firstEntityNode(); node; node = node->nextEntity()) {
    if (regenAbort())
      return;
    if (!node->hasFlag(KvGsNode::kHidden))
      displayEntity(*node, localId);
  }
}

void KvGsBaseVectorizeView::displayEntity(KvGsEntityNode& node, uint32_t localId) {
  if (!node.isValid(localId))
    regenerateNode(node);
  if (node.isValid(localId)) {
    playMetafile(node.metafile(localId));
    ++m_statistics.played;
    return;
  }
  // No cache for this view: the entity goes straight to the output.
  vectorizeDrawable(node.underlyingDrawable());
  ++m_statistics.direct;
}
