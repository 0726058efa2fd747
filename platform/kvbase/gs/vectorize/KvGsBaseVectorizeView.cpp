// A view that keeps each entity's graphics as a metafile: its updates (which entity nodes are stale, how each is
// recorded, and what the containers learn of their children's extents), the deviation the metafiles are recorded
// with and what a zoom that moves it drops, and its picks. The drawing of the cached graphics is in
// KvGsBaseVectorizeViewDisplay.cpp.
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/vectorizer/KvGiExtentsAccum.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gi/KvGiSelectProc.h"
#include "kvbase/gs/spatial/KvGsSpatialQuery.h"
#include "kvbase/si/KvSiSpatialIndex.h"
#include "kvbase/si/KvSiVisitor.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvScopeExit.h"

KVRX_DEFINE_MEMBERS(KvGsBaseVectorizeView, KvGsViewImpl, nullptr)

namespace {

// Cached graphics are kept while the view's circle deviation stays within this factor of the one they were recorded
// with; beyond it curves would show their chords (zooming in) or carry needless points (zooming out).
constexpr double kDeviationDrift = 2.0;

// A root that says it is an entity and not a compound object is cached as one entity; anything else (a block, a
// compound drawable whose geometry is drawing other drawables, a drawable that answers nothing) lists what it draws.
// The traits are a scratch sink: drawables may set traits while they answer, and what they set is not used here.
bool isPlainEntity(const KvGiDrawable& drawable) {
  KvGiLayerTraitsTaker traits;
  const uint32_t flags = drawable.setAttributes(&traits);
  return kvgiHasFlag(flags, KvGiDrawableFlag::kIsAnEntity) && !kvgiHasFlag(flags, KvGiDrawableFlag::kIsCompoundObject);
}

// Keeps the first of repeated nodes, in order.
void removeRepeats(KvGsBaseVectorizeView::NodeList& nodes) {
  std::unordered_set<const KvGsEntityNode*> seen;
  std::erase_if(nodes, [&seen](const KvGsEntityNode* node) { return !seen.insert(node).second; });
}

// How many children ahead of the one being read the walk for stale children asks for its slots (and twice as many
// for the node).
constexpr size_t kWalkPrefetchDistance = 8;

}  // namespace

// A container whose children staleEntityNodes walked: what it read of them.
struct KvGsBaseVectorizeView::WalkedContainer {
  KvGsContainerNode* container;
  uint32_t localId;
  KvGsContainerNode::ChangeMark mark;  // taken before the walk
  KvGeExtents3d validExtents;          // the union of the extents of the children that were valid
  size_t firstStale;                   // its stale children's range in the list staleEntityNodes answered
  size_t staleCount;
  bool hiddenStale;  // a hidden child was stale: it is not recorded
  // Set when only the children dropped since the container's summary were read (validExtents is then the summary,
  // which still counts what they had).
  bool fromDropped = false;
  std::vector<KvGsContainerNode::DroppedChild> dropped;
};

KvGsBaseVectorizeView::KvGsBaseVectorizeView() = default;
KvGsBaseVectorizeView::~KvGsBaseVectorizeView() = default;

KvGsBaseVectorizeView* KvGsBaseVectorizeView::safeCast(KvGsView* view) { return kvrxCast<KvGsBaseVectorizeView>(view); }

void KvGsBaseVectorizeView::update() {
  if (!isVisible())
    return;
  updateGeometry();
  updateScreen();
}

void KvGsBaseVectorizeView::updateGeometry() {
  m_statistics = {};
  if (!m_useMetafiles)
    return;
  releaseRetiredMetafiles();
  beginViewVectorization();
  const NodeList stale = staleEntityNodes();
  // The whole list is one run, whose summary is read as each node is recorded.
  const uint32_t localId = walkedViewId();
  RecordedRun run;
  run.allRecorded = true;
  for (KvGsEntityNode* node : stale) {
    if (regenAbort()) {
      run.allRecorded = false;
      break;
    }
    regenerateNode(*node);
    if (localId != KvGsNode::kAllViews)
      run.add(*node, localId);
  }
  if (localId != KvGsNode::kAllViews)
    summarizeWalkedContainers(stale, RecordedRuns{std::span(&run, 1), stale.size(), localId});
  else
    summarizeWalkedContainers(stale);
  endViewVectorization();
}

KvGsContainerNode* KvGsBaseVectorizeView::soleStaleContainer(size_t count) const {
  if (rootDrawables().size() != 1 || m_walkedContainers.size() != 1)
    return nullptr;
  const WalkedContainer& walked = m_walkedContainers.front();
  return walked.firstStale == 0 && walked.staleCount == count ? walked.container : nullptr;
}

void KvGsBaseVectorizeView::noteRecordedDeviation() { m_recordedDeviation = calcDeviation(0, target()); }

void KvGsBaseVectorizeView::releaseRetiredMetafiles() {
  for (const RootDrawable& root : rootDrawables()) {
    if (auto* model = kvrxCast<KvGsBaseModel>(root.model)) {
      const std::vector<KvRxObjectPtr> released = model->takeRetired();
    }
  }
}

namespace {

// Whether a union of boxes that held `old` still reaches as far as before with `old` taken out and `now` (the same
// child's new box, invalid when it has none) put in: on every side `old` either stays short of the union's edge,
// where others set it, or `now` reaches at least as far.
bool edgesKept(const KvGeExtents3d& all, const KvGeExtents3d& old, const KvGeExtents3d& now) {
  if (!old.isValidExtents())
    return true;
  const bool hasNow = now.isValidExtents();
  const KvGePoint3d allMin = all.minPoint(), allMax = all.maxPoint();
  const KvGePoint3d oldMin = old.minPoint(), oldMax = old.maxPoint();
  const KvGePoint3d nowMin = hasNow ? now.minPoint() : KvGePoint3d(), nowMax = hasNow ? now.maxPoint() : KvGePoint3d();
  const double lows[3][3] = {
      {allMin.x, oldMin.x, nowMin.x}, {allMin.y, oldMin.y, nowMin.y}, {allMin.z, oldMin.z, nowMin.z}};
  const double highs[3][3] = {
      {allMax.x, oldMax.x, nowMax.x}, {allMax.y, oldMax.y, nowMax.y}, {allMax.z, oldMax.z, nowMax.z}};
  for (int axis = 0; axis < 3; ++axis) {
    const double* low = lows[axis];
    const double* high = highs[axis];
    if (!(low[1] > low[0] || (hasNow && low[2] <= low[1])))
      return false;
    if (!(high[1] < high[0] || (hasNow && high[2] >= high[1])))
      return false;
  }
  return true;
}

// The summary counted what the dropped children had: it still holds with their new extents added only where no
// dropped child set one of its edges, or that child still reaches it.
bool droppedLeaveSummary(const KvGeExtents3d& summary, const std::vector<KvGsContainerNode::DroppedChild>& dropped,
                         uint32_t localId) {
  for (const KvGsContainerNode::DroppedChild& child : dropped) {
    KvGeExtents3d now;
    if (!child.node->extents(localId, now))
      now = KvGeExtents3d();
    if (!edgesKept(summary, child.extents, now))
      return false;
  }
  return true;
}

}  // namespace

void KvGsBaseVectorizeView::RecordedRun::add(const KvGsEntityNode& node, uint32_t localId) {
  KvGeExtents3d box;
  if (!node.isValid(localId))
    allRecorded = false;
  else if (node.extents(localId, box))
    extents.addExt(box);
}

uint32_t KvGsBaseVectorizeView::walkedViewId() const {
  if (m_walkedContainers.empty())
    return KvGsNode::kAllViews;
  const uint32_t localId = m_walkedContainers.front().localId;
  for (const WalkedContainer& walked : m_walkedContainers) {
    if (walked.localId != localId)
      return KvGsNode::kAllViews;
  }
  return localId;
}

void KvGsBaseVectorizeView::summarizeWalkedContainers(const NodeList& stale) {
  summarizeWalkedContainers(stale, RecordedRuns{});
}

void KvGsBaseVectorizeView::summarizeWalkedContainers(const NodeList& stale, const RecordedRuns& recorded) {
  for (const WalkedContainer& walked : m_walkedContainers) {
    if (walked.hiddenStale || walked.firstStale + walked.staleCount > stale.size())
      continue;
    KvGeExtents3d all = walked.validExtents;
    bool allRecorded = true;
    const size_t end = walked.firstStale + walked.staleCount;
    const bool byRuns = recorded.runLength > 0 && recorded.localId == walked.localId;
    for (size_t i = walked.firstStale; i < end && allRecorded;) {
      // A run that lies wholly in the container's stretch answers for its nodes; the nodes of a run that it shares
      // with another container are read one by one.
      const size_t run = byRuns ? i / recorded.runLength : 0;
      if (byRuns && i % recorded.runLength == 0 && run < recorded.runs.size() &&
          std::min(stale.size(), i + recorded.runLength) <= end) {
        allRecorded = recorded.runs[run].allRecorded;
        if (recorded.runs[run].extents.isValidExtents())
          all.addExt(recorded.runs[run].extents);
        i = std::min(stale.size(), i + recorded.runLength);
        continue;
      }
      KvGeExtents3d box;
      allRecorded = stale[i]->isValid(walked.localId);
      if (allRecorded && stale[i]->extents(walked.localId, box))
        all.addExt(box);
      ++i;
    }
    if (allRecorded && walked.fromDropped)
      allRecorded = droppedLeaveSummary(walked.validExtents, walked.dropped, walked.localId);
    if (allRecorded)
      walked.container->summarizeRecorded(walked.localId, all, walked.mark, static_cast<uint32_t>(walked.staleCount),
                                          std::span(stale).subspan(walked.firstStale, walked.staleCount));
  }
  m_walkedContainers.clear();
}

void KvGsBaseVectorizeView::updateScreen() {
  beginViewVectorization();
  updateViewport();
  endViewVectorization();
  if (!regenAbort())
    setValid(true);
}

bool KvGsBaseVectorizeView::regenAbort() const {
  const KvGiContext* context = userGiContext();
  return context && context->regenAbort();
}

void KvGsBaseVectorizeView::beginViewVectorization() {}
void KvGsBaseVectorizeView::endViewVectorization() {}

void KvGsBaseVectorizeView::updateViewport() {
  loadViewport();
  display(true);
  drawViewportFrame();
}

KvGsNode* KvGsBaseVectorizeView::rootNode(KvGsBaseModel& model, const KvGiDrawable* root) {
  if (KvGsNode* node = model.drawableGsNode(root))
    return node;
  if (!root)
    return nullptr;
  if (isPlainEntity(*root))
    return model.entityNode(root, true);
  return model.containerNode(root, true);
}

bool KvGsBaseVectorizeView::selectEntityNode(KvGsEntityNode& node) {
  const KvGiDrawable* drawable = node.underlyingDrawable();
  if (!drawable)
    return false;
  const uint32_t localId = localViewportId(&node.model());
  const KvRxObject* metafile = node.isValid(localId) ? node.metafile(localId) : nullptr;
  const InPlace saved = m_inPlace;
  m_inPlace = metafile ? InPlace{drawable, metafile, &node, localId} : InPlace{};
  KvScopeExit restore([&] { m_inPlace = saved; });
  return vectorizeDrawable(drawable);
}

bool KvGsBaseVectorizeView::draw(const KvGiDrawable* drawable) {
  if (!drawable)
    return false;
  if (m_collecting) {
    m_collecting->push_back(drawable);
    return true;
  }
  return vectorizeDrawable(drawable);
}

void KvGsBaseVectorizeView::collectChildren(KvGsContainerNode& container) {
  std::vector<const KvGiDrawable*> children;
  // The container's own primitives (if any) go into a scratch metafile that is dropped.
  KvRxObjectPtr scratch = newGsMetafile();
  if (scratch)
    beginMetafile(scratch.get());
  m_collecting = &children;
  {
    KvScopeExit endCollecting([&] {
      m_collecting = nullptr;
      if (scratch)
        endMetafile(scratch.get());
    });
    vectorizeDrawable(container.underlyingDrawable());
  }
  // A collection cut short by an abort misses children: the container keeps what it had and is listed again by
  // the next update.
  if (regenAbort())
    return;

  KvGsBaseModel& model = container.model();
  std::vector<KvGsEntityNode*> former;
  for (KvGsEntityNode* node = container.firstEntityNode(); node; node = node->nextEntity())
    former.push_back(node);
  container.clearChildren();
  // Children listed before keep their nodes: room is made for those that are new, as far as the counts tell.
  model.reserveNodes(children.size() > former.size() ? children.size() - former.size() : 0);
  container.reserveChildren(children.size());
  for (const KvGiDrawable* child : children) {
    KvGsEntityNode* node = model.entityNode(child, true);
    if (node && node->container() != &container)
      container.append(node);
  }
  // Children that the container no longer draws lose their nodes.
  for (KvGsEntityNode* node : former) {
    if (node->container() != &container)
      model.detach(node);
  }
  container.setChildrenUpToDate(true);
}

void KvGsBaseVectorizeView::ChildrenListing::append(ChildrenListing&& next) {
  const auto found = next.room.first(next.staleCount);
  // Moving down: the places written lie before the ones read, or are the same.
  if (found.data() != room.data() + staleCount)
    std::copy(found.begin(), found.end(), room.begin() + staleCount);
  staleCount += next.staleCount;
  if (next.validExtents.isValidExtents())
    validExtents.addExt(next.validExtents);
  hiddenStale = hiddenStale || next.hiddenStale;
  for (KvGiObjectId layer : next.layers) {
    if (layers.empty() || layers.back() != layer)
      layers.push_back(layer);
  }
  unsized.insert(unsized.end(), next.unsized.begin(), next.unsized.end());
}

void KvGsBaseVectorizeView::listChildren(std::span<KvGsEntityNode* const> children, uint32_t localId, uint32_t slots,
                                         ChildrenListing& listing) {
  for (size_t i = 0; i < children.size(); ++i) {
    KvGsEntityNode* child = children[i];
    // Asks for a node well ahead, and for the slots of one whose node has arrived by now.
    if (i + 2 * kWalkPrefetchDistance < children.size())
      __builtin_prefetch(children[i + 2 * kWalkPrefetchDistance]);
    if (i + kWalkPrefetchDistance < children.size())
      children[i + kWalkPrefetchDistance]->prefetchSlots();
    // A first slot is a flag of the node; further ones are a block that the model makes.
    if (slots <= 1 || child->numSlots() >= slots)
      child->reserveSlots(slots);
    else
      listing.unsized.push_back(child);
    KvGeExtents3d box;
    if (child->extents(localId, box)) {
      listing.validExtents.addExt(box);
      continue;
    }
    if (child->isValid(localId))
      continue;
    if (child->hasFlag(KvGsNode::kHidden)) {
      listing.hiddenStale = true;
      continue;
    }
    listing.room[listing.staleCount++] = child;
    // A stale entity is about to be recorded with the state of its layer, whose node the listing's owner makes.
    if (const KvGiDrawable* drawable = child->underlyingDrawable()) {
      const KvGiObjectId layer = KvGsBaseModel::layerOf(*drawable);
      if (layer && (listing.layers.empty() || listing.layers.back() != layer))
        listing.layers.push_back(layer);
    }
  }
}

KvGsBaseVectorizeView::NodeList KvGsBaseVectorizeView::staleEntityNodes() {
  NodeList stale;
  m_walkedContainers.clear();
  // An entity root may also be a child of a container root, or be added twice: it is listed once.
  bool rootEntities = false;
  for (const RootDrawable& root : rootDrawables()) {
    auto* model = kvrxCast<KvGsBaseModel>(root.model);
    if (!model)
      continue;
    KvGsNode* node = rootNode(*model, root.drawable.get());
    if (!node)
      continue;
    const uint32_t localId = localViewportId(model);
    const auto slots = static_cast<uint32_t>(model->views().size());
    // A stale entity is about to be recorded with the state of its layer: the layer gets a node, whose change
    // notification then drops what was recorded.
    KvGsBaseModel::LayerMemo layers;
    auto listIfStale = [&](KvGsEntityNode* entity) {
      entity->reserveSlots(slots);
      if (!entity->hasFlag(KvGsNode::kHidden) && !entity->isValid(localId)) {
        stale.push_back(entity);
        if (const KvGiDrawable* drawable = entity->underlyingDrawable())
          model->layerNodeOf(*drawable, layers);
      }
    };
    // A few children of a container that may be stale, each listed once in drawing order (unique among the
    // container's children); the walk is done.
    auto listFew = [&](KvGsContainerNode* container, std::vector<KvGsEntityNode*>& few, WalkedContainer& walked) {
      few.erase(std::remove_if(few.begin(), few.end(),
                               [container](const KvGsEntityNode* child) { return child->container() != container; }),
                few.end());
      std::sort(few.begin(), few.end(),
                [](const KvGsEntityNode* a, const KvGsEntityNode* b) { return a->drawOrder() < b->drawOrder(); });
      few.erase(std::unique(few.begin(), few.end()), few.end());
      for (KvGsEntityNode* child : few) {
        listIfStale(child);
        if (child->hasFlag(KvGsNode::kHidden) && !child->isValid(localId))
          walked.hiddenStale = true;
      }
      walked.staleCount = stale.size() - walked.firstStale;
      m_walkedContainers.push_back(std::move(walked));
    };
    if (KvGsContainerNode* container = KvGsContainerNode::cast(node)) {
      if (!container->childrenUpToDate())
        collectChildren(*container);
      // A redraw of a drawing that nothing changed walks none of its children here.
      WalkedContainer walked{container, localId, container->changeMark(localId), {}, stale.size(), 0, false};
      if (container->knownAllValid(localId)) {
        // A redraw of a drawing that nothing changed walks none of its children here.
      } else if (std::vector<KvGsEntityNode*> few; container->staleSinceSummary(localId, few, walked.validExtents)) {
        // The extents were summed up since anything changed (the depth range of this update asked for them), and
        // that walk met the few children without graphics: they are all that is stale.
        listFew(container, few, walked);
      } else if (container->droppedSinceSummary(localId, walked.dropped, walked.validExtents)) {
        // Only a few children lost their graphics since the container last looked: they are all that can be stale.
        walked.fromDropped = true;
        for (const KvGsContainerNode::DroppedChild& child : walked.dropped)
          few.push_back(child.node);
        listFew(container, few, walked);
      } else {
        const std::vector<KvGsEntityNode*>& children = container->childArray();
        stale.resize(walked.firstStale + children.size());
        ChildrenListing listing;
        listing.room = std::span(stale).subspan(walked.firstStale);
        listStaleChildren(children, localId, slots, listing);
        stale.resize(walked.firstStale + listing.staleCount);
        walked.validExtents = listing.validExtents;
        walked.hiddenStale = listing.hiddenStale;
        for (KvGiObjectId layer : listing.layers)
          model->layerNodeOf(layer, layers);
        for (KvGsEntityNode* child : listing.unsized)
          child->reserveSlots(slots);
        walked.staleCount = stale.size() - walked.firstStale;
        m_walkedContainers.push_back(walked);
      }
    } else if (node->kind() == KvGsNode::Kind::kEntity) {
      listIfStale(static_cast<KvGsEntityNode*>(node));
      rootEntities = true;
    } else {
      continue;
    }
    model->setInvalidVp(localId, false);
    model->layerChangesApplied();
  }
  if (rootEntities) {
    // The stale lists of the containers move: their summaries are left to the next walk.
    removeRepeats(stale);
    m_walkedContainers.clear();
  }
  return stale;
}

void KvGsBaseVectorizeView::regenerateNode(KvGsEntityNode& node) {
  const KvGsBaseVectorizeView* main = mainView();
  const uint32_t localId = main->localViewportId(&node.model());
  if (localId == KvGsNode::kAllViews)
    return;
  KvRxObjectPtr metafile = newGsMetafile();
  if (!metafile)
    return;
  const KvGiDrawable* drawable = node.underlyingDrawable();
  KvGiExtentsAccum* accum = extentsAccum();
  KvGiExtentsAccum::Saved outer;
  if (accum)
    outer = accum->beginCollecting();
  KvGeExtents3d extents;
  const KvGsEntityNode* outerNode = m_recordingNode;
  m_recordingNode = &node;
  const uint64_t deviationsBefore = kvgiDeviationsAsked();
  beginMetafile(metafile.get());
  {
    KvScopeExit endRecording([&] {
      if (accum)
        extents = accum->endCollecting(outer);
      endMetafile(metafile.get());
      m_recordingNode = outerNode;
    });
    vectorizeDrawable(drawable);
  }
  // What an aborted regeneration recorded may lack the entity's geometry: the node stays stale, so that the next
  // update records it again.
  if (regenAbort())
    return;
  node.setFlag(KvGsNode::kViewDependent,
               kvgiHasFlag(drawnDrawableFlags(), KvGiDrawableFlag::kViewDependentViewportDraw));
  node.setFlag(KvGsNode::kDeviationDependent, kvgiDeviationsAsked() != deviationsBefore);
  if (!accum && !metafileExtents(metafile.get(), extents) && drawable)
    drawable->bounds(extents);
  const MetafileLine line = metafileLine(metafile.get(), extents);
  node.setMetafile(localId, std::move(metafile), extents, line.corner, line.marker);
  if (main == this)
    m_recordedDeviation = calcDeviation(0, target());
  ++m_statistics.recorded;
}

double KvGsBaseVectorizeView::calcDeviation(int deviationType, const KvGePoint3d& point) const {
  kvgiNoteDeviationAsked();
  KvGePoint2d density;
  getNumPixelsInUnitSquare(point, density, true);
  const double pixels = std::max(std::fabs(density.x), std::fabs(density.y));
  if (!(pixels > 0.0) || !std::isfinite(pixels))
    return 1e100;
  // Half a pixel: a chord that strays less than that from its curve cannot be told from it.
  return 0.5 / pixels;
}

void KvGsBaseVectorizeView::calcDeviations(const KvGePoint3d& point,
                                           double (&deviations)[kKvGiDeviationTypeCount]) const {
  for (int type = 0; type < kKvGiDeviationTypeCount; ++type)
    deviations[type] = calcDeviation(type, point);
}

void KvGsBaseVectorizeView::setVectThreadIndex(bool onWorker, int index) { m_threadIndex = onWorker ? index : -1; }

void KvGsBaseVectorizeView::onWorldToEyeChanged() {
  KvGsViewImpl::onWorldToEyeChanged();
  if (isClone())
    return;
  // A zoom that moves the deviation far from the one the cache was recorded with records again what was broken at it,
  // or everything where the view asks so. One walk drops those and the view-dependent graphics.
  bool drifted = false;
  if (m_recordedDeviation > 0.0) {
    const double deviation = calcDeviation(0, target());
    const double drift = deviation / m_recordedDeviation;
    drifted = drift > kDeviationDrift || drift < 1.0 / kDeviationDrift;
    if (drifted)
      m_recordedDeviation = deviation;
  }
  if (drifted && !recordsOnlyDeviationShapedOnZoom()) {
    m_recordedDeviation = 0.0;
    for (KvGsModel* model : models())
      model->invalidate(this);
    return;
  }
  const uint32_t stale = KvGsNode::kViewDependent | (drifted ? uint32_t(KvGsNode::kDeviationDependent) : 0u);
  for (KvGsModel* model : models()) {
    if (auto* base = kvrxCast<KvGsBaseModel>(model))
      base->invalidateFlagged(localViewportId(model), stale);
    else if (drifted)
      model->invalidate(this);
  }
}

namespace {

// Reports the entities that a pick's spatial query finds.
// Whether a drawable that is not a compound object lies on a layer that is off. A device that displays off layers
// has what lies on them recorded, with extents, but a pick must not find what the user does not see; a compound
// object (a block reference) may still show what it holds on other layers, and stays pickable.
bool onLayerThatIsOff(const KvGiDrawable& drawable, const KvGiContext& context) {
  KvGiLayerTraitsTaker traits;
  const uint32_t flags = drawable.setAttributes(&traits);
  if (kvgiHasFlag(flags, KvGiDrawableFlag::kIsCompoundObject) || !traits.layer())
    return false;
  KvGiDrawable* layer = context.openDrawable(traits.layer());
  if (!layer)
    return false;
  KvGiLayerTraitsTaker layerTraits;
  layer->setAttributes(&layerTraits);
  kvrxRelease(layer);
  return (layerTraits.layerFlags() & KvGiLayerTraitsTaker::kOff) != 0;
}

class ExtentsSelectVisitor : public KvSiRecursiveVisitor {
 public:
  // With a context, entities on layers that are off are passed over (devices that display off layers).
  ExtentsSelectVisitor(KvGsSelectionReactor& reactor, bool wholeOnly, const KvGiContext* offLayers)
      : m_reactor(reactor), m_wholeOnly(wholeOnly), m_offLayers(offLayers) {}
  void visit(KvSiEntity* entity, bool completelyInside) override {
    if (m_stopped || (m_wholeOnly && !completelyInside))
      return;
    auto* node = static_cast<KvGsEntityNode*>(entity);
    if (node->hasFlag(KvGsNode::kHidden) || !node->underlyingDrawable())
      return;
    if (m_offLayers && onLayerThatIsOff(*node->underlyingDrawable(), *m_offLayers))
      return;
    KvGiDrawableDesc desc;
    desc.persistId = node->id();
    desc.transientDrawable = node->id() ? nullptr : node->underlyingDrawable();
    if (m_reactor.selectedDrawable(desc) & static_cast<uint32_t>(KvGsSelectionAnswer::kBreak))
      m_stopped = true;
  }
  bool wantMore() const override { return !m_stopped; }
  bool stopped() const { return m_stopped; }

 private:
  KvGsSelectionReactor& m_reactor;
  bool m_wholeOnly;
  const KvGiContext* m_offLayers;
  bool m_stopped = false;
};

}  // namespace

void KvGsBaseVectorizeView::select(const KvGsDCPoint* points, int count, KvGsSelectionReactor* reactor,
                                   SelectionMode mode) {
  if (!reactor || !points || count <= 0)
    return;
  // Device pixels to eye coordinates.
  const KvGeMatrix3d screenToEye = eyeToScreenMatrix().inverse();
  std::vector<KvGePoint2d> eye;
  for (int i = 0; i < count; ++i) {
    const KvGePoint3d p = screenToEye * KvGePoint3d(points[i].x, points[i].y, 0.0);
    eye.push_back({p.x, p.y});
  }
  KvGsSpatialQuery::Kind kind = KvGsSpatialQuery::Kind::kPolygon;
  switch (mode) {
    case kPoint:
    case kWindow:
    case kCrossing:
      kind = eye.size() == 1 ? KvGsSpatialQuery::Kind::kPoint : KvGsSpatialQuery::Kind::kWindow;
      break;
    case kFence:
      kind = KvGsSpatialQuery::Kind::kFence;
      break;
    default:
      break;
  }
  if (kind == KvGsSpatialQuery::Kind::kWindow && eye.size() > 2)
    eye.resize(2);
  if (kind == KvGsSpatialQuery::Kind::kPolygon && eye.size() < 3)
    return;
  const KvGsSpatialQuery shape(kind, viewingMatrix(), eye);
  const bool wholeOnly = mode == kWindow || mode == kWPoly;
  const KvGsBaseVectorizeDevice* device = baseDevice();
  const KvGiContext* offLayers = device && device->displayOffLayers() ? userGiContext() : nullptr;
  ExtentsSelectVisitor visitor(*reactor, wholeOnly, offLayers);
  for (const RootDrawable& root : rootDrawables()) {
    auto* model = kvrxCast<KvGsBaseModel>(root.model);
    KvGsNode* node = model ? model->drawableGsNode(root.drawable.get()) : nullptr;
    const double tolerance = KvGeContext::gTol.equalPoint();
    if (KvGsContainerNode* container = KvGsContainerNode::cast(node)) {
      if (KvSiSpatialIndex* index = container->spatialIndex(localViewportId(model)))
        index->query(shape, visitor, tolerance);
    } else if (node && node->kind() == KvGsNode::Kind::kEntity) {
      // An entity root is tested as the index would test one of its entities.
      auto* entity = static_cast<KvGsEntityNode*>(node);
      KvGeExtents3d box;
      if (entity->extents(localViewportId(model), box) && shape.intersects(box, false, tolerance))
        visitor.visit(entity, shape.contains(box, false, tolerance));
    }
    if (visitor.stopped())
      return;
  }
}
