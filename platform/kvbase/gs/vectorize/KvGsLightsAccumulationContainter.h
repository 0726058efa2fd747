// The lights that a view's vectorizers met inside other drawables (a light inside a block), kept between updates so
// that they can be turned on again when the view's lights are collected. Top-level lights are not kept here: their
// containers turn them on themselves. Each light remembers the top-level drawable it was met in, so that drawing that
// drawable again replaces its lights instead of adding them twice.
#pragma once

#include <mutex>
#include <span>
#include <unordered_set>
#include <variant>
#include <vector>

#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gi/traits/KvGiLightTraitsData.h"

class KvGiDrawable;

// One light as it was met, in world coordinates.
struct KvGsAccumulatedLight {
  using Traits = std::variant<KvGiPointLightTraitsData, KvGiSpotLightTraitsData, KvGiDistantLightTraitsData,
                              KvGiWebLightTraitsData>;
  // The top-level drawable that drew the light: its database id when it is persistent, else the drawable itself.
  const void* owner = nullptr;
  Traits traits;
};
using KvGsAccumulatedLights = std::vector<KvGsAccumulatedLight>;

class KvGsLightsAccumulationContainter {
 public:
  // Adds a vectorizer's lights, first dropping the kept lights of every owner among them. With "locked" the
  // container is entered under its lock (the vectorizers of the view run on several threads).
  void append(bool locked, std::span<const KvGsAccumulatedLight> lights);
  void clear();
  // Drops the lights of every owner that is not in the set (a drawable that left the view).
  void retainOwners(const std::unordered_set<const void*>& owners);
  bool isEmpty() const { return m_lights.empty(); }
  const KvGsAccumulatedLights& lights() const { return m_lights; }

 private:
  void appendUnlocked(std::span<const KvGsAccumulatedLight> lights);

  KvGsAccumulatedLights m_lights;
  std::mutex m_mutex;
};
