// What the renderer vectorizer keeps of the materials it meets in one view vectorization: per material id, the
// material item (which texture channels carry a texture, each through a texture entry that loaded the channel's
// source into texture data) and the data container that the metafiles drawn with the material hold, which keeps the
// material and its textures in the rendition for as long as one of them lives; and the mapper item that lays the
// current material's channels onto the geometry.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "kvbase/gi/KvGiMapperItem.h"
#include "kvbase/gi/KvGiMaterialItem.h"
#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/rendition/KvTrVisRenditionTypes.h"
#include "renderer/vectorizer/KvTrVecMaterialChannels.h"
#include "renderer/vectorizer/KvTrVecMaterialDefinition.h"

class KvDrawOrderMetafileContext;
class KvGiContext;
class KvGiMaterialTraitsData;
class KvTrVecDevice;

// The definition channel whose texture each texture channel (0-9, named by kKvTrVecChannelCodes) reads.
inline constexpr std::array<uint32_t, kKvTrVecChannelCount> kKvTrVecChannelDefinitions = {
    KvTrVisMaterialDef::kDiffuse,  KvTrVisMaterialDef::kOpacity,    KvTrVisMaterialDef::kBump,
    KvTrVisMaterialDef::kSpecular, KvTrVisMaterialDef::kReflection, KvTrVisMaterialDef::kEmission,
    KvTrVisMaterialDef::kChannel8, KvTrVisMaterialDef::kChannel7,   KvTrVisMaterialDef::kChannel11,
    KvTrVisMaterialDef::kChannel10};

// Keeps a material in the device's rendition while a metafile drawn with it lives: when it goes, the device's
// reference count of the material drops (the material leaves the rendition at zero) and the textures that only this
// material used leave with it.
class KvTrVecMaterialDataContainer : public KvRxObject {
 public:
  // The counted holder of the material item; the item points back at the container until the container goes.
  class MaterialItemReference : public KvRxObject {
   public:
    KvGiMaterialItem* item() const { return m_item.get(); }
    void setItem(KvGiMaterialItem* item) { m_item = item; }

   private:
    KvSmartPtr<KvGiMaterialItem> m_item;
  };

  KvTrVecMaterialDataContainer() = default;
  ~KvTrVecMaterialDataContainer() override;

  void init(uint64_t materialId, KvDrawOrderMetafileContext* context, KvGiMaterialItem* item);
  uint64_t materialId() const { return m_materialId; }
  KvGiMaterialItem* item() const { return m_itemReference ? m_itemReference->item() : nullptr; }
  // The tiling of the mapper captured by the conversion, with which the device queues the material's removal.
  void setMapperTiling(KvGiMapper::Tiling u, KvGiMapper::Tiling v);
  bool hasMapper() const { return m_mapperFlag & kMapperCaptured; }
  KvGiMapper::Tiling uTiling() const { return KvGiMapper::Tiling(m_uTiling); }
  KvGiMapper::Tiling vTiling() const { return KvGiMapper::Tiling(m_vTiling); }

 private:
  static constexpr uint8_t kMapperCaptured = 0x1;
  uint64_t m_materialId = 0;
  KvSmartPtr<KvDrawOrderMetafileContext> m_context;
  KvSmartPtr<MaterialItemReference> m_itemReference;
  uint8_t m_mapperFlag = 0;
  uint8_t m_uTiling = 1;
  uint8_t m_vTiling = 1;
};

// The materials one vectorizer met in a view vectorization, by material id, and the one being drawn with.
class KvTrVecMaterialCache {
 public:
  struct Settings {
    // The device's extended-materials level, 0, 1 or 2.
    uint32_t extendedLevel = 0;
    bool useVisualStyles = false;
    // The vectorizer's graphics context, handed to the texture entries.
    KvGiContext* context = nullptr;
    // The texture of the view's render environment, which reflections without a map of their own show.
    const KvGiMaterialMapEx* environment = nullptr;
  };

  // The item of a material, converted on its first use (a render item with extended materials, a plain item
  // otherwise).
  KvGiMaterialItem& fillMaterialCache(KvTrVecDevice& device, uint64_t materialId,
                                      const KvGiMaterialTraitsData& material, const Settings& settings);
  // Converts a material into its item: the definition goes to the device under the material id (which sends it to
  // the rendition on the first reference), each channel's texture source is loaded through the item's texture
  // entry into texture data shared through the device's texture manager, and the item gets its data container.
  static KvSmartPtr<KvTrVecMaterialDataContainer> fillMaterialTextureData(KvTrVecDevice& device, KvGiMaterialItem& item,
                                                                          uint64_t materialId,
                                                                          const KvGiMaterialTraitsData& material,
                                                                          const Settings& settings);
  KvGiMaterialItem* find(uint64_t materialId) const;
  KvGiMaterialItem* current() const { return m_current; }
  // The item of a material met before becomes current (none for another id); the mapper item lays its channels by
  // the material's mappers, or all of them by the entity's mapper when one is given.
  KvGiMaterialItem* setCurrent(uint64_t materialId, const KvGiMapper* entityMapper);
  const KvGiMapperItem* currentMapper() const { return m_current ? m_mapper.get() : nullptr; }
  // Forgets every item; the containers stay with the metafiles that hold them.
  void clear();
  size_t size() const { return m_items.size(); }

 private:
  struct Entry {
    KvSmartPtr<KvGiMaterialItem> item;
    KvSmartPtr<KvTrVecMaterialDataContainer> container;
    std::array<KvGiMapper, kKvTrVecChannelCount> mappers;
  };
  std::unordered_map<uint64_t, Entry> m_items;
  KvGiMaterialItem* m_current = nullptr;
  KvSmartPtr<KvGiMapperItem> m_mapper = KvRxObjectImpl<KvGiMapperItem>::createObject();
};
