// Drawables and the graphics system's per-drawable accessory.
#include "kvbase/gi/KvGiDrawable.h"

#include <atomic>

KvGiDrawable::~KvGiDrawable() { delete m_accessory; }

uint32_t KvGiDrawable::setAttributes(KvGiSubEntityTraits* traits) const { return subSetAttributes(traits); }

bool KvGiDrawable::worldDraw(KvGiWorldDraw* worldDraw) const { return subWorldDraw(worldDraw); }

void KvGiDrawable::viewportDraw(KvGiViewportDraw* viewportDraw) const { subViewportDraw(viewportDraw); }

uint32_t KvGiDrawable::viewportDrawLogicalFlags(KvGiViewportDraw* viewportDraw) const {
  return subViewportDrawLogicalFlags(viewportDraw);
}

void KvGiDrawable::setAccessory(KvGiDrawableAccessory* accessory) {
  if (accessory == m_accessory)
    return;
  delete m_accessory;
  m_accessory = accessory;
}

KvGiDrawableAccessory::~KvGiDrawableAccessory() = default;

KvGiDrawableAccessory* KvGiDrawableAccessory::getImpl(const KvGiDrawable* drawable) {
  return drawable ? drawable->accessory() : nullptr;
}

void KvGiDrawableAccessory::setImpl(const KvGiDrawable* drawable, KvGiDrawableAccessory* accessory) {
  // The accessory is graphics-system state on a drawable that is otherwise read-only while it draws.
  if (drawable)
    const_cast<KvGiDrawable*>(drawable)->setAccessory(accessory);
}

void KvGiDrawableAccessory::setGsNode(const KvGiDrawable*, void* model, void* node) {
  m_model = model;
  m_node = node;
}

void* KvGiDrawableAccessory::gsNode(const KvGiDrawable*) const { return m_node; }

// The words are read and written by the vectorizers of several regeneration workers at once.
uint32_t KvGiDrawableAccessory::getUnknown(const KvGiDrawable*, int index) const {
  if (index < 0 || index >= kMarkerWords)
    return 0;
  return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(m_words[index])).load(std::memory_order_relaxed);
}

void KvGiDrawableAccessory::setUnknown(const KvGiDrawable*, int index, uint32_t value) {
  if (index < 0 || index >= kMarkerWords)
    return;
  std::atomic_ref<uint32_t>(m_words[index]).store(value, std::memory_order_relaxed);
}
