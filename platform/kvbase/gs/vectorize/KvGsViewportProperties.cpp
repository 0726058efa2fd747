/*
 * Keeps a snapshot of what a view's viewport object reports and tells whether a new reading
 * differs from it. An update opens the viewport's drawable, lets it fill a traits object, builds
 * fresh records from that and swaps in the ones that compare unequal. Records sit at the bit
 * position of their kind, so mask bits and array slots correspond throughout.
 */
#include "kvbase/gs/vectorize/KvGsViewportProperties.h"

#include <bit>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/traits/KvGiViewportTraits.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

KvGsProperties::~KvGsProperties() = default;

bool KvGsProperties::isEqualTo(const KvGsProperties& other) const {
  return m_type == other.m_type && m_underlying == other.m_underlying;
}

KvGsViewportProperties::KvGsViewportProperties(KvGiObjectId viewport, const KvGiViewportLighting* lighting)
    : KvGsProperties(kViewport, viewport) {
  if (lighting)
    m_lighting = *lighting;
}

namespace {

bool sameLighting(const KvGiViewportLighting& a, const KvGiViewportLighting& b) {
  return a.defaultLightsOn == b.defaultLightsOn && a.type == b.type && a.direction == b.direction &&
         a.intensity == b.intensity && a.color == b.color && a.ambient == b.ambient;
}

}  // namespace

bool KvGsViewportProperties::isEqualTo(const KvGsProperties& other) const {
  if (!KvGsProperties::isEqualTo(other))
    return false;
  // The type tag alone does not prove the class, since a plain KvGsProperties can be built with
  // kViewport too, hence the cast.
  const auto* that = dynamic_cast<const KvGsViewportProperties*>(&other);
  if (!that || m_lighting.has_value() != that->m_lighting.has_value())
    return false;
  return !m_lighting || sameLighting(*m_lighting, *that->m_lighting);
}

int KvGsViewportPropertiesSet::slotOf(uint32_t type) {
  // A single bit maps to its position: 0x04 gives slot 2. Zero, combined bits such as 0x05, and
  // bits above 0x10 give -1, so the result never exceeds the last slot.
  return std::has_single_bit(type) && type <= KvGsProperties::kAllTypes ? std::countr_zero(type) : -1;
}

const KvGsProperties* KvGsViewportPropertiesSet::forType(uint32_t type) const {
  const int slot = slotOf(type);
  return slot < 0 ? nullptr : m_properties[slot].get();
}

void KvGsViewportPropertiesSet::clear() {
  for (auto& properties : m_properties)
    properties.reset();
}

bool KvGsViewportPropertiesSet::update(const KvGsViewImpl& view, uint32_t mask) {
  const KvGiObjectId viewport = view.getClientViewInfo().viewportObjectId;
  const KvGiContext* context = view.userGiContext();
  KvSmartPtr<KvGiDrawable> drawable(viewport && context ? context->openDrawable(viewport) : nullptr, kKvRxObjAttach);
  KvSmartPtr<KvGiViewportTraits> traits;
  if (drawable) {
    traits = KvRxObjectImpl<KvGiViewportTraits>::createObject();
    drawable->setAttributes(traits.get());
  }

  // Slots left null here mean the viewport does not give that kind. Without a drawable all stay
  // null, so the loop below drops every kept record the mask names.
  std::array<std::unique_ptr<KvGsProperties>, kKinds> fresh;
  if (traits) {
    fresh[slotOf(KvGsProperties::kViewport)] = std::make_unique<KvGsViewportProperties>(viewport, traits->lighting());
    if (traits->visualStyle())
      fresh[slotOf(KvGsProperties::kVisualStyle)] =
          std::make_unique<KvGsProperties>(KvGsProperties::kVisualStyle, traits->visualStyle());
  }

  bool changed = false;
  for (int slot = 0; slot < kKinds; ++slot) {
    if (!(mask & (1u << slot)))
      continue;
    std::unique_ptr<KvGsProperties>& kept = m_properties[slot];
    // Two absent records count as equal, and a record on one side only counts as a change.
    const bool same = kept && fresh[slot] ? kept->isEqualTo(*fresh[slot]) : !kept && !fresh[slot];
    if (!same) {
      kept = std::move(fresh[slot]);
      changed = true;
    }
  }
  return changed;
}
