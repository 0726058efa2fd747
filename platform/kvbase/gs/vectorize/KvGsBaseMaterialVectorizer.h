// The vectorizer of views that light what they draw. Light drawables hand it their lights while they draw
// (KvGiLightTraits); while lights are accumulated it keeps the lights met inside other drawables, in world
// coordinates, so that the view can hand them on after its vectorization. Subclasses override the four light
// operations to use the lights, and call these first.
#pragma once

#include "kvbase/gi/traits/KvGiLightTraitsData.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizer.h"
#include "kvbase/gs/vectorize/KvGsLightsAccumulationContainter.h"

class KvGsBaseMaterialVectorizer : public KvGsBaseVectorizer, public KvGiLightTraits {
 public:
  KvGsBaseMaterialVectorizer();
  ~KvGsBaseMaterialVectorizer() override;

  KvRxClass* isA() const override;
  static KvRxClass* desc();

  void addPointLight(const KvGiPointLightTraitsData& light) override;
  void addSpotLight(const KvGiSpotLightTraitsData& light) override;
  void addDistantLight(const KvGiDistantLightTraitsData& light) override;
  // Kept only while lights are accumulated.
  void addWebLight(const KvGiWebLightTraitsData& light) override;

  // Starts keeping lights: "accumulate" switches it on or off, "rootLights" keeps top-level lights too (otherwise
  // only those met inside another drawable), "restart" forgets what was kept before.
  void beginLightsAccumulation(bool accumulate, bool rootLights, bool restart);
  // Stops keeping lights and forgets the kept ones (the view has taken them).
  void endLightsAccumulation();
  bool isLightsAccumulation() const { return m_accumulating; }
  const KvGsAccumulatedLights& accumulatedLights() const { return m_accumulated; }
  // Hands every light of a container to the four light operations, as the drawables once did; nothing is kept
  // meanwhile.
  void playAccumulatedLights(const KvGsLightsAccumulationContainter& container);

 private:
  // The light as kept: in world coordinates, with the placement of the drawable it was met in as its transform.
  template <class Traits>
  void keep(const Traits& light);
  const void* topLevelOwner() const;

  KvGsAccumulatedLights m_accumulated;
  bool m_accumulating = false;
  bool m_rootLights = false;
};
