// The lights of the shader renderer's views. While a view is vectorized its vectorizers turn every light the base
// library meets into a light entry (the conversions below) and append it to the view's user list. When the view
// synchronises, KvTrVecViewLights completes the list with the view's default lights, compares it with what it sent
// last time and sends only the differences: ambient colour and default lights as viewport state, every other light
// as a light record that the views of one device share through the device's KvTrVecLightRegistry.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/traits/KvGiLightTraitsData.h"
#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvbase/rx/basics/KvString.h"
#include "renderer/rendition/KvTrVisRenditionTypes.h"

class KvTrVecDevice;
class KvTrVisRendition;
class KvTrVisTexture;

// A light description and what the view keeps beside it.
struct KvTrVecLightEntry {
  KvTrVisLightDef desc;
  // How many entries of the user list before this one compare equal to it, so that identical lights stay apart.
  uint32_t duplicateIndex = 0;
  // The photometric file of a web light, found through the host's services; empty otherwise.
  KvString webFile;
  KvRxObjectPtr webData;

  bool isDefault() const { return (desc.flags & KvTrVisLightDef::kViewRelative) != 0; }
};
using KvTrVecLightEntryList = std::vector<KvTrVecLightEntry>;

// The difference mask of two entries in KvTrVisLightPart bits; 0xFFFFFFFF for different kinds or, when strict, for
// any difference.
uint32_t compareLightEntries(const KvTrVecLightEntry& a, const KvTrVecLightEntry& b, bool strict);
// True when any component differs by 1e-8 or more.
bool isDifferentColor4f(const std::array<float, 4>& a, const std::array<float, 4>& b);
// Copies the parts of a description that a change mask names (KvTrVisLightPart; 0xFFFFFFFF: all of it).
void copyLightRecordFields(KvTrVisLightDef& record, uint32_t mask, const KvTrVisLightDef& desc);

// What a conversion needs of the view and device it converts for: the device palette (0x00BBGGRR) for indexed
// colours and the view's light transform (identity when the view has none).
struct KvTrVecLightSource {
  std::span<const uint32_t> palette;
  KvGeMatrix3d viewTransform = KvGeMatrix3d::kIdentity;
};
// The colour of a light as four floats: by layer and by block white, true colour its RGB, indexed the palette's.
std::array<float, 4> kvTrVecLightColor(const KvCmEntityColor& color, std::span<const uint32_t> palette);
KvTrVecLightEntry kvTrVecPointLightEntry(const KvGiPointLightTraitsData& light, const KvTrVecLightSource& source);
KvTrVecLightEntry kvTrVecSpotLightEntry(const KvGiSpotLightTraitsData& light, const KvTrVecLightSource& source);
KvTrVecLightEntry kvTrVecDistantLightEntry(const KvGiDistantLightTraitsData& light, const KvTrVecLightSource& source);
KvTrVecLightEntry kvTrVecWebLightEntry(const KvGiWebLightTraitsData& light, const KvTrVecLightSource& source);

// A named light resource of the device (a texture the renderer core lights with), shared by the lights that name it.
class KvTrVecLightResource : public KvRxObject {
 public:
  std::atomic<uint32_t> uses{0};
  uint64_t handle = 0;
  KvSmartPtr<KvTrVisTexture> texture;
};

// One rendition light shared by every view whose entry equals it. Its identifier is its own address.
class KvTrVecLightReference : public KvRxObject {
 public:
  KvTrVecLightEntry entry;
  std::atomic<uint32_t> viewUses{0};
  KvSmartPtr<KvTrVecLightResource> resource;

  KvTrVisId id() const { return reinterpret_cast<uintptr_t>(this); }
};
using KvTrVecLightReferencePtr = KvSmartPtr<KvTrVecLightReference>;

// The device's live light references, ordered by id, and its named light resources.
class KvTrVecLightRegistry {
 public:
  std::map<KvTrVisId, KvTrVecLightReferencePtr>& references() { return m_references; }
  std::map<KvString, KvSmartPtr<KvTrVecLightResource>>& resources() { return m_resources; }

 private:
  std::map<KvTrVisId, KvTrVecLightReferencePtr> m_references;
  std::map<KvString, KvSmartPtr<KvTrVecLightResource>> m_resources;
};

// What the light synchronisation needs of its view.
struct KvTrVecLightView {
  KvTrVisId viewport = 0;
  KvTrVecDevice* device = nullptr;
  int32_t renderMode = 0;
  // The camera, for the default lights' directions.
  KvGePoint3d position;
  KvGePoint3d target;
  KvGeVector3d up{0.0, 1.0, 0.0};
  KvGeMatrix3d viewing = KvGeMatrix3d::kIdentity;
};

// The light members of a renderer view.
class KvTrVecViewLights {
 public:
  // The default lights' intensities and rotations (degrees about the view's up, then its side).
  static constexpr double kKeyIntensity = 0.69035;

  // Appends an entry to the user list, counting the equal entries before it.
  void addLightEntry(KvTrVecLightEntry entry);
  // Empties the user list before a collection.
  void clearUserLights() { m_user.clear(); }
  // Appends view-relative distant lights to the user list (see the table in the definition).
  void addDefaultLights(const KvTrVecLightView& view, bool keyLight, bool secondLight, const KvGeVector3d* direction,
                        const KvGiViewportLighting* lighting);
  // Builds the effective list from the default and user lights, sends ambient and default lights, then the
  // differences of the other lights.
  void syncRenditionLights(const KvTrVecLightView& view, const KvGiViewportLighting* lighting,
                           KvTrVisRendition& rendition);
  // Matches the non-default lights of the effective list with those sent last time; sends add, modify, attach,
  // detach and remove.
  void buildLightReferences(const KvTrVecLightView& view, KvTrVisRendition& rendition);
  // The view leaves its device: every light is detached, those no other view uses are removed.
  void detachAll(const KvTrVecLightView& view, KvTrVisRendition& rendition);

  const KvTrVecLightEntryList& previousLights() const { return m_previous; }
  const KvTrVecLightEntryList& userLights() const { return m_user; }
  const KvTrVecLightEntryList& effectiveLights() const { return m_effective; }
  const std::vector<KvTrVecLightReferencePtr>& references() const { return m_references; }
  const std::array<float, 4>& ambient() const { return m_ambient; }
  bool defaultLightsEnabled() const { return m_defaultsEnabled; }

 private:
  bool sameDefaultLights() const;
  void addDefaultLight(const KvTrVecLightView& view, const KvGeVector3d& base, double intensity, double a, double b,
                       const KvCmEntityColor& color);

  KvTrVecLightEntryList m_previous;
  KvTrVecLightEntryList m_user;
  KvTrVecLightEntryList m_effective;
  std::vector<KvTrVecLightReferencePtr> m_references;
  std::array<float, 4> m_ambient{0.0f, 0.0f, 0.0f, 1.0f};
  bool m_defaultsEnabled = true;
};
