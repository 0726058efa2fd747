// A visual style as the graphics interface hands it to a vectorizer: one value per property of the host's
// visual-style property list (indices 0 to 57), each with the operation that says whether the style sets it or
// inherits it. A drawable that is a visual style sets itself into KvGiVisualStyleTraits from its setAttributes;
// every other trait of those traits is ignored and answers neutral values.
#pragma once

#include <array>
#include <cstdint>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/rx/basics/KvString.h"

// One property value. kNone marks a property the style does not carry.
struct KvGiVisualStyleValue {
  enum Type : int32_t { kNone = 0, kBool = 1, kInt = 2, kDouble = 3, kColor = 4, kString = 5 };
  Type type = kNone;
  bool boolValue = false;
  int32_t intValue = 0;
  double doubleValue = 0.0;
  KvCmEntityColor colorValue;
  KvString stringValue;

  static KvGiVisualStyleValue ofBool(bool v) { return {.type = kBool, .boolValue = v}; }
  static KvGiVisualStyleValue ofInt(int32_t v) { return {.type = kInt, .intValue = v}; }
  static KvGiVisualStyleValue ofDouble(double v) { return {.type = kDouble, .doubleValue = v}; }
  static KvGiVisualStyleValue ofColor(KvCmEntityColor v) { return {.type = kColor, .colorValue = v}; }
  static KvGiVisualStyleValue ofString(KvString v) { return {.type = kString, .stringValue = std::move(v)}; }
  bool operator==(const KvGiVisualStyleValue&) const = default;
};

enum class KvGiVisualStyleOperation : int32_t { kInherit = 0, kSet = 1 };

class KvGiVisualStyle {
 public:
  static constexpr int32_t kPropertyCount = 58;

  // The value of a property and its operation; an index outside the list answers an empty value.
  const KvGiVisualStyleValue& trait(int32_t index, KvGiVisualStyleOperation* operation = nullptr) const;
  // False for an index outside the list.
  bool setTrait(int32_t index, KvGiVisualStyleValue value,
                KvGiVisualStyleOperation operation = KvGiVisualStyleOperation::kSet);
  bool operator==(const KvGiVisualStyle&) const = default;

 private:
  struct Slot {
    KvGiVisualStyleValue value;
    KvGiVisualStyleOperation operation = KvGiVisualStyleOperation::kInherit;
    bool operator==(const Slot&) const = default;
  };
  std::array<Slot, kPropertyCount> m_slots;
};

// The traits a visual-style drawable sets itself into. Built on the layer traits taker for its neutral answers.
class KvGiVisualStyleTraits : public KvGiLayerTraitsTaker {
 public:
  void setStyle(const KvGiVisualStyle& style) {
    m_style = style;
    m_hasStyle = true;
  }
  // The style set, or null when the drawable set none.
  const KvGiVisualStyle* style() const { return m_hasStyle ? &m_style : nullptr; }

 private:
  KvGiVisualStyle m_style;
  bool m_hasStyle = false;
};
