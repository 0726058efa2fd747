// The one class template behind every pixel format but the palette: a pixel class says which channels a pixel
// stores and how a colour record is read from and written to them, a channel type how one channel is coded, and
// a texture info the format's value range. Included only where the formats are instantiated.
#pragma once

#include <algorithm>
#include <cstring>

#include "renderer/rendition/KvTrVisPixelCodes.h"
#include "renderer/rendition/KvTrVisTexture.h"

// Channel codings. Integer channels saturate: a record component above the channel's maximum stores the maximum.
template <class Storage>
struct UnsignedChannel {
  using Stored = Storage;
  using Component = uint32_t;
  static constexpr uint32_t kMax = static_cast<uint32_t>(Storage(~Storage(0)));
  static Stored encode(uint32_t v) { return static_cast<Stored>(std::min(v, kMax)); }
  static uint32_t decode(Stored s) { return s; }
};
struct FloatChannel {
  using Stored = float;
  using Component = float;
  static Stored encode(float v) { return v; }
  static float decode(Stored s) { return s; }
};
struct HalfChannel {
  using Stored = KvHalfFloat;
  using Component = float;
  static Stored encode(float v) { return floatToHalf(v); }
  static float decode(Stored s) { return halfToFloat(s); }
};
template <class SNorm>
struct SNormChannel {
  using Stored = SNorm;
  using Component = float;
  static Stored encode(float v) { return SNorm::encode(v); }
  static float decode(Stored s) { return s.decode(); }
};

// Value ranges.
template <uint32_t kMaximum>
struct TextureInfoInt {
  using Component = uint32_t;
  static constexpr uint32_t kMax = kMaximum;
  static constexpr uint32_t kMin = 0;
  static constexpr bool kFloat = false;
};
struct TextureInfoFloat {
  using Component = float;
  static constexpr float kMax = 1.0f;
  static constexpr float kMin = 0.0f;
  static constexpr bool kFloat = true;
};
struct TextureInfoSigned {
  using Component = float;
  static constexpr float kMax = 1.0f;
  static constexpr float kMin = -1.0f;
  static constexpr bool kFloat = true;
};

// A pixel of stored channels in memory order; kOrder[k] is the record component that stored channel k holds.
template <class Channel, int... kOrder>
struct PixelChannels {
  using Stored = typename Channel::Stored;
  using Component = typename Channel::Component;
  static constexpr uint32_t kCount = sizeof...(kOrder);
  static constexpr uint32_t kBytes = kCount * sizeof(Stored);
  static constexpr int kComponents[] = {kOrder...};

  static void load(const uint8_t* p, Component* c) {
    Stored s[kCount];
    std::memcpy(s, p, sizeof s);
    for (uint32_t k = 0; k < kCount; ++k)
      c[kComponents[k]] = Channel::decode(s[k]);
  }
  static void store(uint8_t* p, const Component* c) {
    Stored s[kCount];
    for (uint32_t k = 0; k < kCount; ++k)
      s[k] = Channel::encode(c[kComponents[k]]);
    std::memcpy(p, s, sizeof s);
  }
};

// Each pixel class reads a record (the components it does not store filled from the format's maximum or 0) and
// writes one. Components are of the record type; max is the format's maximum.
template <class Channel>
struct PixelR : PixelChannels<Channel, kRed> {
  using Base = PixelChannels<Channel, kRed>;
  template <class C>
  static void read(const uint8_t* p, C* c, C max) {
    Base::load(p, c);
    c[kGreen] = c[kBlue] = c[kRed];
    c[kAlpha] = max;
  }
  template <class C>
  static void write(uint8_t* p, const C* c) {
    Base::store(p, c);
  }
};
template <class Channel>
struct PixelAlpha : PixelChannels<Channel, kAlpha> {
  using Base = PixelChannels<Channel, kAlpha>;
  template <class C>
  static void read(const uint8_t* p, C* c, C max) {
    Base::load(p, c);
    c[kRed] = c[kGreen] = c[kBlue] = max;
  }
  template <class C>
  static void write(uint8_t* p, const C* c) {
    Base::store(p, c);
  }
};
template <class Channel>
struct PixelRG : PixelChannels<Channel, kRed, kGreen> {
  using Base = PixelChannels<Channel, kRed, kGreen>;
  template <class C>
  static void read(const uint8_t* p, C* c, C max) {
    Base::load(p, c);
    c[kBlue] = C(0);
    c[kAlpha] = max;
  }
  template <class C>
  static void write(uint8_t* p, const C* c) {
    Base::store(p, c);
  }
};
template <class Channel, int kFirst, int kThird>
struct PixelThree : PixelChannels<Channel, kFirst, kGreen, kThird> {
  using Base = PixelChannels<Channel, kFirst, kGreen, kThird>;
  template <class C>
  static void read(const uint8_t* p, C* c, C max) {
    Base::load(p, c);
    c[kAlpha] = max;
  }
  template <class C>
  static void write(uint8_t* p, const C* c) {
    Base::store(p, c);
  }
};
template <class Channel, int kFirst, int kThird>
struct PixelFour : PixelChannels<Channel, kFirst, kGreen, kThird, kAlpha> {
  using Base = PixelChannels<Channel, kFirst, kGreen, kThird, kAlpha>;
  template <class C>
  static void read(const uint8_t* p, C* c, C max) {
    Base::load(p, c);
  }
  template <class C>
  static void write(uint8_t* p, const C* c) {
    Base::store(p, c);
  }
};
template <class Channel>
using PixelRGB = PixelThree<Channel, kRed, kBlue>;
template <class Channel>
using PixelBGR = PixelThree<Channel, kBlue, kRed>;
template <class Channel>
using PixelRGBA = PixelFour<Channel, kRed, kBlue>;
template <class Channel>
using PixelBGRA = PixelFour<Channel, kBlue, kRed>;

// Depth written from a colour takes its weighted grey value (30 R + 59 G + 11 B) / 100.
template <class Channel>
struct PixelDepth : PixelChannels<Channel, kRed> {
  using Base = PixelChannels<Channel, kRed>;
  static void read(const uint8_t* p, uint32_t* c, uint32_t max) {
    Base::load(p, c);
    c[kGreen] = c[kBlue] = c[kRed];
    c[kAlpha] = max;
  }
  static void write(uint8_t* p, const uint32_t* c) {
    const uint64_t grey = (30ull * c[kRed] + 59ull * c[kGreen] + 11ull * c[kBlue]) / 100;
    const uint32_t depth[1] = {static_cast<uint32_t>(std::min<uint64_t>(grey, 0xFFFFFFFFu))};
    Base::store(p, depth);
  }
};

// Depth in the upper 24 bits of a word, the stencil in the lower 8; a write takes red alone (saturated to 24
// bits) and clears the stencil, a read ignores the stencil.
struct PixelDepth24Stencil8 {
  static constexpr uint32_t kBytes = 4;
  static constexpr uint32_t kDepthMax = 0xFFFFFF;
  static void read(const uint8_t* p, uint32_t* c, uint32_t max) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    c[kRed] = c[kGreen] = c[kBlue] = word >> 8;
    c[kAlpha] = max;
  }
  static void write(uint8_t* p, const uint32_t* c) {
    const uint32_t word = std::min(c[kRed], kDepthMax) << 8;
    std::memcpy(p, &word, 4);
  }
};

template <class Pixel, class Info, KvTrVisFormat kFormat>
class KvTrVisTextureTemplate : public KvTrVisTextureBase {
  using Component = typename Info::Component;

 public:
  uint32_t dataLayout() const override { return kLinear; }
  bool isFloatFormat() const override { return Info::kFloat; }
  uint32_t format() const override { return static_cast<uint32_t>(kFormat); }
  uint32_t bytesPerPixel() const override { return Pixel::kBytes; }
  TextureColor maxColor() const override { return uniform(Info::kMax); }
  TextureColor minColor() const override { return uniform(Info::kMin); }

  void getColor(uint32_t x, uint32_t y, TextureColor& color) const override {
    Pixel::read(pixel(x, y), components(color), Component(Info::kMax));
  }
  void setColor(uint32_t x, uint32_t y, const TextureColor& color) override {
    Pixel::write(pixel(x, y), components(color));
  }
  void getColors(uint32_t firstRow, uint32_t rowCount, std::span<TextureColor> colors) const override {
    TextureColor* out = colors.data();
    for (uint32_t y = firstRow; y < firstRow + rowCount; ++y) {
      const uint8_t* p = row(y);
      for (uint32_t x = 0; x < m_width; ++x, p += Pixel::kBytes)
        Pixel::read(p, components(*out++), Component(Info::kMax));
    }
  }
  void setColors(uint32_t firstRow, uint32_t rowCount, std::span<const TextureColor> colors) override {
    const TextureColor* in = colors.data();
    for (uint32_t y = firstRow; y < firstRow + rowCount; ++y) {
      uint8_t* p = row(y);
      for (uint32_t x = 0; x < m_width; ++x, p += Pixel::kBytes)
        Pixel::write(p, components(*in++));
    }
  }

 private:
  static TextureColor uniform(Component v) {
    TextureColor color;
    Component* c = components(color);
    c[0] = c[1] = c[2] = c[3] = v;
    return color;
  }
  static Component* components(TextureColor& color) {
    if constexpr (Info::kFloat)
      return color.f.c;
    else
      return color.i.c;
  }
  static const Component* components(const TextureColor& color) {
    if constexpr (Info::kFloat)
      return color.f.c;
    else
      return color.i.c;
  }
  const uint8_t* pixel(uint32_t x, uint32_t y) const { return row(y) + static_cast<size_t>(x) * Pixel::kBytes; }
  uint8_t* pixel(uint32_t x, uint32_t y) { return row(y) + static_cast<size_t>(x) * Pixel::kBytes; }
};
