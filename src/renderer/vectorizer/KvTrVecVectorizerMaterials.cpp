// The vectorizer's materials: the material of the effective traits becomes the current material item (converted
// and registered with the device once per view vectorization), the traits state takes its id, and the metafile being
// recorded keeps the item's data container.
#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"
#include "kvbase/gs/KvGsRenderEnvironmentProperties.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvdb/tables/KvDbMaterial.h"
#include "renderer/device/KvTrVecDevice.h"
#include "kvbase/gi/KvGiContext.h"
#include "renderer/vectorizer/KvTrVecMaterialCache.h"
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

// The render environment of the viewport that the view shows (the drawing's current viewport when no viewport
// record names the view), or null.
KvSmartPtr<KvGsRenderEnvironmentProperties> renderEnvironmentOf(const KvGiContext* context, const KvGsView* view) {
  const auto* database = context ? static_cast<const KvDbDatabase*>(context->database()) : nullptr;
  auto table = database ? kvdbOpenObjectAs<KvDbViewportTable>(database->viewportTableId()) : nullptr;
  if (!table)
    return nullptr;
  KvDbObjectId shown = table->currentViewportId();
  for (const KvDbObjectId& id : table->recordIds()) {
    auto record = kvdbOpenObjectAs<KvDbViewportTableRecord>(id);
    if (record && !record->isErased() && view && record->gsView() == view) {
      shown = id;
      break;
    }
  }
  auto record = kvdbOpenObjectAs<KvDbViewportTableRecord>(shown);
  return record ? KvSmartPtr<KvGsRenderEnvironmentProperties>(record->renderEnvironment()) : nullptr;
}

}  // namespace

void KvTrVecVectorizer::processMaterial(KvGiObjectId material) {
  if (!isRecording() && !(m_flagsB & KvTrVecFlagB::kCollectMaterialNodes))
    return;
  if (!m_materials)
    m_materials = std::make_shared<KvTrVecMaterialCache>();
  KvGiMaterialItem* item = nullptr;
  if (material && m_device && !skipMaterialProcess() && !skipsMaterials()) {
    const uint64_t id = reinterpret_cast<uint64_t>(material);
    if (!m_materials->find(id))
      if (const KvSmartPtr<KvDbMaterial> object = openMaterial(material)) {
        KvTrVecMaterialCache::Settings settings;
        if (m_flagsA & KvTrVecFlagA::kExtendedMaterials)
          settings.extendedLevel = (m_flagsB & KvTrVecFlagB::kExtendedMaterialsLevel2) ? 2 : 1;
        settings.useVisualStyles = (m_flagsA & KvTrVecFlagA::kVisualStyles) != 0;
        settings.context = const_cast<KvGiContext*>(giContext());
        const KvSmartPtr<KvGsRenderEnvironmentProperties> environment = renderEnvironmentOf(giContext(), view());
        settings.environment = environment ? environment->environmentTexture() : nullptr;
        m_materials->fillMaterialCache(*m_device, id, object->traits(), settings);
      }
    item = m_materials->setCurrent(id, mapper());
  } else {
    m_materials->setCurrent(0, nullptr);
  }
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

void KvTrVecVectorizer::renderMaterialCache(KvGiMaterialItem* item) {
  if (!isRecording())
    return;
  KvTrVecTraitsState& state = m_source.traits;
  if (auto* container = item ? dynamic_cast<KvTrVecMaterialDataContainer*>(item->dataContainer()) : nullptr) {
    state.setMaterial(container->materialId());
    if (!(m_flagsA & KvTrVecFlagA::kMaterialNode))
      attachToMetafile(container);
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

const KvGiMaterialItem* KvTrVecVectorizer::currentMaterialItem() const {
  return m_materials ? m_materials->current() : nullptr;
}

bool KvTrVecVectorizer::isMaterialAvailable() const { return currentMaterialItem() != nullptr; }

const KvGiMaterialItem* KvTrVecVectorizer::currentMaterial() const { return currentMaterialItem(); }

const KvGiMapperItem* KvTrVecVectorizer::currentMapper() const {
  return m_materials ? m_materials->currentMapper() : nullptr;
}

size_t KvTrVecVectorizer::numCachedMaterials() const { return m_materials ? m_materials->size() : 0; }

void KvTrVecVectorizer::releaseMaterials() {
  if (m_materials)
    m_materials->clear();
}
