// Colours that a drawable asks of the viewport it is drawn in by their role rather than by value, so that the colour
// can follow the kind of window being drawn. The base answers the colours set on it by role; views may answer some
// roles from the host instead.
#pragma once

#include <cstdint>
#include <map>

class KvGiContextualColors {
 public:
  virtual ~KvGiContextualColors() = default;
  // The colour (0x00BBGGRR) of a role; false, and color untouched, when none is known for it.
  virtual bool contextualColor(uint32_t& color, int32_t kind) const = 0;
};

class KvGiContextualColorsImpl : public KvGiContextualColors {
 public:
  bool contextualColor(uint32_t& color, int32_t kind) const override {
    const auto found = m_colors.find(kind);
    if (found == m_colors.end())
      return false;
    color = found->second;
    return true;
  }
  void setContextualColor(int32_t kind, uint32_t color) { m_colors[kind] = color; }

 private:
  std::map<int32_t, uint32_t> m_colors;
};
