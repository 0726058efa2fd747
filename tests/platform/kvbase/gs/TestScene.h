// A small scene for the framework's tests: shapes (polylines and circles with a colour), a block that draws them,
// and a view whose vectorization writes each primitive as a line of text into the current recording target (a
// metafile while recording, else the device's record). Circles are broken at the view's circle deviation.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/KvGsBaseModule.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeViewMT.h"
#include "kvbase/ge/curves/KvGeCurve3d.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace gstest {

struct Recording {
  std::vector<std::string> records;
  KvGeExtents3d extents;
};

class Metafile : public KvRxObject {
 public:
  Recording recording;
};

class Device : public KvGsBaseDevice {
 public:
  std::vector<std::string> record;
};

class View;

class Shape : public KvGiDrawable {
 public:
  uint16_t color = 7;
  std::vector<std::vector<KvGePoint3d>> polylines;
  struct Circle {
    KvGePoint3d center;
    double radius;
  };
  std::vector<Circle> circles;
  std::vector<const KvGiDrawable*> children;
  // What setAttributes answers (KvGiDrawableFlag bits); it also sets the colour, so it needs traits to set it on.
  uint32_t attributes = 0;
  mutable std::atomic<int> draws{0};

  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }
  bool bounds(KvGeExtents3d& box) const override;
  // Writes the shape's primitives into a recording; children are drawn through the view.
  void emit(View& view, Recording& out) const;

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    traits->setColor(color);
    return attributes;
  }
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

class View : public KvGsBaseVectorizeViewMT {
 public:
  unsigned threads = 1;

  KvRxObject* clone() const override {
    auto* copy = new KvRxObjectImpl<View>();
    copy->threads = threads;
    return copy;
  }
  unsigned maxRegenThreads() const override { return threads; }

  bool vectorizeDrawable(const KvGiDrawable* drawable) override {
    auto* shape = dynamic_cast<const Shape*>(drawable);
    if (!shape)
      return false;
    ++shape->draws;
    shape->emit(*this, m_target ? *m_target : m_direct);
    return true;
  }
  KvRxObjectPtr newGsMetafile() override { return KvRxObjectPtr(new KvRxObjectImpl<Metafile>(), kKvRxObjAttach); }
  void beginMetafile(KvRxObject* metafile) override { m_target = &static_cast<Metafile*>(metafile)->recording; }
  void endMetafile(KvRxObject*) override { m_target = nullptr; }
  void playMetafile(const KvRxObject* metafile) override {
    auto& record = static_cast<Device*>(baseDevice())->record;
    for (const std::string& line : static_cast<const Metafile*>(metafile)->recording.records)
      record.push_back(line);
  }
  bool metafileExtents(const KvRxObject* metafile, KvGeExtents3d& extents) const override {
    extents = static_cast<const Metafile*>(metafile)->recording.extents;
    return extents.isValidExtents();
  }
  void display(bool update) override {
    m_direct.records.clear();
    KvGsBaseVectorizeViewMT::display(update);
    auto& record = static_cast<Device*>(baseDevice())->record;
    record.insert(record.end(), m_direct.records.begin(), m_direct.records.end());
  }

 private:
  Recording* m_target = nullptr;
  Recording m_direct;
};

inline bool Shape::bounds(KvGeExtents3d& box) const {
  for (const auto& line : polylines)
    for (const KvGePoint3d& p : line)
      box.addPoint(p);
  for (const Circle& c : circles) {
    box.addPoint(c.center - KvGeVector3d(c.radius, c.radius, 0));
    box.addPoint(c.center + KvGeVector3d(c.radius, c.radius, 0));
  }
  return box.isValidExtents();
}

inline std::string describe(const char* kind, uint16_t color, int marker, const std::vector<KvGePoint3d>& points) {
  std::string text = std::string(kind) + " c" + std::to_string(color) + " m" + std::to_string(marker);
  char buffer[96];
  for (const KvGePoint3d& p : points) {
    std::snprintf(buffer, sizeof buffer, " (%.6f,%.6f,%.6f)", p.x, p.y, p.z);
    text += buffer;
  }
  return text;
}

inline void Shape::emit(View& view, Recording& out) const {
  int marker = 1;
  for (const auto& line : polylines) {
    out.records.push_back(describe("polyline", color, marker++, line));
    for (const KvGePoint3d& p : line)
      out.extents.addPoint(p);
  }
  for (const Circle& c : circles) {
    std::vector<KvGePoint3d> points;
    KvGeCircArc3d(c.center, KvGeVector3d::kZAxis, c.radius).getSamplePoints(view.calcDeviation(0, c.center), points);
    out.records.push_back(describe("circle", color, marker++, points));
    for (const KvGePoint3d& p : points)
      out.extents.addPoint(p);
  }
  for (const KvGiDrawable* child : children)
    view.draw(child);
}

class Module : public KvGsBaseModule {
 protected:
  KvGsBaseDevice* createInnerDevice() override { return new KvRxObjectImpl<Device>(); }
  KvGsBaseVectorizeView* createInnerVisualView() override { return new KvRxObjectImpl<View>(); }
  KvGsBaseDevice* createInnerBitmapDevice() override { return new KvRxObjectImpl<Device>(); }
  KvGsBaseVectorizeView* createInnerView() override { return new KvRxObjectImpl<View>(); }
};

// A block of `entities` shapes on a grid, every third with a circle, shown in one 400 x 300 pixel view.
// The drawables are declared first so that they outlive the model and views that refer to them.
struct Scene {
  std::vector<std::unique_ptr<KvStaticRxObject<Shape>>> shapes;
  KvStaticRxObject<Shape> block;
  KvStaticRxObject<Module> module;
  KvSmartPtr<KvGsDevice> device;
  View* view = nullptr;
  KvSmartPtr<KvGsModel> model;

  explicit Scene(int entities) {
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
  std::vector<std::string> update() {
    record().clear();
    device->update();
    return record();
  }
};

}  // namespace gstest
