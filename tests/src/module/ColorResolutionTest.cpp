// The host language code and entity colours resolved through layers and viewport clip entities.
#include <gmock/gmock.h>

#include <array>
#include <string>

#include "kvcore/CJnApplication.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "model/contexts/KvGiDefaultContextEx.h"
#include "module/kernels/KvColorResolution.h"
#include "support/ScopeExit.h"

namespace {

// Checks how host and database state become plain values: a language tag becomes a code, and a
// colour index, true colour, layer or clip entity becomes one packed colour. The language test
// changes the tag of the shared application object and puts it back at the end. The colour tests
// share a fixture that builds a database with one coloured layer and a table whose entries reveal
// their own index. Expected colours can therefore be named by table slot, with slot 7 as the usual
// fallback.
TEST(HostLanguage, TwoTagsHaveCodesWhateverTheirCase) {
  CJnApplication* application = CJnSystem::instance()->application();
  ASSERT_TRUE(application);
  // The old tag is read in the capture, before the first case overwrites it, so later tests in
  // this process see the host's own language again.
  const ScopeExit restore([application, saved = application->languageTag()] { application->setLanguageTag(saved); });
  const std::pair<const wchar_t*, KvHostLanguage> kCases[] = {{L"ZH-CN", KvHostLanguage::kSimplifiedChinese},
                                                              {L"zh-cn", KvHostLanguage::kSimplifiedChinese},
                                                              {L"en-WW", KvHostLanguage::kWorldEnglish},
                                                              {L"zh-tw", KvHostLanguage::kOther},
                                                              {L"en-us", KvHostLanguage::kOther},
                                                              {L"zh-cn-x", KvHostLanguage::kOther},
                                                              {L"zh", KvHostLanguage::kOther},
                                                              {L"", KvHostLanguage::kOther}};
  for (const auto& [tag, code] : kCases) {
    application->setLanguageTag(tag);
    EXPECT_EQ(hostLanguageCode(), code) << std::wstring(tag).size();
  }
}

class ColorResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each entry carries its index in the third byte, so no two are equal and a wrong lookup shows
    // which slot was read: entry 3 is 0x00030011 and entry 7 is 0x00070011.
    for (uint32_t i = 0; i < table.size(); ++i)
      table[i] = 0x00010000u * i + 0x11u;
    auto layers = kvdbOpenObjectAs<KvDbLayerTable>(db->layerTableId(), KvDb::OpenMode::kForWrite);
    auto layer = KvRxObjectImpl<KvDbLayerTableRecord>::createObject();
    layer->setName(L"Five");
    KvCmColor five;
    five.setColorIndex(5);
    layer->setColor(five);
    // Adding the record fills layerId, which the tests use to put entities on the layer and to
    // open it as a drawable.
    layers->add(layerId, layer.get());
    layers->close();
  }
  // A viewport serves as the entity throughout, because the clip test needs one and the plain
  // colour tests need nothing more special.
  KvSmartPtr<KvDbViewport> entity(uint16_t index) {
    auto e = KvRxObjectImpl<KvDbViewport>::createObject();
    e->setColorIndex(index);
    return e;
  }

  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvDbObjectId layerId;
  std::array<uint32_t, 256> table{};
};

TEST_F(ColorResolution, IndexTrueColourLayerAndFallback) {
  EXPECT_EQ(resolveEntityColor(*entity(3), table, nullptr), table[3]);

  auto trueColour = entity(1);
  trueColour->setColor(KvCmColor::fromRGB(0x11, 0x22, 0x33));
  // Red ends up in the lowest byte: 0x11, 0x22, 0x33 becomes 0x00332211. The index 1 given at
  // creation no longer counts.
  EXPECT_EQ(resolveEntityColor(*trueColour, table, nullptr), 0x00332211u);

  auto byLayer = entity(256);
  EXPECT_EQ(resolveEntityColor(*byLayer, table, nullptr), table[7]) << "no layer";
  byLayer->setLayer(layerId);
  // Index 256 defers to the layer, whose colour index is 5, so the result is slot 5 rather than
  // the fallback.
  EXPECT_EQ(resolveEntityColor(*byLayer, table, nullptr), table[5]);

  EXPECT_EQ(resolveEntityColor(*entity(0), table, nullptr), table[7]) << "by block";
  // An index the table does not hold falls back instead of reading past it.
  EXPECT_EQ(resolveEntityColor(*entity(300), table, nullptr), table[7]);
  // With four entries, both index 6 and the fallback slot 7 lie outside the table, so the result
  // is 0.
  EXPECT_EQ(resolveEntityColor(*entity(6), std::span<const uint32_t>(table).first(4), nullptr), 0u);
}

TEST_F(ColorResolution, ClipEntityColourOnlyWhileClippingIsOn) {
  auto clip = entity(2);
  KvDbObjectId clipId;
  ASSERT_EQ(db->addKvDbObject(clipId, clip.get()), Kvix::eOk);
  clip->close();
  auto viewport = entity(4);
  viewport->setNonRectClipEntityId(clipId);
  EXPECT_EQ(resolveClipEntityColor(*viewport, table, nullptr), table[4]) << "clipping off";
  // The clip entity id was already set above, so this switch alone moves the result from the
  // viewport's own colour 4 to the clip entity's colour 2.
  viewport->setNonRectClipOn(true);
  EXPECT_EQ(resolveClipEntityColor(*viewport, table, nullptr), table[2]);
  viewport->setNonRectClipEntityId(KvDbObjectId());
  EXPECT_EQ(resolveClipEntityColor(*viewport, table, nullptr), table[4]) << "no clip entity";
}

TEST_F(ColorResolution, ContextsOpenTheDrawablesOfTheDatabase) {
  KvSmartPtr<KvGiDefaultContextEx> context(new KvRxObjectImpl<KvGiDefaultContextEx>(), kKvRxObjAttach);
  context->setDatabase(db.get());
  KvGiDrawable* layer = context->openDrawable(layerId.impl());
  ASSERT_NE(layer, nullptr);
  EXPECT_NE(kvrxCast<KvDbLayerTableRecord>(layer), nullptr);
  // The opened drawable comes with a reference that the caller has to give back.
  kvrxRelease(layer);
  EXPECT_EQ(context->openDrawable(nullptr), nullptr);
}

}  // namespace
