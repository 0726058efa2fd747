// Layers: colour with per-viewport overrides, visibility switches, and the traits of what is drawn on them.
#include "kvdb/tables/KvDbLayerTableRecord.h"

#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbLinetypeTableRecord.h"

// Holds a layer's properties and hands them to the graphics system as traits. Setters refuse
// values that would themselves refer to a layer or block, because entities "by layer" end their
// lookup here and need a concrete answer. Viewport colours live in a map beside the layer's own
// colour, and a viewport without an entry falls back to that colour. The switches are stored
// independently and are combined into one flag word when traits are collected.
KVRX_DEFINE_MEMBERS(KvDbLayerTableRecord, KvDbSymbolTableRecord, nullptr)
KVRX_DEFINE_MEMBERS(KvDbLayerTable, KvDbSymbolTable, nullptr)

KvRxClass* KvDbLayerTable::recordClass() const { return KvDbLayerTableRecord::desc(); }

namespace {

constexpr uint16_t kWhiteIndex = 7;

// By layer would make the layer refer to itself, and a layer has no enclosing block to take a
// colour from.
bool isLayerColor(const KvCmColor& color) {
  const KvCmColorMethod method = color.colorMethod();
  return method != KvCmColorMethod::kByLayer && method != KvCmColorMethod::kByBlock;
}

}  // namespace

KvDbLayerTableRecord::KvDbLayerTableRecord() { m_color.setColorIndex(kWhiteIndex); }

KvCmColor KvDbLayerTableRecord::color(const KvDbObjectId& viewportId) const {
  // A null id finds no entry, since setColor never stores one under it, and so yields the layer's
  // own colour.
  const auto found = m_viewportColors.find(viewportId);
  return found == m_viewportColors.end() ? m_color : found->second;
}

Kvix::ErrorStatus KvDbLayerTableRecord::setColor(const KvCmColor& color) {
  if (!isLayerColor(color))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_color = color;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLayerTableRecord::setColor(const KvCmColor& color, const KvDbObjectId& viewportId) {
  // A null viewport means the layer itself, which keeps null keys out of the map.
  if (viewportId.isNull())
    return setColor(color);
  if (!isLayerColor(color))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  // Adds the override or replaces an earlier one. A colour equal to the layer's own is still
  // stored, so it holds when the layer's colour changes later.
  m_viewportColors[viewportId] = color;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLayerTableRecord::removeColorOverride(const KvDbObjectId& viewportId) {
  assertWriteEnabled();
  // The erase count, 0 or 1, tells whether there was an override to remove.
  return m_viewportColors.erase(viewportId) ? Kvix::eOk : Kvix::eKeyNotFound;
}

bool KvDbLayerTableRecord::hasColorOverride(const KvDbObjectId& viewportId) const {
  return m_viewportColors.count(viewportId) != 0;
}

Kvix::ErrorStatus KvDbLayerTableRecord::setIsOff(bool off) {
  assertWriteEnabled();
  m_off = off;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLayerTableRecord::setIsFrozen(bool frozen) {
  const KvDbDatabase* db = database();
  // Thawing is always let through, and a layer that is in no database yet can't be recognised as
  // layer zero, so it may be frozen.
  if (frozen && db && db->layerZero() == objectId())
    return Kvix::eNotApplicable;
  assertWriteEnabled();
  m_frozen = frozen;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLayerTableRecord::setIsLocked(bool locked) {
  assertWriteEnabled();
  m_locked = locked;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLayerTableRecord::setIsPlottable(bool plottable) {
  assertWriteEnabled();
  m_plottable = plottable;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLayerTableRecord::setLinetypeObjectId(const KvDbObjectId& linetype) {
  // A null id is refused, so a linetype once set can be replaced but not cleared. Validity is
  // tested before the class is dereferenced.
  if (!linetype.isValid() || linetype.isErased() ||
      !linetype.objectClass()->isDerivedFrom(KvDbLinetypeTableRecord::desc()))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_linetypeId = linetype;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLayerTableRecord::setLineWeight(KvDb::LineWeight weight) {
  // The default weight passes: it is a special value, but it doesn't point back to a layer or
  // block.
  if (!KvDb::isValidLineWeight(weight) || weight == KvGiLineWeight::kByLayer || weight == KvGiLineWeight::kByBlock)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_lineWeight = weight;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLayerTableRecord::setTransparency(const KvCmTransparency& transparency) {
  if (!transparency.isByAlpha())
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_transparency = transparency;
  return Kvix::eOk;
}

void KvDbLayerTableRecord::setDatabaseDefaults(KvDbDatabase* database) {
  // Fills a gap and no more: a linetype chosen before the layer gets its defaults is kept.
  if (database && m_linetypeId.isNull())
    m_linetypeId = database->continuousLinetype();
}

uint32_t KvDbLayerTableRecord::subSetAttributes(KvGiSubEntityTraits* traits) const {
  if (!traits)
    return 0;
  // This is the layer's own colour; viewport overrides are not applied here and must be asked for
  // through color(viewportId).
  traits->setTrueColor(m_color.entityColor());
  traits->setLineType(m_linetypeId.impl());
  traits->setLineWeight(m_lineWeight);
  traits->setTransparency(m_transparency);
  // The flags state departures from a plain layer, so plottable is inverted: a layer that is off
  // and not plottable gives kOff | kNotPlottable, while a visible, unlocked, plottable layer other
  // than zero gives 0.
  if (auto* taker = kvrxCast<KvGiLayerTraitsTaker>(traits)) {
    uint32_t flags = 0;
    flags |= m_off ? KvGiLayerTraitsTaker::kOff : 0u;
    flags |= m_frozen ? KvGiLayerTraitsTaker::kFrozen : 0u;
    flags |= m_locked ? KvGiLayerTraitsTaker::kLocked : 0u;
    flags |= m_plottable ? 0u : KvGiLayerTraitsTaker::kNotPlottable;
    const KvDbDatabase* db = database();
    flags |= db && db->layerZero() == objectId() ? KvGiLayerTraitsTaker::kZero : 0u;
    taker->setLayerFlags(flags);
    // A layer answers its state as its attribute word: graphics models cache it beside the layer's traits.
    return flags;
  }
  // Traits that take no layer flags get 0 even when the layer is off or frozen, so this 0 says
  // nothing about its state.
  return 0;
}
