// The traits of one sub-entity as plain values: what the vectorizer fills, effective traits are resolved into, and
// metafiles keep. Copies are deep: the mapper and the line-style modifiers are duplicated, the fill and the auxiliary
// data cloned, so that a copy never shares mutable state with its source.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGiMapper;
class KvGiFill;

// How line styles of wide lines are modified (join and cap styles, offsets); 48 bytes of plain values.
struct KvGiLineStyleModifiers {
  enum class Join : uint32_t { kDefault = 0, kRound = 1, kAngle = 2, kFlat = 3 };
  enum class Cap : uint32_t { kDefault = 0, kRound = 1, kSquare = 2, kButt = 3 };
  uint32_t flags = 0;
  Join join = Join::kDefault;
  Cap cap = Cap::kDefault;
  uint32_t unused = 0;
  double offset = 0.0;
  double scale = 1.0;
  double width = 0.0;
  double extension = 0.0;

  bool operator==(const KvGiLineStyleModifiers&) const = default;
};

class KvGiSubEntityTraitsData {
 public:
  // The bits of the 16-bit flag word beside the selection flags in its low byte.
  static constexpr uint16_t kSelectionGeomBit = 0x100;
  static constexpr uint16_t kSectionableBit = 0x200;
  static constexpr int32_t kPlotStyleNameById = 2;

  KvGiSubEntityTraitsData();
  KvGiSubEntityTraitsData(const KvGiSubEntityTraitsData& other);
  KvGiSubEntityTraitsData& operator=(const KvGiSubEntityTraitsData& other);
  ~KvGiSubEntityTraitsData();
  // Exchanges the values with other's, the owned mapper, modifiers, fill and data included, without duplicating
  // any: what a drawer that puts traits aside and back uses in place of two deep copies. Inline (below), as the
  // vectorizer does that around every drawable it draws.
  void swap(KvGiSubEntityTraitsData& other) noexcept;

  const KvCmEntityColor& trueColor() const { return m_trueColor; }
  void setTrueColor(const KvCmEntityColor& color) { m_trueColor = color; }
  // The colour index that the true colour holds (its method decides: ByLayer 256, ByBlock 0, an index as it is).
  uint16_t color() const;
  void setColor(uint16_t colorIndex);

  KvGiObjectId layer() const { return m_layer; }
  void setLayer(KvGiObjectId id) { m_layer = id; }
  KvGiObjectId lineType() const { return m_lineType; }
  void setLineType(KvGiObjectId id) { m_lineType = id; }
  KvGiFillType fillType() const { return m_fillType; }
  void setFillType(KvGiFillType fillType) { m_fillType = fillType; }
  KvGiLineWeight lineWeight() const { return m_lineWeight; }
  void setLineWeight(KvGiLineWeight lineWeight) { m_lineWeight = lineWeight; }
  double lineTypeScale() const { return m_lineTypeScale; }
  void setLineTypeScale(double scale) { m_lineTypeScale = scale; }
  double thickness() const { return m_thickness; }
  void setThickness(double thickness) { m_thickness = thickness; }
  int32_t plotStyleNameType() const { return m_plotStyleNameType; }
  KvGiObjectId plotStyleNameId() const { return m_plotStyleNameId; }
  void setPlotStyleName(int32_t type, KvGiObjectId id) {
    m_plotStyleNameType = type;
    m_plotStyleNameId = id;
  }
  KvGiObjectId material() const { return m_material; }
  void setMaterial(KvGiObjectId id) { m_material = id; }
  const KvGiMapper* mapper() const { return m_mapper.get(); }
  void setMapper(const KvGiMapper* mapper);
  KvGiObjectId visualStyle() const { return m_visualStyle; }
  void setVisualStyle(KvGiObjectId id) { m_visualStyle = id; }
  const KvCmTransparency& transparency() const { return m_transparency; }
  void setTransparency(const KvCmTransparency& transparency) { m_transparency = transparency; }
  KvGsMarker selectionMarker() const { return m_selectionMarker; }
  void setSelectionMarker(KvGsMarker marker) { m_selectionMarker = marker; }
  uint32_t drawFlags() const { return m_drawFlags; }
  void setDrawFlags(uint32_t flags) { m_drawFlags = flags; }
  uint32_t lockFlags() const { return m_lockFlags; }
  void setLockFlags(uint32_t flags) { m_lockFlags = flags; }
  uint32_t shadowFlags() const { return m_shadowFlags; }
  void setShadowFlags(uint32_t flags) { m_shadowFlags = flags; }
  const KvCmEntityColor& secondaryTrueColor() const { return m_secondaryTrueColor; }
  void setSecondaryTrueColor(const KvCmEntityColor& color) { m_secondaryTrueColor = color; }

  uint16_t flags() const { return m_flags; }
  void setFlags(uint16_t flags) { m_flags = flags; }
  uint8_t selectionFlags() const { return static_cast<uint8_t>(m_flags & 0xFF); }
  void setSelectionFlags(uint8_t flags) { m_flags = static_cast<uint16_t>((m_flags & 0xFF00) | flags); }
  bool selectionGeom() const { return (m_flags & kSelectionGeomBit) != 0; }
  void setSelectionGeom(bool on) { setBit(kSelectionGeomBit, on); }
  bool sectionable() const { return (m_flags & kSectionableBit) != 0; }
  void setSectionable(bool on) { setBit(kSectionableBit, on); }

  const KvGiLineStyleModifiers* lineStyleModifiers() const { return m_lineStyleModifiers.get(); }
  void setLineStyleModifiers(const KvGiLineStyleModifiers* modifiers);
  // The fill is shared by reference here; copies of the traits clone it.
  const KvGiFill* fill() const { return m_fill.get(); }
  void setFill(const KvGiFill* fill);
  // Data that a caller attaches to the traits (e.g. a layer mapping); cloned with the traits.
  const KvRxObject* auxData() const { return m_auxData.get(); }
  void setAuxData(const KvRxObject* data);

 private:
  void setBit(uint16_t bit, bool on) { m_flags = on ? (m_flags | bit) : static_cast<uint16_t>(m_flags & ~bit); }

  uint16_t m_flags = 0;
  KvCmEntityColor m_trueColor;
  KvGiObjectId m_layer = nullptr;
  KvGiObjectId m_lineType = nullptr;
  KvGiFillType m_fillType = KvGiFillType::kFillNever;
  KvGiLineWeight m_lineWeight = KvGiLineWeight::k000;
  double m_lineTypeScale = 1.0;
  double m_thickness = 0.0;
  int32_t m_plotStyleNameType = kPlotStyleNameById;
  KvGiObjectId m_plotStyleNameId = nullptr;
  KvGiObjectId m_material = nullptr;
  std::unique_ptr<KvGiMapper> m_mapper;
  KvGiObjectId m_visualStyle = nullptr;
  KvCmTransparency m_transparency;
  KvGsMarker m_selectionMarker = kKvGiNullMarker;
  uint32_t m_drawFlags = 0;
  uint32_t m_lockFlags = 0;
  uint32_t m_shadowFlags = 0;
  KvCmEntityColor m_secondaryTrueColor;
  std::unique_ptr<KvGiLineStyleModifiers> m_lineStyleModifiers;
  KvSmartPtr<KvGiFill> m_fill;
  KvSmartPtr<KvRxObject> m_auxData;
};

inline void KvGiSubEntityTraitsData::swap(KvGiSubEntityTraitsData& other) noexcept {
  using std::swap;
  swap(m_flags, other.m_flags);
  swap(m_trueColor, other.m_trueColor);
  swap(m_layer, other.m_layer);
  swap(m_lineType, other.m_lineType);
  swap(m_fillType, other.m_fillType);
  swap(m_lineWeight, other.m_lineWeight);
  swap(m_lineTypeScale, other.m_lineTypeScale);
  swap(m_thickness, other.m_thickness);
  swap(m_plotStyleNameType, other.m_plotStyleNameType);
  swap(m_plotStyleNameId, other.m_plotStyleNameId);
  swap(m_material, other.m_material);
  m_mapper.swap(other.m_mapper);
  swap(m_visualStyle, other.m_visualStyle);
  swap(m_transparency, other.m_transparency);
  swap(m_selectionMarker, other.m_selectionMarker);
  swap(m_drawFlags, other.m_drawFlags);
  swap(m_lockFlags, other.m_lockFlags);
  swap(m_shadowFlags, other.m_shadowFlags);
  swap(m_secondaryTrueColor, other.m_secondaryTrueColor);
  m_lineStyleModifiers.swap(other.m_lineStyleModifiers);
  m_fill.swap(other.m_fill);
  m_auxData.swap(other.m_auxData);
}
