// Layers: the colour, linetype, line weight and transparency that entities "by layer" take, the switches that hide
// a layer (off, frozen, frozen in new viewports) or lock it, and colours that override the layer's own in single
// viewports.
#pragma once

#include <map>

#include "kvbase/cm/KvCmColor.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/tables/KvDbSymbolTable.h"

class KvDbLayerTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbLayerTableRecord);
  KvDbLayerTableRecord();

  // The layer's colour (index 7 after construction); with a viewport id, that viewport's override when it has one.
  KvCmColor color() const { return m_color; }
  KvCmColor color(const KvDbObjectId& viewportId) const;
  // A colour that is by layer or by block is refused with eInvalidInput.
  Kvix::ErrorStatus setColor(const KvCmColor& color);
  Kvix::ErrorStatus setColor(const KvCmColor& color, const KvDbObjectId& viewportId);
  Kvix::ErrorStatus removeColorOverride(const KvDbObjectId& viewportId);
  bool hasColorOverride(const KvDbObjectId& viewportId) const;

  bool isOff() const { return m_off; }
  Kvix::ErrorStatus setIsOff(bool off);
  bool isFrozen() const { return m_frozen; }
  // The layer "0" cannot be frozen: eNotApplicable.
  Kvix::ErrorStatus setIsFrozen(bool frozen);
  bool isLocked() const { return m_locked; }
  Kvix::ErrorStatus setIsLocked(bool locked);
  bool isPlottable() const { return m_plottable; }
  Kvix::ErrorStatus setIsPlottable(bool plottable);
  // Whether entities of the layer are drawn at all: neither off nor frozen.
  bool isVisible() const { return !m_off && !m_frozen; }

  KvDbObjectId linetypeObjectId() const { return m_linetypeId; }
  Kvix::ErrorStatus setLinetypeObjectId(const KvDbObjectId& linetype);
  // A special value (by layer, by block, default) is refused with eInvalidInput except the default.
  KvDb::LineWeight lineWeight() const { return m_lineWeight; }
  Kvix::ErrorStatus setLineWeight(KvDb::LineWeight weight);
  KvCmTransparency transparency() const { return m_transparency; }
  Kvix::ErrorStatus setTransparency(const KvCmTransparency& transparency);

  void setDatabaseDefaults(KvDbDatabase* database) override;

 protected:
  // The layer's traits for the graphics system: colour, linetype, line weight and transparency, and its off,
  // frozen, locked and plottable state when the traits take layer flags, and whether it is the layer "0".
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override;

 private:
  KvCmColor m_color;
  std::map<KvDbObjectId, KvCmColor> m_viewportColors;
  bool m_off = false;
  bool m_frozen = false;
  bool m_locked = false;
  bool m_plottable = true;
  KvDbObjectId m_linetypeId;
  KvDb::LineWeight m_lineWeight = KvGiLineWeight::kByDefault;
  KvCmTransparency m_transparency;
};

using KvDbLayerTableRecordPtr = KvSmartPtr<KvDbLayerTableRecord>;

KVDB_DECLARE_SYMBOL_TABLE(KvDbLayerTable);
