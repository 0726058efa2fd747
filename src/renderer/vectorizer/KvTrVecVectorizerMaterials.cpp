// The vectorizer's materials: the material of the effective traits becomes the current material item (converted
// and registered with the device once per view vectorization), the traits state takes its id, and the metafile being
// recorded keeps the item's data container.
#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/tables/KvDbMaterial.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/vectorizer/KvTrVecMaterialItem.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"

namespace {

// The material behind an id, open for read; null for a null or erased id or an object of another kind.
KvSmartPtr<KvDbMaterial> openMaterial(KvGiObjectId id) {
  if (!id)
    return nullptr;
  const KvDbObjectId objectId(id);
  if (objectId.isErased())
    return nullptr;
  KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(objectId);
  return KvSmartPtr<KvDbMaterial>::cast(object.get());
}

}  // namespace

void KvTrVecVectorizer::processMaterial(KvGiObjectId material) {
  if (!isRecording() && !(m_flagsB & KvTrVecFlagB::kCollectMaterialNodes))
    return;
  if (!m_materials)
    m_materials = std::make_shared<KvTrVecMaterialCache>();
  KvTrVecMaterialItem* item = nullptr;
  if (material && m_device && !skipMaterialProcess() && !skipsMaterials()) {
    const uint64_t id = reinterpret_cast<uint64_t>(material);
    item = m_materials->find(id);
    if (!item)
      if (const KvSmartPtr<KvDbMaterial> object = openMaterial(material)) {
        KvTrVecMaterialCache::Settings settings;
        if (m_flagsA & KvTrVecFlagA::kExtendedMaterials)
          settings.extendedLevel = (m_flagsB & KvTrVecFlagB::kExtendedMaterialsLevel2) ? 2 : 1;
        settings.useVisualStyles = (m_flagsA & KvTrVecFlagA::kVisualStyles) != 0;
        item = &m_materials->fillMaterialCache(*m_device, id, object->traits(), settings);
      }
    if (item)
      item->setEntityMapper(mapper());
  }
  m_materials->setCurrent(item);
  renderMaterialCache(item);
}

void KvTrVecVectorizer::processMaterialNode(uint64_t materialId, KvGsNode* node) {
  if (skipsMaterials())
    return;
  const bool held = (m_flagsA & KvTrVecFlagA::kMaterialNode) != 0;
  setFlagA(KvTrVecFlagA::kMaterialNode, node != nullptr);
  struct Restore {
    KvTrVecVectorizer& vectorizer;
    bool held;
    ~Restore() { vectorizer.setFlagA(KvTrVecFlagA::kMaterialNode, held); }
  } restore{*this, held};
  processMaterial(reinterpret_cast<KvGiObjectId>(materialId));
}

void KvTrVecVectorizer::renderMaterialCache(KvTrVecMaterialItem* item) {
  if (!isRecording())
    return;
  KvTrVecTraitsState& state = m_source.traits;
  if (item && item->dataContainer()) {
    state.setMaterial(item->materialId());
    if (!(m_flagsA & KvTrVecFlagA::kMaterialNode))
      attachToMetafile(item->dataContainer());
    return;
  }
  // Without a material: the traits say material 0, unless they do so already.
  if (state.current().has(KvTrVecTraitsField::kMaterial)) {
    if (state.current().material == 0)
      return;
  } else if (state.defaults().has(KvTrVecTraitsField::kMaterial) && state.defaults().material == 0) {
    return;
  }
  state.setMaterial(0);
}

const KvTrVecMaterialItem* KvTrVecVectorizer::currentMaterialItem() const {
  return m_materials ? m_materials->current() : nullptr;
}

size_t KvTrVecVectorizer::numCachedMaterials() const { return m_materials ? m_materials->size() : 0; }

void KvTrVecVectorizer::releaseMaterials() {
  if (m_materials)
    m_materials->clear();
}

const KvTrVecMaterialChannelQuery* KvTrVecVectorizer::currentMaterialChannels() const { return currentMaterialItem(); }

const KvTrVecChannelMapper* KvTrVecVectorizer::currentChannelMapper() const { return currentMaterialItem(); }
