// The resources that many views and vectorizers share through the device: the logical palette and background colour
// (handed to the rendition with the foreground colour fitted to the background), the reference counts of materials
// in the rendition, the materials whose last reference went, and the caches of textures sent to the rendition.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gi/traits/KvGiMapper.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvbase/rx/basics/KvError.h"
#include "renderer/device/KvDrawOrderBaseVectorizer.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecLayerContainer.h"
#include "renderer/rendition/KvTrVisRendition.h"
#include "renderer/rendition/KvTrVisTexture.h"

namespace {

// The entry of the palette that draws in the foreground colour.
constexpr int kForegroundIndex = 7;

// Puts the display palette's foreground colour for the background into the palette; true when it changed.
bool fitForeground(std::vector<uint32_t>& palette, uint32_t background) {
  if (palette.size() <= static_cast<size_t>(kForegroundIndex))
    return false;
  const uint32_t* display = kvcmDispPalette(background);
  if (!display || display[kForegroundIndex] == palette[kForegroundIndex])
    return false;
  palette[kForegroundIndex] = display[kForegroundIndex];
  return true;
}

KvTrVisId textureId(const KvTrVisTexture* texture) { return reinterpret_cast<KvTrVisId>(texture); }

}  // namespace

void KvTrVecDevice::setLogicalPalette(const uint32_t* palette, int count) {
  m_invalidated = false;
  KvDrawOrderBaseDevice::setLogicalPalette(palette, count);
  if (m_invalidated)
    setSyncFlag(2);
  std::vector<uint32_t> adjusted = getPalette();
  for (size_t i = 0; i < adjusted.size() && i < static_cast<size_t>(std::max(count, 0)); ++i)
    adjusted[i] &= 0x00FFFFFFu;
  if (m_backgroundSet)
    fitForeground(adjusted, getBackgroundColor());
  // The rendition gets the adjusted copy: with the caller's palette the foreground colour would not fit the
  // background that setBackgroundColor fitted it to.
  m_rendition->setPalette(adjusted);
}

bool KvTrVecDevice::setBackgroundColor(uint32_t color) {
  const uint32_t before = getBackgroundColor();
  const bool answer = KvDrawOrderBaseDevice::setBackgroundColor(color);
  if (before != color)
    setSyncFlag(1);
  const KvRxDictionary* dictionary = clientProperties();
  if (!dictionary || !dictionary->has(KvString(L"KernelDevice")))
    return answer;
  const KvRxObjectPtr value = dictionary->getAt(KvString(L"KernelDevice"));
  const auto* variant = dynamic_cast<const KvRxVariant*>(value.get());
  if (value && !variant)
    throw KvError_NotThatKindOfClass();
  if (!variant || !variant->getBool())
    return answer;
  m_backgroundSet = true;
  for (int i = 0; i < numViews(); ++i)
    if (KvGsView* view = viewAt(i))
      view->setClearColor(1);
  std::vector<uint32_t> palette = getPalette();
  if (fitForeground(palette, color))
    m_rendition->setPalette(palette);
  return answer;
}

void KvTrVecDevice::addMaterialReference(uint64_t materialId, const KvTrVisMaterialDef& definition) {
  // The rendition call stays under the lock: a release on another worker must not send its removal between the
  // count going to 1 and the material reaching the rendition.
  const auto lock = lockDevice(KvTrDeviceMutex::kMaterials);
  auto [entry, inserted] = m_materialRefs.try_emplace(materialId, 1);
  if (!inserted) {
    ++entry->second;
    return;
  }
  const auto pending =
      std::find_if(m_pendingRemovals.begin(), m_pendingRemovals.end(),
                   [materialId](const KvTrPendingMaterialRemoval& r) { return r.materialId == materialId; });
  if (pending != m_pendingRemovals.end())
    m_pendingRemovals.erase(pending);
  m_rendition->addMaterial(materialId, definition);
}

void KvTrVecDevice::releaseMaterialReference(uint64_t materialId, const KvGiMapper* mapper) {
  const auto lock = lockDevice(KvTrDeviceMutex::kMaterials);
  const auto entry = m_materialRefs.find(materialId);
  if (entry == m_materialRefs.end())
    return;
  if (--entry->second != 0)
    return;
  m_materialRefs.erase(entry);
  KvTrPendingMaterialRemoval record{materialId, 0, 0};
  if (mapper) {
    record.uTiling = static_cast<uint32_t>(mapper->uTiling());
    record.vTiling = static_cast<uint32_t>(mapper->vTiling());
  }
  m_pendingRemovals.push_back(record);
  m_rendition->removeMaterial(materialId);
}

void KvTrVecDevice::collectMaterialCacheNodes(KvDrawOrderBaseVectorizer& vectorizer) {
  const auto lock = lockDevice(KvTrDeviceMutex::kMaterials);
  if (m_pendingRemovals.empty())
    return;
  // The distinct models that the views show, in the order the views and their drawables come.
  std::vector<KvGsBaseModel*> models;
  for (int i = 0; i < numViews(); ++i) {
    for (const KvGsViewImpl::RootDrawable& holder : viewImplAt(i)->rootDrawables()) {
      auto* model = dynamic_cast<KvGsBaseModel*>(holder.model);
      if (model && std::find(models.begin(), models.end(), model) == models.end())
        models.push_back(model);
    }
  }
  for (KvGsBaseModel* model : models) {
    if (m_pendingRemovals.empty())
      break;
    // Processing a material may cache more of them: the walk goes over the nodes cached when it began.
    std::vector<std::pair<KvGiObjectId, KvGsNode*>> cached;
    model->materialCache().forEachNode([&cached](KvGiObjectId id, KvGsNode* node) {
      cached.emplace_back(id, node);
      return true;
    });
    for (const auto& [id, node] : cached) {
      if (m_pendingRemovals.empty())
        break;
      if (!id || !node || !node->hasFlag(KvGsNode::kHasId))
        continue;
      const uint64_t materialId = reinterpret_cast<uint64_t>(id);
      const auto pending =
          std::find_if(m_pendingRemovals.begin(), m_pendingRemovals.end(),
                       [materialId](const KvTrPendingMaterialRemoval& r) { return r.materialId == materialId; });
      // A material referenced again meanwhile took its record out of the array.
      if (pending != m_pendingRemovals.end())
        reprocessMaterial(vectorizer, materialId, node, *pending);
    }
  }
  m_pendingRemovals.clear();
}

// The vectorizer processes the material with the tiling it was released with, put on its traits for the time.
void KvTrVecDevice::reprocessMaterial(KvDrawOrderBaseVectorizer& vectorizer, uint64_t materialId, KvGsNode* node,
                                      KvTrPendingMaterialRemoval record) {
  std::optional<KvGiMapper> previous;
  bool replaced = false;
  if (record.uTiling != 0) {
    if (const KvGiMapper* current = vectorizer.mapper())
      previous = *current;
    KvGiMapper mapper;
    mapper.setUTiling(static_cast<KvGiMapper::Tiling>(record.uTiling));
    mapper.setVTiling(static_cast<KvGiMapper::Tiling>(record.vTiling));
    vectorizer.setMapper(&mapper);
    replaced = true;
  }
  struct RestoreMapper {
    KvDrawOrderBaseVectorizer& vectorizer;
    const std::optional<KvGiMapper>& previous;
    bool active;
    ~RestoreMapper() {
      if (active)
        vectorizer.setMapper(previous ? &*previous : nullptr);
    }
  } restore{vectorizer, previous, replaced};
  vectorizer.processMaterialNode(materialId, node);
}

uint32_t KvTrVecDevice::materialReferences(uint64_t materialId) const {
  const auto entry = m_materialRefs.find(materialId);
  return entry == m_materialRefs.end() ? 0 : entry->second;
}

void KvTrVecDevice::releaseCachedTexture(KvTrVisRendition* rendition, const KvTrVisTexture* texture) {
  KvTrVisRendition& target = rendition ? *rendition : *m_rendition;
  for (auto entry = m_namedTextures.begin(); entry != m_namedTextures.end(); ++entry)
    if (entry->second.get() == texture) {
      target.removeTexture(textureId(texture));
      m_namedTextures.erase(entry);
      break;
    }
  for (auto entry = m_unnamedTextures.begin(); entry != m_unnamedTextures.end(); ++entry)
    if (entry->second.get() == texture) {
      target.removeTexture(textureId(texture));
      m_unnamedTextures.erase(entry);
      break;
    }
}

void KvTrVecDevice::modifyLayer(KvGiObjectId layer) { layerContainer().modifyLocked(*this, layer); }

void KvTrVecDevice::modifyLayer(const KvGiDrawable* layer) { layerContainer().modifyForDrawableLocked(*this, layer); }
