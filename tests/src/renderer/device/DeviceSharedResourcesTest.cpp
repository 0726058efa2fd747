// What a shader window's device sends of its shared resources during its updates: the drawing's lights reach the
// rendition as light records of the views that show them, and leave with the last view or when they are turned off.
#include <gmock/gmock.h>

#include "kvbase/gi/KvGiContext.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/entities/KvDbMarkerEntities.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "TrDeviceFixture.h"

using ::testing::ElementsAre;

namespace {

// The context of one database; the lights are read from its model space.
class DatabaseContext : public KvGiContextEx {
 public:
  explicit DatabaseContext(KvDbDatabase* database) : m_database(database) {}
  void* database() const override { return m_database; }
  KvGiDrawable* openDrawable(KvGiObjectId) const override { return nullptr; }
  KvRxClass* isA() const override { return KvGiContextEx::desc(); }

 private:
  KvDbDatabase* m_database;
};

struct DeviceSharedResources : TrDeviceFixture<KvFinalTrVecDevice> {
  DeviceSharedResources() { device->setUserGiContext(&context); }
  KvSmartPtr<KvDbLight> addLight(const KvGePoint3d& at) {
    KvSmartPtr<KvDbLight> light = KvRxObjectImpl<KvDbLight>::createObject();
    light->set(KvDbLight::Kind::kPoint, at);
    KvDbBlockTableRecordPtr space =
        kvdbOpenObjectAs<KvDbBlockTableRecord>(database->modelSpaceId(), KvDb::OpenMode::kForWrite);
    space->appendKvDbEntity(light.get());
    space->close();
    return light;
  }
  KvBaseTrVecView* shadedView() {
    KvBaseTrVecView* view = addView();
    view->setMode(KvGsView::kGouraudShaded);
    return view;
  }

  KvDbDatabasePtr database = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvStaticRxObject<DatabaseContext> context{database.get()};
};

}  // namespace

TEST_F(DeviceSharedResources, TheDrawingsLightsAreSharedByTheViewsThatShowThem) {
  addLight(KvGePoint3d(1, 2, 3));
  KvBaseTrVecView* first = shadedView();
  KvBaseTrVecView* second = shadedView();
  device->update();
  EXPECT_EQ(rendition->count("addLight"), 1u) << "one light record for both views";
  EXPECT_EQ(rendition->count("addViewportLight"), 2u);
  rendition->clear();
  device->update();
  EXPECT_EQ(callsAmong({"addLight", "modifyLight", "removeLight", "addViewportLight", "removeViewportLight"}),
            std::vector<std::string>{})
      << "an unchanged light sends nothing";
  device->erase(first);
  EXPECT_THAT(callsAmong({"removeViewportLight", "removeLight"}), ElementsAre("removeViewportLight"));
  rendition->clear();
  device->erase(second);
  EXPECT_THAT(callsAmong({"removeViewportLight", "removeLight"}), ElementsAre("removeViewportLight", "removeLight"));
}

TEST_F(DeviceSharedResources, ALightTurnedOffLeavesTheRendition) {
  KvSmartPtr<KvDbLight> light = addLight(KvGePoint3d(0, 0, 5));
  shadedView();
  device->update();
  ASSERT_EQ(rendition->count("addLight"), 1u);
  light->upgradeOpen();
  light->setOn(false);
  light->close();
  rendition->clear();
  device->update();
  EXPECT_THAT(callsAmong({"removeViewportLight", "removeLight"}), ElementsAre("removeViewportLight", "removeLight"));
}
