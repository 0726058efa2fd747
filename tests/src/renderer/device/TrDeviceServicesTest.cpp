// What a renderer device keeps beside its update: the data of its thirteen overlays (made through the device's own
// allocator, with the partial-update copy inside), its material texture manager, and its redraw request to the host.
#include <gtest/gtest.h>

#include "TrDeviceFixture.h"
#include "kvbase/gi/KvGiMaterialTextureManager.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSystem.h"

namespace {

using WindowDevice = TrDeviceFixture<KvFinalTrVecDevice>;

TEST_F(WindowDevice, EveryOverlayKeepsItsPartialUpdateCopyInTheDevicesOwnData) {
  for (int overlay = 0; overlay < 13; ++overlay) {
    auto* data = dynamic_cast<KvTrVecDevice::TrVecDeviceOverlayData*>(device->overlayDataContainer().data(overlay));
    ASSERT_NE(data, nullptr) << "overlay " << overlay << " was made by the base library's plain allocator";
    EXPECT_EQ(&device->puData(overlay), &data->puData);
  }
  device->puData(4).invalidRects = {KvGsDCRect(1, 9, 2, 8)};
  device->puData(4).invalid = true;
  // The base library's validation and invalidation reset the invalid areas, not what the device keeps beside them.
  device->setValid(true);
  device->invalidate();
  EXPECT_EQ(device->puData(4).invalidRects.size(), 1u);
  EXPECT_TRUE(device->puData(4).invalid);
  EXPECT_TRUE(device->overlayData(KvGsOverlayId::kHighlightSelection).invalid);
}

// Erasing a view records its removal once, at its index, and detaches it once; erasing it again finds no view.
TEST_F(WindowDevice, ErasingAViewRecordsItsRemovalOnce) {
  addView();
  KvBaseTrVecView* second = addView();
  device->viewModifications().clear();
  EXPECT_TRUE(device->erase(second));
  const auto& records = device->viewModifications().records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.front().kind, ViewModification::kViewRemoved);
  EXPECT_EQ(records.front().position, 1u);
  EXPECT_EQ(device->numViews(), 1);
  EXPECT_FALSE(device->erase(second));
  EXPECT_EQ(records.size(), 2u) << "a view the device does not hold is recorded at 0 and left to the base";
  EXPECT_EQ(records.back().position, 0u);
}

// A stand-in for a back end's texture: only its identity matters to the manager.
class TestTextureData : public KvGiMaterialTextureData {
 public:
  void setTextureData(void*, const KvGiRasterImage*) override {}
  bool haveData() const override { return true; }
};

TEST_F(WindowDevice, HasATextureManagerOfItsOwnThatSharesTexturesBySource) {
  KvGiMaterialTextureManager* manager = device->materialTextureManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->sharingMode(), KvGiMaterialTextureManager::SharingMode::kShared);
  const KvSmartPtr<KvGiMaterialTextureData> texture = KvRxObjectImpl<TestTextureData>::createObject();
  manager->keep(KvString(L"brick.png"), texture.get());
  EXPECT_EQ(manager->find(KvString(L"brick.png")).get(), texture.get());
  EXPECT_EQ(manager->find(KvString(L"stone.png")).get(), nullptr);

  KvSmartPtr<KvGsBaseTrDevice> other(new KvRxObjectImpl<KvFinalTrVecDevice>(), kKvRxObjAttach);
  KvGiMaterialTextureManager* otherManager = static_cast<KvFinalTrVecDevice*>(other.get())->materialTextureManager();
  EXPECT_NE(otherManager, manager);
  EXPECT_EQ(otherManager->numKept(), 0u);

  manager->setSharingMode(KvGiMaterialTextureManager::SharingMode::kNone);
  EXPECT_EQ(manager->numKept(), 0u) << "a manager that shares nothing keeps nothing";
  manager->keep(KvString(L"brick.png"), texture.get());
  EXPECT_EQ(manager->find(KvString(L"brick.png")).get(), nullptr);
}

TEST_F(WindowDevice, ARedrawRequestWithoutACurrentDocumentViewDoesNothing) {
  CJnSystem* host = CJnSystem::instance();
  ASSERT_TRUE(host == nullptr || !host->documentManager() || !host->documentManager()->curDocument());
  device->postRedrawMsg(true);
  EXPECT_TRUE(rendition->calls().empty());
}

}  // namespace
