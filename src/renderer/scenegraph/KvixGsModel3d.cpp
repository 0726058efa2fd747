/*
 * Carries the state that regeneration and highlighting share for one model. The scene graph goes
 * through createSGIfNeed, the data-only additions and then rebuildSG; changes arriving through
 * addSG and removeSG are queued until the tree is built and applied directly afterwards. Dirty
 * entities are gathered per container until a container is flagged whole, and resetRegenDirty
 * empties all of it. Highlighting runs either through the list of pending drawables or through the
 * path sets, which draw into the current target.
 */
#include "renderer/scenegraph/KvixGsModel3d.h"

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/KvRxThreadPoolService.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbSubentPath.h"
#include "renderer/scenegraph/KvGsBVHTree.h"
#include "renderer/scenegraph/KvixGsHighlightPathSets.h"
#include "renderer/storage/KvTrMfElementStorage.h"

KVGS_DEFINE_MEMBERS(KvixGsModel3d)

KvRxObject* KvixGsModel3d::pseudoConstructor() { return new KvRxObjectImpl<KvixGsModel3d>(); }

namespace {

const CJnSettings* hostSettings() {
  CJnSystem* host = CJnSystem::instance();
  return host ? host->settings() : nullptr;
}

}  // namespace

KvixGsModel3d::KvixGsModel3d(KvTrMfElementStorage* storage) {
  // The setting is read once, at construction; without a host or its settings the model does
  // without a scene graph.
  if (const CJnSettings* settings = hostSettings())
    m_sceneGraphWanted = settings->sceneGraph() != 0;
  if (storage)
    m_elementStorage = KvSmartPtr<KvTrMfElementStorage>(storage);
  else
    m_elementStorage.attach(static_cast<KvTrMfElementStorage*>(KvTrMfElementStorage::pseudoConstructor()));
}

KvixGsModel3d::~KvixGsModel3d() {
  markTearingDown();
  m_insertDirtyEnabled = true;
  m_dirtyEntities.clear();
  m_dirtyLayers.clear();
  m_dirtyContainers.clear();
  // This calls the views recorded in the paths, so they must still exist when the model is
  // destroyed, unless forgetView or a change of target has dropped them before.
  if (m_highlightPaths)
    m_highlightPaths->clearAll();
  m_highlightPaths.reset();
  m_highlightDrawables.clear();
  // Aborts and awaits a build in progress: the build reads the entity nodes, which the base model frees.
  m_sceneGraph.reset();
}

// Has to run before rebuildSG, which clears m_bigChange even when there is no tree to build.
void KvixGsModel3d::createSGIfNeed() {
  if (!isSGNeeded())
    return;
  if (m_sceneGraph && !m_bigChange)
    return;
  // Before its first build a tree is replaced by a fresh one; the old one's build is aborted and awaited.
  m_sceneGraph.reset();
  m_sceneGraph = std::make_unique<KvGsBVHTree>();
}

bool KvixGsModel3d::addSGDataOnly(KvGsEntityNode* node) {
  return node && m_sceneGraph && m_sceneGraph->addBeforeBuild(node);
}

bool KvixGsModel3d::removeSGDataOnly(KvGsEntityNode* node) {
  return node && m_sceneGraph && m_sceneGraph->removeBeforeBuild(node);
}

bool KvixGsModel3d::addSG(KvGsEntityNode* node) {
  if (!node || !m_sceneGraph)
    return false;
  // The box is read at the time of the call and queued with the node. A false answer means the
  // tree is already built, and the node goes straight in.
  if (!m_sceneGraph->queueUnlessBuilt({node, KvGsBVHTree::boxOf(node), KvGsSGOperation::kInsert}))
    m_sceneGraph->insert(node);
  return true;
}

bool KvixGsModel3d::removeSG(KvGsEntityNode* node) {
  if (!node || !m_sceneGraph)
    return false;
  if (m_sceneGraph->queueUnlessBuilt({node, KvGsBVHTree::boxOf(node), KvGsSGOperation::kRemove}))
    return true;
  // Once the tree is built the answer tells whether the removal succeeded, while a queued removal
  // counts as done.
  return m_sceneGraph->remove(node);
}

void KvixGsModel3d::rebuildSG() {
  if (!isSGNeeded())
    return;
  if (m_sceneGraph && m_bigChange) {
    // One thread unless the host's flag allows more and a pool exists; a pool that reports 0
    // threads still gives 1.
    uint32_t threads = 1;
    const CJnSettings* settings = hostSettings();
    if (settings && (settings->sceneGraphFlags() & kCJnSceneGraphMultithreaded)) {
      if (KvRxThreadPoolService* pool = kvrxThreadPoolService())
        threads = std::max(1u, pool->numThreads());
    }
    m_sceneGraph->rebuild(threads);
  }
  m_bigChange = false;
}

void KvixGsModel3d::setDirtyFlagByCont(KvGsContainerNode* container) {
  if (container)
    m_dirtyContainers.insert(container);
}

bool KvixGsModel3d::getDirtyFlagByCont(KvGsContainerNode* container) const {
  return m_dirtyContainers.count(container) != 0;
}

void KvixGsModel3d::insertDirtyEntity(KvGsContainerNode* container, KvGsEntityNode* node) {
  if (!node || !container || !enableInsertDirty() || m_regenAll)
    return;
  // A container already flagged is regenerated whole, so recording its single children would add
  // nothing.
  if (m_dirtyContainers.count(container) || node->hasFlag(KvGsNode::kKeptInContainer))
    return;
  auto found = m_dirtyEntities.find(container);
  if (found == m_dirtyEntities.end()) {
    auto set = std::make_unique<DirtyEntitySet>(8);
    set->max_load_factor(1.0f);
    set->insert(node);
    m_dirtyEntities.emplace(container, std::move(set));
    return;
  }
  // Past this many changed children the container is cheaper to regenerate whole.
  if (found->second->size() < kDirtyEntitiesPerContainer)
    found->second->insert(node);
  else
    m_dirtyContainers.insert(container);
}

void KvixGsModel3d::eraseDirtyEntity(KvGsContainerNode* container, KvGsEntityNode* node) {
  if (!container || !node)
    return;
  auto found = m_dirtyEntities.find(container);
  if (found != m_dirtyEntities.end())
    found->second->erase(node);
}

// Unlike entities, layers are recorded even while m_insertDirtyEnabled is off; only a pending full
// regeneration makes them pointless.
void KvixGsModel3d::insertDirtyLayerNode(KvGsLayerNode* layer) {
  if (layer && !m_regenAll)
    m_dirtyLayers.insert(layer);
}

// The map keeps ownership, so the pointer is good only until the dirty entities are cleared. The
// set can be empty after eraseDirtyEntity.
KvixGsModel3d::DirtyEntitySet* KvixGsModel3d::getDirtyEntitySet(KvGsContainerNode* container) const {
  auto found = m_dirtyEntities.find(container);
  return found == m_dirtyEntities.end() ? nullptr : found->second.get();
}

void KvixGsModel3d::clearDirtyEntities() { m_dirtyEntities.clear(); }

void KvixGsModel3d::clearDirtyLayerNode() { m_dirtyLayers.clear(); }

void KvixGsModel3d::clearDirtyFlag() { m_dirtyContainers.clear(); }

void KvixGsModel3d::resetRegenDirty() {
  m_regenAll = false;
  m_insertDirtyEnabled = true;
  clearDirtyEntities();
  clearDirtyLayerNode();
  clearDirtyFlag();
}

// The list holds bare pointers and no references, so a drawable has to live until the next sync or
// clear. With two of kind 1 pending, one of kind 2 leaves only itself in the list.
void KvixGsModel3d::addHighlightSubEnt(KvGiDrawable* drawable, uint32_t kind) {
  if (kind != m_highlightKind) {
    m_highlightKind = kind;
    clearHighlightSubEnts();
  }
  m_highlightDrawables.push_back(drawable);
}

void KvixGsModel3d::syncHighlightSubEnts() {
  for (KvGiDrawable* drawable : m_highlightDrawables) {
    KvGsNode* node = drawable ? drawableGsNode(drawable) : nullptr;
    // The kind check is what permits the cast below. Skipped drawables are not tried again,
    // because the whole list is emptied at the end.
    if (!node || node->kind() != KvGsNode::Kind::kEntity)
      continue;
    auto* entity = static_cast<KvGsEntityNode*>(node);
    if (entity->container())
      entity->container()->setHighlighted(entity, true);
  }
  clearHighlightSubEnts();
}

void KvixGsModel3d::clearHighlightSubEnts() { m_highlightDrawables.clear(); }

bool KvixGsModel3d::highlight(const KvDbFullSubentPath& path, bool on, const KvGsView*) {
  // Switching off drops the pending drawables whatever the sub-entity type, even when the call
  // then answers false.
  if (!on)
    clearHighlightSubEnts();
  if (!m_highlightPaths)
    m_highlightPaths = std::make_unique<KvixGsHighlightPathSets>(*this);
  const auto type = path.subentId().type();
  if (type != KvDb::SubentType::kFace && type != KvDb::SubentType::kEdge)
    return false;
  // The answer says only that the type is supported; update may have changed nothing, for instance
  // without a target.
  m_highlightPaths->update(path, on);
  return true;
}

void KvixGsModel3d::clearHighlightPaths() {
  if (m_highlightPaths)
    m_highlightPaths->clearAll();
}

void KvixGsModel3d::setHighlightTarget(KvixGsHighlightTarget* target) {
  // Setting the same target again keeps the highlights. After a real change they are gone and have
  // to be requested anew.
  if (target == m_highlightTarget)
    return;
  clearHighlightPaths();
  m_highlightTarget = target;
}
