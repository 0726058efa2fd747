// A colour as the host's colour service hands it out: an entity colour, compared by value.
#pragma once

#include "kvbase/cm/KvCmEntityColor.h"

// Holds a single entity colour word and forwards to it, so the packing rules are those of
// KvCmEntityColor.
class KvCmColor {
 public:
  // By layer; red, green and blue read 0.
  constexpr KvCmColor() = default;
  constexpr explicit KvCmColor(const KvCmEntityColor& color) : m_color(color) {}
  static constexpr KvCmColor fromRGB(uint8_t red, uint8_t green, uint8_t blue) {
    return KvCmColor(KvCmEntityColor(red, green, blue));
  }

  constexpr const KvCmEntityColor& entityColor() const { return m_color; }
  constexpr KvCmColorMethod colorMethod() const { return m_color.colorMethod(); }
  constexpr uint32_t getRGBM() const { return m_color.getRGBM(); }
  constexpr void setRGB(uint8_t red, uint8_t green, uint8_t blue) { m_color.setRGB(red, green, blue); }
  // The three readers take raw payload bytes: a colour with index 7 reads 0, 0, 7.
  constexpr uint8_t red() const { return m_color.red(); }
  constexpr uint8_t green() const { return m_color.green(); }
  constexpr uint8_t blue() const { return m_color.blue(); }
  constexpr void setColorIndex(uint16_t index) { m_color.setColorIndex(index); }
  // A true colour answers 0, just as by block does; colorMethod tells them apart.
  constexpr uint16_t colorIndex() const { return m_color.colorIndex(); }
  // Swaps the top byte and keeps the payload: 0xC2FF0000 set to kByACI becomes 0xC3FF0000, index
  // 0.
  constexpr void setColorMethod(KvCmColorMethod method) { m_color.setColorMethod(method); }

  // Whole words are compared, so by layer (0xC0000000) differs from index 256 (0xC3000100).
  constexpr bool operator==(const KvCmColor& other) const = default;

 private:
  KvCmEntityColor m_color;
};
