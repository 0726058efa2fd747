// Default values and deep copies of the traits record.
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"

#include <utility>

#include "kvbase/gi/simplifier/KvGiFill.h"
#include "kvbase/gi/traits/KvGiMapper.h"

namespace {

// Clones a reference-counted object into a new holder (null stays null; an object that cannot be cloned is shared,
// which is safe for the immutable fills and auxiliary data that refuse copying).
template <class T>
KvSmartPtr<T> cloneShared(const T* object) {
  if (!object)
    return {};
  KvRxObject* copy = object->clone();
  if (!copy)
    return KvSmartPtr<T>(object);
  T* typed = dynamic_cast<T*>(copy);
  if (!typed) {
    // The clone has an unexpected type, so its reference is given up here before the source is
    // shared; otherwise it would leak.
    kvrxRelease(copy);
    return KvSmartPtr<T>(object);
  }
  // Attaching adopts the reference that came with the clone instead of adding another.
  return KvSmartPtr<T>(typed, kKvRxObjAttach);
}

}  // namespace

KvGiSubEntityTraitsData::KvGiSubEntityTraitsData()
    : m_trueColor(0, 0, 0), m_transparency(uint8_t{255}), m_secondaryTrueColor(0, 0, 0) {}

// Members start from their defaults and assignment does the deep copy, so a new field must be
// added to operator= as well as to swap.
KvGiSubEntityTraitsData::KvGiSubEntityTraitsData(const KvGiSubEntityTraitsData& other) { *this = other; }

KvGiSubEntityTraitsData& KvGiSubEntityTraitsData::operator=(const KvGiSubEntityTraitsData& other) {
  if (this == &other)
    return *this;
  // One word carries three traits: 0x301 means selection flags 1 with the selection geometry
  // (0x100) and sectionable (0x200) bits set.
  m_flags = other.m_flags;
  m_trueColor = other.m_trueColor;
  m_layer = other.m_layer;
  m_lineType = other.m_lineType;
  m_fillType = other.m_fillType;
  m_lineWeight = other.m_lineWeight;
  m_lineTypeScale = other.m_lineTypeScale;
  m_thickness = other.m_thickness;
  m_plotStyleNameType = other.m_plotStyleNameType;
  m_plotStyleNameId = other.m_plotStyleNameId;
  m_material = other.m_material;
  setMapper(other.m_mapper.get());
  m_visualStyle = other.m_visualStyle;
  m_transparency = other.m_transparency;
  m_selectionMarker = other.m_selectionMarker;
  m_drawFlags = other.m_drawFlags;
  m_lockFlags = other.m_lockFlags;
  m_shadowFlags = other.m_shadowFlags;
  m_secondaryTrueColor = other.m_secondaryTrueColor;
  setLineStyleModifiers(other.m_lineStyleModifiers.get());
  // Cloned here, whereas setFill keeps the caller's own object.
  m_fill = cloneShared<KvGiFill>(other.m_fill.get());
  m_auxData = cloneShared<KvRxObject>(other.m_auxData.get());
  return *this;
}

// Defined here because destroying the mapper's unique_ptr needs the complete KvGiMapper, which the
// header only forward-declares.
KvGiSubEntityTraitsData::~KvGiSubEntityTraitsData() = default;

uint16_t KvGiSubEntityTraitsData::color() const {
  if (m_trueColor.isByACI())
    return m_trueColor.colorIndex();
  if (m_trueColor.isByLayer())
    return kKvCmIndexByLayer;
  if (m_trueColor.isByBlock())
    return kKvCmIndexByBlock;
  if (m_trueColor.isForeground())
    return kKvCmIndexForeground;
  // A colour matching none of the tests also answers 256, so only trueColor() tells it from a real
  // ByLayer.
  return kKvCmIndexByLayer;
}

// No index is stored: color() derives it again from the true colour.
void KvGiSubEntityTraitsData::setColor(uint16_t colorIndex) { m_trueColor = KvCmEntityColor::fromIndex(colorIndex); }

void KvGiSubEntityTraitsData::setMapper(const KvGiMapper* mapper) {
  // The duplicate is made before the old mapper is freed, so passing this record's own mapper()
  // works.
  m_mapper = mapper ? std::make_unique<KvGiMapper>(*mapper) : nullptr;
}

void KvGiSubEntityTraitsData::setLineStyleModifiers(const KvGiLineStyleModifiers* modifiers) {
  m_lineStyleModifiers = modifiers ? std::make_unique<KvGiLineStyleModifiers>(*modifiers) : nullptr;
}

void KvGiSubEntityTraitsData::setFill(const KvGiFill* fill) { m_fill = KvSmartPtr<KvGiFill>(fill); }

void KvGiSubEntityTraitsData::setAuxData(const KvRxObject* data) { m_auxData = KvSmartPtr<KvRxObject>(data); }
