/*
 * Collects the lights that drawables report while they draw, and plays them back later. Between
 * beginLightsAccumulation and endLightsAccumulation, keep stores each accepted light in world
 * coordinates under the identity of its top-level drawable. The container merges such batches
 * owner by owner, and playAccumulatedLights sends its content through the same four light
 * operations. The kept lights have to be read before endLightsAccumulation, which clears them.
 */
#include "kvbase/gs/vectorize/KvGsBaseMaterialVectorizer.h"

#include <type_traits>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvScopeExit.h"

namespace {

// A light's own points and directions taken from the coordinates of the drawable it was met in to world
// coordinates; the placement joins the light's transform, so that its frame turns with it.
void placeInWorld(KvGiLightTraitsData& light, const KvGeMatrix3d& modelToWorld) {
  // The light's own transform applies first and the placement after it. Without the flag the
  // stored transform is not read, and the placement alone becomes the transform.
  light.transform = (light.flags & KvGiLightTraitsData::kHasTransform) ? modelToWorld * light.transform : modelToWorld;
  light.flags |= KvGiLightTraitsData::kHasTransform;
}
void placeInWorld(KvGiPointLightTraitsData& light, const KvGeMatrix3d& modelToWorld) {
  light.position.transformBy(modelToWorld);
  light.target.transformBy(modelToWorld);
  // The cast selects the base overload; without it this function would call itself without end.
  placeInWorld(static_cast<KvGiLightTraitsData&>(light), modelToWorld);
}
void placeInWorld(KvGiDistantLightTraitsData& light, const KvGeMatrix3d& modelToWorld) {
  light.direction.transformBy(modelToWorld);
  placeInWorld(static_cast<KvGiLightTraitsData&>(light), modelToWorld);
}

}  // namespace

// Here "locked" asks this method to take the mutex. With false the caller must make sure that no
// other thread uses the container.
void KvGsLightsAccumulationContainter::append(bool locked, std::span<const KvGsAccumulatedLight> lights) {
  if (!locked) {
    appendUnlocked(lights);
    return;
  }
  std::lock_guard lock(m_mutex);
  appendUnlocked(lights);
}

void KvGsLightsAccumulationContainter::appendUnlocked(std::span<const KvGsAccumulatedLight> lights) {
  // A batch replaces all earlier lights of the owners it names: with A1, A2, B1 kept, a batch of
  // A3 leaves B1, A3. An owner's lights therefore belong in one batch, and an owner that now has
  // none keeps its old lights until retainOwners or clear.
  std::erase_if(m_lights, [&](const KvGsAccumulatedLight& kept) {
    for (const KvGsAccumulatedLight& light : lights)
      if (light.owner == kept.owner)
        return true;
    return false;
  });
  m_lights.insert(m_lights.end(), lights.begin(), lights.end());
}

void KvGsLightsAccumulationContainter::retainOwners(const std::unordered_set<const void*>& owners) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_lights, [&](const KvGsAccumulatedLight& kept) { return !owners.contains(kept.owner); });
}

void KvGsLightsAccumulationContainter::clear() {
  std::lock_guard lock(m_mutex);
  m_lights.clear();
}

KvGsBaseMaterialVectorizer::KvGsBaseMaterialVectorizer() = default;
KvGsBaseMaterialVectorizer::~KvGsBaseMaterialVectorizer() = default;

KvRxClass* KvGsBaseMaterialVectorizer::desc() {
  static KvRxClass* const cls = kvrxEnsureClass(L"KvGsBaseMaterialVectorizer", KvGsBaseVectorizer::desc());
  return cls;
}

KvRxClass* KvGsBaseMaterialVectorizer::isA() const { return desc(); }

const void* KvGsBaseMaterialVectorizer::topLevelOwner() const {
  const KvGiDrawableDesc* desc = currentDrawableDesc();
  while (desc && desc->parent)
    desc = desc->parent;
  if (!desc)
    return nullptr;
  // The result serves as an identity to compare; the database id wins over the drawable's address
  // when there is one.
  return desc->persistId ? static_cast<const void*>(desc->persistId)
                         : static_cast<const void*>(desc->transientDrawable);
}

template <class Traits>
void KvGsBaseMaterialVectorizer::keep(const Traits& light) {
  if (!m_accumulating)
    return;
  const KvGiDrawableDesc* desc = currentDrawableDesc();
  // With no current drawable a light counts as top-level, so it is kept only when root lights are
  // wanted.
  const bool nested = desc && desc->parent;
  if (!nested && !m_rootLights)
    return;
  Traits placed = light;
  const KvGeMatrix3d modelToWorld = getModelToWorldTransform();
  // Under an identity placement the light is kept exactly as given, without gaining the transform
  // flag.
  if (!modelToWorld.isIdentity())
    placeInWorld(placed, modelToWorld);
  m_accumulated.push_back(KvGsAccumulatedLight{topLevelOwner(), placed});
}

void KvGsBaseMaterialVectorizer::addPointLight(const KvGiPointLightTraitsData& light) { keep(light); }
void KvGsBaseMaterialVectorizer::addSpotLight(const KvGiSpotLightTraitsData& light) { keep(light); }
void KvGsBaseMaterialVectorizer::addDistantLight(const KvGiDistantLightTraitsData& light) { keep(light); }
void KvGsBaseMaterialVectorizer::addWebLight(const KvGiWebLightTraitsData& light) { keep(light); }

void KvGsBaseMaterialVectorizer::beginLightsAccumulation(bool accumulate, bool rootLights, bool restart) {
  m_accumulating = accumulate;
  m_rootLights = rootLights;
  // Without a restart the lights of earlier passes stay, so several passes can add to one list.
  if (restart)
    m_accumulated.clear();
}

void KvGsBaseMaterialVectorizer::endLightsAccumulation() {
  m_accumulating = false;
  m_accumulated.clear();
}

void KvGsBaseMaterialVectorizer::playAccumulatedLights(const KvGsLightsAccumulationContainter& container) {
  const bool saved = m_accumulating;
  // The played lights are already in world coordinates; with accumulation on, keep would place
  // them again and store them under the current drawable. The scope exit restores the switch even
  // if a light operation throws.
  m_accumulating = false;
  KvScopeExit restore([&] { m_accumulating = saved; });
  for (const KvGsAccumulatedLight& light : container.lights())
    std::visit(
        [this](const auto& traits) {
          using Traits = std::decay_t<decltype(traits)>;
          // The exact type decides, and the last branch takes whatever the tests before it leave,
          // so a new kind of light needs its own test.
          if constexpr (std::is_same_v<Traits, KvGiPointLightTraitsData>)
            addPointLight(traits);
          else if constexpr (std::is_same_v<Traits, KvGiSpotLightTraitsData>)
            addSpotLight(traits);
          else if constexpr (std::is_same_v<Traits, KvGiDistantLightTraitsData>)
            addDistantLight(traits);
          else
            addWebLight(traits);
        },
        light.traits);
}
