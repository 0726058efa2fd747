// Shared pieces of the graphics-interface tests: a conveyor context with settable traits and a simplifier that
// records what it makes.
#pragma once

#include <cmath>
#include <numbers>

#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "support/gi/KvGiRecordingGeometry.h"

// The traits of the drawable being drawn, as plain values; no database, no viewport.
class TestDrawContext : public KvGiConveyorContext {
 public:
  KvGiLayerTraitsTaker traits;

  KvGiContext* giContext() const override { return nullptr; }
  KvGiSubEntityTraits& subEntityTraits() const override { return const_cast<KvGiLayerTraitsTaker&>(traits); }
  const KvGiSubEntityTraitsData& effectiveTraits() const override { return traits.data(); }
  const KvGiDrawableDesc* currentDrawableDesc() const override { return nullptr; }
  bool regenAbort() const override { return false; }
  void onTraitsModified() override { ++modifications; }

  int modifications = 0;
};

// A recording simplifier with a context and a fixed deviation for every kind of geometry.
struct Recorder {
  TestDrawContext context;
  KvGiRecordingGeometry geometry;

  explicit Recorder(double deviation = 0.01, bool filled = false) {
    geometry.setDrawContext(&context);
    setDeviation(deviation);
    context.traits.setFillType(filled ? KvGiFillType::kFillAlways : KvGiFillType::kFillNever);
  }
  void setDeviation(double deviation) {
    const double all[5] = {deviation, deviation, deviation, deviation, deviation};
    geometry.setDeviation(all);
  }
  void setFilled(bool filled) {
    context.traits.setFillType(filled ? KvGiFillType::kFillAlways : KvGiFillType::kFillNever);
  }
};

// The largest distance from the chord between two points on a circle to the arc between them.
inline double sagitta(double radius, const KvGePoint3d& a, const KvGePoint3d& b) {
  const double half = a.distanceTo(b) / 2.0;
  return radius - std::sqrt(std::max(0.0, radius * radius - half * half));
}
