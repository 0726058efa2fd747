// What a renderer view packs of drawables on layers that are off or frozen: the renderer device displays off
// layers, so their geometry is in the model's storage when the layer goes on again, while a frozen layer keeps its
// drawables out. A device that does not display off layers packs nothing for them.
#include <gtest/gtest.h>

#include "VectorizerFixture.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"

namespace {

// A segment on a layer of the drawing.
class SegmentOnLayer : public KvGiDrawableImpl {
 public:
  KvGiObjectId layer = nullptr;

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    traits->setLayer(layer);
    return KvGiDrawableImpl::subSetAttributes(traits);
  }
  bool subWorldDraw(KvGiWorldDraw* draw) const override {
    const KvGePoint3d points[2] = {{0, 0, 0}, {1, 0, 0}};
    draw->geometry().polyline(2, points, nullptr, kKvGiNoMarker);
    return true;
  }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

struct OffLayers : VectorizerFixture {
  OffLayers() {
    context.setDatabase(database.get());
    view->setUserGiContext(&context);
    device->setUserGiContext(&context);
  }
  ~OffLayers() override {
    view->setUserGiContext(nullptr);
    device->setUserGiContext(nullptr);
  }

  KvDbObjectId addLayer(const wchar_t* name, bool off, bool frozen) {
    auto table = kvdbOpenObjectAs<KvDbLayerTable>(database->layerTableId(), KvDb::OpenMode::kForWrite);
    auto layer = KvRxObjectImpl<KvDbLayerTableRecord>::createObject();
    layer->setName(name);
    layer->setIsOff(off);
    layer->setIsFrozen(frozen);
    KvDbObjectId id;
    EXPECT_EQ(table->add(id, layer.get()), Kvix::eOk);
    table->close();
    return id;
  }

  // The element codes that recording a segment on the layer packs.
  std::vector<uint8_t> packedOn(const KvDbObjectId& layer) {
    KvStaticRxObject<SegmentOnLayer> segment;
    segment.layer = layer.impl();
    KvGsEntityNode node(*model, &segment);
    vectorizer->beginViewVectorization();
    KvRxObjectPtr metafile = vectorizer->newGsMetafile();
    vectorizer->beginMetafile(metafile.get(), &node);
    vectorizer->drawDirect(&segment);
    vectorizer->endMetafile(metafile.get(), &node);
    vectorizer->endViewVectorization();
    return codesOf(*KvTrVecServerMetafile::cast(metafile.get()));
  }

  KvDbDatabasePtr database = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvStaticRxObject<KvGiContextForDbDatabase> context;
};

TEST_F(OffLayers, TheRendererPacksWhatLiesOnAnOffLayerButNotOnAFrozenOne) {
  const KvDbObjectId on = addLayer(L"On", false, false);
  const KvDbObjectId off = addLayer(L"Off", true, false);
  const KvDbObjectId frozen = addLayer(L"Frozen", false, true);
  ASSERT_TRUE(device->displayOffLayers());
  const std::vector<uint8_t> shown = packedOn(on);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(packedOn(off), shown);
  EXPECT_TRUE(packedOn(frozen).empty());

  device->enableDisplayOffLayers(false);
  EXPECT_TRUE(packedOn(off).empty());
  EXPECT_EQ(packedOn(on), shown);
}

}  // namespace
