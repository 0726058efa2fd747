// The built-in scenes through a view of the graphics-system framework: the model walks model space, each entity is
// recorded once into its metafile through the framework's vectorizer and simplifier, and the device's record lists
// the primitives, colours and markers that each entity gives.
#include <gmock/gmock.h>

#include <algorithm>

#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/entities/raster/KvRasterDecoder.h"
#include "scenes/KvSceneReader.h"
#include "support/gs/KvGsRecordingView.h"

namespace {

using ::testing::StartsWith;

// One device of 400 x 300 pixels with one top view of the scene's model space, (0,0)-(400,300) filling it.
struct SceneView : ::testing::Test {
  KvScene scene;
  KvStaticRxObject<kvtest::RecordingModule> module;
  KvSmartPtr<KvGsDevice> device;
  kvtest::RecordingView* view = nullptr;
  KvSmartPtr<KvGsModel> model;
  KvDbBlockTableRecordPtr modelSpace;

  void open(const char* name) {
    kvRasterRegisterServices();
    scene = kvLoadScene(name);
    module.initApp();
    device = KvSmartPtr<KvGsDevice>(module.createDevice(), kKvRxObjAttach);
    device->onSize(KvGsDCRect(0, 400, 300, 0));
    KvSmartPtr<KvGsView> created(device->createView(), kKvRxObjAttach);
    view = static_cast<kvtest::RecordingView*>(created.get());
    device->add(view);
    view->setView({200, 150, 10}, {200, 150, 0}, KvGeVector3d::kYAxis, 400.0, 300.0);
    model = KvSmartPtr<KvGsModel>(device->createModel(), kKvRxObjAttach);
    modelSpace = kvdbOpenObjectAs<KvDbBlockTableRecord>(scene.database->modelSpaceId());
    view->add(modelSpace.get(), model.get());
  }
  void TearDown() override {
    if (view)
      view->eraseAll();
    model.release();
    device.release();
    if (modelSpace)
      modelSpace->close();
    modelSpace.release();
    scene = {};
    kvRasterUnregisterServices();
  }
  std::vector<std::string> update() {
    auto& record = static_cast<kvtest::TestDevice*>(device.get())->record;
    record.clear();
    device->update();
    return record;
  }
  static size_t countStarting(const std::vector<std::string>& records, const std::string& prefix) {
    return std::count_if(records.begin(), records.end(), [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
  }
};

TEST_F(SceneView, ProbeGivesEachEntityItsPrimitivesColourAndPlace) {
  open("probe");
  const std::vector<std::string> record = update();
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(view->statistics().recorded, 4u) << "each of the four entities is recorded once";

  // 0: the red line from (50,250) to (150,250).
  EXPECT_THAT(record.front(), StartsWith("polyline c1 "));
  EXPECT_THAT(record.front(), ::testing::HasSubstr("(50.000000,250.000000,0.000000) (150.000000,250.000000,0.000000)"));
  // 1: the green circle, broken into a polyline around (300,200) at radius 40.
  EXPECT_EQ(countStarting(record, "polyline c3 "), 1u);
  // 2: the blue solid square and 3: the yellow wide polyline are areas.
  EXPECT_GE(countStarting(record, "polygon c5 ") + countStarting(record, "triangle c5 "), 1u);
  EXPECT_GE(countStarting(record, "polygon c2 ") + countStarting(record, "triangle c2 "), 1u);
  for (const std::string& r : record)
    EXPECT_THAT(r, ::testing::AnyOf(StartsWith("polyline c1 "), StartsWith("polyline c3 "), StartsWith("polygon c5 "),
                                    StartsWith("triangle c5 "), StartsWith("polygon c2 "), StartsWith("triangle c2 "),
                                    StartsWith("polyline c2 "), StartsWith("polyline c5 ")))
        << "only the probe's four colours appear";

  // A redraw plays the metafiles: the same record, nothing recorded again.
  view->invalidate();
  EXPECT_EQ(update(), record);
  EXPECT_EQ(view->statistics().recorded, 0u);
}

TEST_F(SceneView, TheCirclesDeviationFollowsTheZoom) {
  open("probe");
  auto circlePoints = [](const std::vector<std::string>& record) {
    for (const std::string& r : record)
      if (r.rfind("polyline c3 ", 0) == 0)
        return std::count(r.begin(), r.end(), '(');
    return std::ptrdiff_t(0);
  };
  const auto far = circlePoints(update());
  // Eight times closer, centred on the circle so that it still shows.
  view->dolly(100.0, 50.0, 0.0);
  view->zoom(8.0);
  const auto near = circlePoints(update());
  EXPECT_GT(far, 4);
  EXPECT_GT(near, far) << "closer in, the circle is broken into more points";
}

TEST_F(SceneView, EveryPlanEntityIsRecordedAndPlayed) {
  open("plan");
  // The whole plan in view: only what the view shows is played.
  const KvGePoint3d min = scene.database->extmin(), max = scene.database->extmax();
  const KvGePoint3d middle = min + (max - min) / 2.0;
  const double side = std::max(max.x - min.x, (max.y - min.y) * 4.0 / 3.0) * 1.1;
  view->setView(middle + KvGeVector3d(0, 0, 10), middle, KvGeVector3d::kYAxis, side, side * 0.75);
  const std::vector<std::string> record = update();
  EXPECT_GT(record.size(), scene.entities.size());
  EXPECT_GT(view->statistics().recorded, 100u);
  view->invalidate();
  EXPECT_EQ(update(), record) << "played metafiles give the recorded picture";
}

}  // namespace
