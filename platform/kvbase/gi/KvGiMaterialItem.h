// A material as a vectorizer draws with it: one texture entry per channel that carries a texture, each holding the
// texture data its source was loaded into, and the data container that the output keeps for the material. Channels
// are named by two-letter codes; a query lists several codes in one string. The plain item knows the diffuse
// channel only; the render item (extended materials) knows every channel.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGiContext;
class KvGiMaterialMap;
class KvGiMaterialTextureManager;

// Loads a texture source into texture data of a given class, shared through a device's texture manager.
class KvGiMaterialTextureEntry : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiMaterialTextureEntry);

  enum LoadFlag : uint32_t {
    // The source's image is handed to the texture data (without it only a shared texture is taken).
    kLoadImage = 0x1,
  };
  struct LoadOptions {
    uint32_t flags = kLoadImage;
    // The device the texture data converts for; the texture data's setTextureData receives it.
    void* device = nullptr;
  };

  // Loads the source: with a texture manager, texture data of that class already kept for the same image is taken;
  // otherwise a new object of the class (or of its nearest ancestor with a constructor), told which class it was
  // made for, takes the image and, when it holds data, is kept by the manager. Answers whether the entry holds texture
  // data. A class whose objects are no texture data throws KvError_NotThatKindOfClass; a source without an image
  // does not load.
  bool load(const LoadOptions& options, const KvRxClass* dataClass, KvGiContext* context, const KvGiMaterialMap& source,
            KvGiMaterialTextureManager* manager = nullptr);
  KvGiMaterialTextureData* textureData() const { return m_data.get(); }
  void setTextureData(KvGiMaterialTextureData* data) { m_data = data; }

  // The key under which a texture manager keeps a source's texture data of a class.
  static std::wstring sharingKey(const KvRxClass* dataClass, const KvGiMaterialMap& source);

 private:
  KvSmartPtr<KvGiMaterialTextureData> m_data;
};

// What a back end keeps of a material: its own record and the texture it loaded.
class KvGiMaterialClientData {
 public:
  virtual ~KvGiMaterialClientData() = default;
};

class KvGiMaterialItem : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiMaterialItem);
  KvGiMaterialItem();
  ~KvGiMaterialItem() override;

  // The diffuse channel's code, the one channel every item knows.
  static constexpr std::string_view kDiffuseCode = "df";

  // Whether the item has a texture entry for a code it knows.
  virtual bool knowsChannel(std::string_view code) const { return code == kDiffuseCode; }
  // The entry of a channel, made when missing; null for a code the item does not know.
  KvGiMaterialTextureEntry* textureEntry(std::string_view code);
  const KvGiMaterialTextureEntry* findTextureEntry(std::string_view code) const;
  void removeTextureEntry(std::string_view code);
  // Bit i when the i-th two-letter code of codes names a channel whose entry holds texture data.
  uint32_t queryChannels(std::string_view codes, uint32_t options) const;

  // The container the output keeps for this material; not owned (the container clears it when it goes).
  KvRxObject* dataContainer() const { return m_dataContainer; }
  void setDataContainer(KvRxObject* container) { m_dataContainer = container; }

  // What an output that applies the item itself keeps in it. Null for the default item, the material of geometry
  // that names none.
  KvGiObjectId materialId = nullptr;
  // The material's traits revision the item was built from.
  uint32_t revision = 0;
  std::unique_ptr<KvGiMaterialClientData> clientData;
  // The diffuse map, or the opacity pattern, as the back end loaded it; null without one.
  KvSmartPtr<KvGiMaterialTextureData> texture;
  bool hasTexture() const { return texture != nullptr; }

 private:
  std::map<std::string, KvSmartPtr<KvGiMaterialTextureEntry>, std::less<>> m_entries;
  KvRxObject* m_dataContainer = nullptr;
};

// The item of extended materials: every channel code is known.
class KvGiMaterialRenderItem : public KvGiMaterialItem {
 public:
  KVRX_DECLARE_MEMBERS(KvGiMaterialRenderItem);
  bool knowsChannel(std::string_view code) const override { return code.size() == 2; }
};
