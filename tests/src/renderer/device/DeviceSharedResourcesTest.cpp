// What a shader window's device sends of its shared resources during its updates: the drawing's lights reach the
// rendition as light records of the views that show them, and leave with the last view or when they are turned off.
#include <gmock/gmock.h>

#include <map>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/entities/KvDbMarkerEntities.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvdb/tables/KvDbVisualStyle.h"
#include "kvbase/gs/vectorize/KvGsViewportProperties.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "TrDeviceFixture.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"

using ::testing::ElementsAre;

namespace {

// The context of one database: the lights are read from its model space, the views' lighting and visual styles
// from its viewport records.
class DatabaseContext : public KvGiContextEx {
 public:
  // Only the raw pointer is stored, so the database must outlive the context;
  // DeviceSharedResources ensures this by declaring its database first.
  explicit DatabaseContext(KvDbDatabase* database) : m_database(database) {}
  void* database() const override { return m_database; }
  KvGiDrawable* openDrawable(KvGiObjectId id) const override { return kvdbOpenDrawable(id); }
  KvRxClass* isA() const override { return KvGiContextEx::desc(); }

 private:
  KvDbDatabase* m_database;
};

// Keeps the default lights and ambient light of the last viewport that sent them.
class LightingRecorder : public RecordingRendition {
 public:
  // The span only borrows the lights for the length of the call, so they are copied. With several
  // views the last one to send wins; a test that reads `defaults` should therefore use a single
  // view.
  void setViewportLights(KvTrVisId viewport, bool enabled, std::span<const KvTrVisLightDef> lights) override {
    RecordingRendition::setViewportLights(viewport, enabled, lights);
    defaultsEnabled = enabled;
    defaults.assign(lights.begin(), lights.end());
  }
  // `ambient` is overwritten by each viewport, while `ambientOf` keeps one value per viewport so
  // that a test with two views can tell them apart.
  void setViewportFloat4(KvTrVisId viewport, const std::array<float, 4>& values) override {
    RecordingRendition::setViewportFloat4(viewport, values);
    ambient = values;
    ambientOf[viewport] = values;
  }
  bool defaultsEnabled = false;
  std::vector<KvTrVisLightDef> defaults;
  std::array<float, 4> ambient{};
  std::map<KvTrVisId, std::array<float, 4>> ambientOf;
};

struct DeviceSharedResources : TrDeviceFixture<KvFinalTrVecDevice, LightingRecorder> {
  // The views hand out renderer vectorizers, which take the lights that the light entities hand them.
  static void SetUpTestSuite() {
    // The factory is static and outlives the suite, so it goes in after the base setup, and the
    // teardown resets it to null before the base teardown. Left installed, it would also serve the
    // suites that run later in the process.
    TrDeviceFixture::SetUpTestSuite();
    KvBaseTrVecView::setVectorizerFactory(&kvTrCreateVectorizer);
  }
  static void TearDownTestSuite() {
    KvBaseTrVecView::setVectorizerFactory(nullptr);
    TrDeviceFixture::TearDownTestSuite();
  }
  DeviceSharedResources() {
    device->setUserGiContext(&context);
    // With default lighting on, the drawing's own lights are not sent, so it is switched off here
    // and the light tests see their records. The default-light test turns it on again.
    database->setDefaultLighting(false);
  }
  // Appends a point light to model space, the same block that shadedView() shows, so a view
  // reports the light whether it was added before or after the view was made, as long as an update
  // follows.
  KvSmartPtr<KvDbLight> addLight(const KvGePoint3d& at) {
    KvSmartPtr<KvDbLight> light = KvRxObjectImpl<KvDbLight>::createObject();
    light->set(KvDbLight::Kind::kPoint, at);
    KvDbBlockTableRecordPtr space =
        kvdbOpenObjectAs<KvDbBlockTableRecord>(database->modelSpaceId(), KvDb::OpenMode::kForWrite);
    space->appendKvDbEntity(light.get());
    space->close();
    return light;
  }
  // A shaded view of the drawing's model space, showing the drawing's current viewport unless asked otherwise.
  KvBaseTrVecView* shadedView(bool showsViewport = true) {
    KvBaseTrVecView* view = addView();
    if (showsViewport) {
      // Only the viewport id is changed in a copy of the view's info, so its other fields keep
      // their values. A view made with `false` skips this and has no viewport object to take
      // lighting or a style from.
      KvGsClientViewInfo info = view->getClientViewInfo();
      info.viewportObjectId = currentViewportId().impl();
      view->setClientViewInfo(info);
    }
    view->setMode(KvGsView::kGouraudShaded);
    KvDbBlockTableRecordPtr space = kvdbOpenObjectAs<KvDbBlockTableRecord>(database->modelSpaceId());
    // All views add the space with the one fixture model, so two shaded views show the same
    // drawable through the same model, which the sharing test relies on.
    view->add(space.get(), model.get());
    return view;
  }

  // Gives a null id when the viewport table does not open, so callers that open the result have to
  // check it, as lightViewport() does.
  KvDbObjectId currentViewportId() const {
    auto table = kvdbOpenObjectAs<KvDbViewportTable>(database->viewportTableId());
    return table ? table->currentViewportId() : KvDbObjectId();
  }
  KvDbViewportTableRecordPtr openViewportForWrite() const {
    return kvdbOpenObjectAs<KvDbViewportTableRecord>(currentViewportId(), KvDb::OpenMode::kForWrite);
  }
  // Gives the current viewport lighting traits of the brightness and ambient colour.
  void lightViewport(double brightness, const KvCmEntityColor& ambient) const {
    KvDbViewportTableRecordPtr record = openViewportForWrite();
    ASSERT_TRUE(record);
    // The parameters are a copy: they are changed and written back whole, which keeps the
    // viewport's other settings. The assertions here return from this helper only, so the calling
    // test goes on after a failure.
    KvDbViewParams params = record->view();
    params.lightingTraits = true;
    params.brightness = brightness;
    params.ambientLightColor = ambient;
    ASSERT_EQ(record->setView(params), Kvix::eOk);
    record->close();
  }
  // The drawing's wireframe visual style (added when the drawing has none).
  KvDbObjectId wireframeStyle() const {
    // Opened for writing because a missing style is added to it below.
    KvDbObjectPtr dictionary =
        KvDbObjectIdImpl::safeOpenObject(database->visualStyleDictionaryId(), KvDb::OpenMode::kForWrite);
    auto* styles = static_cast<KvDbVisualStyleDictionary*>(dictionary.get());
    KvDbObjectId id = styles->getAt(L"Wireframe");
    if (!id.isNull())
      return id;
    KvDbVisualStylePtr style = KvRxObjectImpl<KvDbVisualStyle>::createObject();
    style->setName(L"Wireframe");
    style->setType(KvDb::VisualStyleType::k3DWireframe);
    // EXPECT rather than ASSERT, since the fatal form returns without a value and does not compile
    // in a function that returns an id.
    EXPECT_EQ(styles->add(id, style.get()), Kvix::eOk);
    return id;
  }

  // The id the view's records go to the rendition under.
  static KvTrVisId viewportIdOf(KvTrVecView* view) { return reinterpret_cast<KvTrVisId>(view); }

  // Members are built in this order and destroyed in reverse: the context's initializer reads
  // `database`, so moving it above the database would hand it a pointer that is not yet set.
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
  // Erasing a view sends its removals at once, with no update in between. The first view takes
  // only its own link to the light, because the second still shows it.
  device->erase(first);
  EXPECT_THAT(callsAmong({"removeViewportLight", "removeLight"}), ElementsAre("removeViewportLight"));
  rendition->clear();
  device->erase(second);
  // ElementsAre also checks the order: the last view's link goes before the light record it refers
  // to.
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
  // Switching the light off changes the existing record in place. Neither the record nor the
  // view's link to it is removed, so exactly one of the three calls is expected.
  EXPECT_THAT(callsAmong({"modifyLight", "removeViewportLight", "removeLight"}), ElementsAre("modifyLight"));
}

TEST_F(DeviceSharedResources, ADrawingLitByDefaultLightsSendsThemInItsViewportsAmbientLight) {
  database->setDefaultLighting(true);
  addLight(KvGePoint3d(1, 2, 3));
  // Each channel of 51 becomes 51 / 255 = 0.2 in the ambient check below.
  lightViewport(60.0, KvCmEntityColor(51, 51, 51));
  shadedView();
  device->update();
  EXPECT_EQ(rendition->count("addLight"), 0u) << "the drawing's own lights stay dark";
  ASSERT_EQ(rendition->defaults.size(), 1u);
  EXPECT_TRUE(rendition->defaultsEnabled);
  // The first attenuation term is the reciprocal of the light's intensity. Brightness 60 would
  // halve the intensity if it were applied, so the full kKeyIntensity shows that it does not scale
  // the key light.
  EXPECT_NEAR(rendition->defaults[0].attenuation[0], 1.0 / (KvTrVecViewLights::kKeyIntensity), 1e-5)
      << "the key light keeps its own intensity";
  EXPECT_NEAR(rendition->ambient[0], 0.2f, 1e-6);
}

TEST_F(DeviceSharedResources, AViewTakesItsLightingAndVisualStyleFromItsViewportObject) {
  // Or-ing the bit in keeps the other capabilities. It has to be set before the first update,
  // which is where the views send their styles.
  rendition->capabilityWord |= kKvTrVisVisualStylesUsable;
  const KvDbObjectId wireframe = wireframeStyle();
  lightViewport(60.0, KvCmEntityColor(51, 51, 51));
  {
    KvDbViewportTableRecordPtr record = openViewportForWrite();
    record->setVisualStyleId(wireframe);
    record->close();
  }
  // Red is in the lowest byte, so this colour is red 0x99, green 0x66, blue 0x33, or 0.6, 0.4,
  // 0.2. Its red differs from the viewport's 0.2, so the ambient checks below can tell which
  // source a view used.
  ASSERT_TRUE(device->setBackgroundColor(0x00336699));
  KvBaseTrVecView* shown = shadedView();
  KvBaseTrVecView* loose = shadedView(false);
  device->update();

  // The cast gives null both when the view has no viewport properties and when they are of another
  // type; the assertion stops the test before they are used.
  const auto* lighting =
      dynamic_cast<const KvGsViewportProperties*>(shown->getViewportPropertiesForType(KvGsProperties::kViewport));
  ASSERT_NE(lighting, nullptr);
  EXPECT_EQ(lighting->underlyingDrawableId(), currentViewportId().impl());
  ASSERT_NE(lighting->lighting(), nullptr);
  EXPECT_NEAR(lighting->lighting()->intensity, 0.5, 1e-12) << "brightness 60 of full 120";
  EXPECT_NEAR(rendition->ambientOf[viewportIdOf(shown)][0], 0.2f, 1e-6) << "the viewport's ambient colour";
  EXPECT_EQ(loose->getViewportPropertiesForType(KvGsProperties::kViewport), nullptr);
  const std::array<float, 4> background{0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 1.0f};
  EXPECT_EQ(rendition->ambientOf[viewportIdOf(loose)], background)
      << "without a lighting record the ambient light is the background";

  EXPECT_EQ(shown->visualStyleObjectId(), wireframe.impl()) << "the viewport's style, not the view's own (none)";
  EXPECT_TRUE(shown->hasWireframeName());
  EXPECT_EQ(shown->renderModeOverride(), shown->ownRenderMode()) << "a style named Wireframe keeps the own mode";
  EXPECT_EQ(loose->visualStyleObjectId(), nullptr);
  EXPECT_FALSE(loose->hasWireframeName());

  shown->setForceChangeMode(true);
  EXPECT_EQ(shown->visualStyleObjectId(), nullptr) << "force change mode takes the view's own style";
  // Put back so that the checks after the next update again see the style the viewport object
  // gives, not the view's own.
  shown->setForceChangeMode(false);

  // The viewport loses its style and its lighting traits: the next update follows.
  {
    KvDbViewportTableRecordPtr record = openViewportForWrite();
    // A null id takes the style away from the viewport, while the view still refers to the same
    // viewport object.
    record->setVisualStyleId(KvDbObjectId());
    KvDbViewParams params = record->view();
    params.lightingTraits = false;
    record->setView(params);
    record->close();
  }
  rendition->clear();
  // The record was edited behind the device's back, so the device is invalidated explicitly before
  // the update that should pick up the change.
  device->invalidate();
  device->update();
  EXPECT_EQ(shown->getViewportPropertiesForType(KvGsProperties::kVisualStyle), nullptr);
  EXPECT_EQ(shown->visualStyleObjectId(), nullptr);
  EXPECT_FALSE(shown->hasWireframeName());
  EXPECT_GE(rendition->count("setViewportVisualStyle"), 1u) << "the changed style is sent again";
  // The recorder still held 0.2 for this view from the first update, so 0 proves that a new value
  // was sent. A viewport without traits gives black, unlike a view without a viewport object,
  // which gives the background.
  EXPECT_NEAR(rendition->ambientOf[viewportIdOf(shown)][0], 0.0f, 1e-6) << "no traits: black ambient light";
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
  // The -1 values cannot be mistaken for a real range or start position of 0, so a call that never
  // came shows up.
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
  // The settings keep a pointer to the local recorder. This guard clears it on every way out,
  // including a failed ASSERT, and is destroyed before `progress` because it is declared after it.
  struct Uninstall {
    CJnSettings* settings;
    ~Uninstall() { settings->setRegenProgress(nullptr); }
  } uninstall{settings};

  // Two views, yet the meter is expected to start once: progress belongs to the device's update
  // and not to each view.
  addView();
  addView();
  device->update();
  // Integer division drops the remainder: 40 entities give 2 steps, not 2.5.
  EXPECT_EQ(progress.range, 40 / 16) << "model space current: its entities, a step for every 16";
  EXPECT_EQ(progress.starts, 1);
  EXPECT_EQ(progress.startedAt, 0);
  EXPECT_EQ(device->progress(), nullptr) << "held only while the geometry updates";
  EXPECT_EQ(device->progressCounter(), 0u);

  device->setUserGiContext(nullptr);
  // Assigning a fresh recorder resets the counters but keeps the object's address, so the pointer
  // held by the settings stays good.
  progress = ProgressRecorder{};
  device->invalidate();
  device->update();
  EXPECT_EQ(progress.starts, 0) << "without a drawing the update runs without a progress meter";
}
