#include "kvbase/gs/KvGsNode.h"

#include <algorithm>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizer.h"
#include "kvbase/si/KvSiSpatialIndex.h"

KvGsNode::KvGsNode(KvGsBaseModel& model, const KvGiDrawable* drawable, Kind kind)
    : m_model(model), m_drawable(drawable), m_kind(kind) {
  if (drawable && drawable->isPersistent()) {
    m_id = drawable->id();
    m_flags |= kHasId;
  }
  if (kind == Kind::kContainer)
    m_flags |= kContainer;
}

KvGsNode::~KvGsNode() = default;

void KvGsNode::setUnderlyingDrawable(const KvGiDrawable* drawable) { m_drawable = drawable; }

KvGsEntityNode::KvGsEntityNode(KvGsBaseModel& model, const KvGiDrawable* drawable)
    : KvGsNode(model, drawable, Kind::kEntity) {}

void KvGsEntityNode::reserveSlots(uint32_t count) {
  if (m_slots.size() < count)
    m_slots.resize(count);
}

bool KvGsEntityNode::select(KvGsBaseVectorizer& vectorizer) {
  KvGsBaseVectorizeView* view = vectorizer.view();
  return view && view->selectEntityNode(*this);
}

bool KvGsEntityNode::isValid(uint32_t localViewportId) const {
  return localViewportId < m_slots.size() && m_slots[localViewportId].valid;
}

KvRxObject* KvGsEntityNode::metafile(uint32_t localViewportId) const {
  return isValid(localViewportId) ? m_slots[localViewportId].metafile.get() : nullptr;
}

void KvGsEntityNode::setMetafile(uint32_t localViewportId, KvRxObjectPtr metafile, const KvGeExtents3d& extents) {
  reserveSlots(localViewportId + 1);
  ViewSlot& slot = m_slots[localViewportId];
  slot.metafile = std::move(metafile);
  slot.extents = extents;
  slot.valid = true;
  setFlag(kNeedsRegen, false);
  // The container's extents in that view include the new ones at their next use.
  if (m_container)
    m_container->setRealExtDirty(localViewportId);
}

bool KvGsEntityNode::extents(uint32_t localViewportId, KvGeExtents3d& extents) const {
  if (!isValid(localViewportId) || !m_slots[localViewportId].extents.isValidExtents())
    return false;
  extents = m_slots[localViewportId].extents;
  return true;
}

bool KvGsEntityNode::extents(KvGeExtents3d& extents) const { return this->extents(m_indexedView, extents); }

void KvGsEntityNode::invalidate(uint32_t localViewportId) {
  if (localViewportId == kAllViews) {
    for (ViewSlot& slot : m_slots)
      slot = ViewSlot{};
    for (uint32_t i = 0; m_container && i < m_slots.size(); ++i)
      m_container->setRealExtDirty(i);
  } else if (localViewportId < m_slots.size()) {
    m_slots[localViewportId] = ViewSlot{};
    if (m_container)
      m_container->setRealExtDirty(localViewportId);
  }
}

KvGsContainerNode::KvGsContainerNode(KvGsBaseModel& model, const KvGiDrawable* drawable)
    : KvGsNode(model, drawable, Kind::kContainer) {}

KvGsContainerNode::~KvGsContainerNode() { clearChildren(); }

KvGsContainerNode* KvGsContainerNode::cast(KvGsNode* node) {
  return node && node->kind() == Kind::kContainer ? static_cast<KvGsContainerNode*>(node) : nullptr;
}

void KvGsContainerNode::append(KvGsEntityNode* node) {
  if (node->m_container)
    node->m_container->remove(node);
  node->m_container = this;
  node->m_next = nullptr;
  node->m_previous = m_last;
  if (m_last)
    m_last->m_next = node;
  else
    m_first = node;
  m_last = node;
  ++m_count;
  for (uint32_t i = 0; i < m_views.size(); ++i)
    setRealExtDirty(i);
}

void KvGsContainerNode::remove(KvGsEntityNode* node) {
  if (node->m_container != this)
    return;
  (node->m_previous ? node->m_previous->m_next : m_first) = node->m_next;
  (node->m_next ? node->m_next->m_previous : m_last) = node->m_previous;
  node->m_container = nullptr;
  node->m_next = nullptr;
  node->m_previous = nullptr;
  --m_count;
  if (!m_highlighted.empty())
    m_highlighted.erase(std::remove(m_highlighted.begin(), m_highlighted.end(), node), m_highlighted.end());
  // The indexes refer to the node: they are rebuilt from the children at their next use.
  for (ViewData& view : m_views) {
    view.index.reset();
    view.dirty = true;
  }
}

void KvGsContainerNode::clearChildren() {
  while (m_first)
    remove(m_first);
}

KvGsContainerNode::ViewData& KvGsContainerNode::viewData(uint32_t localViewportId) {
  if (m_views.size() <= localViewportId)
    m_views.resize(localViewportId + 1);
  return m_views[localViewportId];
}

void KvGsContainerNode::setRealExtDirty(uint32_t localViewportId) {
  if (localViewportId < m_views.size())
    m_views[localViewportId].dirty = true;
}

KvSiSpatialIndex* KvGsContainerNode::spatialIndex(uint32_t localViewportId) {
  ViewData& view = viewData(localViewportId);
  if (view.dirty || !view.index) {
    if (!view.index)
      view.index = std::make_unique<KvSiSpatialIndex>();
    view.index->clear();
    view.extents.setInvalid();
    for (KvGsEntityNode* node = m_first; node; node = node->m_next) {
      KvGeExtents3d box;
      node->setIndexedView(localViewportId);
      if (!node->extents(localViewportId, box))
        continue;
      view.index->insert(node);
      view.extents.addExt(box);
    }
    // The index reads its entities' boxes now, while they answer for this view.
    view.index->setDirty();
    KvGeExtents3d indexed;
    view.index->extents(indexed);
    view.dirty = false;
  }
  return view.index->size() > 0 ? view.index.get() : nullptr;
}

bool KvGsContainerNode::realExtents(uint32_t localViewportId, KvGeExtents3d& extents) {
  spatialIndex(localViewportId);
  const ViewData& view = viewData(localViewportId);
  if (!view.extents.isValidExtents())
    return false;
  extents = view.extents;
  return true;
}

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

void KvGsContainerNode::setHighlighted(KvGsEntityNode* node, bool on) {
  auto it = std::find(m_highlighted.begin(), m_highlighted.end(), node);
  if (on && it == m_highlighted.end())
    m_highlighted.push_back(node);
  else if (!on && it != m_highlighted.end())
    m_highlighted.erase(it);
}

void KvGsContainerNode::invalidate(uint32_t localViewportId) {
  m_childrenUpToDate = false;
  for (KvGsEntityNode* node = m_first; node; node = node->m_next)
    node->invalidate(localViewportId);
}

KvGsLayerNode::KvGsLayerNode(KvGsBaseModel& model, const KvGiDrawable* layer) : KvGsNode(model, layer, Kind::kLayer) {}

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

void KvGsLayerNode::invalidate(uint32_t localViewportId) {
  if (localViewportId == kAllViews) {
    for (Slot& slot : m_slots)
      slot.valid = false;
    return;
  }
  if (localViewportId < m_slots.size())
    m_slots[localViewportId].valid = false;
  if (!hasFlag(kPerViewportTraits))
    m_slots[0].valid = false;
}
