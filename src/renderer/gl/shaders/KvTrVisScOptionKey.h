// The shader option key that names one variant of the built-in shader templates: 127 option bits plus the values
// of the 14 variable options. The bit sets, the variable values, their equality and hashing, the update rules of
// the variable values and the readable dump of a key that a failed compile or link prints.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "kvbase/rx/basics/KvString.h"
#include "renderer/gl/shaders/KvTrVisScNames.h"

// A fixed bit set of N 64-bit words: bit i lives at bit i % 64 of word i / 64, counted from the least significant.
template <size_t N>
struct KvTrVisScIntBitsStaticArrayBase {
  std::array<uint64_t, N> words{};

  static constexpr KvTrVisScIntBitsStaticArrayBase allOnes() {
    KvTrVisScIntBitsStaticArrayBase bits;
    bits.words.fill(~uint64_t(0));
    return bits;
  }
  // Bits beyond the set read as clear and are not written.
  constexpr bool test(uint32_t bit) const { return bit < N * 64 && (words[bit / 64] >> (bit % 64)) & 1; }
  constexpr void set(uint32_t bit) {
    if (bit < N * 64)
      words[bit / 64] |= uint64_t(1) << (bit % 64);
  }
  constexpr void reset(uint32_t bit) {
    if (bit < N * 64)
      words[bit / 64] &= ~(uint64_t(1) << (bit % 64));
  }
  constexpr void assign(uint32_t bit, bool on) { on ? set(bit) : reset(bit); }
  constexpr bool any() const {
    for (uint64_t word : words) {
      if (word)
        return true;
    }
    return false;
  }
  // The highest set bit + 1 among bits below limit, 0 when none is set.
  constexpr uint32_t countBelow(uint32_t limit) const {
    for (uint32_t bit = limit; bit > 0; --bit) {
      if (test(bit - 1))
        return bit;
    }
    return 0;
  }

  constexpr KvTrVisScIntBitsStaticArrayBase operator&(const KvTrVisScIntBitsStaticArrayBase& other) const {
    KvTrVisScIntBitsStaticArrayBase result;
    for (size_t i = 0; i < N; ++i)
      result.words[i] = words[i] & other.words[i];
    return result;
  }
  constexpr KvTrVisScIntBitsStaticArrayBase operator|(const KvTrVisScIntBitsStaticArrayBase& other) const {
    KvTrVisScIntBitsStaticArrayBase result;
    for (size_t i = 0; i < N; ++i)
      result.words[i] = words[i] | other.words[i];
    return result;
  }
  constexpr KvTrVisScIntBitsStaticArrayBase& operator|=(const KvTrVisScIntBitsStaticArrayBase& other) {
    for (size_t i = 0; i < N; ++i)
      words[i] |= other.words[i];
    return *this;
  }
  friend constexpr bool operator==(const KvTrVisScIntBitsStaticArrayBase&,
                                   const KvTrVisScIntBitsStaticArrayBase&) = default;
};

// The option bits of a key (bits 0-126; bit 127 names no option), the uniform mask (ids 0-70).
using KvTrVisScOptionBits = KvTrVisScIntBitsStaticArrayBase<2>;
// The used-variable mask (ids 0-13) and the attribute mask (ids 0-25).
using KvTrVisScMaskBits = KvTrVisScIntBitsStaticArrayBase<1>;

constexpr KvTrVisScOptionBits optionBits(std::initializer_list<KvTrVisScOption> options) {
  KvTrVisScOptionBits bits;
  for (KvTrVisScOption option : options)
    bits.set(shaderOptionIndex(option));
  return bits;
}

// The option set of a key at start and after a reset: fragment lighting with two-sided materials.
inline constexpr KvTrVisScOptionBits kDefaultShaderOptions =
    optionBits({KvTrVisScOption::kFragmentLighting, KvTrVisScOption::kTwoSidedMtl});

// One variable option's value: a 32-bit field (integer, or float bits) and a text.
struct KvTrVisScVariableSlot {
  uint32_t raw = 0;
  KvAnsiString text;

  friend bool operator==(const KvTrVisScVariableSlot& a, const KvTrVisScVariableSlot& b) {
    return a.raw == b.raw && a.text == b.text;
  }
};

// The values of the 14 variable options, indexed by variable id. Equality compares every slot's raw 32 bits and
// its text whatever the variable's type, so -0.0 and +0.0 are different values; they hash alike.
class KvTrVisScVariableValues {
 public:
  // Every slot holds its descriptor's default.
  KvTrVisScVariableValues();

  int32_t intValue(uint32_t id) const;
  float floatValue(uint32_t id) const;
  const KvAnsiString& textValue(uint32_t id) const;
  const KvTrVisScVariableSlot& slot(uint32_t id) const { return m_slots[id]; }

  // Each setter stores only when the value changes by its type's rule and answers whether it did. A float changes
  // only when old and new differ by more than 1e-10 both absolutely and relative to the larger magnitude.
  bool setInt(uint32_t id, int32_t value);
  bool setFloat(uint32_t id, float value);
  bool setText(uint32_t id, const KvAnsiString& text);
  // Stores the 32 bits as they are (no tolerance), for callers that build exact values.
  void setRaw(uint32_t id, uint32_t raw) { m_slots[id].raw = raw; }

  // This set with every variable outside mask returned to its default.
  KvTrVisScVariableValues masked(KvTrVisScMaskBits mask) const;
  // Whether the variables in mask hold the same values here and in other.
  bool equalsIn(const KvTrVisScVariableValues& other, KvTrVisScMaskBits mask) const;

  uint64_t hash() const;
  friend bool operator==(const KvTrVisScVariableValues&, const KvTrVisScVariableValues&) = default;

 private:
  std::array<KvTrVisScVariableSlot, kShaderVariableCount> m_slots;
};

// Hash of the option bits: word 0 XOR word 1.
constexpr uint64_t hashOptionBits(const KvTrVisScOptionBits& bits) { return bits.words[0] ^ bits.words[1]; }

struct KvTrVisScOptionBitsHash {
  size_t operator()(const KvTrVisScOptionBits& bits) const { return static_cast<size_t>(hashOptionBits(bits)); }
};
struct KvTrVisScVariableValuesHash {
  size_t operator()(const KvTrVisScVariableValues& values) const { return static_cast<size_t>(values.hash()); }
};

// An option key paired with variable values: what names one generated variant.
struct KvTrVisScVariableOptions {
  KvTrVisScOptionBits bits;
  KvTrVisScVariableValues values;

  friend bool operator==(const KvTrVisScVariableOptions&, const KvTrVisScVariableOptions&) = default;
};

// The 127 characters of a key, "1" for a set bit.
KvAnsiString optionBitText(const KvTrVisScOptionBits& bits);
// The readable dump of a key, as decipherOptions prints it: the header line with the bit text, the names of the
// set bits eight a line, the current values of the variables in usedVariables, and "eof(decipher)\n".
KvAnsiString dumpOptionBits(const KvAnsiString& bitText);
KvAnsiString dumpVariableOptions(KvTrVisScMaskBits usedVariables, const KvTrVisScVariableValues& current);
// Writes both halves to standard output and answers the bit text.
KvAnsiString decipherOptions(const KvTrVisScOptionBits& bits, KvTrVisScMaskBits usedVariables,
                             const KvTrVisScVariableValues& current);
