// What a shader window's device sends of its shared resources during its updates: the drawing's lights reach the
// rendition as light records of the views that show them, and leave with the last view or when they are turned off.
#include <gmock/gmock.h>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/entities/KvDbMarkerEntities.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "TrDeviceFixture.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"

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

// Keeps the default lights and ambient light of the last viewport that sent them.
class LightingRecorder : public RecordingRendition {
 public:
  void setViewportLights(KvTrVisId viewport, bool enabled, std::span<const KvTrVisLightDef> lights) override {
    RecordingRendition::setViewportLights(viewport, enabled, lights);
    defaultsEnabled = enabled;
    defaults.assign(lights.begin(), lights.end());
  }
  void setViewportFloat4(KvTrVisId viewport, const std::array<float, 4>& values) override {
    RecordingRendition::setViewportFloat4(viewport, values);
    ambient = values;
  }
  bool defaultsEnabled = false;
  std::vector<KvTrVisLightDef> defaults;
  std::array<float, 4> ambient{};
};

struct DeviceSharedResources : TrDeviceFixture<KvFinalTrVecDevice, LightingRecorder> {
  // The views hand out renderer vectorizers, which take the lights that the light entities hand them.
  static void SetUpTestSuite() {
    TrDeviceFixture::SetUpTestSuite();
    KvBaseTrVecView::setVectorizerFactory(&kvTrCreateVectorizer);
  }
  static void TearDownTestSuite() {
    KvBaseTrVecView::setVectorizerFactory(nullptr);
    TrDeviceFixture::TearDownTestSuite();
  }
  DeviceSharedResources() {
    device->setUserGiContext(&context);
    database->setDefaultLighting(false);
  }
  KvSmartPtr<KvDbLight> addLight(const KvGePoint3d& at) {
    KvSmartPtr<KvDbLight> light = KvRxObjectImpl<KvDbLight>::createObject();
    light->set(KvDbLight::Kind::kPoint, at);
    KvDbBlockTableRecordPtr space =
        kvdbOpenObjectAs<KvDbBlockTableRecord>(database->modelSpaceId(), KvDb::OpenMode::kForWrite);
    space->appendKvDbEntity(light.get());
    space->close();
    return light;
  }
  // A shaded view of the drawing's model space.
  KvBaseTrVecView* shadedView() {
    KvBaseTrVecView* view = addView();
    view->setMode(KvGsView::kGouraudShaded);
    KvDbBlockTableRecordPtr space = kvdbOpenObjectAs<KvDbBlockTableRecord>(database->modelSpaceId());
    view->add(space.get(), model.get());
    return view;
  }

  KvDbDatabasePtr database = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvSmartPtr<KvGsBaseModel> model = KvRxObjectImpl<KvGsBaseModel>::createObject();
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

TEST_F(DeviceSharedResources, ALightTurnedOffStaysARecordWithItsOnBitClear) {
  KvSmartPtr<KvDbLight> light = addLight(KvGePoint3d(0, 0, 5));
  shadedView();
  device->update();
  ASSERT_EQ(rendition->count("addLight"), 1u);
  light->upgradeOpen();
  light->setOn(false);
  light->close();
  rendition->clear();
  device->update();
  EXPECT_THAT(callsAmong({"modifyLight", "removeViewportLight", "removeLight"}), ElementsAre("modifyLight"));
}

TEST_F(DeviceSharedResources, ADrawingLitByDefaultLightsSendsThemInItsViewportsAmbientLight) {
  database->setDefaultLighting(true);
  addLight(KvGePoint3d(1, 2, 3));
  auto table = kvdbOpenObjectAs<KvDbViewportTable>(database->viewportTableId());
  auto record = table ? kvdbOpenObjectAs<KvDbViewportTableRecord>(table->currentViewportId(), KvDb::OpenMode::kForWrite)
                      : nullptr;
  ASSERT_TRUE(record);
  KvDbViewParams params = record->view();
  params.lightingTraits = true;
  params.brightness = 60.0;
  params.ambientLightColor = KvCmEntityColor(51, 51, 51);
  record->setView(params);
  record->close();
  shadedView();
  device->update();
  EXPECT_EQ(rendition->count("addLight"), 0u) << "the drawing's own lights stay dark";
  ASSERT_EQ(rendition->defaults.size(), 1u);
  EXPECT_TRUE(rendition->defaultsEnabled);
  EXPECT_NEAR(rendition->defaults[0].attenuation[0], 1.0 / (KvTrVecViewLights::kKeyIntensity), 1e-5)
      << "the key light keeps its own intensity";
  EXPECT_NEAR(rendition->ambient[0], 0.2f, 1e-6);
}

namespace {

// The host's progress display: its range, its starts and its steps.
class ProgressRecorder : public CJnRegenProgress {
 public:
  void setRange(int32_t steps) override { range = steps; }
  void start(int32_t position) override {
    ++starts;
    startedAt = position;
  }
  void step() override { ++steps; }
  int32_t range = -1;
  int32_t starts = 0;
  int32_t startedAt = -1;
  int32_t steps = 0;
};

}  // namespace

TEST_F(DeviceSharedResources, AGeometryUpdateSetsTheHostsProgressFromTheDrawingAndDropsItAfterwards) {
  {
    KvDbBlockTableRecordPtr space =
        kvdbOpenObjectAs<KvDbBlockTableRecord>(database->modelSpaceId(), KvDb::OpenMode::kForWrite);
    for (int i = 0; i < 40; ++i) {
      KvSmartPtr<KvDbLine> line = KvRxObjectImpl<KvDbLine>::createObject();
      line->setStartPoint(KvGePoint3d(i, 0, 0));
      line->setEndPoint(KvGePoint3d(i, 1, 0));
      space->appendKvDbEntity(line.get());
    }
    space->close();
  }
  ProgressRecorder progress;
  CJnSettings* settings = CJnSystem::instance()->settings();
  ASSERT_NE(settings, nullptr);
  settings->setRegenProgress(&progress);
  struct Uninstall {
    CJnSettings* settings;
    ~Uninstall() { settings->setRegenProgress(nullptr); }
  } uninstall{settings};

  addView();
  addView();
  device->update();
  EXPECT_EQ(progress.range, 40 / 16) << "model space current: its entities, a step for every 16";
  EXPECT_EQ(progress.starts, 1);
  EXPECT_EQ(progress.startedAt, 0);
  EXPECT_EQ(device->progress(), nullptr) << "held only while the geometry updates";
  EXPECT_EQ(device->progressCounter(), 0u);

  device->setUserGiContext(nullptr);
  progress = ProgressRecorder{};
  device->invalidate();
  device->update();
  EXPECT_EQ(progress.starts, 0) << "without a drawing the update runs without a progress meter";
}
