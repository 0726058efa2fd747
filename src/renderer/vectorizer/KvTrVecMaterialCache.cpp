#include "renderer/vectorizer/KvTrVecMaterialCache.h"

#include <string_view>

#include "kvbase/gi/KvGiMaterialTextureManager.h"
#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"
#include "kvbase/rx/basics/KvError.h"
#include "renderer/device/KvDrawOrderMetafileContext.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/vectorizer/KvTrVecMaterialTextureData.h"

namespace {

using Material = KvGiMaterialTraitsData;
using Def = KvTrVisMaterialDef;

// The map each texture channel's mapper comes from, by texture channel.
constexpr const KvGiMaterialMapEx Material::*kChannelMaps[kKvTrVecChannelCount] = {
    &Material::diffuseMap,    &Material::opacityMap,          &Material::bumpMap,   &Material::specularMap,
    &Material::reflectionMap, &Material::selfIlluminationMap, &Material::normalMap, &Material::refractionMap,
    &Material::cutoutMap,     &Material::translucenceMap};

// The reflection intensity has no code among the ten texture channels; its texture entry is kept under this one.
constexpr std::string_view kReflectionIntensityCode = "ri";

// The texture entry's code of a definition channel.
std::string_view entryCode(uint32_t definitionChannel) {
  for (uint32_t c = 0; c < kKvTrVecChannelCount; ++c)
    if (kKvTrVecChannelDefinitions[c] == definitionChannel)
      return kKvTrVecChannelCodes.substr(2 * c, 2);
  return kReflectionIntensityCode;
}

// The release of a container, run on the device: the material's reference goes, with the captured tiling, and the
// device's texture manager lets go of the textures no material holds any more.
struct Release {
  uint64_t materialId;
  bool hasMapper;
  KvGiMapper mapper;
};

void releaseMaterial(KvDrawOrderBaseDevice& device, void* argument) {
  const auto& release = *static_cast<const Release*>(argument);
  auto* renderer = dynamic_cast<KvTrVecDevice*>(&device);
  if (!renderer)
    return;
  renderer->releaseMaterialReference(release.materialId, release.hasMapper ? &release.mapper : nullptr);
  if (KvGiMaterialTextureManager* manager = renderer->materialTextureManager())
    manager->releaseUnused();
}

// Loads a channel's texture source through the item's texture entry for the channel, into texture data of the
// channel's kind, shared with other materials through the device's texture manager. A source that does not load
// leaves the item without an entry for the channel.
class EntryLoader final : public KvTrVecMaterialTextureLoader {
 public:
  EntryLoader(KvTrVecDevice& device, KvGiMaterialItem& item, KvGiContext* context)
      : m_device(device), m_item(item), m_context(context) {}

  uint64_t loadTexture(uint32_t channel, const KvGiMaterialMapEx& source, KvTrVecTextureKind kind) override {
    const std::string_view code = entryCode(channel);
    KvGiMaterialTextureEntry* entry = m_item.textureEntry(code);
    if (!entry)
      return 0;
    KvTrVecMaterialTextureDataForOpacity::Desc opacity;
    KvTrVecMaterialTextureDataForReflection::Desc reflection;
    const KvRxClass* kindClass = kind == KvTrVecTextureKind::kOpacity      ? &opacity
                                 : kind == KvTrVecTextureKind::kReflection ? &reflection
                                                                           : KvTrVecMaterialTextureData::desc();
    if (!kindClass || !kindClass->isKindOf(KvRxClass::desc()))
      throw KvError_NotThatKindOfClass(nullptr, L"KvRxClass");
    const bool loaded = entry->load({KvGiMaterialTextureEntry::kLoadImage, &m_device}, kindClass, m_context, source,
                                    m_device.materialTextureManager());
    auto* data = loaded ? dynamic_cast<KvTrVecMaterialTextureData*>(entry->textureData()) : nullptr;
    if (!data) {
      m_item.removeTextureEntry(code);
      return 0;
    }
    data->setTextureSource(source);
    return reinterpret_cast<uint64_t>(data);
  }

 private:
  KvTrVecDevice& m_device;
  KvGiMaterialItem& m_item;
  KvGiContext* m_context;
};

}  // namespace

// Container.

KvTrVecMaterialDataContainer::~KvTrVecMaterialDataContainer() {
  // The item (and with it the textures it loaded) goes first, so that the device's texture manager finds the
  // textures unused when the material's reference is released.
  if (m_itemReference) {
    if (KvGiMaterialItem* item = m_itemReference->item(); item && item->dataContainer() == this)
      item->setDataContainer(nullptr);
    m_itemReference = nullptr;
  }
  if (!m_context)
    return;
  if (KvDrawOrderBaseDeviceMCCallback* callback = m_context->callback()) {
    Release release{m_materialId, hasMapper(), {}};
    release.mapper.setUTiling(uTiling());
    release.mapper.setVTiling(vTiling());
    callback->invoke(&releaseMaterial, &release, nullptr);
  }
  m_context = nullptr;
}

void KvTrVecMaterialDataContainer::init(uint64_t materialId, KvDrawOrderMetafileContext* context,
                                        KvGiMaterialItem* item) {
  m_materialId = materialId;
  m_context = context;
  m_itemReference = KvRxObjectImpl<MaterialItemReference>::createObject();
  m_itemReference->setItem(item);
}

void KvTrVecMaterialDataContainer::setMapperTiling(KvGiMapper::Tiling u, KvGiMapper::Tiling v) {
  m_uTiling = uint8_t(u);
  m_vTiling = uint8_t(v);
  m_mapperFlag |= kMapperCaptured;
}

// Cache.

KvSmartPtr<KvTrVecMaterialDataContainer> KvTrVecMaterialCache::fillMaterialTextureData(
    KvTrVecDevice& device, KvGiMaterialItem& item, uint64_t materialId, const KvGiMaterialTraitsData& material,
    const Settings& settings) {
  EntryLoader loader(device, item, settings.context);
  KvTrVecMaterialOptions options;
  options.extendedLevel = settings.extendedLevel;
  options.useVisualStyles = settings.useVisualStyles;
  options.environment = settings.environment;
  const std::vector<uint32_t> palette = device.getPalette();
  options.palette = palette;
  KvTrVecMaterialCapture capture;
  KvTrVisMaterialDef definition;
  kvTrVecFillMaterialDefinition(material, options, &loader, definition, &capture);

  KvSmartPtr<KvTrVecMaterialDataContainer> container = KvRxObjectImpl<KvTrVecMaterialDataContainer>::createObject();
  container->init(materialId, device.ensureMetafileContext(), &item);
  if (capture.mapperCaptured)
    container->setMapperTiling(capture.uTiling, capture.vTiling);
  item.setDataContainer(container.get());
  device.addMaterialReference(container->materialId(), definition);
  return container;
}

KvGiMaterialItem& KvTrVecMaterialCache::fillMaterialCache(KvTrVecDevice& device, uint64_t materialId,
                                                          const KvGiMaterialTraitsData& material,
                                                          const Settings& settings) {
  if (KvGiMaterialItem* known = find(materialId))
    return *known;
  KvRxObjectPtr made(
      settings.extendedLevel > 0 ? KvGiMaterialRenderItem::desc()->create() : KvGiMaterialItem::desc()->create(),
      kKvRxObjAttach);
  KvSmartPtr<KvGiMaterialItem> item = KvSmartPtr<KvGiMaterialItem>::cast(made.get());
  if (!item)
    throw KvError_NotThatKindOfClass(made ? made->isA()->name() : nullptr, L"KvGiMaterialItem");
  Entry entry;
  entry.item = item;
  entry.container = fillMaterialTextureData(device, *item, materialId, material, settings);
  for (uint32_t c = 0; c < kKvTrVecChannelCount; ++c)
    entry.mappers[c] = (material.*kChannelMaps[c]).mapper();
  return *m_items.emplace(materialId, std::move(entry)).first->second.item;
}

KvGiMaterialItem* KvTrVecMaterialCache::find(uint64_t materialId) const {
  const auto found = m_items.find(materialId);
  return found == m_items.end() ? nullptr : found->second.item.get();
}

KvGiMaterialItem* KvTrVecMaterialCache::setCurrent(uint64_t materialId, const KvGiMapper* entityMapper) {
  const auto found = m_items.find(materialId);
  m_current = found == m_items.end() ? nullptr : found->second.item.get();
  if (m_current) {
    m_mapper->setMappers(found->second.mappers);
    m_mapper->setEntityMapper(entityMapper);
  }
  return m_current;
}

void KvTrVecMaterialCache::clear() {
  m_items.clear();
  m_current = nullptr;
}
