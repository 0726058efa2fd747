/*
 * Turns a material into the item a vectorizer draws with and ties its lifetime on the device to a
 * container. On first use fillMaterialCache runs the conversion, whose loader sends textures to
 * the rendition as it meets them, then sets the mappers and passes the finished definition to the
 * device. The container's destructor undoes this: it drops the textures, then releases the
 * material reference through the metafile context's callback. A later call with the same id
 * returns the stored item, whatever material or settings it brings.
 */
#include "renderer/vectorizer/KvTrVecMaterialItem.h"

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"
#include "renderer/device/KvDrawOrderMetafileContext.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/vectorizer/KvTrVecMaterialTextureData.h"

namespace {

using Material = KvGiMaterialTraitsData;

// The map each texture channel's mapper comes from, by texture channel.
constexpr const KvGiMaterialMap Material::*kChannelMaps[kKvTrVecChannelCount] = {
    &Material::diffuseMap,    &Material::opacityMap,          &Material::bumpMap,   &Material::specularMap,
    &Material::reflectionMap, &Material::selfIlluminationMap, &Material::normalMap, &Material::refractionMap,
    &Material::cutoutMap,     &Material::translucenceMap};

// The release of a container, run on the device: the material's reference goes, with the captured tiling.
struct Release {
  // The record is a local of the container's destructor and only its address travels, so it can be
  // read only until invoke returns.
  uint64_t materialId;
  bool hasMapper;
  KvGiMapper mapper;
};

void releaseMaterial(KvDrawOrderBaseDevice& device, void* argument) {
  const auto& release = *static_cast<const Release*>(argument);
  if (auto* renderer = dynamic_cast<KvTrVecDevice*>(&device))
    renderer->releaseMaterialReference(release.materialId, release.hasMapper ? &release.mapper : nullptr);
}

// Loads a channel's texture source into a texture data object of its kind and sends it to the device's rendition;
// the container keeps what loaded.
class TextureLoader final : public KvTrVecMaterialTextureLoader {
 public:
  TextureLoader(KvTrVecDevice& device, KvTrVecMaterialDataContainer& container)
      : m_device(device), m_container(container) {}
  // The reference returned is the data object's address, the same value under which setTextureData
  // registers the texture, so the definition and the rendition agree on the id.
  uint64_t loadTexture(uint32_t, const KvGiMaterialMap& source, KvTrVecTextureKind kind) override {
    const std::shared_ptr<const KvGiImageBGRA32>& pixels = source.image();
    // A 4 x 4 image needs at least 16 pixels here. A zero width or height passes this test, but
    // the conversion then yields no texture and the check below answers 0.
    if (!pixels || pixels->pixels.size() < size_t(pixels->width) * pixels->height)
      return 0;
    KvSmartPtr<KvTrVecMaterialTextureData> data = KvRxObjectImpl<KvTrVecMaterialTextureData>::createObject();
    // The kind must be set before setTextureData, which converts with it at once; opacity is
    // loaded like the generic kind.
    data->setKindFlags(kind == KvTrVecTextureKind::kReflection ? uint32_t(kKvTrVecSixFaceTexture) : 0u);
    const KvGiRasterImageBGRA32 image(pixels->pixels.data(), pixels->width, pixels->height);
    data->setTextureData(&m_device, &image);
    if (!data->texture())
      return 0;
    // Without this reference the object would die on return, and its destructor would take the
    // texture out of the rendition while the definition still named it.
    m_container.keepTexture(data.get());
    return reinterpret_cast<uint64_t>(data.get());
  }

 private:
  KvTrVecDevice& m_device;
  KvTrVecMaterialDataContainer& m_container;
};

}  // namespace

// Container.

KvTrVecMaterialDataContainer::~KvTrVecMaterialDataContainer() {
  // The textures leave the rendition first; then the material's reference goes.
  m_textures.clear();
  if (!m_context)
    return;
  // The device is reached only through the context's callback; when there is none, no release is
  // sent.
  if (KvDrawOrderBaseDeviceMCCallback* callback = m_context->callback()) {
    Release release{m_materialId, hasMapper(), {}};
    release.mapper.setUTiling(uTiling());
    release.mapper.setVTiling(vTiling());
    callback->invoke(&releaseMaterial, &release, nullptr);
  }
  m_context = nullptr;
}

void KvTrVecMaterialDataContainer::init(uint64_t materialId, KvDrawOrderMetafileContext* context) {
  m_materialId = materialId;
  m_context = context;
}

void KvTrVecMaterialDataContainer::setMapperTiling(KvGiMapper::Tiling u, KvGiMapper::Tiling v) {
  m_uTiling = uint8_t(u);
  m_vTiling = uint8_t(v);
  m_mapperFlag |= kMapperCaptured;
}

void KvTrVecMaterialDataContainer::keepTexture(KvTrVecMaterialTextureData* texture) {
  m_textures.emplace_back(texture);
}

// Item.

void KvTrVecMaterialItem::setMappers(const KvGiMaterialTraitsData& material) {
  for (uint32_t c = 0; c < kKvTrVecChannelCount; ++c)
    m_mappers[c] = (material.*kChannelMaps[c]).mapper();
  // Builds the entries from the mappers just copied; until this has run once, channelEntry answers
  // null.
  setEntityMapper(nullptr);
}

// The material's own mappers in m_mappers are left untouched, which is what lets a later null
// restore them.
void KvTrVecMaterialItem::setEntityMapper(const KvGiMapper* mapper) {
  for (uint32_t c = 0; c < kKvTrVecChannelCount; ++c)
    m_entries[c].emplace(mapper ? *mapper : m_mappers[c]);
}

uint32_t KvTrVecMaterialItem::texturedChannels() const {
  uint32_t mask = 0;
  // Each definition channel has two consecutive records; the even index picks the first, so a
  // texture in the second alone does not count.
  for (uint32_t c = 0; c < kKvTrVecChannelCount; ++c)
    if (m_definition.records[2 * kKvTrVecChannelDefinitions[c]].texture)
      mask |= 1u << c;
  return mask;
}

// Result bits follow the order of the query, not the channel numbers: with three codes of which
// only the third is textured, the answer is 4. An unpaired last character is ignored, as are
// unknown codes.
uint32_t KvTrVecMaterialItem::queryChannels(std::string_view codes, uint32_t) const {
  const uint32_t textured = texturedChannels();
  uint32_t mask = 0;
  for (size_t i = 0; 2 * i + 1 < codes.size(); ++i) {
    const std::string_view code = codes.substr(2 * i, 2);
    for (uint32_t c = 0; c < kKvTrVecChannelCount; ++c)
      if (kKvTrVecChannelCodes.substr(2 * c, 2) == code && (textured & (1u << c)))
        mask |= 1u << i;
  }
  return mask;
}

const KvTrVecChannelMapperEntry* KvTrVecMaterialItem::channelEntry(uint32_t channel) const {
  return channel < kKvTrVecChannelCount && m_entries[channel] ? &*m_entries[channel] : nullptr;
}

// Cache.

KvTrVecMaterialItem& KvTrVecMaterialCache::fillMaterialCache(KvTrVecDevice& device, uint64_t materialId,
                                                             const KvGiMaterialTraitsData& material,
                                                             const Settings& settings) {
  // The slot stays null until the item is complete, so a conversion that throws leaves nothing
  // half-built and the next call converts again.
  std::unique_ptr<KvTrVecMaterialItem>& slot = m_items[materialId];
  if (slot)
    return *slot;
  auto item = std::make_unique<KvTrVecMaterialItem>(materialId);
  KvSmartPtr<KvTrVecMaterialDataContainer> container = KvRxObjectImpl<KvTrVecMaterialDataContainer>::createObject();
  container->init(materialId, device.ensureMetafileContext());
  TextureLoader loader(device, *container);
  KvTrVecMaterialOptions options;
  options.extendedLevel = settings.extendedLevel;
  options.useVisualStyles = settings.useVisualStyles;
  // The options hold only a span, so this vector has to outlive the conversion.
  const std::vector<uint32_t> palette = device.getPalette();
  options.palette = palette;
  KvTrVecMaterialCapture capture;
  kvTrVecFillMaterialDefinition(material, options, &loader, item->definition(), &capture);
  if (capture.mapperCaptured)
    container->setMapperTiling(capture.uTiling, capture.vTiling);
  item->setMappers(material);
  item->setDataContainer(container.get());
  // Comes after the conversion, so the textures the definition names have already been sent. The
  // container's destructor gives this reference back.
  device.addMaterialReference(materialId, item->definition());
  slot = std::move(item);
  return *slot;
}

KvTrVecMaterialItem* KvTrVecMaterialCache::find(uint64_t materialId) const {
  const auto found = m_items.find(materialId);
  return found == m_items.end() ? nullptr : found->second.get();
}

// The current item is owned by the map, so its pointer has to go too; references from
// fillMaterialCache end here as well.
void KvTrVecMaterialCache::clear() {
  m_items.clear();
  m_current = nullptr;
}
