// Transparency as one 32-bit word: the method in the top byte and, by alpha, the alpha in the low byte
// (0 fully clear, 255 opaque).
#pragma once

#include <cstdint>

class KvCmTransparency {
 public:
  enum class Method : uint8_t { kByLayer = 0, kByBlock = 1, kByAlpha = 2 };

  // Opaque, by alpha.
  constexpr KvCmTransparency() = default;
  constexpr explicit KvCmTransparency(uint8_t alpha) { setAlpha(alpha); }
  constexpr explicit KvCmTransparency(Method method) : m_word(uint32_t(method) << 24) {}
  // Opacity as a fraction, 0.0 clear to 1.0 opaque.
  static KvCmTransparency fromAlphaPercent(double fraction) {
    KvCmTransparency t;
    t.setAlphaPercent(fraction);
    return t;
  }

  constexpr Method method() const { return Method(m_word >> 24); }
  constexpr void setMethod(Method method) { m_word = (m_word & 0xFFu) | uint32_t(method) << 24; }
  constexpr bool isByAlpha() const { return method() == Method::kByAlpha; }
  constexpr bool isByLayer() const { return method() == Method::kByLayer; }
  constexpr bool isByBlock() const { return method() == Method::kByBlock; }

  constexpr void setAlpha(uint8_t alpha) { m_word = uint32_t(Method::kByAlpha) << 24 | alpha; }
  constexpr uint8_t alpha() const { return uint8_t(m_word); }
  // Stores round(fraction * 255), the fraction clamped to 0..1 (NaN counts as opaque).
  void setAlphaPercent(double fraction);
  double alphaPercent() const { return alpha() / 255.0; }
  constexpr bool isClear() const { return isByAlpha() && alpha() == 0; }
  constexpr bool isSolid() const { return isByAlpha() && alpha() == 255; }

  constexpr uint32_t serializeOut() const { return m_word; }
  constexpr void serializeIn(uint32_t word) { m_word = word; }
  constexpr bool operator==(const KvCmTransparency& other) const = default;

 private:
  uint32_t m_word = uint32_t(Method::kByAlpha) << 24 | 0xFFu;
};
