/*
 * Records the next primitive's attributes as differences from a set of defaults. Most setters go
 * through one template that compares, stores and updates the mask; the colour and transparency
 * pair and the boolean flags repeat those steps in their own form. A mask bit is decided when a
 * setter runs, so a default has to be in place before values are set against it.
 */
#include "renderer/vectorizer/KvTrVecTraitsState.h"

namespace {

constexpr uint16_t bit(KvTrVecTraitsField field) { return static_cast<uint16_t>(field); }

bool sameTransparency(const KvCmTransparency& a, const KvCmTransparency& b) {
  return a.serializeOut() == b.serializeOut();
}

}  // namespace

KvTrVecTraitsState::KvTrVecTraitsState() {
  // 0x1EFB leaves out 0x0004 and 0x0100, so colour and material have no defined default: their
  // first value after a reset is marked even if it equals the one already stored.
  m_default.mask = kDefaultMask;
  // Flags 0-3 of the first group and 0-1 of the second are defined false; the others are not defined.
  m_default.flags[0] = {static_cast<uint8_t>(~0x0Fu), 0};
  m_default.flags[1] = {static_cast<uint8_t>(~0x03u), 0};
  resetCurrent();
}

void KvTrVecTraitsState::resetCurrent() {
  m_current = KvTrVecTraitsHalf{};
  m_current.mask = 0;
  // Empty braces give an inherit byte of 0xFF through its member initializer; a 0 there would mean
  // eight flags explicitly set to false.
  m_current.flags[0] = {};
  m_current.flags[1] = {};
}

void KvTrVecTraitsState::setDefaultElementFlagByte(uint8_t value) {
  // A byte already set in the current half stays effective, and its mask bit is not compared again
  // with the new default.
  m_default.elementFlag = value;
  m_default.mask |= bit(KvTrVecTraitsField::kElementFlag);
}

template <class T, class Equal>
void KvTrVecTraitsState::apply(KvTrVecTraitsField field, T KvTrVecTraitsHalf::*member, const T& value, Equal equal) {
  const uint16_t b = bit(field);
  const bool set = (m_current.mask & b) != 0;
  const bool defined = (m_default.mask & b) != 0;
  if (set || defined) {
    const T& effective = set ? m_current.*member : m_default.*member;
    if (equal(effective, value))
      return;
  }
  // The value is stored even when its bit is cleared just below, because currentLinePattern()
  // reads the current half without looking at the mask. With line pattern default 0, setting 3
  // gives mask 0x0008; setting 0 then stores 0 and returns the mask to 0.
  m_current.*member = value;
  m_current.mask |= b;
  if (defined && equal(m_default.*member, value))
    m_current.mask &= static_cast<uint16_t>(~b);
}

void KvTrVecTraitsState::setNormalsSource(uint16_t value) {
  apply(KvTrVecTraitsField::kNormalsSource, &KvTrVecTraitsHalf::normalsSource, value);
}

void KvTrVecTraitsState::setElementFlagByte(uint8_t value) {
  apply(KvTrVecTraitsField::kElementFlag, &KvTrVecTraitsHalf::elementFlag, value);
}

void KvTrVecTraitsState::setColor(const KvCmEntityColor& color) {
  setColorAndTransparency(color, KvCmTransparency(uint8_t(255)));
}

// Colour and transparency share one field: both must equal for the value to be unchanged.
void KvTrVecTraitsState::setColorAndTransparency(const KvCmEntityColor& color, const KvCmTransparency& transparency) {
  const uint16_t b = bit(KvTrVecTraitsField::kColor);
  const auto equal = [&](const KvTrVecTraitsHalf& half) {
    return half.color == color && sameTransparency(half.transparency, transparency);
  };
  const bool set = (m_current.mask & b) != 0;
  const bool defined = (m_default.mask & b) != 0;
  if ((set || defined) && equal(set ? m_current : m_default))
    return;
  m_current.color = color;
  m_current.transparency = transparency;
  m_current.mask |= b;
  if (defined && equal(m_default))
    m_current.mask &= static_cast<uint16_t>(~b);
}

void KvTrVecTraitsState::setLinePattern(uint8_t value) {
  apply(KvTrVecTraitsField::kLinePattern, &KvTrVecTraitsHalf::linePattern, value);
}

void KvTrVecTraitsState::setFillPattern(uint8_t value) {
  apply(KvTrVecTraitsField::kFillPattern, &KvTrVecTraitsHalf::fillPattern, value);
}

void KvTrVecTraitsState::setSubHighlightMask(uint8_t value) {
  apply(KvTrVecTraitsField::kSubHighlight, &KvTrVecTraitsHalf::subHighlightMask, value);
}

void KvTrVecTraitsState::setHighlightStyle(uint32_t value) {
  apply(KvTrVecTraitsField::kHighlightStyle, &KvTrVecTraitsHalf::highlightStyle, value);
}

void KvTrVecTraitsState::setLineweight(const KvTrVecLineweight& value) {
  apply(KvTrVecTraitsField::kLineweight, &KvTrVecTraitsHalf::lineweight, value,
        [](const KvTrVecLineweight& a, const KvTrVecLineweight& b) { return a.sameAs(b); });
}

void KvTrVecTraitsState::setEndJoin(uint8_t value) {
  // Bytes that both have bit 1 set count as equal whatever their styles: after 0x25, setting 0x03
  // matches the default 0x4B, so the bit is cleared and endJoin() returns 0x4B.
  apply(KvTrVecTraitsField::kEndJoin, &KvTrVecTraitsHalf::endJoin, value, KvTrVecEndJoin::equal);
}

void KvTrVecTraitsState::setMaterial(uint64_t value) {
  apply(KvTrVecTraitsField::kMaterial, &KvTrVecTraitsHalf::material, value);
}

void KvTrVecTraitsState::setVisualStyle(uint64_t value) {
  apply(KvTrVecTraitsField::kVisualStyle, &KvTrVecTraitsHalf::visualStyle, value);
}

void KvTrVecTraitsState::setSelectionMarker(uint64_t value) {
  apply(KvTrVecTraitsField::kSelectionMarker, &KvTrVecTraitsHalf::selectionMarker, value);
}

void KvTrVecTraitsState::setSpare(uint64_t value) {
  apply(KvTrVecTraitsField::kSpare, &KvTrVecTraitsHalf::spare, value);
}

// Neither index is checked: group must be 0 or 1 and index 0 to 7.
bool KvTrVecTraitsState::flag(int group, int index) const {
  const uint8_t b = static_cast<uint8_t>(1u << index);
  const KvTrVecFlagGroup& current = m_current.flags[group];
  if (!(current.inherit & b))
    return (current.value & b) != 0;
  const KvTrVecFlagGroup& defaults = m_default.flags[group];
  return !(defaults.inherit & b) && (defaults.value & b) != 0;
}

void KvTrVecTraitsState::setFlag(int group, int index, bool value) {
  const uint8_t b = static_cast<uint8_t>(1u << index);
  KvTrVecFlagGroup& current = m_current.flags[group];
  const KvTrVecFlagGroup& defaults = m_default.flags[group];
  const bool isSet = !(current.inherit & b);
  const bool defaultDefined = !(defaults.inherit & b);
  // Means something only together with defaultDefined, which both uses test first.
  const bool defaultValue = (defaults.value & b) != 0;
  if (!isSet && defaultDefined && defaultValue == value)
    return;
  if (isSet && ((current.value & b) != 0) == value)
    return;
  // For flag 1 of group 0, true turns inherit 0xFF into 0xFD, and a later false restores 0xFF.
  // Flag 5 has no defined default, so even false is recorded, giving 0xDF.
  current.inherit = static_cast<uint8_t>(current.inherit & ~b);
  current.value = value ? static_cast<uint8_t>(current.value | b) : static_cast<uint8_t>(current.value & ~b);
  if (defaultDefined && defaultValue == value)
    current.inherit = static_cast<uint8_t>(current.inherit | b);
}
