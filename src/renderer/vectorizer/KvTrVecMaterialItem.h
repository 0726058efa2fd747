// What the renderer vectorizer keeps of a material while it draws: the material item (the renderer's definition of
// the material, which of its texture channels carry a texture, and the mapper that lays each onto the geometry) and
// the data container that the metafiles drawn with the material hold, which keeps the material and its textures in
// the rendition for as long as one of them lives.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kvbase/gi/traits/KvGiMapper.h"
#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/rendition/KvTrVisRenditionTypes.h"
#include "renderer/vectorizer/KvTrVecMaterialChannels.h"
#include "renderer/vectorizer/KvTrVecMaterialDefinition.h"

class KvDrawOrderMetafileContext;
class KvGiMaterialTraitsData;
class KvTrVecDevice;
class KvTrVecMaterialTextureData;

// The definition channel whose texture each texture channel (0-9, named by kKvTrVecChannelCodes) reads.
inline constexpr std::array<uint32_t, kKvTrVecChannelCount> kKvTrVecChannelDefinitions = {
    KvTrVisMaterialDef::kDiffuse,  KvTrVisMaterialDef::kOpacity,    KvTrVisMaterialDef::kBump,
    KvTrVisMaterialDef::kSpecular, KvTrVisMaterialDef::kReflection, KvTrVisMaterialDef::kEmission,
    KvTrVisMaterialDef::kChannel8, KvTrVisMaterialDef::kChannel7,   KvTrVisMaterialDef::kChannel11,
    KvTrVisMaterialDef::kChannel10};

// Keeps a material in the device's rendition while a metafile drawn with it lives: its last release lowers the
// device's reference count of the material (which leaves the rendition at zero) and takes its textures out.
class KvTrVecMaterialDataContainer : public KvRxObject {
 public:
  KvTrVecMaterialDataContainer() = default;
  ~KvTrVecMaterialDataContainer() override;

  void init(uint64_t materialId, KvDrawOrderMetafileContext* context);
  uint64_t materialId() const { return m_materialId; }
  // The tiling of the mapper captured by the conversion, with which the device queues the material's removal.
  void setMapperTiling(KvGiMapper::Tiling u, KvGiMapper::Tiling v);
  bool hasMapper() const { return m_mapperFlag & kMapperCaptured; }
  KvGiMapper::Tiling uTiling() const { return KvGiMapper::Tiling(m_uTiling); }
  KvGiMapper::Tiling vTiling() const { return KvGiMapper::Tiling(m_vTiling); }
  // The textures the definition names; they leave the rendition with the container.
  void keepTexture(KvTrVecMaterialTextureData* texture);
  size_t numTextures() const { return m_textures.size(); }

 private:
  static constexpr uint8_t kMapperCaptured = 0x1;
  uint64_t m_materialId = 0;
  KvSmartPtr<KvDrawOrderMetafileContext> m_context;
  std::vector<KvSmartPtr<KvTrVecMaterialTextureData>> m_textures;
  uint8_t m_mapperFlag = 0;
  uint8_t m_uTiling = 1;
  uint8_t m_vTiling = 1;
};

// A material as the vectorizer draws with it: it answers the shell path which channels carry a texture and maps
// each channel's texture coordinates by the channel's mapper (the entity's own mapper when the traits give one).
class KvTrVecMaterialItem final : public KvTrVecMaterialChannelQuery, public KvTrVecChannelMapper {
 public:
  explicit KvTrVecMaterialItem(uint64_t materialId) : m_materialId(materialId) {}

  uint64_t materialId() const { return m_materialId; }
  const KvTrVisMaterialDef& definition() const { return m_definition; }
  KvTrVisMaterialDef& definition() { return m_definition; }
  KvTrVecMaterialDataContainer* dataContainer() const { return m_container.get(); }
  void setDataContainer(KvTrVecMaterialDataContainer* container) { m_container = container; }

  // Channel mappers from the material's maps.
  void setMappers(const KvGiMaterialTraitsData& material);
  // The entity's own mapper replaces every channel's; null puts the material's back.
  void setEntityMapper(const KvGiMapper* mapper);
  // Bit c of the texture channels whose definition channel has a texture.
  uint32_t texturedChannels() const;

  // For each two-letter code, bit i when the i-th code's channel carries a texture.
  uint32_t queryChannels(std::string_view codes, uint32_t options) const override;
  const KvTrVecChannelMapperEntry* channelEntry(uint32_t channel) const override;

 private:
  uint64_t m_materialId;
  KvTrVisMaterialDef m_definition;
  KvSmartPtr<KvTrVecMaterialDataContainer> m_container;
  std::array<KvGiMapper, kKvTrVecChannelCount> m_mappers;
  std::array<std::optional<KvTrVecMapperChannelEntry>, kKvTrVecChannelCount> m_entries;
};

// The materials one vectorizer met in a view vectorization, by material id, and the one being drawn with.
class KvTrVecMaterialCache {
 public:
  struct Settings {
    // The device's extended-materials level, 0, 1 or 2.
    uint32_t extendedLevel = 0;
    bool useVisualStyles = false;
  };

  // The item of a material, converted on its first use: its definition goes to the device (which sends it to the
  // rendition on the first reference) and its textures to the device's rendition.
  KvTrVecMaterialItem& fillMaterialCache(KvTrVecDevice& device, uint64_t materialId,
                                         const KvGiMaterialTraitsData& material, const Settings& settings);
  KvTrVecMaterialItem* find(uint64_t materialId) const;
  KvTrVecMaterialItem* current() const { return m_current; }
  void setCurrent(KvTrVecMaterialItem* item) { m_current = item; }
  // Forgets every item; the containers stay with the metafiles that hold them.
  void clear();
  size_t size() const { return m_items.size(); }

 private:
  std::unordered_map<uint64_t, std::unique_ptr<KvTrVecMaterialItem>> m_items;
  KvTrVecMaterialItem* m_current = nullptr;
};
