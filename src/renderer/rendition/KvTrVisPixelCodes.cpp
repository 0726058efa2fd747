// Half floats, signed-normalised channels and colour-record conversion.
#include "renderer/rendition/KvTrVisPixelCodes.h"

#include <bit>
#include <cmath>

// Rebiases the exponent and drops 13 mantissa bits. For 1.0 the biased exponent 127 becomes 15,
// giving 0x3C00.
KvHalfFloat floatToHalf(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const uint32_t sign = (bits >> 16) & 0x8000u;
  const int32_t biased = static_cast<int32_t>((bits >> 23) & 0xFFu);
  uint32_t mantissa = bits & 0x7FFFFFu;
  // The float bias is 127, the half bias 15.
  int32_t exponent = biased - 112;
  if (exponent >= 1 && biased == 255) {
    if (mantissa == 0)
      return static_cast<KvHalfFloat>(sign | 0x7C00u);
    // A NaN whose upper ten mantissa bits are 0 would turn into infinity, so 1 is stored instead.
    const uint32_t payload = mantissa >> 13;
    return static_cast<KvHalfFloat>(sign | 0x7C00u | (payload ? payload : 1u));
  }
  if (exponent >= 1) {
    // Bit 12 is the highest bit that the half drops: adding one unit of the half's last place there rounds away
    // from zero.
    if (mantissa & 0x1000u) {
      mantissa += 0x2000u;
      // Rounding carried out of the mantissa: 0x7FF000 becomes 0x801000, which is the next power
      // of two with mantissa 0.
      if (mantissa & 0x800000u) {
        mantissa = 0;
        ++exponent;
      }
    }
    // Tested after rounding, because the carry can raise the exponent to 31: 65520 becomes
    // infinity this way.
    if (exponent > 30)
      return static_cast<KvHalfFloat>(sign | 0x7C00u);
    return static_cast<KvHalfFloat>(sign | (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13));
  }
  if (exponent < -10)
    return static_cast<KvHalfFloat>(sign);
  // Subnormal half: the implicit bit becomes explicit and is shifted into place. At exponent -10,
  // 2^-25 becomes 0x1000 and rounds up to the smallest subnormal.
  uint32_t m = (mantissa | 0x800000u) >> (1 - exponent);
  if (m & 0x1000u)
    m += 0x2000u;
  // A carry needs no handling here: it lands in bit 10, which is exponent 1, the smallest normal
  // half.
  return static_cast<KvHalfFloat>(sign | (m >> 13));
}

float halfToFloat(KvHalfFloat half) {
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
  uint32_t exponent = (half >> 10) & 0x1Fu;
  uint32_t mantissa = half & 0x3FFu;
  uint32_t bits;
  if (exponent == 0) {
    if (mantissa == 0) {
      bits = sign;
    } else {
      // A subnormal: shift until the implicit bit appears, one exponent step per shift.
      int32_t e = 113;
      // Ends because the mantissa isn't 0. For 0x0001 it shifts ten times, leaving e at 103, which
      // is 2^-24.
      while (!(mantissa & 0x400u)) {
        mantissa <<= 1;
        --e;
      }
      mantissa &= 0x3FFu;
      bits = sign | (static_cast<uint32_t>(e) << 23) | (mantissa << 13);
    }
  } else if (exponent == 31) {
    // Mantissa 0 stays infinity; anything else stays a NaN with its payload in the upper bits.
    bits = sign | 0x7F800000u | (mantissa << 13);
  } else {
    bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  }
  return std::bit_cast<float>(bits);
}

namespace {

template <class Int, int kSteps>
Int encodeSNorm(float v, float bias) {
  // With 127 steps, 0.25 becomes about 32.25 and stores 32, where plain truncation would give 31.
  // Zero takes the minus branch and still truncates to 0.
  const float biased = v > 0.0f ? v + bias : v - bias;
  if (biased >= 1.0f)
    return static_cast<Int>(kSteps);
  // NaN fails both range comparisons, so it is caught here and stored as 0; converting it to an
  // integer would be undefined.
  if (biased <= -1.0f || std::isnan(biased))
    return static_cast<Int>(std::isnan(biased) ? 0 : -kSteps);
  return static_cast<Int>(biased * static_cast<float>(kSteps));
}

template <int kSteps>
float decodeSNorm(int32_t s) {
  // For 127 steps, both -127 and -128 pass this test and read as -1.
  return s < -(kSteps - 1) ? -1.0f : static_cast<float>(s) / static_cast<float>(kSteps);
}

// Half a step: 0.5 / 127, and 0.5 / 32767 for the 16-bit form.
constexpr float kSNorm8Bias = 0.003937f;
constexpr float kSNorm16Bias = 1.5259e-5f;

double maxAsDouble(const TextureColor& max, bool integer, int c) {
  return integer ? static_cast<double>(max.i.c[c]) : static_cast<double>(max.f.c[c]);
}

uint32_t saturateToUint32(double v) {
  // Written as a negation so that NaN also gives 0. Both bounds must precede the cast, which is
  // undefined outside the target range.
  if (!(v > 0.0))
    return 0;
  if (v >= 4294967295.0)
    return 0xFFFFFFFFu;
  return static_cast<uint32_t>(v);
}

}  // namespace

KvSNorm8 KvSNorm8::encode(float v) { return {encodeSNorm<int8_t, 127>(v, kSNorm8Bias)}; }
float KvSNorm8::decode() const { return decodeSNorm<127>(value); }
KvSNorm16 KvSNorm16::encode(float v) { return {encodeSNorm<int16_t, 32767>(v, kSNorm16Bias)}; }
float KvSNorm16::decode() const { return decodeSNorm<32767>(value); }

void makeColorConversion(TextureColorConversion& conversion, const KvTrVisTexture& source,
                         const KvTrVisTexture& target) {
  conversion = {};
  conversion.sourceInteger = !source.isFloatFormat();
  conversion.targetInteger = !target.isFloatFormat();
  conversion.sourceMax = source.maxColor();
  conversion.targetMax = target.maxColor();
  if (conversion.sourceInteger != conversion.targetInteger)
    conversion.flags |= TextureColorConversion::kIntFloatChange;
  for (int c = 0; c < 4; ++c) {
    // Compared through the integer member even for float formats, so an integer 1 and a float 1.0
    // count as a range change, with a scale of 1.
    if (conversion.sourceMax.i.c[c] != conversion.targetMax.i.c[c])
      conversion.flags |= TextureColorConversion::kRangeChange;
  }
  if (!(conversion.flags & TextureColorConversion::kRangeChange))
    return;
  for (int c = 0; c < 4; ++c) {
    // From a maximum of 255 to one of 65535 the scale is 257; to a float maximum of 1.0 it is
    // 1/255.
    conversion.scale[c] = maxAsDouble(conversion.targetMax, conversion.targetInteger, c) /
                          maxAsDouble(conversion.sourceMax, conversion.sourceInteger, c);
  }
}

void applyColorConversion(std::span<TextureColor> colors, const TextureColorConversion& conversion) {
  const bool intFloat = conversion.flags & TextureColorConversion::kIntFloatChange;
  const bool range = conversion.flags & TextureColorConversion::kRangeChange;
  if (!intFloat && !range)
    return;
  for (TextureColor& color : colors) {
    for (int c = 0; c < 4; ++c) {
      const double factor = range ? conversion.scale[c] : 1.0;
      if (conversion.sourceInteger) {
        // The value is taken out as a double before the same component is overwritten in the
        // target's type.
        const double value = static_cast<double>(color.i.c[c]) * factor;
        if (conversion.targetInteger)
          color.i.c[c] = saturateToUint32(value);
        else
          color.f.c[c] = static_cast<float>(value);
      } else {
        const double value = static_cast<double>(color.f.c[c]) * factor;
        // Fractions are cut off, not rounded: 0.5 scaled by 255 is 127.5 and stores 127.
        if (conversion.targetInteger)
          color.i.c[c] = saturateToUint32(value);
        else
          color.f.c[c] = static_cast<float>(value);
      }
    }
  }
}
