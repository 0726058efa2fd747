// The small scene of the graphics-system framework's tests: a block of shapes on a grid, every third with a circle,
// shown in one view of 400 x 300 pixels, through a module, device, view and shape of the test's own choosing.
// Each test keeps its classes (how its view records, what its shapes draw); the scene around them is this one.
//
// A test's Shape derives from GridShape and says how it draws; its Device keeps a `record` of strings.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace kvtest {

// What a shape of the grid holds: polylines and circles in one colour, and the drawables it draws after them.
// How it draws them is the test's.
class GridShape : public KvGiDrawable {
 public:
  struct Circle {
    KvGePoint3d center;
    double radius;
  };
  uint16_t color = 7;
  std::vector<std::vector<KvGePoint3d>> polylines;
  std::vector<Circle> circles;
  std::vector<const KvGiDrawable*> children;

  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }
  bool bounds(KvGeExtents3d& box) const override {
    for (const auto& line : polylines)
      for (const KvGePoint3d& p : line)
        box.addPoint(p);
    for (const Circle& c : circles) {
      box.addPoint(c.center - KvGeVector3d(c.radius, c.radius, 0));
      box.addPoint(c.center + KvGeVector3d(c.radius, c.radius, 0));
    }
    return box.isValidExtents();
  }
};

// The drawables are declared first so that they outlive the model and views that refer to them.
template <class Module, class View, class Shape, class Device>
struct GridScene {
  std::vector<std::unique_ptr<KvStaticRxObject<Shape>>> shapes;
  KvStaticRxObject<Shape> block;
  KvStaticRxObject<Module> module;
  KvSmartPtr<KvGsDevice> device;
  View* view = nullptr;
  KvSmartPtr<KvGsModel> model;

  explicit GridScene(int entities) {
    module.initApp();
    device = KvSmartPtr<KvGsDevice>(module.createDevice(), kKvRxObjAttach);
    device->onSize(KvGsDCRect(0, 400, 300, 0));
    KvSmartPtr<KvGsView> created(device->createView(), kKvRxObjAttach);
    view = static_cast<View*>(created.get());
    device->add(view);
    view->setView({0, 0, 10}, {0, 0, 0}, KvGeVector3d::kYAxis, 400.0, 300.0);
    model = KvSmartPtr<KvGsModel>(device->createModel(), kKvRxObjAttach);
    for (int i = 0; i < entities; ++i)
      addShape(i);
    view->add(&block, model.get());
  }
  // The i-th shape: a polyline of two segments in colour 1 + i % 7, 15 units from its neighbours, 20 a row.
  Shape& addShape(int i) {
    auto shape = std::make_unique<KvStaticRxObject<Shape>>();
    shape->color = static_cast<uint16_t>(1 + i % 7);
    const double x = -150.0 + (i % 20) * 15.0;
    const double y = -100.0 + (i / 20) * 15.0;
    shape->polylines.push_back({{x, y, 0}, {x + 10, y, 0}, {x + 10, y + 5, 0}});
    if (i % 3 == 0)
      shape->circles.push_back({{x + 5, y + 5, 0}, 4.0 + i % 5});
    block.children.push_back(shape.get());
    shapes.push_back(std::move(shape));
    return *shapes.back();
  }
  KvGsBaseModel& baseModel() { return *static_cast<KvGsBaseModel*>(model.get()); }
  std::vector<std::string>& record() { return static_cast<Device*>(device.get())->record; }
  // What one update of the device records.
  std::vector<std::string> update() {
    record().clear();
    device->update();
    return record();
  }
};

// Updates a fresh scene of 300 shapes once on each of 1, 2 and 8 workers and expects the same record from each, one
// clone of the view for each worker beyond the first, and every shape drawn once whichever worker drew it
// (`drawsOf(shape)` says how often). `alsoCheck(scene, record)` runs after each update for what a test adds.
// Answers the record.
template <class Scene, class DrawsOf, class AlsoCheck>
std::vector<std::string> expectOneRecordOnOneTwoAndEightWorkers(DrawsOf drawsOf, AlsoCheck alsoCheck) {
  std::vector<std::string> reference;
  for (unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE(testing::Message() << threads << " workers");
    Scene scene(300);
    scene.view->threads = threads;
    const std::vector<std::string> record = scene.update();
    EXPECT_EQ(scene.view->statistics().recorded, 300u);
    EXPECT_EQ(scene.view->numThreadClones(), static_cast<int>(threads) - 1);
    if (reference.empty())
      reference = record;
    else
      EXPECT_EQ(record, reference);
    size_t notDrawnOnce = 0;
    for (const auto& shape : scene.shapes)
      notDrawnOnce += drawsOf(*shape) != 1;
    EXPECT_EQ(notDrawnOnce, 0u);
    alsoCheck(scene, reference);
  }
  return reference;
}

}  // namespace kvtest
