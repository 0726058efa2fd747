// Material items and their texture entries: which channels an item knows and reports, how an entry loads a texture
// source into texture data of a class, and how a texture manager shares what was loaded.
#include <gmock/gmock.h>

#include <memory>

#include "kvbase/gi/KvGiMaterialItem.h"
#include "kvbase/gi/KvGiMaterialTextureManager.h"
#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvError.h"

namespace {

// Texture data that keeps the size of the image it was given and the class it was made for.
class SizedTexture : public KvGiMaterialTextureData {
 public:
  void setTextureData(void*, const KvGiRasterImage* image) override {
    width = image ? image->pixelWidth() : 0;
    ++loads;
  }
  bool haveData() const override { return width > 0; }
  void setKindClass(const KvRxClass* cls) override { kind = cls; }
  uint32_t width = 0;
  int loads = 0;
  const KvRxClass* kind = nullptr;
};

KvRxObject* newSizedTexture() { return new KvRxObjectImpl<SizedTexture>(); }
KvRxObject* newPlainObject() { return new KvRxObjectImpl<KvRxObject>(); }

KvGiMaterialMap mapWithImage(uint32_t width, const wchar_t* file = L"wood.png") {
  auto image = std::make_shared<KvGiImageBGRA32>();
  image->width = width;
  image->height = 1;
  image->pixels.assign(width, 0xFF808080u);
  KvGiMaterialMap map;
  map.setImage(file, image);
  return map;
}

struct MaterialItem : ::testing::Test {
  // Classes of the test's own, unregistered: a texture kind with a constructor and one below it without.
  KvRxClass textureClass{L"SizedTexture", KvGiMaterialTextureData::desc(), newSizedTexture, L""};
  KvRxClass kindClass{L"SizedTextureKind", &textureClass, nullptr, L""};
  KvSmartPtr<KvGiMaterialTextureManager> manager = KvRxObjectImpl<KvGiMaterialTextureManager>::createObject();
  MaterialItem() { manager->setSharingMode(KvGiMaterialTextureManager::SharingMode::kShared); }
};

TEST_F(MaterialItem, APlainItemKnowsTheDiffuseChannelAndARenderItemEveryChannel) {
  auto plain = KvRxObjectImpl<KvGiMaterialItem>::createObject();
  auto render = KvRxObjectImpl<KvGiMaterialRenderItem>::createObject();
  EXPECT_NE(plain->textureEntry("df"), nullptr);
  EXPECT_EQ(plain->textureEntry("bm"), nullptr);
  EXPECT_NE(render->textureEntry("bm"), nullptr);
  EXPECT_TRUE(render->isKindOf(KvGiMaterialItem::desc()));
  // Only entries that hold texture data count, each at the position of its code in the string.
  EXPECT_EQ(render->queryChannels("dfbm", 0), 0u);
  render->textureEntry("bm")->setTextureData(KvRxObjectImpl<SizedTexture>::createObject().get());
  EXPECT_EQ(render->queryChannels("dfbmnm", 0), 0x2u);
  render->removeTextureEntry("bm");
  EXPECT_EQ(render->queryChannels("dfbmnm", 0), 0u);
}

TEST_F(MaterialItem, AnEntryLoadsIntoTheClassOrItsNearestAncestorWithAConstructor) {
  auto entry = KvRxObjectImpl<KvGiMaterialTextureEntry>::createObject();
  ASSERT_TRUE(entry->load({}, &kindClass, nullptr, mapWithImage(4)));
  auto* data = dynamic_cast<SizedTexture*>(entry->textureData());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->width, 4u);
  EXPECT_EQ(data->kind, &kindClass) << "told the class it stands for";
}

TEST_F(MaterialItem, WhatDoesNotLoadLeavesTheEntryEmpty) {
  auto entry = KvRxObjectImpl<KvGiMaterialTextureEntry>::createObject();
  entry->setTextureData(KvRxObjectImpl<SizedTexture>::createObject().get());
  EXPECT_FALSE(entry->load({}, &textureClass, nullptr, KvGiMaterialMap())) << "a source without an image";
  EXPECT_EQ(entry->textureData(), nullptr);
  EXPECT_FALSE(entry->load({}, &textureClass, nullptr, mapWithImage(0))) << "an empty image";
  // A class whose objects are no texture data is refused.
  KvRxClass plainClass(L"Plain", KvRxObject::desc(), newPlainObject, L"");
  EXPECT_THROW(entry->load({}, &plainClass, nullptr, mapWithImage(4)), KvError_NotThatKindOfClass);
  EXPECT_EQ(entry->textureData(), nullptr);
}

TEST_F(MaterialItem, ATextureManagerSharesOneSourcesTextureAmongEntriesOfOneClass) {
  const KvGiMaterialMap wood = mapWithImage(4);
  auto first = KvRxObjectImpl<KvGiMaterialTextureEntry>::createObject();
  auto second = KvRxObjectImpl<KvGiMaterialTextureEntry>::createObject();
  auto other = KvRxObjectImpl<KvGiMaterialTextureEntry>::createObject();
  ASSERT_TRUE(first->load({}, &textureClass, nullptr, wood, manager.get()));
  ASSERT_TRUE(second->load({}, &textureClass, nullptr, KvGiMaterialMap(wood), manager.get()));
  EXPECT_EQ(first->textureData(), second->textureData()) << "a copy of the map names the same image";
  EXPECT_EQ(static_cast<SizedTexture*>(first->textureData())->loads, 1);
  ASSERT_TRUE(other->load({}, &kindClass, nullptr, wood, manager.get()));
  EXPECT_NE(other->textureData(), first->textureData()) << "another kind converts on its own";
  // A map that names the same file shares it, though its image was decoded again; another file does not.
  auto again = KvRxObjectImpl<KvGiMaterialTextureEntry>::createObject();
  ASSERT_TRUE(again->load({}, &textureClass, nullptr, mapWithImage(4), manager.get()));
  EXPECT_EQ(again->textureData(), first->textureData());
  auto pine = KvRxObjectImpl<KvGiMaterialTextureEntry>::createObject();
  ASSERT_TRUE(pine->load({}, &textureClass, nullptr, mapWithImage(4, L"pine.png"), manager.get()));
  EXPECT_NE(pine->textureData(), first->textureData());
  pine = nullptr;
  again = nullptr;
  // Without sharing every load reads its source again.
  auto unshared = KvRxObjectImpl<KvGiMaterialTextureEntry>::createObject();
  ASSERT_TRUE(unshared->load({}, &textureClass, nullptr, mapWithImage(4), nullptr));
  EXPECT_NE(unshared->textureData(), first->textureData());

  // The manager lets go of what no entry holds any more, and keeps what one still does.
  manager->releaseUnused();
  EXPECT_EQ(manager->numKept(), 2u);
  other = nullptr;
  first = nullptr;
  manager->releaseUnused();
  EXPECT_EQ(manager->numKept(), 1u);
  second = nullptr;
  manager->releaseUnused();
  EXPECT_EQ(manager->numKept(), 0u);
}

}  // namespace
