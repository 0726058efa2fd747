// The vectorizer tests' drawing: drawables whose attributes and world draw are the test's functions, a context
// that opens layers and linetypes by id and answers the drawing's linetype scale and abort, and a vectorizer
// whose output is recorded.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "GiTestSupport.h"
#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/vectorizer/KvGiLinetypeTaker.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "support/gi/KvGiRecordingVectorizer.h"

namespace {

// A drawable whose attributes and world draw are the test's functions.
class Drawable : public KvGiDrawable {
 public:
  std::function<uint32_t(KvGiSubEntityTraits*)> attributes = [](KvGiSubEntityTraits*) { return 0u; };
  std::function<bool(KvGiWorldDraw*)> world = [](KvGiWorldDraw*) { return true; };
  KvGiObjectId identity = nullptr;

  bool isPersistent() const override { return identity != nullptr; }
  KvGiObjectId id() const override { return identity; }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override { return attributes(traits); }
  bool subWorldDraw(KvGiWorldDraw* draw) const override { return world(draw); }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

KvGiObjectId fakeId(uintptr_t n) { return reinterpret_cast<KvGiObjectId>(n); }

// A drawing whose layers and linetypes are drawables by id, and whose linetype scale and abort answer the test
// sets.
class Context : public KvGiDefaultContext {
 public:
  std::map<KvGiObjectId, KvSmartPtr<KvGiDrawable>> drawables;
  mutable int abortPolls = 0;
  bool abort = false;
  double linetypeScale = 1.0;

  double commonLinetypeScale() const override { return linetypeScale; }
  KvGiDrawable* openDrawable(KvGiObjectId id) const override {
    auto found = drawables.find(id);
    if (found == drawables.end())
      return nullptr;
    kvrxAddRef(found->second.get());
    return found->second.get();
  }
  bool regenAbort() const override {
    ++abortPolls;
    return abort;
  }
};

KvSmartPtr<KvGiDrawable> layer(uint16_t color, uint32_t flags = 0, KvGiObjectId linetype = nullptr) {
  auto drawable = KvRxObjectImpl<Drawable>::createObject();
  drawable->attributes = [color, flags, linetype](KvGiSubEntityTraits* traits) {
    traits->setColor(color);
    traits->setLineType(linetype);
    if (auto* taker = dynamic_cast<KvGiLayerTraitsTaker*>(traits))
      taker->setLayerFlags(flags);
    return 0u;
  };
  return KvSmartPtr<KvGiDrawable>(drawable.get());
}

KvSmartPtr<KvGiDrawable> linetype(KvGiLinetypeTaker::Kind kind, std::vector<double> dashes = {}) {
  auto drawable = KvRxObjectImpl<Drawable>::createObject();
  drawable->attributes = [kind, dashes](KvGiSubEntityTraits* traits) {
    if (auto* taker = dynamic_cast<KvGiLinetypeTaker*>(traits))
      taker->setLinetype(kind, dashes);
    return 0u;
  };
  return KvSmartPtr<KvGiDrawable>(drawable.get());
}

struct Fixture : ::testing::Test {
  KvStaticRxObject<Context> context;
  KvStaticRxObject<KvGiBaseVectorizer> vectorizer;
  KvGiRecordingGeometry geometry;

  Fixture() { kvtestStartRecording(vectorizer, &context, geometry, 0.01); }
};

}  // namespace
