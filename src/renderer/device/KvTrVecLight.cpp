// Light entries: conversions from the base library's light traits, comparison, and the view's synchronisation of its
// lights with the rendition (default lights as viewport state, the others as shared light records).
#include "renderer/device/KvTrVecLight.h"

#include <bit>
#include <cmath>
#include <numbers>

#include "kvbase/rx/basics/KvError.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/rendition/KvTrVisRendition.h"

namespace {

using Def = KvTrVisLightDef;

// What a light joins a viewport with: every field zero but the colour's alpha.
const Def kInitialLightDef{};

// Components of colours, attenuations, cones and scales closer than this are the same.
constexpr float kSameFloat = 1e-8f;
// Vectors shorter than this are left as they are rather than normalised.
constexpr double kNormaliseMin = 1e-300;
// Rotations smaller than this (degrees) are not applied.
constexpr double kNoRotation = 1e-10;
// The half-angle of the cone of a point light aimed at a target.
constexpr float kTargetedPointCone = 90.0f;
// The file kind under which the host finds photometric web files.
constexpr auto kWebFileKind = KvDb::FindFileHint::kPhotometricWebFile;
// The difference bits that only the view's bookkeeping knows of.
constexpr uint32_t kDuplicateDiffers = 0x80;
constexpr uint32_t kNameDiffers = 0x100;
constexpr uint32_t kWebDataDiffers = 0x200;
constexpr uint32_t kRenditionParts = 0x7F;

// The default lights: intensity and the two rotations (degrees about the view's up, then its side).
struct DefaultLight {
  double intensity;
  double a;
  double b;
};
constexpr DefaultLight kKeyAlone{KvTrVecViewLights::kKeyIntensity, -20.7046, -24.14841};
constexpr DefaultLight kKeyWithSecond{0.57921, -35.0, -36.8699};
constexpr DefaultLight kSecondWithKey{0.34992, 60.5, 45.0};
constexpr DefaultLight kSecondAlone{KvTrVecViewLights::kKeyIntensity, 144.73563, -45.0};

bool differs(float a, float b) { return std::fabs(a - b) >= kSameFloat; }

template <size_t N>
bool differs(const std::array<float, N>& a, const std::array<float, N>& b) {
  for (size_t i = 0; i < N; ++i)
    if (differs(a[i], b[i]))
      return true;
  return false;
}

KvGeVector3d normalisedIfLong(const KvGeVector3d& v) {
  const double length = v.length();
  return length > kNormaliseMin ? v * (1.0 / length) : v;
}

KvGeVector3d columnY(const KvGeMatrix3d& m) { return {m(0, 1), m(1, 1), m(2, 1)}; }

// Sets the position, direction and side of a description.
void placeLight(Def& desc, const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeMatrix3d* rotation,
                const KvGeMatrix3d* transform, const KvGeMatrix3d& view) {
  // d is the direction taken back through the light's transform, used to derive the side and, if
  // there is a rotation, to be turned in the light's own axes. Without a rotation the given
  // direction is used as it is.
  KvGeVector3d d = direction;
  if (transform)
    d.transformBy(transform->inverse());
  KvGeVector3d side = columnY(KvGeMatrix3d::planeToWorld(d));
  KvGeVector3d result = direction;
  // The rotation is applied between the inverse and the forward transform; turning the already
  // transformed direction would use the wrong axes.
  if (rotation) {
    d.transformBy(*rotation);
    side.transformBy(*rotation);
    if (transform) {
      d.transformBy(*transform);
      side.transformBy(*transform);
    }
    result = d;
  }
  desc.position = position;
  desc.direction = normalisedIfLong(result);
  desc.side = normalisedIfLong(side);
  if (!view.isIdentity()) {
    desc.direction.transformBy(view);
    desc.side.transformBy(view);
    // A distant light has a direction but no place, so its position is left as given. The test
    // relies on kDistant coming before the point and spot kinds in the enumeration.
    if (desc.kind > Def::kDistant)
      desc.position.transformBy(view);
  }
}

// The coefficient 1 / intensity in the slot of the attenuation kind. An intensity of 0 or below gives no light
// rather than an infinite coefficient.
void setAttenuation(Def& desc, KvGiLightAttenuation kind, double intensity) {
  // One of the three slots is filled and the others stay zero, so a changed kind leaves no old
  // coefficient behind. Inverse square with intensity 4 gives {0, 0, 0.25}; kinds without a case
  // use the first slot.
  desc.attenuation = {0.0f, 0.0f, 0.0f};
  if (intensity <= 0.0) {
    // This takes away the kOn that newEntry may have set, so the call has to come after newEntry.
    desc.flags &= ~uint16_t(Def::kOn);
    return;
  }
  const auto coefficient = static_cast<float>(1.0 / intensity);
  switch (kind) {
    case KvGiLightAttenuation::kInverseLinear:
      desc.attenuation[1] = coefficient;
      break;
    case KvGiLightAttenuation::kInverseSquare:
      desc.attenuation[2] = coefficient;
      break;
    default:
      desc.attenuation[0] = coefficient;
      break;
  }
}

void setLimits(Def& desc, const KvGiLightAttenuationLimits& limits) {
  desc.flags = limits.useLimits ? (desc.flags | Def::kUseLimits) : (desc.flags & ~uint16_t(Def::kUseLimits));
  desc.limits = {static_cast<float>(limits.start), static_cast<float>(limits.end)};
}

KvTrVecLightEntry newEntry(Def::Kind kind, const KvGiLightTraitsData& light, std::span<const uint32_t> palette) {
  KvTrVecLightEntry entry;
  entry.desc.kind = kind;
  entry.desc.direction = KvGeVector3d(0.0, 0.0, 1.0);
  entry.desc.side = KvGeVector3d(0.0, 1.0, 0.0);
  entry.desc.color = kvTrVecLightColor(light.color, palette);
  entry.desc.scale = 1.0f;
  if (light.isOn)
    entry.desc.flags |= Def::kOn;
  return entry;
}

const KvGeMatrix3d* lightTransform(const KvGiLightTraitsData& light) {
  return (light.flags & KvGiLightTraitsData::kHasTransform) ? &light.transform : nullptr;
}

float degrees(double radians) { return static_cast<float>(radians * 180.0 / std::numbers::pi); }

bool sameBookkeeping(const KvTrVecLightEntry& a, const KvTrVecLightEntry& b) {
  return a.duplicateIndex == b.duplicateIndex && a.webFile == b.webFile && a.webData.get() == b.webData.get();
}

// The difference of two non-default entries as the reference matching counts it.
uint32_t matchMask(const KvTrVecLightEntry& a, const KvTrVecLightEntry& b) {
  uint32_t mask = compareLightEntries(a, b, false);
  if (a.duplicateIndex != b.duplicateIndex)
    mask |= kDuplicateDiffers;
  if (!(a.webFile == b.webFile))
    mask |= kNameDiffers;
  if (a.webData.get() != b.webData.get())
    mask |= kWebDataDiffers;
  return mask;
}

// Counts default lights up to the first other one, so it depends on the order that
// syncRenditionLights builds: defaults first, then the user's lights.
size_t leadingDefaults(const KvTrVecLightEntryList& list) {
  size_t n = 0;
  while (n < list.size() && list[n].isDefault())
    ++n;
  return n;
}

// Red is in the low byte: 0x0080FF gives red 1, green 128/255 or about 0.5, and blue 0. The alpha
// is fixed at 1.
std::array<float, 4> colorOf(uint32_t hostColor) {
  return {float(hostColor & 0xFF) / 255.0f, float((hostColor >> 8) & 0xFF) / 255.0f,
          float((hostColor >> 16) & 0xFF) / 255.0f, 1.0f};
}

// The device drops a resource when its last light goes.
void releaseResource(KvTrVecDevice& device, KvTrVisRendition& rendition, KvTrVecLightReference& reference) {
  // uses counts light records, not views: buildLightReferences raises it once when it creates a
  // record and calls this when the last view leaves that record. The pointer is moved out, so a
  // second call for the same reference does nothing.
  KvSmartPtr<KvTrVecLightResource> resource = std::move(reference.resource);
  if (!resource || --resource->uses != 0)
    return;
  if (resource->texture)
    device.releaseCachedTexture(&rendition, resource->texture.get());
}

}  // namespace

bool isDifferentColor4f(const std::array<float, 4>& a, const std::array<float, 4>& b) { return differs(a, b); }

// Lights of two kinds are not compared part by part; the whole light differs. With strict, any
// difference is reported as whole; otherwise the mask names the parts, for example colour and cone
// together, and 0 means equal. Web file, web data and duplicate index are not looked at;
// sameBookkeeping and matchMask cover those.
uint32_t compareLightEntries(const KvTrVecLightEntry& a, const KvTrVecLightEntry& b, bool strict) {
  const Def& x = a.desc;
  const Def& y = b.desc;
  if (x.kind != y.kind)
    return kKvTrVisLightWhole;
  uint32_t mask = 0;
  const auto note = [&](bool different, uint32_t part) {
    if (different)
      mask |= strict ? kKvTrVisLightWhole : part;
  };
  note((x.flags & Def::kOn) != (y.flags & Def::kOn), kKvTrVisLightOnPart);
  note(!x.position.isEqualTo(y.position) || !x.direction.isEqualTo(y.direction) || !x.side.isEqualTo(y.side),
       kKvTrVisLightFramePart);
  note(differs(x.color, y.color), kKvTrVisLightColorPart);
  note(x.resourceHandle != y.resourceHandle, kKvTrVisLightResourcePart);
  note(differs(x.attenuation, y.attenuation) || differs(x.limits, y.limits) ||
           (x.flags & Def::kUseLimits) != (y.flags & Def::kUseLimits),
       kKvTrVisLightAttenuationPart);
  note(differs(x.cone, y.cone), kKvTrVisLightConePart);
  note(differs(x.scale, y.scale), kKvTrVisLightScalePart);
  return mask;
}

// Each part takes over the same fields that compareLightEntries tests for it. A field added to one
// has to be added to the other, or the record would keep an old value while the difference counts
// as sent.
void copyLightRecordFields(Def& record, uint32_t mask, const Def& desc) {
  if (mask == kKvTrVisLightWhole) {
    record = desc;
    return;
  }
  const auto copyFlag = [&](uint16_t flag) { record.flags = (record.flags & ~flag) | (desc.flags & flag); };
  if (mask & kKvTrVisLightOnPart)
    copyFlag(Def::kOn);
  if (mask & kKvTrVisLightFramePart) {
    record.position = desc.position;
    record.direction = desc.direction;
    record.side = desc.side;
  }
  if (mask & kKvTrVisLightColorPart)
    record.color = desc.color;
  if (mask & kKvTrVisLightResourcePart)
    record.resourceHandle = desc.resourceHandle;
  if (mask & kKvTrVisLightAttenuationPart) {
    record.attenuation = desc.attenuation;
    record.limits = desc.limits;
    copyFlag(Def::kUseLimits);
  }
  if (mask & kKvTrVisLightConePart)
    record.cone = desc.cone;
  if (mask & kKvTrVisLightScalePart)
    record.scale = desc.scale;
}

// Methods 0xC0 and 0xC1 give white, 0xC2 the colour's own value, 0xC3 and 0xC9 a palette entry. An
// index past the end gives black instead of reading outside the palette: index 7 needs a palette
// of at least 8 entries. Other methods are black too.
std::array<float, 4> kvTrVecLightColor(const KvCmEntityColor& color, std::span<const uint32_t> palette) {
  switch (static_cast<uint8_t>(color.colorMethod())) {
    case 0xC0:
    case 0xC1:
      return {1.0f, 1.0f, 1.0f, 1.0f};
    case 0xC2:
      return colorOf(color.hostColor());
    case 0xC3:
    case 0xC9: {
      const uint16_t index = color.colorIndex();
      return index < palette.size() ? colorOf(palette[index]) : colorOf(0);
    }
    default:
      return colorOf(0);
  }
}

KvTrVecLightEntry kvTrVecPointLightEntry(const KvGiPointLightTraitsData& light, const KvTrVecLightSource& source) {
  KvTrVecLightEntry entry = newEntry(Def::kPoint, light, source.palette);
  KvGeVector3d direction(0.0, 0.0, 1.0);
  constexpr uint32_t kAimed = KvGiLightTraitsData::kHasTarget | KvGiLightTraitsData::kTargetSet;
  // Both flags are needed. An aimed point light becomes a spot whose cone has a half-angle of 90
  // degrees, so it covers the half-space towards the target; without an aim the kind stays kPoint
  // and the direction +Z.
  if ((light.flags & kAimed) == kAimed) {
    entry.desc.kind = Def::kSpot;
    direction = light.target - light.position;
    entry.desc.cone = {kTargetedPointCone, kTargetedPointCone};
  }
  setAttenuation(entry.desc, light.attenuation, light.intensity);
  setLimits(entry.desc, light.limits);
  placeLight(entry.desc, light.position, direction, nullptr, lightTransform(light), source.viewTransform);
  return entry;
}

// The traits give full cone angles in radians: a falloff of pi / 2 becomes 45 degrees.
KvTrVecLightEntry kvTrVecSpotLightEntry(const KvGiSpotLightTraitsData& light, const KvTrVecLightSource& source) {
  KvTrVecLightEntry entry = newEntry(Def::kSpot, light, source.palette);
  setAttenuation(entry.desc, light.attenuation, light.intensity);
  setLimits(entry.desc, light.limits);
  // Half of each cone angle, in degrees: the falloff first, then the hotspot.
  entry.desc.cone = {degrees(light.falloff) / 2.0f, degrees(light.hotspot) / 2.0f};
  placeLight(entry.desc, light.position, light.target - light.position, nullptr, lightTransform(light),
             source.viewTransform);
  return entry;
}

KvTrVecLightEntry kvTrVecDistantLightEntry(const KvGiDistantLightTraitsData& light, const KvTrVecLightSource& source) {
  KvTrVecLightEntry entry = newEntry(Def::kDistant, light, source.palette);
  setAttenuation(entry.desc, KvGiLightAttenuation::kNone, light.intensity);
  entry.desc.limits = {0.0f, 1.0f};
  KvGeMatrix3d view = source.viewTransform;
  // The direction is already given in the view's coordinates, so the view transform must not be
  // applied to it again.
  if (light.flags & KvGiLightTraitsData::kViewRelative) {
    entry.desc.flags |= Def::kViewRelative;
    view = KvGeMatrix3d::kIdentity;
  }
  placeLight(entry.desc, KvGePoint3d::kOrigin, light.direction, nullptr, lightTransform(light), view);
  return entry;
}

KvTrVecLightEntry kvTrVecWebLightEntry(const KvGiWebLightTraitsData& light, const KvTrVecLightSource& source) {
  KvTrVecLightEntry entry = newEntry(Def::kPoint, light, source.palette);
  setAttenuation(entry.desc, light.attenuation, light.intensity);
  setLimits(entry.desc, light.limits);
  KvGeMatrix3d rotation;
  const KvGeMatrix3d* rotationUsed = nullptr;
  if (!light.webRotation.isZeroLength()) {
    const double toRadians = std::numbers::pi / 180.0;
    KvGeMatrix3d x, y, z;
    x.setToRotation(light.webRotation.x * toRadians, KvGeVector3d(1.0, 0.0, 0.0));
    y.setToRotation(light.webRotation.y * toRadians, KvGeVector3d(0.0, 1.0, 0.0));
    z.setToRotation(light.webRotation.z * toRadians, KvGeVector3d(0.0, 0.0, 1.0));
    // With column vectors the product turns about z first, then y, then x; another order gives
    // another orientation when more than one angle is set.
    rotation = x * y * z;
    rotationUsed = &rotation;
  }
  placeLight(entry.desc, light.position, light.target - light.position, rotationUsed, lightTransform(light),
             source.viewTransform);
  // Data carried by the light itself wins, and the file name is then left unset. Otherwise the
  // path the host finds is stored, or the given name when nothing is found; buildLightReferences
  // uses it as the key for shared resources.
  if (light.webData) {
    entry.webData = light.webData;
  } else if (KvDbHostApplicationServices* services = kvdbHostApplicationServices()) {
    const std::wstring found = services->findFile(light.webFile.c_str(), nullptr, kWebFileKind);
    entry.webFile = found.empty() ? light.webFile : KvString(found);
  } else {
    entry.webFile = light.webFile;
  }
  return entry;
}

// Numbers equal lights: three identical ones get 0, 1 and 2. The index is part of sameBookkeeping,
// so they keep separate records in the registry instead of all finding the first one and being
// attached once.
void KvTrVecViewLights::addLightEntry(KvTrVecLightEntry entry) {
  entry.duplicateIndex = 0;
  for (const KvTrVecLightEntry& other : m_user)
    if (other.desc.kind == entry.desc.kind && other.isDefault() == entry.isDefault() &&
        compareLightEntries(other, entry, false) == 0)
      ++entry.duplicateIndex;
  m_user.push_back(std::move(entry));
}

void KvTrVecViewLights::addDefaultLight(const KvTrVecLightView& view, const KvGeVector3d& base, double intensity,
                                        double a, double b, const KvCmEntityColor& color) {
  const KvGeVector3d up = view.up;
  const KvGeVector3d side = base.crossProduct(up);
  KvGeMatrix3d frame;
  frame.setCoordSystem(KvGePoint3d::kOrigin, side, up, base);
  if (std::fabs(a) > kNoRotation) {
    KvGeMatrix3d rotation;
    rotation.setToRotation(a * std::numbers::pi / 180.0, up);
    frame = rotation * frame;
  }
  // side is the axis from before the first turn. The turns multiply from the left, so the one
  // about up is applied first and this one second; swapping them would move the light.
  if (std::fabs(b) > kNoRotation) {
    KvGeMatrix3d rotation;
    rotation.setToRotation(b * std::numbers::pi / 180.0, side);
    frame = rotation * frame;
  }
  KvGiDistantLightTraitsData light;
  light.intensity = intensity;
  light.color = color;
  light.isOn = true;
  light.direction = KvGeVector3d(frame(0, 2), frame(1, 2), frame(2, 2));
  // The direction goes into viewing coordinates here, and kViewRelative keeps
  // kvTrVecDistantLightEntry from transforming it a second time.
  light.direction.transformBy(view.viewing);
  light.flags |= KvGiLightTraitsData::kViewRelative;
  addLightEntry(kvTrVecDistantLightEntry(light, KvTrVecLightSource{}));
}

void KvTrVecViewLights::addDefaultLights(const KvTrVecLightView& view, bool keyLight, bool secondLight,
                                         const KvGeVector3d* direction, const KvGiViewportLighting* lighting) {
  const KvCmEntityColor color = lighting ? lighting->color : KvCmEntityColor(255, 255, 255);
  double intensity = lighting ? lighting->intensity : 0.5;
  const KvGeVector3d base = normalisedIfLong(view.target - view.position);
  const auto add = [&](const DefaultLight& light) {
    intensity = light.intensity;
    addDefaultLight(view, base, light.intensity, light.a, light.b, color);
  };
  if (keyLight && !secondLight) {
    add(kKeyAlone);
  } else if (keyLight && secondLight) {
    add(kKeyWithSecond);
    add(kSecondWithKey);
  } else if (secondLight) {
    // The second light without the key still gives two lights: the lone key setting together with
    // a second one of the same intensity.
    add(kKeyAlone);
    add(kSecondAlone);
  }
  if (direction) {
    KvGiDistantLightTraitsData light;
    light.intensity = intensity;
    light.color = color;
    light.direction = normalisedIfLong(*direction);
    light.flags |= KvGiLightTraitsData::kViewRelative;
    addLightEntry(kvTrVecDistantLightEntry(light, KvTrVecLightSource{}));
  }
}

bool KvTrVecViewLights::sameDefaultLights() const {
  const size_t before = leadingDefaults(m_previous);
  if (before != leadingDefaults(m_effective))
    return false;
  for (size_t i = 0; i < before; ++i)
    if (compareLightEntries(m_previous[i], m_effective[i], true) != 0 ||
        !sameBookkeeping(m_previous[i], m_effective[i]))
      return false;
  return true;
}

void KvTrVecViewLights::syncRenditionLights(const KvTrVecLightView& view, const KvGiViewportLighting* lighting,
                                            KvTrVisRendition& rendition) {
  // The old list is saved before anything changes it: sameDefaultLights and buildLightReferences
  // both work out their differences from m_previous.
  m_previous = m_effective;
  bool enabled = m_defaultsEnabled;
  constexpr int32_t kFirstShadedMode = 3;
  // Below mode 3 the view has no lights. Its list goes empty, so buildLightReferences detaches
  // what was attached, while the user's lights remain in m_user for a later shaded mode and the
  // enabled state is kept.
  if (view.renderMode < kFirstShadedMode) {
    m_effective.clear();
    m_ambient = {0.0f, 0.0f, 0.0f, 1.0f};
  } else {
    // addDefaultLights appends to m_user, so the user's lights are set aside to collect the
    // defaults alone; they also stay out of the duplicate count of the defaults.
    KvTrVecLightEntryList user = std::move(m_user);
    m_user.clear();
    if (lighting) {
      switch (lighting->type) {
        case 0:
          addDefaultLights(view, true, false, nullptr, lighting);
          break;
        case 1:
          addDefaultLights(view, true, true, nullptr, lighting);
          break;
        case 2:
          addDefaultLights(view, false, true, nullptr, lighting);
          break;
        case 3:
          addDefaultLights(view, false, false, &lighting->direction, lighting);
          break;
        default:
          break;
      }
    }
    // No lighting, or a type without a case, leaves the list empty; the key light then stands in
    // with white colour.
    if (m_user.empty())
      addDefaultLights(view, true, false, nullptr, nullptr);
    KvTrVecLightEntryList effective = std::move(m_user);
    // The defaults have to come first because leadingDefaults splits the list at the first other
    // light.
    effective.insert(effective.end(), user.begin(), user.end());
    m_effective = std::move(effective);
    m_user = std::move(user);
    const std::span<const uint32_t> palette = view.device->getPalette();
    if (lighting) {
      const KvCmEntityColor ambient = lighting->ambient;
      const uint8_t method = static_cast<uint8_t>(ambient.colorMethod());
      // Unlike for a light, methods 0xC0 and 0xC1 give black here, not white.
      m_ambient = method == 0xC2                       ? colorOf(ambient.hostColor())
                  : (method == 0xC3 || method == 0xC9) ? kvTrVecLightColor(ambient, palette)
                                                       : colorOf(0);
    } else {
      m_ambient = colorOf(view.device->getBackgroundColor());
    }
    enabled = lighting ? lighting->defaultLightsOn : m_user.empty();
  }
  rendition.setViewportFloat4(view.viewport, m_ambient);
  if (enabled != m_defaultsEnabled || !sameDefaultLights()) {
    m_defaultsEnabled = enabled;
    const size_t count = leadingDefaults(m_effective);
    std::vector<Def> descriptions;
    descriptions.reserve(count);
    for (size_t i = 0; i < count; ++i)
      descriptions.push_back(m_effective[i].desc);
    rendition.setViewportLights(view.viewport, enabled, descriptions);
  }
  buildLightReferences(view, rendition);
}

// Moves the view from the lights in m_previous to those in m_effective with few rendition calls. A
// new light first looks for its closest old one in this view, then for an equal record in the
// device's registry, and is created if both fail. Old lights left unmatched are detached at the
// end. Requires m_references[i] to belong to the i-th non-default light of m_previous.
void KvTrVecViewLights::buildLightReferences(const KvTrVecLightView& view, KvTrVisRendition& rendition) {
  KvTrVecLightRegistry& registry = view.device->lightRegistry();
  const size_t oldFirst = leadingDefaults(m_previous);
  const size_t newFirst = leadingDefaults(m_effective);
  const size_t oldCount = m_previous.size() - oldFirst;
  std::vector<bool> oldMatched(oldCount, false);
  const auto oldReference = [&](size_t i) -> KvTrVecLightReference& {
    if (i >= m_references.size())
      throw KvError_InvalidIndex();
    return *m_references[i];
  };

  std::vector<KvTrVecLightReferencePtr> references;
  references.reserve(m_effective.size() - newFirst);
  for (size_t n = newFirst; n < m_effective.size(); ++n) {
    const KvTrVecLightEntry& entry = m_effective[n];
    // The unmatched old light of the same kind that differs least; an equal one ends the search.
    size_t best = oldCount;
    uint32_t bestMask = 0;
    // 33 is above the 32 bits a mask can have, so the first candidate is accepted. Given one old
    // light that differs in colour and cone (2 bits) and another in colour alone (1 bit), the
    // second wins.
    int bestBits = 33;
    for (size_t o = 0; o < oldCount && bestBits > 0; ++o) {
      const KvTrVecLightEntry& old = m_previous[oldFirst + o];
      if (oldMatched[o] || old.desc.kind != entry.desc.kind)
        continue;
      const uint32_t mask = matchMask(old, entry);
      const int bits = std::popcount(mask);
      if (bits < bestBits) {
        best = o;
        bestMask = mask;
        bestBits = bits;
      }
    }
    if (best < oldCount) {
      KvTrVecLightReference& reference = oldReference(best);
      oldMatched[best] = true;
      if (bestMask == 0) {
        references.emplace_back(&reference);
        continue;
      }
      // A record used by other views as well must not be changed for this one. A new web file
      // needs another resource, which is looked up just when a record is created, so a renamed
      // light is not updated in place either.
      if (reference.viewUses == 1 && !(bestMask & kNameDiffers)) {
        copyLightRecordFields(reference.entry.desc, bestMask & kRenditionParts, entry.desc);
        if (bestMask & kDuplicateDiffers)
          reference.entry.duplicateIndex = entry.duplicateIndex;
        if (bestMask & kWebDataDiffers)
          reference.entry.webData = entry.webData;
        if (bestMask & kRenditionParts)
          rendition.modifyLight(reference.id(), bestMask & kRenditionParts, reference.entry.desc);
        references.emplace_back(&reference);
        continue;
      }
      // The light is shared or renamed: the match is given up, and the old light is detached below.
      oldMatched[best] = false;
    }
    KvTrVecLightReferencePtr shared;
    for (auto& [id, candidate] : registry.references())
      if (compareLightEntries(candidate->entry, entry, false) == 0 && sameBookkeeping(candidate->entry, entry)) {
        shared = candidate;
        break;
      }
    if (shared) {
      // One of this view's own old lights may be the equal one: it stays, attached once.
      bool ownOld = false;
      // The view is already attached to this record and counted in viewUses. Attaching again would
      // count it twice, and marking the old light as matched keeps the last loop from detaching
      // it.
      for (size_t o = 0; o < oldCount && !ownOld; ++o)
        if (!oldMatched[o] && o < m_references.size() && m_references[o].get() == shared.get())
          ownOld = oldMatched[o] = true;
      if (ownOld) {
        references.push_back(shared);
        continue;
      }
    } else {
      shared = KvRxObjectImpl<KvTrVecLightReference>::createObject();
      shared->entry = entry;
      registry.references().emplace(shared->id(), shared);
      if (!entry.webFile.isEmpty()) {
        auto found = registry.resources().find(entry.webFile);
        if (found != registry.resources().end()) {
          shared->resource = found->second;
          ++found->second->uses;
          shared->entry.desc.resourceHandle = found->second->handle;
        }
      }
      if (shared->entry.webData)
        shared->entry.desc.resourceHandle = 0;
      // The rendition gets the light after its resource handle is settled, and the viewport joins
      // it after that.
      rendition.addLight(shared->id(), shared->entry.desc);
    }
    // One count for this view, taken back in the loop below; the record lives until it reaches 0.
    ++shared->viewUses;
    rendition.addViewportLight(view.viewport, shared->id(), 0, kInitialLightDef);
    references.push_back(shared);
  }

  // Detaching comes after all new lights are placed, so an old record stays in the registry while
  // they search it.
  for (size_t o = 0; o < oldCount; ++o) {
    if (oldMatched[o])
      continue;
    KvTrVecLightReferencePtr reference(&oldReference(o));
    rendition.removeViewportLight(view.viewport, reference->id());
    if (--reference->viewUses == 0) {
      releaseResource(*view.device, rendition, *reference);
      rendition.removeLight(reference->id());
      registry.references().erase(reference->id());
    }
  }
  // The new list follows the order of the non-default lights in m_effective, which is what the
  // next call relies on when it finds them in m_previous.
  if (references != m_references)
    m_references = std::move(references);
}

// With an empty new list the old lights stay unmatched and are detached. m_user is kept, so a
// later syncRenditionLights in a shaded mode attaches them again.
void KvTrVecViewLights::detachAll(const KvTrVecLightView& view, KvTrVisRendition& rendition) {
  m_previous = std::move(m_effective);
  m_effective.clear();
  buildLightReferences(view, rendition);
}
