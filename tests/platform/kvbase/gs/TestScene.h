// A small scene for the framework's tests: shapes (polylines and circles with a colour), a block that draws them,
// and a view whose vectorization writes each primitive as a line of text into the current recording target (a
// metafile while recording, else the device's record). Circles are broken at the view's circle deviation.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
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
#include "support/gs/KvGsGridScene.h"

namespace gstest {

struct Recording {
  std::vector<std::string> records;
  KvGeExtents3d extents;
};

class Metafile : public KvRxObject {
 public:
  Metafile() { ++alive; }
  ~Metafile() override { --alive; }
  Recording recording;
  // Metafiles that exist now, in every scene.
  static inline std::atomic<int> alive{0};
};

class Device : public KvGsBaseDevice {
 public:
  std::vector<std::string> record;
};

class View;

class Shape : public kvtest::GridShape {
 public:
  // What setAttributes answers (KvGiDrawableFlag bits); it also sets the colour, so it needs traits to set it on.
  uint32_t attributes = 0;
  mutable std::atomic<int> draws{0};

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
  // Called on the thread that draws a shape, before it draws; shared by the view's clones.
  std::shared_ptr<std::function<void(const Shape&)>> beforeDraw = std::make_shared<std::function<void(const Shape&)>>();
  // Metafiles played by the view, counted where any thread may read them.
  std::atomic<int> played{0};

  // Shapes record nothing but their geometry.
  bool recordsOnlyDeviationShapedOnZoom() const override { return true; }

  KvRxObject* clone() const override {
    auto* copy = new KvRxObjectImpl<View>();
    copy->threads = threads;
    copy->beforeDraw = beforeDraw;
    return copy;
  }
  unsigned maxRegenThreads() const override { return threads; }

  bool vectorizeDrawable(const KvGiDrawable* drawable) override {
    auto* shape = dynamic_cast<const Shape*>(drawable);
    if (!shape)
      return false;
    if (*beforeDraw)
      (*beforeDraw)(*shape);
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
    ++played;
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

using Scene = kvtest::GridScene<Module, View, Shape, Device>;

}  // namespace gstest
