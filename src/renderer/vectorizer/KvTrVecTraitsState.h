// The condensed traits of the renderer vectorizer: the values that the geometry packager attaches to every primitive
// (colour, transparency, lineweight, line and fill pattern, highlighting, material, visual style, selection marker).
//
// The record has two halves of the same layout. The default half says what a primitive that sets nothing is assumed
// to have; a field's mask bit there means that the default is defined. The current half holds the values for the
// next primitive; a field's mask bit there means that the field is set and differs from the default. Every setter
// follows one rule: a value equal to the effective one changes nothing; otherwise the field takes it and its bit is
// set, and cleared again when the default is defined and equal. So a packager can tell from the current mask alone
// which attributes a primitive carries explicitly.
//
// Besides the fields, each half has two groups of eight boolean flags, each group an inherit byte and a value byte.
// In the default half inherit bit 0 means defined (with the value bit); in the current half it means set.
#pragma once

#include <cstdint>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "renderer/vectorizer/KvMfGeomDataPackager.h"

// The fields of a traits half, by mask bit.
enum class KvTrVecTraitsField : uint16_t {
  kNormalsSource = 0x0001,
  kElementFlag = 0x0002,
  kColor = 0x0004,
  kLinePattern = 0x0008,
  kFillPattern = 0x0010,
  kSubHighlight = 0x0020,
  kLineweight = 0x0040,
  kEndJoin = 0x0080,
  kMaterial = 0x0100,
  kVisualStyle = 0x0200,
  kHighlightStyle = 0x0400,
  kSelectionMarker = 0x0800,
  kSpare = 0x1000,
};

// Lineweights are the packager's: kinds 0 (hundredths of a millimetre) and 2 (an integer set elsewhere that takes
// priority when positive) hold integers, kinds 1 (plot-style millimetres times 100) and 3 (pixels) doubles.
using KvTrVecLineweight = KvMfGeomLineweight;

// The line end and join byte: bit 0 always set, bit 1 the default style, bits 2-4 the end style, bits 5-7 the join.
struct KvTrVecEndJoin {
  static constexpr uint8_t kDefault = 0x4B;  // default style, end 2, join 2
  static constexpr uint8_t kUseDefault = 0x02;
  static constexpr uint8_t make(uint32_t endStyle, uint32_t joinStyle) {
    return static_cast<uint8_t>(1 + (endStyle & 7) * 4 + (joinStyle & 7) * 32);
  }
  // Bit 1 equal, and either both use the default style or bits 2-7 are equal.
  static bool equal(uint8_t a, uint8_t b) {
    if ((a & kUseDefault) != (b & kUseDefault))
      return false;
    return (a & kUseDefault) != 0 || (a & 0xFC) == (b & 0xFC);
  }
};

// One group of eight boolean flags.
struct KvTrVecFlagGroup {
  uint8_t inherit = 0xFF;  // bit i set: flag i not set (current half) or not defined (default half)
  uint8_t value = 0;
};

// The boolean flags the vectorizer uses, as (group, index).
enum class KvTrVecTraitsFlag : uint8_t {
  kOverlayProperty = 0,   // group 1: the render type's overlay has its first property bit
  kTransparent = 1,       // group 1: alpha below 255
  kShellFlag = 2,         // group 1: set by the shell code
  kHighlightNoStyle = 3,  // group 1: highlighted without a highlight style
};

// One half of the record.
struct KvTrVecTraitsHalf {
  uint16_t mask = 0;
  uint16_t normalsSource = 0;
  uint8_t elementFlag = 0;
  KvCmEntityColor color = KvCmEntityColor::fromRGBM(0xC2000000u);
  KvCmTransparency transparency{uint8_t(255)};
  uint8_t linePattern = 0;
  uint8_t fillPattern = 0;
  uint8_t subHighlightMask = 0;
  uint32_t highlightStyle = 0;
  KvTrVecLineweight lineweight;
  uint8_t endJoin = KvTrVecEndJoin::kDefault;
  uint64_t material = 0;
  uint64_t visualStyle = ~uint64_t(0);
  uint64_t selectionMarker = 0;
  uint64_t spare = 0;
  KvTrVecFlagGroup flags[2];

  bool has(KvTrVecTraitsField field) const { return (mask & static_cast<uint16_t>(field)) != 0; }
};

class KvTrVecTraitsState {
 public:
  // The mask of the defaults defined at construction.
  static constexpr uint16_t kDefaultMask = 0x1EFB;

  KvTrVecTraitsState();

  const KvTrVecTraitsHalf& current() const { return m_current; }
  const KvTrVecTraitsHalf& defaults() const { return m_default; }

  // Starts a new metafile: the current half sets nothing (mask 0, every flag not set).
  void resetCurrent();
  // Re-marks the default element flag byte as the given value, defined.
  void setDefaultElementFlagByte(uint8_t value);

  // Effective values: the current field when set, else the default (whether defined or not).
  uint16_t normalsSource() const { return pick(KvTrVecTraitsField::kNormalsSource).normalsSource; }
  uint8_t elementFlagByte() const { return pick(KvTrVecTraitsField::kElementFlag).elementFlag; }
  KvCmEntityColor color() const { return pick(KvTrVecTraitsField::kColor).color; }
  KvCmTransparency transparency() const { return pick(KvTrVecTraitsField::kColor).transparency; }
  uint8_t linePattern() const { return pick(KvTrVecTraitsField::kLinePattern).linePattern; }
  uint8_t fillPattern() const { return pick(KvTrVecTraitsField::kFillPattern).fillPattern; }
  uint8_t subHighlightMask() const { return pick(KvTrVecTraitsField::kSubHighlight).subHighlightMask; }
  uint32_t highlightStyle() const { return pick(KvTrVecTraitsField::kHighlightStyle).highlightStyle; }
  KvTrVecLineweight lineweight() const { return pick(KvTrVecTraitsField::kLineweight).lineweight; }
  uint8_t endJoin() const { return pick(KvTrVecTraitsField::kEndJoin).endJoin; }
  uint64_t material() const { return pick(KvTrVecTraitsField::kMaterial).material; }
  uint64_t visualStyle() const { return pick(KvTrVecTraitsField::kVisualStyle).visualStyle; }
  uint64_t selectionMarker() const { return pick(KvTrVecTraitsField::kSelectionMarker).selectionMarker; }
  // Whether a field has an effective value (set, or defaulted with a defined default).
  bool hasEffective(KvTrVecTraitsField field) const { return m_current.has(field) || m_default.has(field); }
  // The effective value of a boolean flag (group 0 or 1), false when neither set nor defined.
  bool flag(int group, int index) const;
  bool flag(KvTrVecTraitsFlag which) const { return flag(0, static_cast<int>(which)); }

  // Setters of the current half (the value setter rule).
  void setNormalsSource(uint16_t value);
  // Clears the normals source of the current half, so that the default applies.
  void clearNormalsSource() {
    m_current.mask &= static_cast<uint16_t>(~static_cast<uint16_t>(KvTrVecTraitsField::kNormalsSource));
  }
  void setElementFlagByte(uint8_t value);
  // Also makes the transparency opaque.
  void setColor(const KvCmEntityColor& color);
  void setColorAndTransparency(const KvCmEntityColor& color, const KvCmTransparency& transparency);
  void setLinePattern(uint8_t value);
  void setFillPattern(uint8_t value);
  void setSubHighlightMask(uint8_t value);
  void setHighlightStyle(uint32_t value);
  void setLineweight(const KvTrVecLineweight& value);
  void setEndJoin(uint8_t value);
  void setMaterial(uint64_t value);
  void setVisualStyle(uint64_t value);
  void setSelectionMarker(uint64_t value);
  void setSpare(uint64_t value);
  // The boolean setter rule; group 0 is the first group of eight.
  void setFlag(int group, int index, bool value);
  void setFlag(KvTrVecTraitsFlag which, bool value) { setFlag(0, static_cast<int>(which), value); }
  // Writes a field of the current half without the rule (its mask bit untouched); used to put back a saved value.
  void writeLinePatternRaw(uint8_t value) { m_current.linePattern = value; }

 private:
  const KvTrVecTraitsHalf& pick(KvTrVecTraitsField field) const { return m_current.has(field) ? m_current : m_default; }
  // The value setter rule over one field of both halves, given its equality.
  template <class T, class Equal>
  void apply(KvTrVecTraitsField field, T KvTrVecTraitsHalf::*member, const T& value, Equal equal);
  template <class T>
  void apply(KvTrVecTraitsField field, T KvTrVecTraitsHalf::*member, const T& value) {
    apply(field, member, value, [](const T& a, const T& b) { return a == b; });
  }

  KvTrVecTraitsHalf m_current;
  KvTrVecTraitsHalf m_default;
};

// What the packager reads of its vectorizer for every primitive: the traits, and (in the base) what the vectorizer
// binds per metafile and per drawable.
class KvTrVecTraitsSource : public KvMfGeomTraitsSource {
 public:
  uint8_t effectiveElementFlagByte() const override { return traits.elementFlagByte(); }
  KvCmEntityColor effectiveColor() const override { return traits.color(); }
  KvCmTransparency effectiveTransparency() const override { return traits.transparency(); }
  KvMfGeomLineweight effectiveLineweight() const override { return traits.lineweight(); }
  uint64_t effectiveMaterialId() const override { return traits.material(); }
  bool effectiveMeshFlag() const override { return traits.flag(KvTrVecTraitsFlag::kShellFlag); }
  uint8_t currentLinePattern() const override { return traits.current().linePattern; }

  KvTrVecTraitsState traits;
};
