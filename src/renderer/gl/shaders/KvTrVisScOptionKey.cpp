/*
 * Holds variable values in slots of raw bits and text, compares and hashes them, and turns a key
 * into readable text. The constructor fills the slots from the descriptor table, and the setters
 * change a slot only on a real difference. Masking copies chosen slots over fresh defaults, so
 * values outside the mask stop affecting equality and hash. The dump goes through the bit text,
 * which decipherOptions prints and then returns.
 */
#include "renderer/gl/shaders/KvTrVisScOptionKey.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Copies the bytes instead of casting a pointer, which the aliasing rules forbid; the sign of zero
// and NaN payloads stay intact.
uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float floatOf(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

// 64-bit FNV-1a: each byte is XORed in before the multiply. Zero bytes of input give the offset
// basis.
uint64_t fnv1a(const unsigned char* bytes, size_t count) {
  uint64_t h = kFnvOffsetBasis;
  for (size_t i = 0; i < count; ++i) {
    h ^= bytes[i];
    h *= kFnvPrime;
  }
  return h;
}

// Splits the value lowest byte first by shifting, so the hash is the same on any host byte order:
// 0x01020304 is hashed as 04, 03, 02, 01.
uint64_t fnv1a(uint32_t value) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  return fnv1a(bytes, 4);
}

constexpr uint32_t kNamesPerLine = 8;

}  // namespace

// Only the field that matches the type is filled. The other keeps 0 or empty text, which matters
// because equality compares both fields.
KvTrVisScVariableValues::KvTrVisScVariableValues() {
  for (uint32_t id = 0; id < kShaderVariableCount; ++id) {
    const KvTrVisScVariableDesc& desc = kShaderVariables[id];
    switch (desc.type) {
      case KvTrVisScVariableType::kInt:
        m_slots[id].raw = static_cast<uint32_t>(desc.intDefault);
        break;
      case KvTrVisScVariableType::kFloat:
        m_slots[id].raw = bitsOf(desc.floatDefault);
        break;
      case KvTrVisScVariableType::kText:
        m_slots[id].text = desc.textDefault;
        break;
    }
  }
}

int32_t KvTrVisScVariableValues::intValue(uint32_t id) const { return static_cast<int32_t>(m_slots[id].raw); }

float KvTrVisScVariableValues::floatValue(uint32_t id) const { return floatOf(m_slots[id].raw); }

const KvAnsiString& KvTrVisScVariableValues::textValue(uint32_t id) const { return m_slots[id].text; }

bool KvTrVisScVariableValues::setInt(uint32_t id, int32_t value) {
  if (intValue(id) == value)
    return false;
  m_slots[id].raw = static_cast<uint32_t>(value);
  return true;
}

bool KvTrVisScVariableValues::setFloat(uint32_t id, float value) {
  // Both tests must pass: an absolute one for values near 0 and a relative one for large values.
  double stored = floatValue(id);
  double wanted = value;
  double difference = std::fabs(wanted - stored);
  // Written as a negation so that a NaN difference also leaves the slot alone. From 0, a new value
  // of 5e-11 is ignored, while 1e-9 goes on to the relative test.
  if (!(difference > 1e-10))
    return false;
  // Not 0 here, since a difference above 1e-10 needs at least one nonzero operand. From 0 to 1e-9
  // the ratio is 1, so the value is stored.
  double magnitude = std::fmax(std::fabs(wanted), std::fabs(stored));
  if (!(difference / magnitude > 1e-10))
    return false;
  m_slots[id].raw = bitsOf(value);
  return true;
}

bool KvTrVisScVariableValues::setText(uint32_t id, const KvAnsiString& text) {
  if (m_slots[id].text == text)
    return false;
  m_slots[id].text = text;
  return true;
}

// Two sets that differ only outside the mask become equal after this call and hash alike.
KvTrVisScVariableValues KvTrVisScVariableValues::masked(KvTrVisScMaskBits mask) const {
  KvTrVisScVariableValues result;
  for (uint32_t id = 0; id < kShaderVariableCount; ++id) {
    if (mask.test(id))
      result.m_slots[id] = m_slots[id];
  }
  return result;
}

// Compares whole slots bit by bit, without the tolerance of setFloat. An empty mask answers true.
bool KvTrVisScVariableValues::equalsIn(const KvTrVisScVariableValues& other, KvTrVisScMaskBits mask) const {
  for (uint32_t id = 0; id < kShaderVariableCount; ++id) {
    if (mask.test(id) && !(m_slots[id] == other.m_slots[id]))
      return false;
  }
  return true;
}

// Hashes only the field that the variable's type uses. Equal sets therefore hash alike, but equal
// hashes don't prove equal sets.
uint64_t KvTrVisScVariableValues::hash() const {
  uint64_t h = 0;
  for (uint32_t id = 0; id < kShaderVariableCount; ++id) {
    uint64_t v = 0;
    switch (kShaderVariables[id].type) {
      case KvTrVisScVariableType::kInt:
        v = fnv1a(m_slots[id].raw);
        break;
      case KvTrVisScVariableType::kFloat:
        // -0.0 hashes as +0.0, so that the two, which compare different, still land together.
        v = fnv1a(floatValue(id) == 0.0f ? 0u : m_slots[id].raw);
        break;
      case KvTrVisScVariableType::kText:
        v = fnv1a(reinterpret_cast<const unsigned char*>(m_slots[id].text.c_str()),
                  static_cast<size_t>(m_slots[id].text.length()));
        break;
    }
    // The running hash is shifted into each step, so the result depends on id order as well as on
    // the values.
    h ^= v + 0x9e3779b9ull + (h << 6) + (h >> 2);
  }
  return h;
}

// Bit 0 comes first, the reverse of a written binary number: bits 0 and 2 alone give "101"
// followed by zeros.
KvAnsiString optionBitText(const KvTrVisScOptionBits& bits) {
  std::string text(kShaderOptionCount, '0');
  for (uint32_t bit = 0; bit < kShaderOptionCount; ++bit) {
    if (bits.test(bit))
      text[bit] = '1';
  }
  return KvAnsiString(std::move(text));
}

KvAnsiString dumpOptionBits(const KvAnsiString& bitText) {
  std::string out = "Decipher option bits (" + bitText.str() + "):\n";
  uint32_t onLine = 0;
  // The second bound lets a text shorter than a full key be dumped without reading past its end.
  for (uint32_t bit = 0; bit < kShaderOptionCount && bit < static_cast<uint32_t>(bitText.length()); ++bit) {
    if (bitText[static_cast<int>(bit)] != '1')
      continue;
    out += onLine == 0 ? "[" : ",";
    out += kShaderOptionNames[bit];
    if (++onLine == kNamesPerLine) {
      out += "]\n";
      onLine = 0;
    }
  }
  // Closes a line that holds fewer than eight names. Nine set bits give one full line and a second
  // with one name; eight leave nothing open.
  if (onLine > 0)
    out += "]\n";
  return KvAnsiString(std::move(out));
}

KvAnsiString dumpVariableOptions(KvTrVisScMaskBits usedVariables, const KvTrVisScVariableValues& current) {
  std::string out;
  char line[256];
  for (uint32_t id = 0; id < kShaderVariableCount; ++id) {
    if (!usedVariables.test(id))
      continue;
    const char* name = kShaderVariables[id].name;
    switch (kShaderVariables[id].type) {
      case KvTrVisScVariableType::kInt:
        std::snprintf(line, sizeof line, "[value:int:%s:%d]\n", name, current.intValue(id));
        out += line;
        break;
      case KvTrVisScVariableType::kFloat:
        // %f prints six decimals, so a value such as 1e-7 shows as 0.000000 although the slot
        // isn't 0.
        std::snprintf(line, sizeof line, "[value:float:%s:%f]\n", name, static_cast<double>(current.floatValue(id)));
        out += line;
        break;
      case KvTrVisScVariableType::kText:
        // Built as a string, not in the fixed line buffer, because snprintf would cut a long text
        // at 255 characters.
        out += std::string("[value:string:") + name + ":" + current.textValue(id).str() + "]\n";
        break;
    }
  }
  out += "eof(decipher)\n";
  return KvAnsiString(std::move(out));
}

KvAnsiString decipherOptions(const KvTrVisScOptionBits& bits, KvTrVisScMaskBits usedVariables,
                             const KvTrVisScVariableValues& current) {
  KvAnsiString bitText = optionBitText(bits);
  std::fputs(dumpOptionBits(bitText).c_str(), stdout);
  std::fputs(dumpVariableOptions(usedVariables, current).c_str(), stdout);
  // Pushes the dump out at once, so it isn't left in the stdio buffer if the process ends
  // abnormally soon after.
  std::fflush(stdout);
  return bitText;
}
