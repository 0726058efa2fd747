// What a view keeps of its viewport object between updates, one record per kind: the viewport's own traits
// (its lighting) and the visual style it shows the view with. The view re-reads the kinds it asks for from the
// viewport's drawable (setAttributes with viewport traits); a view without a viewport object has none.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gi/traits/KvGiLightTraitsData.h"

class KvGsViewImpl;

class KvGsProperties {
 public:
  // The kinds of viewport properties, as bits of the mask a view refreshes them by.
  enum PropertiesType : uint32_t {
    kViewport = 0x01,
    kVisualStyle = 0x04,
    kAllTypes = 0x1F,
  };

  KvGsProperties(PropertiesType type, KvGiObjectId underlying) : m_type(type), m_underlying(underlying) {}
  virtual ~KvGsProperties();

  PropertiesType type() const { return m_type; }
  // The database object the properties stand for: the viewport object, or the visual style it shows.
  KvGiObjectId underlyingDrawableId() const { return m_underlying; }

  // Whether other holds the same properties (same kind, same object, same values).
  virtual bool isEqualTo(const KvGsProperties& other) const;

 private:
  PropertiesType m_type;
  KvGiObjectId m_underlying;
};

// The viewport object's own properties: the lighting record its traits carry, when they carry one.
class KvGsViewportProperties : public KvGsProperties {
 public:
  KvGsViewportProperties(KvGiObjectId viewport, const KvGiViewportLighting* lighting);

  bool hasViewportTraits() const { return m_lighting.has_value(); }
  const KvGiViewportLighting* lighting() const { return m_lighting ? &*m_lighting : nullptr; }

  bool isEqualTo(const KvGsProperties& other) const override;

 private:
  std::optional<KvGiViewportLighting> m_lighting;
};

// The viewport properties of one view, by kind.
class KvGsViewportPropertiesSet {
 public:
  // Re-reads the kinds named in mask from the view's viewport object (opened through the view's graphics
  // context); kinds the viewport does not give are dropped. Answers whether any kind changed.
  bool update(const KvGsViewImpl& view, uint32_t mask);
  // The properties of one kind (a single bit of PropertiesType), or null.
  const KvGsProperties* forType(uint32_t type) const;
  void clear();

 private:
  static constexpr int kKinds = 5;
  static int slotOf(uint32_t type);
  std::array<std::unique_ptr<KvGsProperties>, kKinds> m_properties;
};
