// The classic pipeline's graphics model.
#include "model/gsmodel/KvixGsModel.h"

#include <cstdio>
#include <map>
#include <string>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/KvDbDatabaseServices.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/entities/solids/KvDbSection.h"
#include "kvgs/IKvixDrawingSurface.h"
#include "model/gsmodel/KvGsModelDevice.h"
#include "model/gsmodel/KvGsHighlightList.h"

#include "util/KvFileRemoval.h"

KVGS_DEFINE_MEMBERS(KvixGsModel)

namespace {

bool isExactly(const KvGiDrawable* drawable, KvRxClass* cls) { return drawable && drawable->isA() == cls; }

void deleteFileOnDisk(const std::wstring& path) {
  if (path.empty())
    return;
  kvRemoveFile(path);
}

const KvDbSection* asSection(const KvGiDrawable* drawable) {
  return drawable ? kvrxCast<KvDbSection>(const_cast<KvGiDrawable*>(drawable)) : nullptr;
}

}  // namespace

// Answers 0 both for a null drawable and for one without an accessory, so callers can test bits
// without checking first.
uint32_t KvixGsModel::markOf(const KvGiDrawable* drawable) {
  KvGiDrawableAccessory* accessory = drawable ? KvGiDrawableAccessory::getImpl(drawable) : nullptr;
  return accessory ? accessory->getUnknown(drawable, kMarkWord) : 0;
}

// Replaces the whole word. Callers that want to add a bit must combine it with markOf themselves,
// and 0 wipes all marks.
void KvixGsModel::setMark(const KvGiDrawable* drawable, uint32_t mark) {
  KvGiDrawableAccessory* accessory = drawable ? KvGiDrawableAccessory::getImpl(drawable) : nullptr;
  if (accessory)
    accessory->setUnknown(drawable, kMarkWord, mark);
}

KvixGsModel::KvixGsModel() = default;

KvixGsModel::~KvixGsModel() {
  m_beingDestroyed = true;
  // The highlight drawable leaves the transients of the surface that shows this model, not another document's.
  if (m_highlightList && m_surface)
    m_surface->eraseTransient(&m_highlightList->drawable(), 0);
  deleteFileOnDisk(m_temporaryFile);
}

// The two pointers are cleared last because both removals go through them: the device's lists are
// reached through m_device, the surface's transients through m_surface.
void KvixGsModel::leaveLayout() {
  if (m_highlightList) {
    removeHighlightDrawable(m_highlightList->drawable());
    if (m_surface)
      m_surface->eraseTransient(&m_highlightList->drawable(), 0);
  }
  m_surface = nullptr;
  m_device = nullptr;
}

bool KvixGsModel::highlight(const KvDbFullSubentPath& path, bool on, const KvGsView*) {
  if (!m_highlightList)
    m_highlightList = std::make_unique<HLSUBENT::KvGsHighlightList>(*this);
  // The list exists from here on even when the type is refused, but a refused type neither changes
  // it nor raises the highlight flag.
  const KvDb::SubentType type = path.subentId().type();
  if (type != KvDb::SubentType::kFace && type != KvDb::SubentType::kEdge)
    return false;
  m_highlightList->update(path, on);
  m_highlightChanged = true;
  return true;
}

void KvixGsModel::clearHighlightList() {
  if (m_highlightList)
    m_highlightList->clear();
}

void KvixGsModel::registerHighlightDrawable(KvGiDrawable& drawable) {
  if (m_surface)
    m_surface->addTransient(&drawable, HLSUBENT::KvGsHighlightList::kTransientKind, 0);
}

void KvixGsModel::removeHighlightDrawable(KvGiDrawable& drawable) {
  // The cast gives null for a missing device as well as for one that does not implement
  // KvGsModelDevice, and then nothing is removed.
  if (auto* device = dynamic_cast<KvGsModelDevice*>(m_device))
    device->removeTransient(&drawable);
}

bool KvixGsModel::isDeviceDraggingOrPanning() const {
  if (!m_device)
    return false;
  // A device without the KvGsModelDevice face cannot report a drag, but its real-time display
  // state still counts.
  const auto* classic = dynamic_cast<const KvGsModelDevice*>(m_device);
  return (classic && classic->isDrawDragging()) || m_device->isRtdisplay();
}

void KvixGsModel::setTemporaryFile(const std::wstring& path) {
  // Setting the same path again must not reach the delete below, which would remove the file that
  // the model goes on naming.
  if (path == m_temporaryFile)
    return;
  deleteFileOnDisk(m_temporaryFile);
  m_temporaryFile = path;
}

void KvixGsModel::clearChangeRecord() {
  m_changeCount = 0;
  m_highlightChanged = false;
  m_layersChanged = false;
}

// The count rises per new bit, not per drawable. A drawable with a node and an accessory that is
// modified twice adds 1; if it is then erased, the erase bit is new and adds another 1. A non-zero
// count is what makes unlinkNodes walk the nodes.
void KvixGsModel::markOnce(const KvGiDrawable* drawable, uint32_t bit) {
  const uint32_t mark = markOf(drawable);
  if ((mark & bit) != 0)
    return;
  setMark(drawable, mark | bit);
  if (drawableGsNode(drawable) != nullptr)
    ++m_linkCount;
}

void KvixGsModel::regenerateOwnSurface() {
  // The surface that shows this model's layout, never another document's.
  if (m_surface != nullptr)
    m_surface->regenAll(true);
  setSectionStateChanged(true);
}

void KvixGsModel::onAddedImpl(KvGiDrawable* added, KvGiDrawable* parent) {
  if (!takesNotifications())
    return;
  ++m_changeCount;
  m_changeKinds |= kAdded;
  // The two bits together are 0xA. A parent marked only 0x8 fails the test, is raised to 0xA and
  // the link is counted; the next addition under the same parent finds 0xA and goes straight to
  // the base model.
  const uint32_t both = kMarkModified | kMarkChildChanged;
  if (parent != nullptr && (markOf(parent) & both) != both) {
    setMark(parent, markOf(parent) | both);
    KvGsBaseModel::onAddedImpl(added, parent);
    if (added != nullptr)
      ++m_linkCount;
    return;
  }
  KvGsBaseModel::onAddedImpl(added, parent);
}

void KvixGsModel::onModifiedImpl(KvGiDrawable* modified, KvGiDrawable* parent) {
  if (!takesNotifications() || modified == nullptr)
    return;
  // The flag stays up until the change record is cleared or it is set explicitly, so the class
  // tests are skipped once it is raised.
  if (!m_layersChanged &&
      (isExactly(modified, KvDbLayerTableRecord::desc()) || isExactly(modified, KvDbViewport::desc())))
    m_layersChanged = true;
  static KvRxClass* const assocNetwork = kvdbGetAssocNetworkDesc();
  // An association network without a node is left out of the change record, so its modification
  // alone does not make the model count as changed. The marks and the base call below still apply
  // to it.
  if (drawableGsNode(modified) != nullptr || modified->isA() != assocNetwork) {
    ++m_changeCount;
    m_changeKinds |= kModified;
  }
  // The last state is asked as well as the current one, so that switching a live section off also
  // regenerates the surface.
  if (const KvDbSection* section = asSection(modified)) {
    if (section->isLiveSectionEnabled() || kvdbSectionIsLiveSectionEnabledLast(section))
      regenerateOwnSurface();
  }
  markOnce(modified, kMarkModified);
  if (parent != nullptr)
    setMark(parent, markOf(parent) | kMarkChildChanged);
  // A changed layer is queued, and the device and every view drop what it showed. The views make the nodes of the
  // layers of the entities they record; a layer met only inside blocks gets its node here.
  KvGsNode* layer = drawableGsNode(modified);
  if (layer == nullptr && isExactly(modified, KvDbLayerTableRecord::desc()))
    layer = layerNode(modified, true);
  // Only layer nodes are handled here; nodes of other kinds are left to the base call that
  // follows.
  if (layer != nullptr && layer->kind() == KvGsNode::Kind::kLayer)
    markNodeModified(layer);
  KvGsBaseModel::onModifiedImpl(modified, parent);
}

void KvixGsModel::onErasedImpl(KvGiDrawable* erased, KvGiDrawable* parent) {
  // Noted before the notification test, so the erasing of a layout invalidates the cache even
  // while the model is suspended or notifications are off.
  if (isExactly(erased, KvDbLayout::desc()))
    m_cacheInvalid = true;
  if (!takesNotifications())
    return;
  ++m_changeCount;
  m_changeKinds |= kErased;
  // An erased section also regenerates the surface when it merely has a node, whether or not its
  // live sectioning is on.
  if (const KvDbSection* section = asSection(erased)) {
    if (section->isLiveSectionEnabled() || drawableGsNode(erased) != nullptr)
      regenerateOwnSurface();
  }
  if (erased != nullptr)
    markOnce(erased, kMarkErased);
  if (parent != nullptr)
    setMark(parent, markOf(parent) | kMarkChildChanged);
  KvGsBaseModel::onErasedImpl(erased, parent);
}

// Does not ask takesNotifications and sets no change kind or mark itself, so the count rises even
// while the model is suspended.
void KvixGsModel::onModifiedGraphics(KvGiDrawable* drawable, KvGiDrawable* parent) {
  ++m_changeCount;
  KvGsBaseModel::onModified(drawable, parent);
}

void KvixGsModel::highlight(const KvGiPathNode& path, const KvGsMarker* markers, uint32_t markerCount, bool on,
                            const KvGsView* view) {
  m_highlightChanged = true;
  KvGsBaseModel::highlight(path, markers, markerCount, on, view);
}

// Calls fn for the nodes of each list in turn, passing over layer nodes that are queued as
// changed. The copy holds plain pointers, so fn must not destroy a node that is still to be
// visited; relinkSuspendedNodes therefore collects erased nodes and removes them after the walk.
template <class Fn>
void KvixGsModel::forEachNode(Fn&& fn) {
  for (int list = 0; list < kNumNodeLists; ++list) {
    // Copied: the walk may take nodes out of the list.
    std::vector<KvGsNode*> nodes;
    nodes.reserve(numNodes(list));
    forEachNodeIn(list, [&nodes](KvGsNode* node) { nodes.push_back(node); });
    for (KvGsNode* node : nodes) {
      if (list == kLayerNodes && node->hasFlag(KvGsNode::kQueuedLayer))
        continue;
      fn(node);
    }
  }
}

bool KvixGsModel::unlinkNodes() {
  // With no counted links the walk is skipped: the marks are not touched and the node count keeps
  // its former value.
  if (m_linkCount != 0) {
    m_nodeCount = 0;
    forEachNode([this](KvGsNode* node) {
      ++m_nodeCount;
      setMark(node->underlyingDrawable(), 0);
    });
  }
  m_linkCount = 0;
  m_cacheInvalid = false;
  return true;
}

// Every visited node is counted, also one without a drawable or accessory. The nodes keep their
// own reference to the drawable, which is how restoreDrawableLinks can set the link again.
void KvixGsModel::cutDrawableLinks() {
  m_nodeCount = 0;
  forEachNode([this](KvGsNode* node) {
    ++m_nodeCount;
    const KvGiDrawable* drawable = node->underlyingDrawable();
    if (KvGiDrawableAccessory* accessory = drawable ? KvGiDrawableAccessory::getImpl(drawable) : nullptr)
      accessory->setGsNode(drawable, nullptr, nullptr);
  });
}

void KvixGsModel::countNodes() {
  m_nodeCount = 0;
  forEachNode([this](KvGsNode*) { ++m_nodeCount; });
}

void KvixGsModel::restoreDrawableLinks() {
  m_nodeCount = 0;
  forEachNode([this](KvGsNode* node) {
    ++m_nodeCount;
    const KvGiDrawable* drawable = node->underlyingDrawable();
    // The node has been counted by now; one that is not flagged as linked adds to the count but
    // gets no reference from its drawable.
    if (!drawable || !node->hasFlag(KvGsNode::kLinked))
      return;
    if (KvGiDrawableAccessory* accessory = KvGiDrawableAccessory::getImpl(drawable))
      accessory->setGsNode(drawable, this, node);
  });
}

// A layer change reaches the queue, the device and all views, since any entity may lie on the
// layer. Other nodes are just invalidated, and only an entity node makes the views redraw as well.
void KvixGsModel::markNodeModified(KvGsNode* node) {
  if (node->kind() == KvGsNode::Kind::kLayer) {
    auto* layer = static_cast<KvGsLayerNode*>(node);
    // The flag keeps a layer from being queued twice when it changes repeatedly. It also hides the
    // layer from forEachNode for as long as it is set.
    if (!layer->hasFlag(KvGsNode::kQueuedLayer)) {
      layer->setFlag(KvGsNode::kQueuedLayer, true);
      changedLayers().push_back(layer);
    }
    // The device is told by id where the node has one, otherwise by the drawable itself.
    if (m_device != nullptr && node->hasFlag(KvGsNode::kHasId))
      m_device->modifyLayer(node->id());
    else if (m_device != nullptr)
      m_device->modifyLayer(node->underlyingDrawable());
    // A model that weighs the change itself keeps the recorded graphics until it has; the views redraw either way.
    if (!weighsLayerChanges())
      for (uint32_t vp = 0; vp < views().size(); ++vp)
        setInvalidVp(vp, true);
    // The slot of a view that left the model stays empty until another view takes it.
    for (KvGsViewImpl* view : views())
      if (view != nullptr)
        view->invalidate();
    return;
  }
  node->invalidate();
  if (node->kind() == KvGsNode::Kind::kEntity)
    for (KvGsViewImpl* view : views())
      if (view != nullptr)
        view->invalidate();
}

// Takes a node out of whatever refers to it before detaching it. A layer goes through removeLayer
// and returns early, so its drawable's mark is not reset here; a material leaves the material
// cache and then continues along the common path. The container may be null, in which case only
// the views are told.
void KvixGsModel::removeNode(KvGiDrawable* drawable, KvGsNode* node, KvGsContainerNode* container) {
  bool detachIt = true;
  if (node->kind() == KvGsNode::Kind::kMaterial)
    materialCache().removeNode(node->id());
  if (node->kind() == KvGsNode::Kind::kLayer) {
    removeLayer(static_cast<KvGsLayerNode*>(node));
    return;
  }
  if (node->kind() == KvGsNode::Kind::kEntity) {
    auto* entity = static_cast<KvGsEntityNode*>(node);
    for (uint32_t vp = 0; vp < views().size(); ++vp) {
      if (views()[vp] != nullptr)
        views()[vp]->invalidate();
      // The extents are marked dirty for every viewport index, including those whose view slot is
      // empty.
      if (container != nullptr)
        container->setRealExtDirty(vp);
    }
    if (container != nullptr && !container->isEmpty()) {
      container->remove(entity);
      // An entity that still carries this flag after its removal from the container is not
      // detached; its mark is cleared and it is invalidated all the same.
      if (entity->hasFlag(KvGsNode::kKeptInContainer))
        detachIt = false;
    }
  }
  if (drawable != nullptr)
    setMark(drawable, 0);
  node->invalidate();
  if (detachIt)
    detach(node);
}

// Works in two passes. The walk reads each drawable's mark, updates containers and changed nodes
// at once and sets erased ones aside; the second pass removes those, when all containers with
// changed children are known. Nodes without an id, or whose object does not open, are passed over.
bool KvixGsModel::relinkSuspendedNodes() {
  if (!isSuspended())
    return true;
  KvGsContainerNode* firstContainer = nullptr;
  std::map<const KvGiDrawable*, KvGsContainerNode*> containers;
  // The smart pointers hold the erased drawables until the second pass has removed their nodes.
  std::vector<std::pair<KvSmartPtr<KvGiDrawable>, KvGsNode*>> erased;
  bool changed = false;
  forEachNode([&](KvGsNode* node) {
    if (firstContainer == nullptr && node->hasFlag(KvGsNode::kContainer))
      firstContainer = static_cast<KvGsContainerNode*>(node);
    KvSmartPtr<KvGiDrawable> drawable = node->hasFlag(KvGsNode::kHasId) ? open(node->id()) : nullptr;
    if (!drawable)
      return;
    uint32_t mark = markOf(drawable.get());
    if ((mark & kMarkChildChanged) != 0 && node->hasFlag(KvGsNode::kContainer)) {
      auto* container = static_cast<KvGsContainerNode*>(node);
      container->setChildrenUpToDate(false);
      container->setFlag(KvGsNode::kNeedsRegen, true);
      // An erased container is not offered as a parent to the nodes removed in the second pass.
      if ((mark & kMarkErased) == 0)
        containers[drawable.get()] = container;
      // Changes the local copy only. A container marked 0xA (modified, child changed) becomes 0x10
      // and so takes the last branch below: it is flagged for regeneration and invalidated,
      // without going through markNodeModified.
      if ((mark & kMarkModified) != 0)
        mark = kMarkRedrawOnly;
    }
    if ((mark & kMarkErased) != 0) {
      m_layersChanged = true;
      m_changeKinds |= kErased;
      erased.emplace_back(drawable, node);
    } else if ((mark & kMarkModified) != 0) {
      m_layersChanged = true;
      m_changeKinds |= kModified;
      changed = true;
      markNodeModified(node);
    } else if ((mark & kMarkRedrawOnly) != 0) {
      m_layersChanged = true;
      node->setFlag(KvGsNode::kNeedsRegen, true);
      node->invalidate();
    }
  });
  for (auto& [drawable, node] : erased) {
    KvGsContainerNode* container = nullptr;
    if (const auto* object = kvrxCast<KvDbObject>(drawable.get())) {
      // The owner is looked up among the containers with changed children; when it is not there,
      // the node is removed without a container.
      KvSmartPtr<KvGiDrawable> owner = open(object->ownerId().impl());
      auto found = owner ? containers.find(owner.get()) : containers.end();
      if (found != containers.end())
        container = found->second;
    }
    if (container == static_cast<KvGsContainerNode*>(node))
      container = nullptr;
    // A removed node must not be flagged after the loop, so it is given up as the first container.
    if (firstContainer == node)
      firstContainer = nullptr;
    removeNode(drawable.get(), node, container);
    changed = true;
  }
  // The first container met in the walk is made to check its children again whenever a node was
  // modified or removed, even if its own drawable carries no mark. A redraw-only mark does not
  // count as a change here.
  if (changed && firstContainer != nullptr) {
    firstContainer->setChildrenUpToDate(false);
    firstContainer->setFlag(KvGsNode::kNeedsRegen, true);
  }
  return true;
}

KvRxObject* createKvixGsModel() { return new KvRxObjectImpl<KvixGsModel>(); }
