// The lights that a lighting vectorizer keeps while lights are accumulated: only those met inside another drawable
// unless root lights are asked for too, placed in world coordinates; played back to the four light operations; and
// kept in a view's container per top-level drawable, so that drawing a drawable again replaces its lights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gs/vectorize/KvGsBaseMaterialVectorizer.h"
#include "kvbase/gs/vectorize/KvGsLightsAccumulationContainter.h"

namespace {

// A point light at a position, as light entities hand theirs over.
class Lamp : public KvGiDrawable {
 public:
  explicit Lamp(KvGePoint3d at) : position(at) {}
  KvGePoint3d position;
  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }
  KvGiDrawableType drawableType() const override { return KvGiDrawableType::kPointLight; }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override { return 0; }
  bool subWorldDraw(KvGiWorldDraw* draw) const override {
    // The light traits are tested for null first, so drawn where `of` finds none the lamp adds
    // nothing and still reports success.
    if (KvGiLightTraits* lights = KvGiLightTraits::of(draw)) {
      KvGiPointLightTraitsData light;
      light.position = position;
      lights->addPointLight(light);
    }
    return true;
  }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

// Draws its children moved by an offset, as a block reference does.
class Group : public KvGiDrawable {
 public:
  KvGeVector3d offset;
  // Held as plain pointers and not owned: the children must outlive each draw of the group.
  std::vector<const KvGiDrawable*> children;
  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override { return 0; }
  bool subWorldDraw(KvGiWorldDraw* draw) const override {
    KvGeMatrix3d move;
    move.setToTranslation(offset);
    // Push and pop must stay paired around the children, or the offset would leak into whatever is
    // drawn next. Nested groups add up: the lamp at (0,0,5) inside `inner` (100,0,0) inside
    // `outer` (0,10,0) lands at (100,10,5).
    draw->geometry().pushModelTransform(move);
    for (const KvGiDrawable* child : children)
      draw->geometry().draw(child);
    draw->geometry().popModelTransform();
    return true;
  }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

// Writes down the point lights the operations receive, as "x,y,z".
class LightingVectorizer : public KvGsBaseMaterialVectorizer {
 public:
  // Passes the light to the base class first, then notes its position, so `received` grows with
  // each call until a test clears it.
  void addPointLight(const KvGiPointLightTraitsData& light) override {
    KvGsBaseMaterialVectorizer::addPointLight(light);
    received.push_back(text(light.position));
  }
  // The cast to int drops fractions (0.9 and -0.5 both read as 0), so the tests keep to whole
  // coordinates.
  static std::string text(const KvGePoint3d& p) {
    return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + "," + std::to_string(int(p.z));
  }
  std::vector<std::string> kept() const {
    std::vector<std::string> out;
    // Reads each kept light as a point light; `std::get` throws for another kind, so only lamps
    // may be drawn in these tests.
    for (const KvGsAccumulatedLight& light : accumulatedLights())
      out.push_back(text(std::get<KvGiPointLightTraitsData>(light.traits).position));
    return out;
  }
  std::vector<std::string> received;
};

class LightsAccumulation : public ::testing::Test {
 protected:
  // Wires `outer` > `inner` > `nested`, leaving `top` outside any group as the one root light.
  void SetUp() override {
    inner.offset = KvGeVector3d(100, 0, 0);
    inner.children = {&nested};
    outer.offset = KvGeVector3d(0, 10, 0);
    outer.children = {&inner};
    vectorizer.beginViewVectorization();
  }
  Lamp top{KvGePoint3d(1, 2, 3)};
  Lamp nested{KvGePoint3d(0, 0, 5)};
  Group inner;
  Group outer;
  // Declared last and so destroyed first, while the drawables it has drawn still exist.
  LightingVectorizer vectorizer;
};

// `top` is kept only when root lights are asked for, `nested` whenever accumulation is on. The
// third case shows that asking for root lights does nothing with accumulation off.
TEST_F(LightsAccumulation, KeepsTheLightsMetInsideOtherDrawablesWhereTheyArePlaced) {
  struct Case {
    bool accumulate;
    bool rootLights;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {true, false, {"100,10,5"}},
      {true, true, {"1,2,3", "100,10,5"}},
      {false, true, {}},
  };
  // One vectorizer serves all cases, so ending the accumulation has to empty its list; otherwise
  // the second case would start with the first one's "100,10,5".
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.accumulate << c.rootLights);
    vectorizer.beginLightsAccumulation(c.accumulate, c.rootLights, true);
    vectorizer.draw(&top);
    vectorizer.draw(&outer);
    EXPECT_EQ(vectorizer.kept(), c.kept);
    vectorizer.endLightsAccumulation();
    EXPECT_TRUE(vectorizer.accumulatedLights().empty());
  }
}

TEST_F(LightsAccumulation, PlayedLightsReachTheOperationsWithoutBeingKeptAgain) {
  vectorizer.beginLightsAccumulation(true, false, true);
  vectorizer.draw(&outer);
  KvGsLightsAccumulationContainter container;
  container.append(false, vectorizer.accumulatedLights());
  // Forgets what arrived while drawing, so that the check below sees played lights alone.
  vectorizer.received.clear();
  vectorizer.playAccumulatedLights(container);
  EXPECT_EQ(vectorizer.received, std::vector<std::string>{"100,10,5"});
  EXPECT_EQ(vectorizer.kept(), std::vector<std::string>{"100,10,5"}) << "nothing added while playing";
  EXPECT_TRUE(vectorizer.isLightsAccumulation());
}

TEST_F(LightsAccumulation, DrawingADrawableAgainReplacesItsLightsInTheContainer) {
  // Shares the lamp `nested` with `outer`, so the two lights can be told apart by owner but not by
  // lamp.
  Group other;
  other.children = {&nested};
  KvGsLightsAccumulationContainter container;
  // The first pass stores lights of `outer` and `other`. The second draws `outer` alone: its old
  // light goes and the new one joins at the end, giving `other`, `outer` instead of three entries.
  for (int pass = 0; pass < 2; ++pass) {
    vectorizer.beginLightsAccumulation(true, false, true);
    vectorizer.draw(&outer);
    if (pass == 0)
      vectorizer.draw(&other);
    // Must come before the accumulation ends, which empties the vectorizer's list.
    container.append(true, vectorizer.accumulatedLights());
    vectorizer.endLightsAccumulation();
  }
  ASSERT_EQ(container.lights().size(), 2u) << "one light of each top-level drawable";
  EXPECT_EQ(container.lights()[0].owner, &other);
  // The owner is the top-level drawable, not `inner`, which holds the lamp directly.
  EXPECT_EQ(container.lights()[1].owner, &outer);
  container.retainOwners({&outer});
  ASSERT_EQ(container.lights().size(), 1u) << "a drawable that left takes its lights along";
  EXPECT_EQ(container.lights()[0].owner, &outer);
  container.clear();
  EXPECT_TRUE(container.isEmpty());
}

}  // namespace
