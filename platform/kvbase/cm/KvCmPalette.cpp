// The standard palettes, generated at compile time, and the nearest-colour lookup.
//
// Layout of the 256 indices: 0 the background; 1 to 6 red, yellow, green, cyan, blue, magenta; 7 the foreground;
// 8 and 9 mid and light grey; 10 to 249 a colour wheel of 24 hues 15 degrees apart, ten entries per hue (five
// brightness levels, each at full and at half saturation); 250 to 255 six greys from dark to white.
#include "kvbase/cm/KvCmPalette.h"

#include <array>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"

namespace {

using Palette = std::array<uint32_t, kKvCmPaletteSize>;

constexpr uint32_t bgr(int red, int green, int blue) {
  return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
}

// HSV to 0x00BBGGRR with hue in degrees (0 to 360), saturation and value 0 to 1, rounded to the nearest byte.
constexpr uint32_t fromHsv(double hue, double saturation, double value) {
  const int sector = int(hue / 60.0) % 6;
  const double f = hue / 60.0 - int(hue / 60.0);
  const double p = value * (1.0 - saturation);
  const double q = value * (1.0 - saturation * f);
  const double t = value * (1.0 - saturation * (1.0 - f));
  double r = 0, g = 0, b = 0;
  switch (sector) {
    case 0:
      r = value, g = t, b = p;
      break;
    case 1:
      r = q, g = value, b = p;
      break;
    case 2:
      r = p, g = value, b = t;
      break;
    case 3:
      r = p, g = q, b = value;
      break;
    case 4:
      r = t, g = p, b = value;
      break;
    default:
      r = value, g = p, b = q;
      break;
  }
  auto byte = [](double c) { return int(c * 255.0 + 0.5); };
  return bgr(byte(r), byte(g), byte(b));
}

constexpr Palette makePalette(uint32_t background, uint32_t foreground) {
  Palette p{};
  p[0] = background;
  p[1] = bgr(255, 0, 0);
  p[2] = bgr(255, 255, 0);
  p[3] = bgr(0, 255, 0);
  p[4] = bgr(0, 255, 255);
  p[5] = bgr(0, 0, 255);
  p[6] = bgr(255, 0, 255);
  p[7] = foreground;
  p[8] = bgr(128, 128, 128);
  p[9] = bgr(192, 192, 192);
  constexpr double kLevels[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
  for (int i = 10; i < 250; ++i) {
    const int hueGroup = i / 10 - 1;
    const int step = i % 10;
    p[i] = fromHsv(hueGroup * 15.0, step % 2 == 0 ? 1.0 : 0.5, kLevels[step / 2]);
  }
  for (int k = 0; k < 6; ++k) {
    const int level = 51 + (255 - 51) * k / 5;
    p[250 + k] = bgr(level, level, level);
  }
  return p;
}

constexpr Palette kDark = makePalette(bgr(0, 0, 0), bgr(255, 255, 255));
constexpr Palette kLight = makePalette(bgr(255, 255, 255), bgr(0, 0, 0));

constexpr uint8_t kDarkBound = 0x80;

}  // namespace

const uint32_t* kvcmDarkPalette() { return kDark.data(); }

const uint32_t* kvcmLightPalette() { return kLight.data(); }

const uint32_t* kvcmDispPalette(uint32_t background) {
  const bool dark = (background & 0xFF) < kDarkBound && ((background >> 8) & 0xFF) < kDarkBound &&
                    ((background >> 16) & 0xFF) < kDarkBound;
  return dark ? kvcmDarkPalette() : kvcmLightPalette();
}

uint16_t kvcmLookupColorIndex(uint32_t color, const uint32_t* palette, int count) {
  if (!palette)
    palette = kvcmDarkPalette();
  if (count > kKvCmPaletteSize)
    count = kKvCmPaletteSize;
  uint16_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (int i = 1; i < count; ++i) {
    const uint32_t entry = palette[i];
    int64_t d = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int64_t delta = int64_t((color >> shift) & 0xFF) - int64_t((entry >> shift) & 0xFF);
      d += delta * delta;
    }
    if (d < bestDistance) {
      bestDistance = d;
      best = uint16_t(i);
      if (d == 0)
        break;
    }
  }
  return best;
}

void KvCmTransparency::setAlphaPercent(double fraction) {
  if (!(fraction >= 0.0))
    fraction = fraction < 0.0 ? 0.0 : 1.0;
  if (fraction > 1.0)
    fraction = 1.0;
  setAlpha(uint8_t(fraction * 255.0 + 0.5));
}
