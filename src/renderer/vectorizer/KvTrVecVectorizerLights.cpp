// The renderer vectorizer's lights. During the vectorization the light drawables hand their lights over and the
// base keeps those met inside other drawables; after it, the view's lights pass (turnOnViewLights) turns on the
// lights of the view's root containers and plays the kept ones again, and each light that arrives inside the pass
// becomes an entry of the view's user list, converted against the view.
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "renderer/device/KvTrVecLight.h"
#include "renderer/device/KvTrVecView.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"

namespace {

KvTrVecView* lightsView(KvGsBaseVectorizeView* view) { return dynamic_cast<KvTrVecView*>(view); }

}  // namespace

void KvTrVecVectorizer::turnOnViewLights() {
  updateRenderModeOverride(false);
  KvScopeExit remove([this] { removeRenderModeOverride(); });
  const uint32_t saved = m_flagsA;
  setFlagA(KvTrVecFlagA::kViewLightsPass, true);
  KvScopeExit restore([&] { setFlagA(KvTrVecFlagA::kViewLightsPass, (saved & KvTrVecFlagA::kViewLightsPass) != 0); });
  KvTrVecView* view = lightsView(m_view);
  if (!view)
    return;
  view->turnOnContainerLights(this);
  playAccumulatedLights(view->lightsAccumulation());
}

void KvTrVecVectorizer::addPointLight(const KvGiPointLightTraitsData& light) {
  KvDrawOrderBaseVectorizer::addPointLight(light);
  if (KvTrVecView* view = (m_flagsA & KvTrVecFlagA::kViewLightsPass) ? lightsView(m_view) : nullptr)
    view->addLightEntry(kvTrVecPointLightEntry(light, view->lightSource()));
}

void KvTrVecVectorizer::addSpotLight(const KvGiSpotLightTraitsData& light) {
  KvDrawOrderBaseVectorizer::addSpotLight(light);
  if (KvTrVecView* view = (m_flagsA & KvTrVecFlagA::kViewLightsPass) ? lightsView(m_view) : nullptr)
    view->addLightEntry(kvTrVecSpotLightEntry(light, view->lightSource()));
}

void KvTrVecVectorizer::addDistantLight(const KvGiDistantLightTraitsData& light) {
  KvDrawOrderBaseVectorizer::addDistantLight(light);
  if (KvTrVecView* view = (m_flagsA & KvTrVecFlagA::kViewLightsPass) ? lightsView(m_view) : nullptr)
    view->addLightEntry(kvTrVecDistantLightEntry(light, view->lightSource()));
}

void KvTrVecVectorizer::addWebLight(const KvGiWebLightTraitsData& light) {
  if (isLightsAccumulation())
    KvDrawOrderBaseVectorizer::addWebLight(light);
  if (KvTrVecView* view = (m_flagsA & KvTrVecFlagA::kViewLightsPass) ? lightsView(m_view) : nullptr)
    view->addLightEntry(kvTrVecWebLightEntry(light, view->lightSource()));
}
