// The colour of an entity or a trait as one 32-bit word: the colour method in the top byte, then its payload.
// By colour (0xC2) keeps red, green and blue in the three lower bytes, red highest (0xC2RRGGBB); by index (0xC3)
// keeps the colour index in the low 16 bits. Index 0 means by block and 256 by layer, as the index rules of
// entities have it.
#pragma once

#include <cstdint>

enum class KvCmColorMethod : uint8_t {
  kByLayer = 0xC0,
  kByBlock = 0xC1,
  kByColor = 0xC2,
  kByACI = 0xC3,
  kForeground = 0xC5,
  kNone = 0xC8,
};

// Colour indices with a meaning of their own.
enum : uint16_t {
  kKvCmIndexByBlock = 0,
  kKvCmIndexRed = 1,
  kKvCmIndexForeground = 7,  // white on dark backgrounds, black on light ones
  kKvCmIndexByLayer = 256,
};

class KvCmEntityColor {
 public:
  // By layer.
  constexpr KvCmEntityColor() = default;
  constexpr KvCmEntityColor(uint8_t red, uint8_t green, uint8_t blue)
      : m_rgbm(packRGB(KvCmColorMethod::kByColor, red, green, blue)) {}
  explicit constexpr KvCmEntityColor(KvCmColorMethod method) : m_rgbm(uint32_t(method) << 24) {}
  static constexpr KvCmEntityColor fromRGBM(uint32_t rgbm) {
    KvCmEntityColor color;
    color.m_rgbm = rgbm;
    return color;
  }
  static constexpr KvCmEntityColor fromIndex(uint16_t index) {
    KvCmEntityColor color;
    color.setColorIndex(index);
    return color;
  }
  // A host colour, 0x00BBGGRR (red in the low byte), as a true colour.
  static constexpr KvCmEntityColor fromHostColor(uint32_t bgr) {
    return {uint8_t(bgr & 0xFF), uint8_t((bgr >> 8) & 0xFF), uint8_t((bgr >> 16) & 0xFF)};
  }

  constexpr KvCmColorMethod colorMethod() const { return KvCmColorMethod(m_rgbm >> 24); }
  constexpr void setColorMethod(KvCmColorMethod method) { m_rgbm = (m_rgbm & 0x00FFFFFFu) | uint32_t(method) << 24; }
  constexpr bool isByLayer() const {
    return colorMethod() == KvCmColorMethod::kByLayer || (isByACI() && colorIndex() == kKvCmIndexByLayer);
  }
  constexpr bool isByBlock() const {
    return colorMethod() == KvCmColorMethod::kByBlock || (isByACI() && colorIndex() == kKvCmIndexByBlock);
  }
  constexpr bool isByColor() const { return colorMethod() == KvCmColorMethod::kByColor; }
  constexpr bool isByACI() const { return colorMethod() == KvCmColorMethod::kByACI; }
  constexpr bool isForeground() const { return colorMethod() == KvCmColorMethod::kForeground; }
  constexpr bool isNone() const { return colorMethod() == KvCmColorMethod::kNone; }

  // The whole word, method included.
  constexpr uint32_t getRGBM() const { return m_rgbm; }
  constexpr uint32_t color() const { return m_rgbm; }
  constexpr void setColor(uint32_t rgbm) { m_rgbm = rgbm; }

  // Makes the colour by colour.
  constexpr void setRGB(uint8_t red, uint8_t green, uint8_t blue) {
    m_rgbm = packRGB(KvCmColorMethod::kByColor, red, green, blue);
  }
  // The payload bytes, meaningful for a colour by colour.
  constexpr uint8_t red() const { return uint8_t(m_rgbm >> 16); }
  constexpr uint8_t green() const { return uint8_t(m_rgbm >> 8); }
  constexpr uint8_t blue() const { return uint8_t(m_rgbm); }
  // Red, green and blue as a host colour 0x00BBGGRR.
  constexpr uint32_t hostColor() const { return uint32_t(red()) | uint32_t(green()) << 8 | uint32_t(blue()) << 16; }

  // Makes the colour by index.
  constexpr void setColorIndex(uint16_t index) { m_rgbm = uint32_t(KvCmColorMethod::kByACI) << 24 | index; }
  // The index of a colour by index; by layer answers 256, by block 0, foreground 7, and any other method 0.
  constexpr uint16_t colorIndex() const {
    switch (colorMethod()) {
      case KvCmColorMethod::kByACI:
        return uint16_t(m_rgbm & 0xFFFF);
      case KvCmColorMethod::kByLayer:
        return kKvCmIndexByLayer;
      case KvCmColorMethod::kForeground:
        return kKvCmIndexForeground;
      default:
        return kKvCmIndexByBlock;
    }
  }

  constexpr bool operator==(const KvCmEntityColor& other) const = default;

 private:
  static constexpr uint32_t packRGB(KvCmColorMethod method, uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t(method) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
  }

  uint32_t m_rgbm = uint32_t(KvCmColorMethod::kByLayer) << 24;
};
static_assert(sizeof(KvCmEntityColor) == 4, "entity colours are one 32-bit word");
