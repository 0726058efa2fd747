// The metafile side of the renderer vectorizer: binding to the device's pools, the draw state stack that tells the
// packager which drawable owns the geometry, and the recording of metafiles whose geometry goes to the model's
// element storage.
#include <atomic>
#include <mutex>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecLayerContainer.h"
#include "renderer/device/KvTrVisMetafilesPool.h"
#include "renderer/rendition/KvTrVisRendition.h"
#include "renderer/scenegraph/KvixGsModel3d.h"
#include "renderer/vectorizer/KvMfGeomDataPackager.h"
#include "renderer/vectorizer/KvTrVecMetafilesPool.h"
#include "renderer/vectorizer/KvTrVecServerMetafile.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"

// One drawable being drawn.
struct KvTrVecDrawState {
  // Bits of the flag word.
  enum Flag : uint16_t {
    kNestedSubEntity = 0x01,  // geometry of a nested sub-entity, for highlighting and picking
    kPopDeferred = 0x02,      // stays on the stack until the metafile's recording ends
    kVisualStyleAttr = 0x04,  // the drawable's attribute flags carry 0x40 (inherited)
    kShell = 0x08,            // set by the shell and mesh primitives
    kSubEntityAttr = 0x10,    // the drawable or an enclosing one carries attribute bit 0x2000 (inherited)
    kSelectAsWhole = 0x40,    // the attribute flags hold all bits of 0x85 (inherited)
  };
  static constexpr uint16_t kInherited = kVisualStyleAttr | kSubEntityAttr | kSelectAsWhole;

  KvTrVecDrawState* next = nullptr;
  KvGiObjectId pickId = nullptr;
  const KvGiDrawable* drawable = nullptr;
  uint16_t flags = 0;
};

namespace {

// Attribute bits the draw state follows.
constexpr uint32_t kAttrSubEntity = 0x2000;
constexpr uint32_t kAttrVisualStyle = 0x40;
constexpr uint32_t kAttrSelectAsWhole = 0x85;
constexpr uint32_t kNoFlags = 0xFFFFFFFFu;

using PackagePool = KvTrVisMetafilesPoolBase<KvTrVisMetafilesPoolClient>;

// Drops one use of a package record; the last use gives it back to its pool.
void dropPackageUse(KvTrVisMetafileSlot* slot) {
  if (slot && slot->useCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    static_cast<PackagePool*>(slot->block->pool)->release(slot);
}

}  // namespace

// --- Device binding --------------------------------------------------------------------------------------------------

void KvTrVecVectorizer::bindDevice(bool bind) {
  if (!bind) {
    m_device = nullptr;
    m_packagePool = nullptr;
    m_metafilesPool = nullptr;
    m_source.materialIndices = nullptr;
    return;
  }
  m_device = m_view ? dynamic_cast<KvTrVecDevice*>(m_view->device()) : nullptr;
  if (!m_device)
    return;
  KvDrawOrderMetafileContext* context = m_device->ensureMetafileContext();
  m_packagePool = m_device->ensureMetafilesPool();
  // The pool of metafile objects is made once per device, by the first vectorizer bound to it; the vectorizers of a
  // multithreaded update bind at the same time.
  static std::mutex poolCreation;
  const std::lock_guard lock(poolCreation);
  m_metafilesPool = dynamic_cast<KvTrVecMetafilesPool*>(context->metafilesPool().get());
  if (!m_metafilesPool) {
    KvTrVisMtContext* mtContext = m_device->mtContext();
    KvSmartPtr<KvTrVecMetafilesPool> pool =
        KvRxObjectImpl<KvTrVecMetafilesPool>::createObject(mtContext ? mtContext->defaultSubContext() : nullptr);
    m_metafilesPool = pool.get();
    context->setMetafilesPool(KvRxObjectPtr(pool.get()));
  }
  const KvTrVisRendition* rendition = m_device->rendition();
  m_source.materialIndices = rendition ? rendition->materialIndexTable() : nullptr;
}

// --- The draw state stack --------------------------------------------------------------------------------------------

void KvTrVecVectorizer::pushDrawState(const KvGiDrawable* drawable) {
  KvTrVecDrawState* node = m_freeDrawStates;
  if (node)
    m_freeDrawStates = node->next;
  else
    node = new KvTrVecDrawState;
  const KvTrVecDrawState* parent = m_drawStack;
  node->pickId = parent ? parent->pickId : nullptr;
  node->drawable = parent ? parent->drawable : nullptr;
  node->flags = parent ? static_cast<uint16_t>(parent->flags & KvTrVecDrawState::kInherited) : 0;
  node->next = m_drawStack;
  m_drawStack = node;
  (void)drawable;
}

void KvTrVecVectorizer::popDrawState() {
  KvTrVecDrawState* node = m_drawStack;
  if (!node)
    return;
  m_drawStack = node->next;
  node->flags = 0;
  node->next = m_freeDrawStates;
  m_freeDrawStates = node;
}

void KvTrVecVectorizer::freeDrawStates() {
  for (KvTrVecDrawState** list : {&m_drawStack, &m_freeDrawStates}) {
    while (KvTrVecDrawState* node = *list) {
      *list = node->next;
      delete node;
    }
  }
}

uint32_t KvTrVecVectorizer::drawStateDepth() const {
  uint32_t depth = 0;
  for (const KvTrVecDrawState* node = m_drawStack; node; node = node->next)
    ++depth;
  return depth;
}

uint16_t KvTrVecVectorizer::topDrawStateFlags() const { return m_drawStack ? m_drawStack->flags : 0; }

void KvTrVecVectorizer::markDrawStateShaded() {
  if (m_drawStack && !(m_drawStack->flags & (KvTrVecDrawState::kVisualStyleAttr | KvTrVecDrawState::kShell)))
    m_drawStack->flags |= KvTrVecDrawState::kShell;
}

// Brings the inherited attribute bits of the top node in line with a drawable's attribute flags on entering it, or
// puts back what entering changed; answers the bits as they were (kNoFlags when nothing changed).
uint32_t KvTrVecVectorizer::updateDrawStateFlags(bool entering, uint32_t flags, uint32_t mask) {
  KvTrVecDrawState* top = m_drawStack;
  if (!top || flags == kNoFlags)
    return kNoFlags;
  const uint32_t current = ((top->flags & KvTrVecDrawState::kSubEntityAttr) ? kAttrSubEntity : 0) |
                           ((top->flags & KvTrVecDrawState::kVisualStyleAttr) ? kAttrVisualStyle : 0);
  const KvGiDrawableDesc* desc = currentDrawableDesc();
  uint32_t in = flags & ~kAttrSubEntity;
  if ((flags & 0x2) && desc && (desc->descFlags & kAttrSubEntity))
    in |= kAttrSubEntity;
  const uint32_t updated = entering ? (current & kAttrSubEntity) | in : (current & kAttrVisualStyle) | in;
  const uint32_t changed = (current ^ updated) & mask;
  if (!changed)
    return kNoFlags;
  auto set = [top](uint16_t bit, bool on) {
    top->flags = on ? static_cast<uint16_t>(top->flags | bit) : static_cast<uint16_t>(top->flags & ~bit);
  };
  if (changed & kAttrVisualStyle)
    set(KvTrVecDrawState::kVisualStyleAttr, (updated & kAttrVisualStyle) != 0);
  if (changed & kAttrSubEntity)
    set(KvTrVecDrawState::kSubEntityAttr, (updated & kAttrSubEntity) != 0);
  return current;
}

// --- Drawing ---------------------------------------------------------------------------------------------------------

// A drawable comes here when another draws it through its geometry; the view's walk then vectorizes it with
// drawDirect. A drawable that the walk vectorizes at the top comes to drawDirect alone.
bool KvTrVecVectorizer::draw(const KvGiDrawable* drawable) {
  if (!drawable)
    return false;
  if (m_drawDepth == 0)
    return drawTopLevel(drawable, [&] { return KvDrawOrderBaseVectorizer::draw(drawable); });
  // A top-level drawable hands its draw key on to the drawables it draws, for the time they draw.
  const bool keysNested = m_drawKey != 0;
  if (keysNested)
    setDrawKey(drawable, m_drawKey);
  bool drawn = false;
  {
    ++m_drawDepth;
    KvScopeExit leave([this] { --m_drawDepth; });
    drawn = KvDrawOrderBaseVectorizer::draw(drawable);
  }
  if (keysNested)
    setDrawKey(drawable, 0);
  return drawn;
}

bool KvTrVecVectorizer::drawDirect(const KvGiDrawable* drawable) {
  if (!drawable)
    return false;
  if (m_drawDepth > 0)
    return KvDrawOrderBaseVectorizer::drawDirect(drawable);
  return drawTopLevel(drawable, [&] { return KvDrawOrderBaseVectorizer::drawDirect(drawable); });
}

template <class Draw>
bool KvTrVecVectorizer::drawTopLevel(const KvGiDrawable* drawable, Draw draw) {
  m_drawKey = drawKeyOf(drawable);
  bool drawn = false;
  {
    ++m_drawDepth;
    KvScopeExit leave([this] {
      --m_drawDepth;
      m_drawKey = 0;
    });
    drawn = draw();
  }
  if (m_device)
    m_device->onDrawableDrawn();
  return drawn;
}

uint32_t KvTrVecVectorizer::drawKeyOf(const KvGiDrawable* drawable) {
  const KvGiDrawableAccessory* accessory = KvGiDrawableAccessory::getImpl(drawable);
  return accessory ? accessory->getUnknown(drawable, kDrawKeyWord) : 0;
}

void KvTrVecVectorizer::setDrawKey(const KvGiDrawable* drawable, uint32_t key) {
  if (KvGiDrawableAccessory* accessory = KvGiDrawableAccessory::getImpl(drawable))
    accessory->setUnknown(drawable, kDrawKeyWord, key);
}

bool KvTrVecVectorizer::doDraw(uint32_t drawableFlags, const KvGiDrawable* drawable) {
  pushDrawState(drawable);
  KvTrVecDrawState* node = m_drawStack;
  const KvTrVecDrawState* parent = node->next;
  const KvGiDrawableDesc* desc = currentDrawableDesc();
  // The entry of the drawable chain that owns the geometry: the drawable itself at the top level, else the parent's.
  if (!desc)
    node->pickId = nullptr;
  else if (!desc->parent || (!desc->parent->persistId && !desc->parent->transientDrawable))
    node->pickId = desc->persistId;
  node->flags = static_cast<uint16_t>(node->flags & ~KvTrVecDrawState::kNestedSubEntity);
  if ((drawableFlags & kAttrSelectAsWhole) == kAttrSelectAsWhole)
    node->flags |= KvTrVecDrawState::kSelectAsWhole;
  node->drawable = drawable;

  // A drawable that owns no geometry of its own draws under its parent's node.
  const bool merged = parent && parent->pickId == node->pickId && parent->pickId;
  if (merged)
    popDrawState();
  const uint32_t mask = kAttrSubEntity | ((m_flagsA & KvTrVecFlagA::kVisualStyles) ? kAttrVisualStyle : 0);
  const uint32_t saved = updateDrawStateFlags(true, drawableFlags, mask);

  setFlagA(KvTrVecFlagA::kHighlighted, isHighlighted());
  uint32_t style = 0;
  KvDrawOrderBaseVectorizer::highlightFlags(&style);
  m_forced.lastHighlightStyle = style;
  const KvTrVecDrawState* top = m_drawStack;
  m_source.drawFlags = 0;
  if (top && (top->flags & KvTrVecDrawState::kSubEntityAttr))
    m_source.drawFlags |= KvMfGeomTraitsSource::kNodeFlag;

  const bool topLevel = !desc || !desc->parent;
  KvScopeExit finish([&] {
    if (merged)
      updateDrawStateFlags(false, saved, mask);
    else if (m_drawStack == node) {
      if (topLevel && isRecording())
        node->flags |= KvTrVecDrawState::kPopDeferred;
      else
        popDrawState();
    }
  });
  return drawInVisualStylePasses(drawableFlags, drawable);
}

void KvTrVecVectorizer::endDrawable(const KvGiDrawable* drawable) {
  KvDrawOrderBaseVectorizer::endDrawable(drawable);
  if (isRecording())
    m_packager->flush();
}

// --- Metafiles -------------------------------------------------------------------------------------------------------

KvRxObjectPtr KvTrVecVectorizer::newGsMetafile() {
  KvDrawOrderMetafileContext* context = m_device ? m_device->metafileContext() : nullptr;
  KvTrVecServerMetafile* metafile = m_metafilesPool ? m_metafilesPool->acquire() : new KvTrVecServerMetafile;
  metafile->setOwner(context);
  return KvRxObjectPtr(metafile);
}

void KvTrVecVectorizer::beginMetafile(KvRxObject* object, const KvGsEntityNode* node) {
  KvTrVecServerMetafile* metafile = KvTrVecServerMetafile::cast(object);
  if (!metafile)
    return;
  m_model = node ? dynamic_cast<KvixGsModel3d*>(&node->model()) : nullptr;
  // The layer the entity is drawn on, as its model keeps it; the metafile shows while the layer is on.
  m_layerNode = nullptr;
  if (m_model && node && node->underlyingDrawable())
    m_layerNode = m_model->layerNodeOf(*node->underlyingDrawable());
  metafile->setLayer(m_layerNode);
  const KvGiLayerTraits* layerTraits = m_layerNode ? layerTraitsInView(*m_layerNode) : nullptr;
  metafile->setLayerShown(!layerTraits || !(layerTraits->flags & KvGiLayerTraitsTaker::kOff));
  m_recording = metafile;
  m_layerId = nullptr;
  m_layerEntry = nullptr;
  m_source.layerWord = 0xFFFFFFFFu;
  m_packager->setStorageContext(m_model);
  if (!m_model)
    return;
  renderTypeOnChange(static_cast<int>(m_model->renderType()));

  if (!m_packagePool)
    return;
  KvTrVisMetafileSlot* record = m_packagePool->acquire();
  record->useCount.fetch_add(1, std::memory_order_acq_rel);
  releasePackageRecord();
  m_packageRecord = record;
  record->storageContext = m_model;

  // A fresh record of traits; an element flag byte still forced is forced again on it.
  const ForcedFlags forced = m_forced;
  resetForcedFlags();
  m_source.traits.resetCurrent();
  m_source.slot = record;
  if (forced.forced && forced.elementFlag != 0) {
    m_forced.forced = true;
    m_forced.elementFlag = forced.elementFlag;
    m_source.traits.setElementFlagByte(static_cast<uint8_t>(forced.elementFlag));
  }
  if (m_flagsA & KvTrVecFlagA::kRenderTypeFlag)
    m_source.traits.setFlag(KvTrVecTraitsFlag::kOverlayProperty, true);
}

void KvTrVecVectorizer::endMetafile(KvRxObject* object, const KvGsEntityNode* node) {
  KvTrVecServerMetafile* metafile = KvTrVecServerMetafile::cast(object);
  if (!metafile)
    return;
  KvScopeExit clear([this] {
    m_recording.release();
    m_source.slot = nullptr;
    m_perMetafileFlags = 0;
    if (m_drawStack && (m_drawStack->flags & KvTrVecDrawState::kPopDeferred))
      popDrawState();
  });
  if (!m_packageRecord) {
    metafile->setFlags(metafile->flags() | KvTrVecServerMetafile::kPackageAttached);
    return;
  }
  // What was packed is sealed into the record even when packing failed half-way, so that no element of the
  // storage is left without a package that releases it.
  KvScopeExit seal([&] {
    m_packager->finishPackage();
    m_packager->reset();
    metafile->attachSlot(m_packageRecord);
    metafile->setFlags(metafile->flags() | KvTrVecServerMetafile::kPackageAttached);
    releasePackageRecord();
  });
  m_packager->flush();
}

void KvTrVecVectorizer::releasePackageRecord() {
  if (KvTrVisMetafileSlot* record = m_packageRecord) {
    m_packageRecord = nullptr;
    dropPackageUse(record);
  }
}

// Playing draws nothing (the renderer draws from the element storage): it brings the renderer's layer record and
// the metafile's shown bit in line with the layer as the model now keeps it.
void KvTrVecVectorizer::playMetafile(const KvRxObject* object, const KvGsEntityNode*) {
  auto* metafile = const_cast<KvTrVecServerMetafile*>(KvTrVecServerMetafile::cast(object));
  if (!metafile)
    return;
  KvGsLayerNode* layer = metafile->layer();
  const KvGiLayerTraits* traits = layer ? layerTraitsInView(*layer) : nullptr;
  if (traits && m_device)
    refreshLayerRecord(*layer, traits->flags);
  const bool shown = !traits || !(traits->flags & KvGiLayerTraitsTaker::kOff);
  if (metafile->isLayerShown() != shown)
    metafile->setLayerShown(shown);
}

// The traits of a layer in this vectorizer's view: the view's own slot when the layer differs per viewport, else
// the one for all views; null while the model has not cached them.
const KvGiLayerTraits* KvTrVecVectorizer::layerTraitsInView(KvGsLayerNode& layer) const {
  uint32_t slot = 0;
  if (layer.hasFlag(KvGsLayerNode::kPerViewportTraits) && m_view) {
    const uint32_t local = m_view->localViewportId(&layer.model());
    if (local <= layer.numViewportSlots())
      slot = local;
  }
  return layer.isValidCache(slot) ? &layer.layerTraits(slot) : nullptr;
}

// A renderer layer record whose visibility or plottability no longer matches the layer's flags is read again.
void KvTrVecVectorizer::refreshLayerRecord(KvGsLayerNode& layer, uint32_t layerFlags) {
  const KvGiDrawable* drawable = layer.underlyingDrawable();
  if (!drawable)
    return;
  const bool shown = (layerFlags & (KvGiLayerTraitsTaker::kFrozen | KvGiLayerTraitsTaker::kOff)) == 0;
  const bool notPlottable = (layerFlags & KvGiLayerTraitsTaker::kNotPlottable) != 0;
  const auto lock = m_device->lockDevice(KvTrDeviceMutex::kLayers);
  KvTrVecLayerContainer& layers = m_device->layerContainer();
  const bool byId = drawable->isPersistent() && drawable->id();
  const KvTrVecLayerContainer::EntryPtr entry =
      byId ? layers.entryOf(drawable->id()) : layers.entryOfDrawable(drawable);
  if (!entry)
    return;
  const uint32_t flags = entry->definition.flags;
  if (((flags & KvTrVisLayerOverride::kVisible) != 0) == shown &&
      ((flags & KvTrVisLayerOverride::kFlag1) != 0) == notPlottable)
    return;
  if (byId)
    layers.modifyLocked(*m_device, drawable->id());
  else
    layers.modifyForDrawableLocked(*m_device, drawable);
}

void KvTrVecVectorizer::attachToMetafile(KvRxObject* resource) {
  if (m_recording && resource)
    m_recording->attach(resource);
}
