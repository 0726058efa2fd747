#include "kvbase/gs/vectorize/KvGsBaseModel.h"

#include <algorithm>
#include <new>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/gi/traits/KvGiLayerTraitsDraw.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeViewMT.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxClass.h"

KVRX_DEFINE_MEMBERS(KvGsModel, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGsBaseModel, KvGsModel, nullptr)

KvGsNode* KvGsMaterialCache::getCacheNode(KvGiObjectId id) const {
  auto it = m_nodes.find(id);
  return it == m_nodes.end() ? nullptr : it->second;
}

KvGsBaseModel::KvGsBaseModel() = default;

KvGsBaseModel::NodeLists::~NodeLists() {
  for (std::vector<KvGsNode*>& list : lists)
    for (KvGsNode* node : list) {
      std::unique_ptr<KvGsNode> owned(node);
    }
}

KvGsBaseModel::~KvGsBaseModel() {
  for (int list = 0; list < kNumNodeLists; ++list) {
    forEachNodeIn(list, [](KvGsNode* node) {
      if (KvGiDrawable* drawable = node->underlyingDrawable()) {
        if (KvGiDrawableAccessory* accessory = drawable->accessory())
          if (accessory->gsNode(drawable) == node)
            accessory->setGsNode(drawable, nullptr, nullptr);
      }
    });
  }
  // Views keep no drawables of a model that is gone.
  for (KvGsViewImpl* view : std::vector<KvGsViewImpl*>(m_views)) {
    if (view)
      view->forgetModel(this);
  }
  // Containers hand their children back to the list that owns them before the nodes go.
  for (KvGsNode* node : m_lists[kContainerNodes])
    static_cast<KvGsContainerNode*>(node)->clearChildren();
}

size_t KvGsBaseModel::numNodes(int list) const {
  size_t count = m_lists[list].size();
  if (list == kEntityNodes)
    for (const KvGsNode* container : m_lists[kContainerNodes])
      count += static_cast<size_t>(static_cast<const KvGsContainerNode*>(container)->numEntities());
  return count;
}

void KvGsBaseModel::onAdded(KvGiDrawable* added, KvGiDrawable* parent) {
  for (KvGsModelReactor* reactor : std::vector<KvGsModelReactor*>(m_reactors)) {
    if (!reactor->onAdded(this, added, parent))
      break;
  }
  onAddedImpl(added, parent);
}

void KvGsBaseModel::onModified(KvGiDrawable* modified, KvGiDrawable* parent) {
  for (KvGsModelReactor* reactor : std::vector<KvGsModelReactor*>(m_reactors)) {
    if (!reactor->onModified(this, modified, parent))
      break;
  }
  onModifiedImpl(modified, parent);
}

void KvGsBaseModel::onPropertyModified(KvGiObjectId object, const KvRxPropDesc* property) {
  for (KvGsModelReactor* reactor : std::vector<KvGsModelReactor*>(m_reactors)) {
    if (!reactor->onPropertyModified(this, object, property))
      break;
  }
}

void KvGsBaseModel::onErased(KvGiDrawable* erased, KvGiDrawable* parent) {
  for (KvGsModelReactor* reactor : std::vector<KvGsModelReactor*>(m_reactors)) {
    if (!reactor->onErased(this, erased, parent))
      break;
  }
  onErasedImpl(erased, parent);
}

void KvGsBaseModel::onAddedImpl(KvGiDrawable* added, KvGiDrawable* parent) {
  // The parent's list of children is read again at the next update; a root drawable is added to views instead.
  if (KvGsContainerNode* container = KvGsContainerNode::cast(drawableGsNode(parent)))
    container->setChildrenUpToDate(false);
  invalidateViews();
}

void KvGsBaseModel::onModifiedImpl(KvGiDrawable* modified, KvGiDrawable* parent) {
  KvGsNode* node = drawableGsNode(modified);
  // A layer node keeps the traits the graphics were recorded with until its model weighs the change.
  if (node) {
    if (node->kind() != KvGsNode::Kind::kLayer)
      node->invalidate();
    node->setFlag(KvGsNode::kNeedsRegen, true);
    if (node->kind() == KvGsNode::Kind::kEntity) {
      auto* entity = static_cast<KvGsEntityNode*>(node);
      if (entity->container())
        insertDirtyEntity(entity->container(), entity);
    }
  }
  // A modified container may draw other children now.
  if (KvGsContainerNode* container = KvGsContainerNode::cast(node))
    container->setChildrenUpToDate(false);
  if (KvGsLayerNode* layer =
          node && node->kind() == KvGsNode::Kind::kLayer ? static_cast<KvGsLayerNode*>(node) : nullptr) {
    if (!layer->hasFlag(KvGsNode::kQueuedLayer)) {
      layer->setFlag(KvGsNode::kQueuedLayer, true);
      m_changedLayers.push_back(layer);
    }
    // Which cached graphics a layer shows in is not recorded (a block draws entities of other layers): every view
    // records its graphics again.
    if (!weighsLayerChanges())
      for (uint32_t id = 0; id < m_views.size(); ++id)
        setInvalidVp(id, true);
  }
  invalidateViews();
}

void KvGsBaseModel::onErasedImpl(KvGiDrawable* erased, KvGiDrawable* parent) {
  if (KvGsNode* node = drawableGsNode(erased))
    detach(node);
  if (KvGsContainerNode* container = KvGsContainerNode::cast(drawableGsNode(parent)))
    container->setChildrenUpToDate(false);
  invalidateViews();
}

void KvGsBaseModel::invalidate(InvalidationHint hint) {
  if (m_retiring)
    m_retired.reserve(m_retired.size() + numNodes(kEntityNodes) * m_views.size());
  forEachEntityNode([](KvGsEntityNode* node) { node->invalidate(); });
  if (hint == kInvalidateAll || hint == kInvalidateAllStatic) {
    for (KvGsNode* node : m_lists[kContainerNodes])
      static_cast<KvGsContainerNode*>(node)->setChildrenUpToDate(false);
  }
  invalidateViews();
}

void KvGsBaseModel::invalidate(KvGsView* view) {
  auto* impl = kvrxCast<KvGsViewImpl>(view);
  if (!impl)
    return;
  const uint32_t id = impl->localViewportId(this);
  if (id == KvGsNode::kAllViews)
    return;
  if (m_retiring)
    m_retired.reserve(m_retired.size() + numNodes(kEntityNodes));
  // The entity nodes without a container one by one; each container's children after them, all at once.
  for (KvGsNode* node : m_lists[kEntityNodes])
    static_cast<KvGsEntityNode*>(node)->invalidate(id);
  // The children of a container are dropped on as many threads as the view last recorded on (it is not updating
  // now), and what a walk of them would now find is known without one.
  const auto* workers = kvrxCast<KvGsBaseVectorizeViewMT>(view);
  const unsigned threads = workers ? workers->lastRegenThreads() : 1u;
  for (KvGsNode* node : m_lists[kContainerNodes])
    static_cast<KvGsContainerNode*>(node)->dropAllChildren(id, m_retiring ? &m_retired : nullptr, threads);
  impl->invalidate();
}

void KvGsBaseModel::setTransform(const KvGeMatrix3d& transform) {
  m_transform = transform;
  invalidate(kInvalidateAll);
}

void KvGsBaseModel::highlight(const KvGiPathNode& path, const KvGsMarker* markers, uint32_t markerCount, bool on,
                              const KvGsView* view) {
  // The entity is the innermost drawable of the path that this model caches; sub-entity markers are the module's
  // business (its models highlight sub-entities), the base highlights the whole entity.
  for (const KvGiPathNode* node = &path; node; node = node->parent()) {
    const KvGiDrawable* drawable = node->transientDrawable();
    KvSmartPtr<KvGiDrawable> opened;
    if (!drawable && node->persistentDrawableId()) {
      opened = open(node->persistentDrawableId());
      drawable = opened.get();
    }
    KvGsNode* cached = drawableGsNode(drawable);
    if (cached && cached->kind() == KvGsNode::Kind::kEntity) {
      highlight(drawable, on);
      return;
    }
  }
}

void KvGsBaseModel::highlight(const KvGiDrawable* drawable, bool on) {
  KvGsNode* node = drawableGsNode(drawable);
  if (!node || node->kind() != KvGsNode::Kind::kEntity)
    return;
  auto* entity = static_cast<KvGsEntityNode*>(node);
  if (entity->container())
    entity->container()->setHighlighted(entity, on);
  entity->invalidate();
  invalidateViews();
}

void KvGsBaseModel::addModelReactor(KvGsModelReactor* reactor) {
  if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
    m_reactors.push_back(reactor);
}

void KvGsBaseModel::removeModelReactor(KvGsModelReactor* reactor) {
  m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

KvSmartPtr<KvGiDrawable> KvGsBaseModel::open(KvGiObjectId id) const {
  if (!id || !m_openDrawable)
    return nullptr;
  return m_openDrawable(id);
}

KvGsNode* KvGsBaseModel::drawableGsNode(const KvGiDrawable* drawable) const {
  if (!drawable)
    return nullptr;
  return m_nodes.find(drawable);
}

void KvGsBaseModel::link(const KvGiDrawable* drawable, KvGsNode* node) {
  // The table keys each node by its own drawable, which is the one it was made for.
  m_nodes.insert(node);
  node->setFlag(KvGsNode::kLinked, true);
  // The accessory carries the link for callers outside the model; a drawable without one keeps only the map entry.
  if (KvGiDrawableAccessory* accessory = drawable->accessory())
    accessory->setGsNode(drawable, this, node);
}

template <class Node>
Node* KvGsBaseModel::makeNode(const KvGiDrawable* drawable, NodeList list) {
  std::vector<KvGsNode*>& nodes = m_lists[list];
  auto node = std::make_unique<Node>(*this, drawable);
  if (nodes.size() >= KvGsNode::kMaxPlace)
    throw std::bad_alloc();
  nodes.push_back(node.get());
  Node* raw = node.release();
  raw->m_place = static_cast<uint32_t>(nodes.size() - 1);
  link(drawable, raw);
  return raw;
}

KvGsContainerNode* KvGsBaseModel::containerNode(const KvGiDrawable* drawable, bool create) {
  KvGsNode* node = drawableGsNode(drawable);
  if (node)
    return KvGsContainerNode::cast(node);
  return create && drawable ? makeNode<KvGsContainerNode>(drawable, kContainerNodes) : nullptr;
}

KvGsEntityNode* KvGsBaseModel::entityNode(const KvGiDrawable* drawable, bool create) {
  KvGsNode* node = drawableGsNode(drawable);
  if (node)
    return node->kind() == KvGsNode::Kind::kEntity ? static_cast<KvGsEntityNode*>(node) : nullptr;
  if (!create || !drawable)
    return nullptr;
  auto* entity = makeNode<KvGsEntityNode>(drawable, kEntityNodes);
  entity->setFlag(KvGsEntityNode::kOwnedByModel, true);
  if (!addSGDataOnly(entity))
    addSG(entity);
  return entity;
}

KvGsLayerNode* KvGsBaseModel::layerNode(const KvGiDrawable* layer, bool create) {
  KvGsNode* node = drawableGsNode(layer);
  if (node)
    return node->kind() == KvGsNode::Kind::kLayer ? static_cast<KvGsLayerNode*>(node) : nullptr;
  return create && layer ? makeNode<KvGsLayerNode>(layer, kLayerNodes) : nullptr;
}

void KvGsBaseModel::reserveNodes(size_t count) { m_nodes.reserve(m_nodes.size() + count); }

void KvGsBaseModel::detach(KvGsNode* node) {
  if (!node)
    return;
  if (node->kind() == KvGsNode::Kind::kEntity) {
    auto* entity = static_cast<KvGsEntityNode*>(node);
    if (!removeSGDataOnly(entity))
      removeSG(entity);
    if (KvGsContainerNode* container = entity->container()) {
      eraseDirtyEntity(container, entity);
      container->unlinkChild(entity);
    } else {
      takeOutOfList(node, kEntityNodes);
    }
  } else if (node->kind() == KvGsNode::Kind::kContainer) {
    static_cast<KvGsContainerNode*>(node)->clearChildren();
  } else if (node->kind() == KvGsNode::Kind::kLayer) {
    m_changedLayers.erase(std::remove(m_changedLayers.begin(), m_changedLayers.end(), node), m_changedLayers.end());
  }
  if (const KvGiDrawable* drawable = node->underlyingDrawable()) {
    if (m_nodes.find(drawable) == node)
      m_nodes.erase(drawable);
    if (KvGiDrawableAccessory* accessory = drawable->accessory())
      if (accessory->gsNode(drawable) == node)
        accessory->setGsNode(drawable, nullptr, nullptr);
  }
  if (node->kind() != KvGsNode::Kind::kEntity)
    for (int list = 0; list < kNumNodeLists; ++list)
      takeOutOfList(node, static_cast<NodeList>(list));
  std::unique_ptr<KvGsNode> owned(node);
}

void KvGsBaseModel::takeOutOfList(KvGsNode* node, NodeList list) {
  std::vector<KvGsNode*>& nodes = m_lists[list];
  const uint32_t place = node->m_place;
  if (place >= nodes.size() || nodes[place] != node)
    return;
  // The last node of the list takes the place of the removed one: removal costs the same in any model size.
  nodes[place] = nodes.back();
  nodes[place]->m_place = place;
  nodes.pop_back();
  // A list that was long (the children of a container that is listed again pass through it) gives its memory back
  // once it is mostly empty.
  if (nodes.capacity() > 64 && nodes.size() < nodes.capacity() / 4)
    nodes.shrink_to_fit();
}

KvGsEntityNode::MoreViews& KvGsBaseModel::addMoreViews(const KvGsEntityNode* node) {
  auto made = std::make_unique<KvGsEntityNode::MoreViews>();
  made->node = node;
  m_moreViews.insert(made.get());
  return *made.release();
}

void KvGsBaseModel::dropMoreViews(const KvGsEntityNode* node) {
  std::unique_ptr<KvGsEntityNode::MoreViews> owned(m_moreViews.find(node));
  m_moreViews.erase(node);
}

void KvGsBaseModel::reserveLooseEntity() {
  std::vector<KvGsNode*>& nodes = m_lists[kEntityNodes];
  if (nodes.size() == nodes.capacity())
    nodes.reserve(std::max<size_t>(8, nodes.size() * 2));
}

void KvGsBaseModel::addLooseEntity(KvGsEntityNode* node) {
  std::vector<KvGsNode*>& nodes = m_lists[kEntityNodes];
  node->m_place = static_cast<uint32_t>(nodes.size());
  nodes.push_back(node);
}

void KvGsBaseModel::removeLayer(KvGsLayerNode* node) { detach(node); }

void KvGsBaseModel::layerChangesApplied() {
  for (KvGsLayerNode* layer : m_changedLayers)
    layer->setFlag(KvGsNode::kQueuedLayer, false);
  m_changedLayers.clear();
}

KvGsLayerNode* KvGsBaseModel::layerNodeOf(const KvGiDrawable& drawable) {
  LayerMemo memo;
  return layerNodeOf(drawable, memo);
}

KvGiObjectId KvGsBaseModel::layerOf(const KvGiDrawable& drawable) {
  // The drawable names its layer as it answers its attributes; what else it sets is not used here.
  KvGiLayerTraitsTaker traits;
  drawable.setAttributes(&traits);
  return traits.layer();
}

KvGsLayerNode* KvGsBaseModel::layerNodeOf(const KvGiDrawable& drawable, LayerMemo& memo) {
  return layerNodeOf(layerOf(drawable), memo);
}

KvGsLayerNode* KvGsBaseModel::layerNodeOf(KvGiObjectId layer, LayerMemo& memo) {
  // A second call for the same layer would find the node made by the first and its traits as they were cached (or,
  // for a layer whose traits depend on the view, nothing to cache): the answer is the same.
  if (layer && layer == memo.layer)
    return memo.node;
  KvGsLayerNode* node = layerNodeOfLayer(layer);
  memo = {layer, node};
  return node;
}

KvGsLayerNode* KvGsBaseModel::layerNodeOfLayer(KvGiObjectId id) {
  KvSmartPtr<KvGiDrawable> layer = open(id);
  if (!layer)
    return nullptr;
  KvGsLayerNode* node = layerNode(layer.get(), true);
  // The traits that what is recorded now is drawn with, so that a later change of the layer can be weighed against
  // them. A layer whose traits differ per viewport is read per view by the model that needs it.
  if (node && !node->isValidCache(0) && !node->hasFlag(KvGsNode::kQueuedLayer)) {
    const KvGiLayerWorldTraits world = kvgiLayerWorldTraits(*layer, nullptr);
    if (world.viewIndependent) {
      KvGiLayerTraits cached = world.traits;
      cached.flags = world.attributes;
      node->setLayerTraits(0, cached);
    }
  }
  return node;
}

uint32_t KvGsBaseModel::addView(KvGsViewImpl* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it != m_views.end())
    return static_cast<uint32_t>(it - m_views.begin());
  // A slot freed by a removed view is taken again, so that ids stay small.
  auto freeSlot = std::find(m_views.begin(), m_views.end(), nullptr);
  uint32_t id;
  if (freeSlot != m_views.end()) {
    *freeSlot = view;
    id = static_cast<uint32_t>(freeSlot - m_views.begin());
  } else {
    m_views.push_back(view);
    m_invalidViews.push_back(0);
    id = static_cast<uint32_t>(m_views.size() - 1);
  }
  // The slot may hold graphics of a former view.
  forEachEntityNode([id](KvGsEntityNode* node) { node->invalidate(id); });
  m_invalidViews[id] = 0;
  return id;
}

void KvGsBaseModel::removeView(KvGsViewImpl* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it == m_views.end())
    return;
  const auto id = static_cast<uint32_t>(it - m_views.begin());
  *it = nullptr;
  forEachEntityNode([id](KvGsEntityNode* node) { node->invalidate(id); });
}

void KvGsBaseModel::setInvalidVp(uint32_t localViewportId, bool invalid) {
  if (localViewportId >= m_invalidViews.size())
    return;
  m_invalidViews[localViewportId] = invalid ? 1 : 0;
  if (invalid) {
    forEachEntityNode([localViewportId](KvGsEntityNode* node) { node->invalidate(localViewportId); });
    if (KvGsViewImpl* view = m_views[localViewportId])
      view->invalidate();
  }
}

void KvGsBaseModel::invalidateFlagged(uint32_t localViewportId, uint32_t nodeFlags) {
  forEachEntityNode([localViewportId, nodeFlags](KvGsEntityNode* node) {
    if (node->hasFlag(nodeFlags))
      node->invalidate(localViewportId);
  });
}

bool KvGsBaseModel::isInvalidVp(uint32_t localViewportId) const {
  return localViewportId < m_invalidViews.size() && m_invalidViews[localViewportId] != 0;
}

void KvGsBaseModel::invalidateViews() {
  for (KvGsViewImpl* view : m_views) {
    if (view)
      view->invalidate();
  }
}
