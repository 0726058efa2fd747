// The lights of renderer views: default lights as viewport state, user lights as light records shared by the views
// of a device, and only the differences sent at each synchronisation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "DrawOrderFixture.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecLight.h"
#include "renderer/rendition/KvTrVisRendition.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps both the sequence of calls and the state they lead to. The records map follows the lights
// that exist now: an add or a modification stores the definition and a removal erases it, so its
// size shows leaked or wrongly shared lights.
class LightRendition : public KvTrVisRenditionDef {
 public:
  // Fields a call has no use for stay 0; the mask is filled in by modifyLight alone. The viewport
  // is 0 for calls about a light record, because records belong to no single viewport.
  struct Call {
    std::string name;
    KvTrVisId viewport = 0;
    KvTrVisId light = 0;
    uint32_t mask = 0;
  };
  void setViewportFloat4(KvTrVisId viewport, const std::array<float, 4>& values) override {
    calls.push_back({"ambient", viewport});
    ambient = values;
  }
  // The span is copied, as the caller's list need not outlast the call. The switch and the list
  // are stored apart because a list can be sent while it is turned off.
  void setViewportLights(KvTrVisId viewport, bool enabled, std::span<const KvTrVisLightDef> lights) override {
    calls.push_back({"defaults", viewport});
    defaultsEnabled = enabled;
    defaults.assign(lights.begin(), lights.end());
  }
  void addLight(KvTrVisId light, const KvTrVisLightDef& def) override {
    calls.push_back({"addLight", 0, light});
    records[light] = def;
  }
  // The whole definition arrives together with the mask of changed parts, so the stored record can
  // simply be replaced, while the mask shows what the caller believed had changed.
  void modifyLight(KvTrVisId light, uint32_t mask, const KvTrVisLightDef& def) override {
    calls.push_back({"modifyLight", 0, light, mask});
    records[light] = def;
  }
  void removeLight(KvTrVisId light) override {
    calls.push_back({"removeLight", 0, light});
    records.erase(light);
  }
  void addViewportLight(KvTrVisId viewport, KvTrVisId light, uint32_t, const KvTrVisLightDef&) override {
    calls.push_back({"attach", viewport, light});
  }
  void removeViewportLight(KvTrVisId viewport, KvTrVisId light) override {
    calls.push_back({"detach", viewport, light});
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Call& call : calls)
      out.push_back(call.name);
    return out;
  }

  std::vector<Call> calls;
  std::array<float, 4> ambient{};
  bool defaultsEnabled = false;
  std::vector<KvTrVisLightDef> defaults;
  std::map<KvTrVisId, KvTrVisLightDef> records;
};

// All but x and colour are fixed, so two calls with the same arguments give equal lights, which
// the sharing and duplicate tests build on.
KvGiPointLightTraitsData pointLight(double x, KvCmEntityColor color = KvCmEntityColor(255, 255, 255)) {
  KvGiPointLightTraitsData light;
  light.position = KvGePoint3d(x, 2.0, 3.0);
  light.color = color;
  light.intensity = 2.0;
  return light;
}

struct ViewLights : DrawOrderFixture {
  // Both views belong to one device and so share its light registry, while their viewport ids,
  // 0x1000 and 0x1001, differ. Mode 4 is one in which lights are sent; a later test changes to
  // mode 2, in which they are not.
  ViewLights() {
    for (int i = 0; i < 2; ++i) {
      views[i].viewport = KvTrVisId(0x1000 + i);
      views[i].device = trDevice.get();
      views[i].renderMode = 4;
      views[i].position = KvGePoint3d(0.0, 0.0, 10.0);
    }
  }
  // One synchronisation of view i with the given user lights.
  void sync(int i, std::initializer_list<KvGiPointLightTraitsData> user,
            const KvGiViewportLighting* lighting = nullptr) {
    // The given lights replace those of the previous call, so an empty list means the view has
    // lost its user lights. What was sent before stays known to the view's lights object, and the
    // synchronisation sends the difference.
    lights[i].clearUserLights();
    for (const auto& light : user)
      lights[i].addLightEntry(kvTrVecPointLightEntry(light, KvTrVecLightSource{}));
    lights[i].syncRenditionLights(views[i], lighting, *rendition);
  }
  KvTrVecLightRegistry& registry() { return trDevice->lightRegistry(); }

  KvSmartPtr<KvTrVecDevice> trDevice = makeObject<KvTrVecDevice>();
  KvSmartPtr<LightRendition> rendition = makeObject<LightRendition>();
  KvTrVecLightView views[2];
  KvTrVecViewLights lights[2];
};

}  // namespace

TEST_F(ViewLights, WithoutRecordAndUserLightsTheKeyLightIsEnabled) {
  sync(0, {});
  EXPECT_THAT(rendition->names(), ElementsAre("ambient", "defaults"));
  ASSERT_EQ(rendition->defaults.size(), 1u);
  EXPECT_TRUE(rendition->defaultsEnabled);
  const KvTrVisLightDef& key = rendition->defaults[0];
  EXPECT_EQ(key.kind, KvTrVisLightDef::kDistant);
  EXPECT_EQ(key.flags, KvTrVisLightDef::kOn | KvTrVisLightDef::kViewRelative);
  // Brightness travels as attenuation: the constant term is the reciprocal of the intensity, so a
  // weaker light has a larger term.
  EXPECT_NEAR(key.attenuation[0], 1.0 / KvTrVecViewLights::kKeyIntensity, 1e-5);
  EXPECT_NEAR(key.direction.length(), 1.0, 1e-9);
  // The view looks down -z with y up and x as its side: the view direction turned -20.7046 degrees about up, then
  // -24.14841 degrees about the side.
  const double a = -20.7046 * std::numbers::pi / 180, b = -24.14841 * std::numbers::pi / 180;
  // Worked out, the direction is about (0.354, -0.383, -0.854): to the right, downwards and away
  // from the viewer.
  EXPECT_NEAR(key.direction.x, -std::sin(a), 1e-9);
  EXPECT_NEAR(key.direction.y, std::cos(a) * std::sin(b), 1e-9);
  EXPECT_NEAR(key.direction.z, -std::cos(a) * std::cos(b), 1e-9);

  // The log is emptied so that the names below belong to the second synchronisation alone.
  rendition->calls.clear();
  sync(0, {pointLight(1.0)});
  EXPECT_FALSE(rendition->defaultsEnabled) << "a user light turns the default light off";
  // The record is added before the viewport is attached to it, since the attachment refers to it
  // by id.
  EXPECT_THAT(rendition->names(), ElementsAre("ambient", "defaults", "addLight", "attach"));
}

TEST_F(ViewLights, TwoIdenticalLightsStayTwoLights) {
  sync(0, {pointLight(1.0), pointLight(1.0)});
  // The user lights stand at 1 and 2. The duplicate index numbers equal lights within one view;
  // without it both would find the same registry entry and the scene would lose half its light.
  EXPECT_EQ(lights[0].effectiveLights()[1].duplicateIndex, 0u);
  EXPECT_EQ(lights[0].effectiveLights()[2].duplicateIndex, 1u);
  EXPECT_EQ(rendition->records.size(), 2u);
  EXPECT_EQ(registry().references().size(), 2u);
}

TEST_F(ViewLights, OnlyTheDifferenceOfAChangedLightIsSent) {
  sync(0, {pointLight(1.0)});
  // The id is kept to show further down that the light is altered in place and not replaced by a
  // new one.
  const KvTrVisId id = lights[0].references()[0]->id();
  rendition->calls.clear();
  sync(0, {pointLight(1.0 + 1e-12)});
  EXPECT_THAT(rendition->names(), ElementsAre("ambient")) << "a move below the tolerance sends nothing";
  rendition->calls.clear();
  // Only this view uses the light, so it may be modified directly. The mask names the colour
  // alone: the shift of 1e-12 from the step before does not count as a change of position.
  sync(0, {pointLight(1.0, KvCmEntityColor(255, 0, 0))});
  ASSERT_THAT(rendition->names(), ElementsAre("ambient", "modifyLight"));
  EXPECT_EQ(rendition->calls[1].light, id);
  EXPECT_EQ(rendition->calls[1].mask, uint32_t{kKvTrVisLightColorPart});
  EXPECT_EQ(rendition->records[id].color[1], 0.0f);
}

TEST_F(ViewLights, ASharedLightLeavesTheRenditionWithItsLastView) {
  sync(0, {pointLight(1.0)});
  sync(1, {pointLight(1.0)});
  ASSERT_EQ(rendition->records.size(), 1u) << "equal lights of two views share one record";
  const KvTrVisId id = rendition->records.begin()->first;
  rendition->calls.clear();
  sync(0, {});
  // View 0 gets its default light back and is detached, but the record stays because view 1 still
  // uses it.
  EXPECT_THAT(rendition->names(), ElementsAre("ambient", "defaults", "detach"));
  sync(1, {});
  // With the last view gone the record itself is removed, and the registry must forget it too, or
  // a later equal light would find an id the rendition no longer has.
  EXPECT_EQ(rendition->names().back(), "removeLight");
  EXPECT_EQ(rendition->calls.back().light, id);
  EXPECT_THAT(registry().references(), IsEmpty());
}

TEST_F(ViewLights, AChangeToASharedLightGivesTheViewItsOwnAndKeepsTheOther) {
  sync(0, {pointLight(1.0)});
  sync(1, {pointLight(1.0)});
  const KvTrVisId shared = lights[1].references()[0]->id();
  rendition->calls.clear();
  sync(0, {pointLight(1.0, KvCmEntityColor(0, 0, 255))});
  // Modifying the shared record would recolour view 1 as well, so view 0 gets a record of its own.
  // The new light is attached before the old one is detached, and there is no removeLight because
  // view 1 holds the old one.
  EXPECT_THAT(rendition->names(), ElementsAre("ambient", "addLight", "attach", "detach"));
  EXPECT_EQ(rendition->calls.back().light, shared);
  EXPECT_EQ(rendition->records.size(), 2u);
  EXPECT_EQ(lights[1].references()[0]->viewUses, 1u);
  sync(0, {});
  sync(1, {});
  EXPECT_THAT(rendition->records, IsEmpty()) << "no light is left behind";
  EXPECT_THAT(registry().references(), IsEmpty());
}

TEST_F(ViewLights, ModesWithoutShadingSendBlackAmbientAndDropTheLights) {
  sync(0, {pointLight(1.0)});
  rendition->calls.clear();
  views[0].renderMode = 2;
  // The same user light is passed again, so the detach and the removal come from the render mode
  // and not from a change of lights.
  sync(0, {pointLight(1.0)});
  EXPECT_THAT(rendition->names(), ElementsAre("ambient", "defaults", "detach", "removeLight"));
  EXPECT_EQ(rendition->ambient, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_THAT(rendition->defaults, IsEmpty());
  rendition->calls.clear();
  sync(0, {});
  EXPECT_THAT(rendition->names(), ElementsAre("ambient")) << "no default list to empty again";
}

TEST_F(ViewLights, TheLightingRecordChoosesDefaultLightsAndAmbient) {
  KvGiViewportLighting lighting;
  lighting.type = 1;
  // Turning the default lights off does not empty the list: both lights of type 1 are still sent,
  // with the switch false.
  lighting.defaultLightsOn = false;
  lighting.ambient = KvCmEntityColor(51, 102, 255);
  sync(0, {}, &lighting);
  ASSERT_EQ(rendition->defaults.size(), 2u);
  EXPECT_NEAR(rendition->defaults[0].attenuation[0], 1.0 / 0.57921, 1e-4);
  EXPECT_NEAR(rendition->defaults[1].attenuation[0], 1.0 / 0.34992, 1e-4);
  EXPECT_FALSE(rendition->defaultsEnabled);
  // The green channel is 102 of 255, which is 0.4.
  EXPECT_NEAR(rendition->ambient[1], 0.4f, 1e-6);
  lighting.type = 3;
  // The length of 4 is deliberate input for the conversion: the direction must come out as a unit
  // vector, with z at -1.
  lighting.direction = KvGeVector3d(0.0, 0.0, -4.0);
  sync(0, {}, &lighting);
  ASSERT_EQ(rendition->defaults.size(), 1u);
  EXPECT_NEAR(rendition->defaults[0].direction.z, -1.0, 1e-12);
}

TEST(LightConversions, ConesAttenuationAndAim) {
  KvGiSpotLightTraitsData spot;
  spot.position = KvGePoint3d(0.0, 0.0, 5.0);
  spot.target = KvGePoint3d(0.0, 0.0, 0.0);
  spot.hotspot = std::numbers::pi / 3;  // 60 degrees
  spot.falloff = std::numbers::pi / 2;  // 90 degrees
  spot.attenuation = KvGiLightAttenuation::kInverseSquare;
  spot.intensity = 4.0;
  const KvTrVecLightEntry s = kvTrVecSpotLightEntry(spot, {});
  // The input angles are full angles in radians, the cone holds half angles in degrees with the
  // outer one first: a falloff of 90 gives 45 and a hotspot of 60 gives 30.
  EXPECT_FLOAT_EQ(s.desc.cone[0], 45.0f) << "half the falloff, once";
  EXPECT_FLOAT_EQ(s.desc.cone[1], 30.0f);
  // The three terms are constant, linear and quadratic. Inverse square falloff uses just the last,
  // with the reciprocal of the intensity: 1 / 4 = 0.25.
  EXPECT_EQ(s.desc.attenuation, (std::array<float, 3>{0.0f, 0.0f, 0.25f}));
  EXPECT_NEAR(s.desc.direction.z, -1.0, 1e-12);

  KvGiPointLightTraitsData aimed = pointLight(0.0);
  aimed.target = KvGePoint3d(0.0, 2.0, 0.0);
  // A point light with a target and both flags set becomes a spot light. Half angles of 90 degrees
  // open the cone to a half space, so it lights everything on the target's side.
  aimed.flags = KvGiLightTraitsData::kHasTarget | KvGiLightTraitsData::kTargetSet;
  const KvTrVecLightEntry p = kvTrVecPointLightEntry(aimed, {});
  EXPECT_EQ(p.desc.kind, KvTrVisLightDef::kSpot);
  EXPECT_EQ(p.desc.cone, (std::array<float, 2>{90.0f, 90.0f}));

  KvGiPointLightTraitsData dark = pointLight(0.0);
  // A plain reciprocal would be infinite here, so zero intensity needs a finite attenuation, and
  // the light is marked as off instead.
  dark.intensity = 0.0;
  const KvTrVecLightEntry d = kvTrVecPointLightEntry(dark, {});
  EXPECT_TRUE(std::isfinite(d.desc.attenuation[0]));
  EXPECT_EQ(d.desc.flags & KvTrVisLightDef::kOn, 0) << "no intensity, no light";

  KvGiDistantLightTraitsData indexed;
  indexed.color = KvCmEntityColor::fromIndex(1);
  // Palette entries hold red in the lowest byte, so 0x0000FF at index 1 is pure red and not blue.
  const uint32_t palette[] = {0x000000, 0x0000FF};
  const KvTrVecLightEntry i = kvTrVecDistantLightEntry(indexed, {palette, KvGeMatrix3d::kIdentity});
  EXPECT_EQ(i.desc.color, (std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f}));
}
